/*
 * Wraps one engine recordset so that callers work with integer result codes instead of exceptions.
 * A caller sets a database, opens a query and then moves, reads, writes or searches; apart from
 * the row count, the operations on rows first check that the recordset is open. Engine calls that
 * may throw run inside a catch-all, and each caller turns a failure into the code of its own step.
 * Single-column and multi-column writes meet in writeValues, which runs edit, assign and store as
 * one unit, while reads pass through readValue, which tells Null from unreadable. The finds share
 * a stored filter that FindFirst sets and Requery clears.
 */
#include "daorecordsetex.h"

#include "database.h"
#include "dberror.h"
#include "recordset.h"
#include "values.h"

#include <QDateTime>
#include <vector>

namespace {
// The photo items that a new photo row starts with as empty texts, in the order they are tested.
const char* const kBlankPhotoItems[] = {"ID_19", "ID_18", "ID_1", "ID_2", "ID_3", "ID_5", "ID_1085"};

// Runs one engine call; false when the engine refused it (the callers turn that into their code).
template <typename Step>
bool engineStep(Step step)
{
    // Catches everything, not only the engine's own error type, so the reason for a failure is
    // lost here and only the caller's code remains.
    try {
        step();
        return true;
    } catch (...) {
        return false;
    }
}

// A started edit that a failure left behind is dropped, so that the next write starts clean.
void dropEdit(CDaoRecordset* rs)
{
    // The test and the cancel both run inside the step: if the cancel fails too, that is swallowed
    // and the caller still returns the code of the first failure.
    engineStep([rs] {
        if (rs->editMode() != db::EditMode::None) rs->cancelUpdate();
    });
}

// One column's value: 68 when the engine cannot read it, 69 for Null.
template <typename Column>
int readValue(const CDaoRecordset* rs, const Column& column, QVariant* value)
{
    // Read into a local first, so that the caller's variable keeps its value on 68 and 69.
    QVariant v;
    if (!engineStep([&] { v = rs->value(column); })) return DAO_READ_FAILED;
    if (v.isNull()) return DAO_VALUE_NULL;
    *value = v;
    return DAO_OK;
}
}  // namespace

// Impossible dates and times are refused, not rolled over: 30 February or hour 24 gives false, and
// so does the all-zero "no date", since month 0 is invalid. With a null out it only checks.
bool DbDateTimeToQDateTime(const DbDateTime& in, QDateTime* out)
{
    const QDate d(in.year, in.month, in.day);
    const QTime t(in.hour, in.minute, in.second);
    if (!d.isValid() || !t.isValid()) return false;
    if (out) *out = QDateTime(d, t);
    return true;
}

// An invalid input gives six zeros, which isNull() reads as no date. Milliseconds are dropped,
// since the structure has no field for them.
DbDateTime DbDateTimeFromQDateTime(const QDateTime& dt)
{
    DbDateTime r;
    if (!dt.isValid()) return r;
    r.year = dt.date().year();
    r.month = dt.date().month();
    r.day = dt.date().day();
    r.hour = dt.time().hour();
    r.minute = dt.time().minute();
    r.second = dt.time().second();
    return r;
}

CDaoRecordsetEx::CDaoRecordsetEx() = default;

CDaoRecordsetEx::~CDaoRecordsetEx() { Close(); }

CDaoDatabase* CDaoRecordsetEx::SetDatabase(CDaoDatabase* database)
{
    // The open recordset came from the old database, so it is closed before the pointer changes.
    // The filter text stays.
    if (IsOpen()) Close();
    CDaoDatabase* previous = m_database;
    m_database = database;
    return previous;
}

int CDaoRecordsetEx::Open(int openType, const QString& sql, int options) { return Open(openType, sql, options, {}); }

