/*
 * Serves as the row access that table classes build on: a call first passes usable(), which
 * carries out an open that was put off, then goes to the recordset, whose DbError is turned into a
 * plain false. Typed getters run through GetValue and integerOf, typed setters through SetValue,
 * and the group readers and writers (corners, font, cell) are built from those. The generation
 * number is raised by opening, closing, Update, Delete and the bulk writers, but not by AddNew,
 * Edit or a setter, whose values wait for Update.
 */
#include "layoutrecordset.h"

#include "albumdatabase.h"
#include "dberror.h"
#include "recordset.h"

namespace {
// X and Y alternate, so corner i has its X at 2*i and its Y at 2*i+1. The corner order must stay
// the same as in the points arrays of GetCorners and SetCorners, and GetRect picks entries 0, 1, 6
// and 7 by number.
const QString kCornerColumns[8] = {
    QStringLiteral("左上Ｘ座標"), QStringLiteral("左上Ｙ座標"), QStringLiteral("左下Ｘ座標"), QStringLiteral("左下Ｙ座標"),
    QStringLiteral("右上Ｘ座標"), QStringLiteral("右上Ｙ座標"), QStringLiteral("右下Ｘ座標"), QStringLiteral("右下Ｙ座標"),
};

// Brings whatever number type a column delivers to one integer, which the callers then narrow to
// their own width.
qint64 integerOf(const QVariant& v)
{
    // Whole numbers are read as int (the usual case) or qlonglong: taken without conversion.
    const int type = v.data_ptr().typeId();
    if (type == QMetaType::Int) return *static_cast<const int*>(v.constData());
    if (type == QMetaType::LongLong) return *static_cast<const qlonglong*>(v.constData());
    // A true becomes -1, not the 1 that toLongLong would give, so Yes/No columns read the same
    // through all the integer getters.
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? -1 : 0;
    // The fraction is cut off toward zero: 2.9 gives 2 and -2.9 gives -2.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return qint64(v.toDouble());
    return v.toLongLong();
}
}  // namespace

CLayoutRecordset::CLayoutRecordset(CAlbumDatabase* database) : m_database(database) {}

CLayoutRecordset::~CLayoutRecordset() = default;

bool CLayoutRecordset::usable() const
{
    // Even a const getter can open the table here, and the generation then rises twice, once here
    // and once in Open: a pending table at 5 stands at 7 after its first read. A caller that keeps
    // the number should take it after that read. If the open fails it is not tried again by later
    // calls, since the pending mark is already gone.
    if (m_openPending) {
        m_openPending = false;
        ++m_generation;
        const_cast<CLayoutRecordset*>(this)->Open();
    }
    return m_recordset && m_recordset->isOpen();
}

bool CLayoutRecordset::Open()
{
    // An explicit open takes the place of one that was put off; otherwise the next access would
    // open the table a second time.
    m_openPending = false;
    ++m_generation;
    return m_database && m_database->OpenTable(*this);
}

void CLayoutRecordset::OpenOnFirstUse()
{
    ++m_generation;
    // Without its recordset the object answers through usable() alone, which sees the pending mark
    // and opens the table afresh.
    m_recordset.reset();
    m_openPending = true;
}

bool CLayoutRecordset::Close()
{
    ++m_generation;
    // A table still pending has nothing open in the database, so dropping the mark is the whole
    // close and counts as success.
    if (m_openPending) {
        m_openPending = false;
        return true;
    }
    return m_database && m_database->CloseTable(*this);
}
bool CLayoutRecordset::OpenQuery(const QString& sql, const QVariantList& params)
{
    // Must be cleared before the query is opened, or the first read would open the numbered table
    // over the query's recordset.
    m_openPending = false;
    ++m_generation;
    return m_database && m_database->OpenQuery(*this, sql, params);
}
bool CLayoutRecordset::CloseQuery()
{
    ++m_generation;
    return m_database && m_database->CloseQuery(*this);
}