int CDaoRecordsetEx::Open(int openType, const QString& sql, int options, const QVariantList& params)
{
    // Only a null text is refused here; an empty one that is not null goes on to the engine.
    if (sql.isNull()) return DAO_NULL_ARGUMENT;
    if (IsOpen()) {
        // The rerun takes no arguments, so params is not used on an open wrapper either. To bind
        // other values to the open query, call Requery(params).
        if (!engineStep([this] { m_recordset->requery(); })) return DAO_REQUERY_FAILED;
    } else {
        if (!m_database) return DAO_RECORDSET_NO_DATABASE;
        if (!m_database->isOpen()) return DAO_NO_DATABASE;
        // IsOpen() is also false for a recordset object that is still held but closed; such a
        // leftover is dropped before the new one is made.
        m_recordset.reset();
        // DAO's forward-only kind (8) reads like a snapshot; other numbers name no kind.
        if (openType == 8) openType = dbOpenSnapshot;
        // After the mapping above only 1, 2 and 4 pass: 8 has become 4, while 3, for example,
        // gives 55 without reaching the engine.
        if (openType != dbOpenTable && openType != dbOpenDynaset && openType != dbOpenSnapshot) return DAO_RECORDSET_OPEN_FAILED;
        if (!engineStep([&] { m_recordset = m_database->openRecordset(sql, db::RecordsetType(openType), options, params); }))
            return DAO_RECORDSET_OPEN_FAILED;
        if (!m_recordset) return DAO_FAILED;
    }
    // The engine reads every row at open: the count is complete, and the first row is current.
    if (m_recordset->recordCount() > 0) engineStep([this] { m_recordset->moveFirst(); });
    // A query without rows is a success too: it returns 0 with no current row, so check
    // GetRecordCount() before reading.
    return DAO_OK;
}

int CDaoRecordsetEx::Requery(const QVariantList& params)
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    // Cleared before the query runs, so even after a failed rerun FindFirstAgain and FindNext give
    // 70 until FindFirst sets a new filter.
    m_filter.clear();
    if (!engineStep([&] { m_recordset->requery(params); })) return DAO_REQUERY_FAILED;
    if (m_recordset->recordCount() > 0) engineStep([this] { m_recordset->moveFirst(); });
    return DAO_OK;
}

int CDaoRecordsetEx::Close()
{
    if (m_recordset) {
        // An error while closing is ignored: the object is destroyed on the next line in either
        // case, and IsOpen() is false from then on.
        engineStep([this] { m_recordset->close(); });
        m_recordset.reset();
    }
    return DAO_OK;
}

bool CDaoRecordsetEx::IsOpen() const { return m_recordset && m_recordset->isOpen(); }

int CDaoRecordsetEx::GetRecordCount() const { return IsOpen() ? m_recordset->recordCount() : -1; }

int CDaoRecordsetEx::MoveFirst()
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    if (!engineStep([this] { m_recordset->moveFirst(); })) return DAO_MOVEFIRST_FAILED;
    return DAO_OK;
}

int CDaoRecordsetEx::MoveLast()
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    if (!engineStep([this] { m_recordset->moveLast(); })) return DAO_MOVELAST_FAILED;
    return DAO_OK;
}

int CDaoRecordsetEx::MoveNext()
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    if (!engineStep([this] { m_recordset->moveNext(); })) return DAO_MOVENEXT_FAILED;
    // Stepping past the last row is a successful engine move reported as 72. With three rows, the
    // call made on the third returns 72, so a loop that runs while the result is 0 ends there.
    return m_recordset->isEOF() ? DAO_EOF : DAO_OK;
}

int CDaoRecordsetEx::MovePrev()
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    if (!engineStep([this] { m_recordset->movePrevious(); })) return DAO_MOVEPREV_FAILED;
    return m_recordset->isBOF() ? DAO_BOF : DAO_OK;
}

int CDaoRecordsetEx::Move(int rows)
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    if (rows == 0) return DAO_OK;
    // Compares with the size of the whole query, not with the rows left after the current one.
    // With 5 rows, Move(6) gives 54 and moves nothing, while Move(5) goes to the engine from
    // wherever the current row is. Negative counts pass this test. Unlike MoveNext, a 0 here does
    // not tell whether a row is current.
    if (m_recordset->recordCount() < rows) return DAO_NO_ROW;
    return engineStep([&] { m_recordset->move(rows); }) ? DAO_OK : DAO_MOVE_FAILED;
}

int CDaoRecordsetEx::AddNewRecord()
{
    if (!IsOpen()) return DAO_FAILED;
    if (!engineStep([this] { m_recordset->addNew(); })) return DAO_ADDNEW_FAILED;
    return storeNewRow();
}