int CLayoutRecordset::IsEOF() const { return !usable() || m_recordset->isEOF() ? -1 : 0; }
int CLayoutRecordset::IsBOF() const { return !usable() || m_recordset->isBOF() ? -1 : 0; }

bool CLayoutRecordset::MoveFirst()
{
    // Both ends are true together only for an empty or unusable recordset. Standing at just one
    // end, as after a missed seek, still allows a jump to the first row.
    if (IsEOF() && IsBOF()) return false;
    try {
        m_recordset->moveFirst();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::MoveLast()
{
    if (IsEOF() && IsBOF()) return false;
    try {
        m_recordset->moveLast();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::MoveNext()
{
    // Only the end is tested, so a step from before the first row is allowed. Stepping off the
    // last row also answers true; a loop has to ask IsEOF before it reads.
    if (IsEOF()) return false;
    try {
        m_recordset->moveNext();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::AddNew()
{
    // No current row is needed, unlike for Edit and Delete: an empty table takes a new row too.
    if (!usable()) return false;
    try {
        m_recordset->addNew();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::Update()
{
    // Raised before the attempt, so a failed update changes the number as well; a caller then at
    // worst reads again what it already had.
    ++m_generation;
    if (!usable()) return false;
    try {
        m_recordset->update();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::Edit()
{
    if (IsEOF() || IsBOF()) return false;
    try {
        m_recordset->edit();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::Delete()
{
    ++m_generation;
    if (IsEOF() || IsBOF()) return false;
    try {
        m_recordset->deleteCurrent();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::seek(const QString& op, const QVariantList& keys)
{
    if (!usable()) return false;
    try {
        if (m_recordset->seek(op, keys)) return true;
        // The engine keeps the old position on a miss; stand at the end instead, so that an
        // Edit or Delete after a failed seek cannot reach the row that happened to be current.
        if (m_recordset->recordCount() > 0) {
            m_recordset->moveLast();
            m_recordset->moveNext();
        }
    } catch (const db::DbError&) {
    }
    return false;
}

bool CLayoutRecordset::SeekEqual(const QVariantList& keys) { return seek(QStringLiteral("="), keys); }
bool CLayoutRecordset::SeekNotLess(const QVariantList& keys) { return seek(QStringLiteral(">="), keys); }

bool CLayoutRecordset::GetValue(const QString& column, QVariant& out) const
{
    if (!usable()) return false;
    try {
        const QVariant v = m_recordset->value(column);
        // Null counts as no value, and since out is assigned only after this test, the typed
        // getters built on this keep their target on a Null.
        if (v.isNull() || !v.isValid()) return false;
        out = v;
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::GetLong(const QString& column, qint32& out) const
{
    QVariant v;
    if (!GetValue(column, v)) return false;
    out = qint32(integerOf(v));
    return true;
}

bool CLayoutRecordset::GetShort(const QString& column, qint16& out) const
{
    QVariant v;
    if (!GetValue(column, v)) return false;
    // Only the low 16 bits are kept: a stored 40000 comes back as -25536. Use GetLong where a
    // column can pass 32767.
    out = qint16(integerOf(v));
    return true;
}

bool CLayoutRecordset::GetDouble(const QString& column, double& out) const
{
    QVariant v;
    if (!GetValue(column, v)) return false;
    out = v.toDouble();
    return true;
}

bool CLayoutRecordset::GetFlag(const QString& column, qint32& out) const
{
    QVariant v;
    if (!GetValue(column, v)) return false;
    // Going through 16 bits turns 65535 into -1, while a byte of 255 stays 255. Test a flag for
    // zero or non-zero, not for -1.
    out = qint32(qint16(integerOf(v)));
    return true;
}

bool CLayoutRecordset::GetString(const QString& column, QString& out) const
{
    QVariant v;
    const bool ok = GetValue(column, v);
    // A value that is present but not text answers true with an empty string: the result tells
    // that the column held something, not that it held text.
    if (ok && v.typeId() == QMetaType::QString) out = v.toString();
    else out.clear();
    return ok;
}

bool CLayoutRecordset::SetValue(const QString& column, const QVariant& value)
{
    if (!usable()) return false;
    try {
        m_recordset->setValue(column, value);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::SetLong(const QString& column, qint32 value) { return SetValue(column, QVariant(int(value))); }
bool CLayoutRecordset::SetShort(const QString& column, qint16 value) { return SetValue(column, QVariant(int(value))); }
bool CLayoutRecordset::SetDouble(const QString& column, double value) { return SetValue(column, QVariant(value)); }
bool CLayoutRecordset::SetByte(const QString& column, qint32 value)
{
    // The mask and the unsigned type keep the value within 0 to 255.
    return SetValue(column, QVariant(uint(quint8(value & 0xFF))));
}
bool CLayoutRecordset::SetFlag(const QString& column, qint32 value) { return SetByte(column, value != 0 ? -1 : 0); }
bool CLayoutRecordset::SetString(const QString& column, const QString& value) { return SetValue(column, QVariant(value)); }

int CLayoutRecordset::AddRows(const QStringList& columns, const QList<QVariantList>& rows)
{
    ++m_generation;
    if (!usable()) return 0;
    QList<int> at;
    // All columns are resolved before the first row is written, so one unknown name adds nothing
    // at all.
    for (const QString& column : columns) {
        const int i = m_recordset->fieldIndex(column);
        if (i < 0) return 0;
        at.append(i);
    }
    const std::vector<int> fields(at.cbegin(), at.cend());
    int total = 0;
    for (qsizetype from = 0; from < rows.size();) {
        int added = 0;
        try {
            m_recordset->addRows(fields, from ? rows.mid(from) : rows, &added);
            return total + added;
        } catch (const db::DbError&) {
            // The failing row is left out.
            total += added;
            // Steps over the rows just added and the one that failed. With five rows of which the
            // third fails, added is 2 and from becomes 3; the next call gets the last two rows and
            // the answer is 2 + 2 = 4. This relies on added being filled in before the exception
            // leaves addRows. If the last row fails, from reaches the size and the loop ends.
            from += added + 1;
        }
    }
    return total;
}

// The index belongs to the recordset now open; look it up again after another table or query is
// opened, whose columns may be placed differently.
int CLayoutRecordset::ColumnIndex(const QString& column) const { return usable() ? m_recordset->fieldIndex(column) : -1; }

bool CLayoutRecordset::GetValueAt(int column, QVariant& out) const
{
    if (!usable()) return false;
    try {
        QVariant v = m_recordset->value(column);
        if (v.isNull() || !v.isValid()) return false;
        out = std::move(v);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::GetLongAt(int column, qint32& out) const
{
    QVariant v;
    if (!GetValueAt(column, v)) return false;
    out = qint32(integerOf(v));
    return true;
}

int CLayoutRecordset::CurrentPosition() const { return usable() ? m_recordset->absolutePosition() : -1; }

bool CLayoutRecordset::SetColumnOfRows(int column, const std::vector<int>& positions, const QVariantList& values)
{
    ++m_generation;
    if (!usable()) return false;
    try {
        m_recordset->setFieldOfRows(column, positions, values);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CLayoutRecordset::GetCorners(CLayoutCorners& c) const
{
    CLayoutCornerPoint* points[4] = {&c.upperLeft, &c.lowerLeft, &c.upperRight, &c.lowerRight};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        // The getter stands before "&& ok" so that it runs even after an earlier failure; the
        // other way round, one Null would leave all later coordinates unread. On false the corners
        // are a mix of read values and what the caller had put there.
        ok = GetDouble(kCornerColumns[2 * i], points[i]->X) && ok;
        ok = GetDouble(kCornerColumns[2 * i + 1], points[i]->Y) && ok;
    }
    return ok;
}

bool CLayoutRecordset::SetCorners(const CLayoutCorners& c)
{
    const CLayoutCornerPoint* points[4] = {&c.upperLeft, &c.lowerLeft, &c.upperRight, &c.lowerRight};
    bool ok = true;
    for (int i = 0; i < 4; ++i) {
        // All eight are tried here too, so after a false some coordinates may already be set in
        // the row being edited; the caller decides whether Update still follows.
        ok = SetDouble(kCornerColumns[2 * i], points[i]->X) && ok;
        ok = SetDouble(kCornerColumns[2 * i + 1], points[i]->Y) && ok;
    }
    return ok;
}

bool CLayoutRecordset::GetRect(double& left, double& top, double& right, double& bottom) const
{
    // Takes the upper left and lower right corners only; the other two are not looked at, so the
    // result fits the stored shape only when its sides are upright.
    bool ok = GetDouble(kCornerColumns[0], left);
    ok = GetDouble(kCornerColumns[1], top) && ok;
    ok = GetDouble(kCornerColumns[6], right) && ok;
    ok = GetDouble(kCornerColumns[7], bottom) && ok;
    return ok;
}

bool CLayoutRecordset::GetFont(TFontInfo& f) const
{
    // A missing name is emptied, but size, flags, colour and alignment keep what the caller put
    // in, so defaults filled in beforehand survive a false.
    bool ok = GetString(QStringLiteral("フォント名"), f.name);
    ok = GetShort(QStringLiteral("フォントサイズ"), f.size) && ok;
    ok = GetFlag(QStringLiteral("フォントBold"), f.bold) && ok;
    ok = GetFlag(QStringLiteral("フォントItalic"), f.italic) && ok;
    ok = GetLong(QStringLiteral("フォントカラー"), f.colour) && ok;
    ok = GetLong(QStringLiteral("配置タイプ"), f.alignment) && ok;
    return ok;
}

bool CLayoutRecordset::SetFont(const TFontInfo& f)
{
    bool ok = SetString(QStringLiteral("フォント名"), f.name);
    ok = SetShort(QStringLiteral("フォントサイズ"), f.size) && ok;
    // Any non-zero bold or italic is written as true, so a 1 need not read back as 1; compare
    // fonts by whether the flag is set.
    ok = SetFlag(QStringLiteral("フォントBold"), f.bold) && ok;
    ok = SetFlag(QStringLiteral("フォントItalic"), f.italic) && ok;
    ok = SetLong(QStringLiteral("フォントカラー"), f.colour) && ok;
    ok = SetLong(QStringLiteral("配置タイプ"), f.alignment) && ok;
    return ok;
}

bool CLayoutRecordset::GetCellData(CTableCellData& cell) const
{
    bool ok = GetShort(QStringLiteral("セル№"), cell.cellNo);
    ok = GetString(QStringLiteral("タイトル"), cell.title) && ok;
    ok = GetString(QStringLiteral("表示タイトル"), cell.shownTitle) && ok;
    ok = GetDouble(QStringLiteral("行高さ"), cell.rowHeight) && ok;
    ok = GetShort(QStringLiteral("共有指定"), cell.shared) && ok;
    return ok;
}

bool CLayoutRecordset::IsLayoutCode(qint32 code) const
{
    qint32 v = 0;
    // A Null code never matches, not even when 0 is asked for, because the read has to succeed
    // before v is compared.
    return GetLong(QStringLiteral("レイアウトコード"), v) && v == code;
}
bool CLayoutRecordset::IsFrameNo(qint32 frameNo) const
{
    qint32 v = 0;
    return GetLong(QStringLiteral("フレーム№"), v) && v == frameNo;
}
bool CLayoutRecordset::IsFrameCode(qint16 frameCode) const
{
    qint16 v = 0;
    return GetShort(QStringLiteral("フレームコード"), v) && v == frameCode;
}
bool CLayoutRecordset::IsIndexNo(qint32 indexNo) const
{
    qint32 v = 0;
    return GetLong(QStringLiteral("インデックス№"), v) && v == indexNo;
}
// Reads the same column as IsIndexNo but compares only 16 bits: a stored 65537 matches 1 here and
// does not match 1 there.
bool CLayoutRecordset::IsIndexNoShort(qint16 indexNo) const
{
    qint16 v = 0;
    return GetShort(QStringLiteral("インデックス№"), v) && v == indexNo;
}