int CDaoRecordsetEx::storeNewRow()
{
    // Needs an addNew already started by the caller. If the store is refused, the pending row is
    // dropped so that it cannot disturb the next write.
    if (!engineStep([this] { m_recordset->update(); })) {
        dropEdit(m_recordset.get());
        return DAO_ADDNEW_UPDATE_FAILED;
    }
    // Makes the new row current by going to the last one; AddNewPhotoRow relies on this when it
    // fills in the blanks afterwards. A failed move is ignored because the row is already stored.
    engineStep([this] { m_recordset->moveLast(); });
    return DAO_OK;
}

int CDaoRecordsetEx::AddNewPhotoRow(qint32 photoId)
{
    if (!IsOpen()) return DAO_FAILED;
    if (!engineStep([this] { m_recordset->addNew(); })) return DAO_ADDNEW_FAILED;
    // The id is set before the row is stored, so a refused id leaves no row behind. The result is
    // 66 when the pending row could be cancelled and 58 when the cancel failed as well.
    if (!engineStep([&] { m_recordset->setValue(QStringLiteral("PhotoID"), QVariant(photoId)); }))
        return engineStep([this] { m_recordset->cancelUpdate(); }) ? DAO_VALUE_REFUSED : DAO_ADDNEW_UPDATE_FAILED;
    // The row must be stored before the blanks are written, because SetFieldValues starts an edit
    // of its own on the current row.
    if (const int rc = storeNewRow(); rc != DAO_OK) return rc;
    QList<QPair<QString, QVariant>> blanks;
    const int count = m_recordset->fieldCount();
    // Walks the columns that exist, so listed items missing from the table are skipped instead of
    // being refused. The names are compared exactly here, including case.
    for (int i = 0; i < count; ++i) {
        const QString name = m_recordset->fieldName(i);
        if (!name.startsWith(QLatin1String("ID_"))) continue;
        for (const char* item : kBlankPhotoItems) {
            if (name == QLatin1String(item)) {
                blanks.append({name, QVariant(QStringLiteral(""))});
                break;
            }
        }
    }
    // In one store; one refused is left alone as before, the others still written.
    if (!blanks.isEmpty() && SetFieldValues(blanks) != DAO_OK)
        for (const auto& b : std::as_const(blanks)) SetFieldString(b.first, QString(""));
    // Blanks that were refused do not change the result, since the row itself is stored by now.
    return DAO_OK;
}

int CDaoRecordsetEx::Delete()
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    // Tested before the end of the rows, so if both conditions hold the answer is 71.
    if (m_recordset->isBOF()) return DAO_BOF;
    if (m_recordset->isEOF()) return DAO_EOF;
    // Delete and move share one step, so 59 stands for a failure of either.
    const bool deleted = engineStep([this] {
        m_recordset->deleteCurrent();
        m_recordset->moveNext();
    });
    return deleted ? DAO_OK : DAO_DELETE_ROW_FAILED;
}

int CDaoRecordsetEx::WriteValue(int column, const QVariant& value)
{
    const std::pair<int, const QVariant*> one{column, &value};
    return writeValues(&one, 1);
}

// The first failure fixes the code and skips the remaining steps. If the second of three values is
// refused, the third is not tried, update() does not run, the edit is dropped and 66 is returned;
// the first value is not stored either.
int CDaoRecordsetEx::writeValues(const std::pair<int, const QVariant*>* values, qsizetype count)
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    CDaoRecordset* rs = m_recordset.get();
    int rc = DAO_OK;
    if (!engineStep([rs] { rs->edit(); })) rc = DAO_EDIT_FAILED;
    for (qsizetype i = 0; rc == DAO_OK && i < count; ++i)
        if (!engineStep([&] { rs->setValue(values[i].first, *values[i].second); })) rc = DAO_VALUE_REFUSED;
    if (rc == DAO_OK && !engineStep([rs] { rs->update(); })) rc = DAO_UPDATE_FAILED;
    if (rc != DAO_OK) dropEdit(rs);
    return rc;
}

int CDaoRecordsetEx::SetFieldValues(const QList<QPair<QString, QVariant>>& values)
{
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    // Holds pointers into the caller's list instead of copies of the values; they are used only
    // during this call.
    std::vector<std::pair<int, const QVariant*>> at;
    at.reserve(size_t(values.size()));
    for (const auto& v : values) {
        // Names are resolved before any edit starts, so a null name anywhere in the list returns 2
        // with nothing to undo.
        if (v.first.isNull()) return DAO_NULL_ARGUMENT;
        // An unknown column (-1) is refused after the edit has started (66), as for one value.
        at.push_back({m_recordset->fieldIndex(v.first), &v.second});
    }
    return writeValues(at.data(), qsizetype(at.size()));
}

int CDaoRecordsetEx::SetFieldValue(const QString& column, const QVariant& value)
{
    // The name is tested before the open state: a null name on a closed wrapper gives 2, not 53.
    if (column.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    // An unknown column (-1) is refused after the edit has started (66), as the engine does.
    const int i = m_recordset->fieldIndex(column);
    return WriteValue(i, value);
}

int CDaoRecordsetEx::SetFieldByte(const QString& column, quint8 value) { return SetFieldValue(column, QVariant(int(value))); }
int CDaoRecordsetEx::SetFieldShort(const QString& column, qint16 value) { return SetFieldValue(column, QVariant(int(value))); }
int CDaoRecordsetEx::SetFieldLong(const QString& column, qint32 value) { return SetFieldValue(column, QVariant(value)); }
int CDaoRecordsetEx::SetFieldDouble(const QString& column, double value) { return SetFieldValue(column, QVariant(value)); }
// Pass 1 for true: -1 or 2 is stored as False, although GetFieldBool reports 1 for any number
// other than zero.
int CDaoRecordsetEx::SetFieldBool(const QString& column, int value) { return SetFieldValue(column, QVariant(value == 1)); }

int CDaoRecordsetEx::SetFieldString(const QString& column, const QString& value)
{
    // A null QString would store Null; the text written is always a text, if empty.
    return SetFieldValue(column, QVariant(value.isNull() ? QString("") : value));
}

int CDaoRecordsetEx::SetFieldDate(const QString& column, DbDateTime value)
{
    if (column.isNull()) return DAO_NULL_ARGUMENT;
    // Must come before the conversion, which would refuse six zeros as an invalid date instead of
    // letting Null be written.
    if (value.isNull()) return SetFieldValue(column, QVariant());
    QDateTime dt;
    if (!DbDateTimeToQDateTime(value, &dt)) return DAO_NULL_ARGUMENT;
    return SetFieldValue(column, QVariant(dt));
}

int CDaoRecordsetEx::SetFieldNull(const QString& column) { return SetFieldValue(column, QVariant()); }

int CDaoRecordsetEx::SetFieldValueAt(int column, const QVariant& value) { return WriteValue(column, value); }
int CDaoRecordsetEx::SetFieldLongAt(int column, qint32 value) { return SetFieldValueAt(column, QVariant(value)); }

int CDaoRecordsetEx::GetFieldValue(const QString& column, QVariant* value) const
{
    if (column.isNull() || !value) return DAO_NULL_ARGUMENT;
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    return readValue(m_recordset.get(), column, value);
}

int CDaoRecordsetEx::GetFieldValueAt(int column, QVariant* value) const
{
    if (!value) return DAO_NULL_ARGUMENT;
    if (!IsOpen()) return DAO_RECORDSET_NOT_OPEN;
    return readValue(m_recordset.get(), column, value);
}

namespace {
// The typed getters: reads the column and stores convert(value) when it is there (not Null).
template <typename T, typename Convert>
int readConverted(const CDaoRecordsetEx& rs, const QString& column, T* value, Convert convert)
{
    // Tested here as well as in GetFieldValue, because that call receives the address of the local
    // and cannot notice a null output pointer.
    if (column.isNull() || !value) return DAO_NULL_ARGUMENT;
    QVariant v;
    const int rc = rs.GetFieldValue(column, &v);
    if (rc == DAO_OK) *value = T(convert(v));
    return rc;
}
}  // namespace

int CDaoRecordsetEx::GetFieldByte(const QString& column, quint8* value) const
{
    // A number outside the target type is cut without an error: 300 reads as 44 in a byte, and
    // 70000 as 4464 in a short. Text that is no number reads as 0.
    return readConverted(*this, column, value, [](const QVariant& v) { return quint8(v.toLongLong()); });
}

int CDaoRecordsetEx::GetFieldShort(const QString& column, qint16* value) const
{
    return readConverted(*this, column, value, [](const QVariant& v) { return qint16(v.toLongLong()); });
}

int CDaoRecordsetEx::GetFieldLong(const QString& column, qint32* value) const
{
    return readConverted(*this, column, value, [](const QVariant& v) { return qint32(v.toLongLong()); });
}

int CDaoRecordsetEx::GetFieldDouble(const QString& column, double* value) const
{
    return readConverted(*this, column, value, [](const QVariant& v) { return v.toDouble(); });
}

int CDaoRecordsetEx::GetFieldBool(const QString& column, int* value) const
{
    // Numbers are compared as doubles so that a fraction such as 0.5 counts as true; a conversion
    // to an integer first could lose it.
    return readConverted(*this, column, value, [](const QVariant& v) { return (v.typeId() == QMetaType::Bool ? v.toBool() : v.toDouble() != 0.0) ? 1 : 0; });
}

int CDaoRecordsetEx::GetFieldString(const QString& column, QString* value) const
{
    if (column.isNull() || !value) return DAO_NULL_ARGUMENT;
    // Emptied before the read, so a Null or unreadable column cannot leave the previous row's text
    // in a variable that a caller reuses.
    value->clear();
    QVariant v;
    const int rc = GetFieldValue(column, &v);
    if (rc == DAO_OK) {
        // Dates take the engine layer's storage text rather than QVariant's own date format.
        if (v.typeId() == QMetaType::QDateTime) *value = db::dateToStorage(v.toDateTime());
        else *value = v.toString();
    }
    return rc;
}

int CDaoRecordsetEx::GetFieldDate(const QString& column, DbDateTime* value) const
{
    if (column.isNull() || !value) return DAO_NULL_ARGUMENT;
    QVariant v;
    const int rc = GetFieldValue(column, &v);
    if (rc != DAO_OK) return rc;
    const QDateTime dt = db::dateFromStorage(v);
    // A value that is there but cannot be taken as a date gives 68, like an unreadable column, and
    // the output stays untouched.
    if (!dt.isValid()) return DAO_READ_FAILED;
    *value = DbDateTimeFromQDateTime(dt);
    return DAO_OK;
}

int CDaoRecordsetEx::GetFieldLongAt(int column, qint32* value) const
{
    if (!value) return DAO_NULL_ARGUMENT;
    QVariant v;
    const int rc = GetFieldValueAt(column, &v);
    if (rc == DAO_OK) *value = qint32(v.toLongLong());
    return rc;
}

int CDaoRecordsetEx::FindFirst(const QString& column, const QString& value)
{
    if (column.isNull() || value.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsOpen()) return DAO_FAILED;
    // Column and value are joined as given: "PhotoID" and "12" make "PhotoID=12", so a text value
    // must arrive already quoted. The filter is kept even when nothing is found, for
    // FindFirstAgain and FindNext.
    m_filter = column + QLatin1Char('=') + value;
    try {
        return m_recordset->findFirst(m_filter) ? DAO_OK : DAO_FAILED;
    } catch (...) {
        return DAO_FIND_FAILED;
    }
}

int CDaoRecordsetEx::FindFirstAgain()
{
    // No match gives 70 here, where FindFirst gives 1, so the result does not separate "no such
    // row" from an engine failure.
    if (!IsOpen() || m_filter.isEmpty()) return DAO_FIND_FAILED;
    try {
        return m_recordset->findFirst(m_filter) ? DAO_OK : DAO_FIND_FAILED;
    } catch (...) {
        return DAO_FIND_FAILED;
    }
}

int CDaoRecordsetEx::FindNext()
{
    // Needs a FindFirst since the last Requery. To visit all matches, call FindFirst once and then
    // FindNext until it no longer returns 0.
    if (!IsOpen() || m_filter.isEmpty()) return DAO_FIND_FAILED;
    try {
        return m_recordset->findNext(m_filter) ? DAO_OK : DAO_FIND_FAILED;
    } catch (...) {
        return DAO_FIND_FAILED;
    }
}
