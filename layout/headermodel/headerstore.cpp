/*
 * Reads, saves and deletes headers in the layout database, where a group number ties a header's
 * row to its tables, rows, pictures and texts. User groups live in tables 42 to 45 and 49; system
 * groups have their own set, which is only read here. LoadHeader turns positions stored relative
 * to the frame into paper positions, and SaveHeader turns them back. A save returns the group
 * counter without storing it, so the caller passes ReadGroupCounter's value in and hands the
 * result to WriteGroupCounter. Database errors end here as noted problems, result codes or
 * fallback values.
 */
#include "headerstore.h"
#include "layoututil.h"

#include "database.h"
#include "dberror.h"
#include "headerpictures.h"
#include "layoutquorlan.h"
#include "quorlancatalogue.h"
#include "recordset.h"
#include "savepoint.h"
#include "zave.h"

#include <QFile>
#include <QFileInfo>

namespace headermodel {
namespace {

QString c(const char* name) { return QString::fromUtf8(name); }

// Holds the shared pointer, so the database stays alive as long as the access does.
struct TableAccess {
    std::shared_ptr<db::Database> database;
    QString name;
};

// The engine database and table name behind a table number; throws when it is not open.
TableAccess access(int table)
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
    std::shared_ptr<db::Database> database = schema ? LayoutQuorlan().database(schema->database) : nullptr;
    if (!database || database->findTable(schema->name).isEmpty())
        throw db::DbError(db::ErrTableNotFound, QStringLiteral("テーブルのオープンに失敗しました"));
    return {database, schema->name};
}

// Reads the schema without a null check, so the table number must be known; forEachRow calls
// access first, which throws on an unknown one.
QString keyOrder(int table)
{
    const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(table);
    return QStringLiteral(" ORDER BY [") + schema->key.join(QStringLiteral("],[")) + QLatin1Char(']');
}

// Rows of one group (or, with `from`, of every group from that number) in key order.
void forEachRow(int table, const QString& where, const QVariantList& params,
                const std::function<void(const db::Recordset&)>& visit)
{
    const TableAccess a = access(table);
    const auto rs = a.database->openRecordset(QStringLiteral("SELECT * FROM [") + a.name + QStringLiteral("] WHERE ") + where +
                                                  keyOrder(table),
                                              db::RecordsetType::Snapshot, 0, params);
    for (; !rs->isEOF(); rs->moveNext()) visit(*rs);
}

QVariant orNull(const db::Recordset& rs, const char* column, const QVariant& fallback)
{
    const QVariant v = rs.value(c(column));
    return v.isNull() ? fallback : v;
}

// Stored text may carry a NUL with leftovers behind it. The second trim takes the blanks that
// stood before the NUL: "AB  " + NUL + "xy" gives "AB".
QString trimAtNull(QString s)
{
    s = s.trimmed();
    const int nul = s.indexOf(QChar(0));
    if (nul >= 0) s = s.left(nul).trimmed();
    return s;
}

// The readers use the half-width spellings; the engine matches them to the stored columns.
MmRect corners(const db::Recordset& rs, double dx, double dy)
{
    const double l = rs.value(c("左上X座標")).toDouble(), t = rs.value(c("左上Y座標")).toDouble();
    return {dx + l, dy + t, rs.value(c("右下X座標")).toDouble() - l, rs.value(c("右下Y座標")).toDouble() - t};
}

// A null name or size keeps the default the element was built with; the other columns fall back to
// 0.
template <class Font>
void readFont(const db::Recordset& rs, Font& f)
{
    f.fontName = orNull(rs, "フォント名", f.fontName).toString();
    f.fontSize = qint16(orNull(rs, "フォントサイズ", f.fontSize).toInt());
    f.bold = orNull(rs, "フォントBold", 0).toInt() != 0;
    f.italic = orNull(rs, "フォントItalic", 0).toInt() != 0;
    f.fontColor = orNull(rs, "フォントカラー", 0).toInt();
    f.align = orNull(rs, "配置タイプ", 0).toInt();
}

const QString kGroupWhere = QStringLiteral("[グループ№]=?");

}  // namespace

// The role serves as the index, so both arrays must keep the order of HeaderRole: header, tables,
// rows, pictures, texts.
int HeaderTableNumber(HeaderRole role, qint32 group)
{
    static const int user[] = {42, 43, 44, 45, 49}, system[] = {68, 69, 70, 71, 73};
    return (IsSystemGroup(group) ? system : user)[int(role)];
}

std::vector<HeaderListEntry> ReadHeaderList(QStringList* problems)
{
    std::vector<HeaderListEntry> out;
    // System headers come first in the list, then the user's. Each table has its own try, so one
    // that cannot be read leaves the other's entries in place.
    for (const auto& [table, from] : {std::pair{68, kFirstSystemGroup}, std::pair{42, 1}}) {
        try {
            forEachRow(table, QStringLiteral("[グループ№]>=?"), {from}, [&](const db::Recordset& rs) {
                const QVariant name = rs.value(c("ヘッダー名")), group = rs.value(c("グループ№"));
                if (name.isNull() || group.isNull()) return;  // a row that cannot be named is not offered
                out.push_back({name.toString(), group.toInt()});
            });
        } catch (const db::DbError& e) {
            if (problems) *problems << QStringLiteral("ＤＢ読み込みエラー：") + DbErrorText(e);
        }
    }
    return out;
}

// The first row with both sides above zero wins. A missing row, zero sizes or an unreadable table
// lead to the built-in sizes, so the answer is empty only for a code those lack too.
std::optional<PaperMm> PaperSizeMm(qint32 sizeCode)
{
    try {
        std::optional<PaperMm> found;
        forEachRow(1, QStringLiteral("[サイズコード]=?"), {sizeCode}, [&](const db::Recordset& rs) {
            if (found) return;
            const PaperMm p{rs.value(c("横サイズ")).toDouble(), rs.value(c("縦サイズ")).toDouble()};
            if (p.width > 0 && p.height > 0) found = p;
        });
        if (!found) found = StandardPaperMm(sizeCode);
        return found;
    } catch (const db::DbError&) {
        return StandardPaperMm(sizeCode);
    }
}

std::optional<PaperMm> StandardPaperMm(qint32 sizeCode)
{
    // Portrait millimetres: A3, A4, A5, then JIS B4 and B5.
    switch (sizeCode) {
    case 5: return PaperMm{297, 420};
    case 6: return PaperMm{210, 297};
    case 7: return PaperMm{148, 210};
    case 8: return PaperMm{257, 364};
    case 9: return PaperMm{182, 257};
    default: return std::nullopt;
    }
}

// The left margin is also taken off the right and the top margin off the bottom. Portrait 210 x
// 297 turned to landscape (direction not 0) with margins 10 and 15 gives 277 x 180.
PaperMm PrintableArea(const PaperMm& portrait, qint16 direction, double marginLeftMm, double marginTopMm)
{
    const double w = direction == 0 ? portrait.width : portrait.height;
    const double h = direction == 0 ? portrait.height : portrait.width;
    return {w - 2 * marginLeftMm, h - 2 * marginTopMm};
}

// With copyAs above 0 the header serves as a model: its picture files are copied at once under
// that group's names, so loading then writes to the picture folder. With 0 the files are only
// looked at.
std::optional<HeaderDocument> LoadHeader(qint32 group, const QString& userFolder, qint32 copyAs, QStringList* problems)
{
    auto note = [&](const QString& s) {
        if (problems) *problems << s;
    };
    HeaderDocument doc;
    bool found = false;
    try {
        forEachRow(HeaderTableNumber(HeaderRole::Header, group), kGroupWhere, {group}, [&](const db::Recordset& rs) {
            if (found) return;
            found = true;
            doc.frame = corners(rs, 0, 0);
            doc.sizeCode = orNull(rs, "サイズコード", 6).toInt();
            doc.direction = qint16(orNull(rs, "向き", 0).toInt() != 0 ? 1 : 0);
        });
    } catch (const db::DbError& e) {
        note(QStringLiteral("ＤＢ読み込みエラー：") + DbErrorText(e));
    }
    // Empty for a missing group and for an unreadable table alike; only the latter leaves a note.
    if (!found) return std::nullopt;
    // The frame must be read before anything else, as all elements are stored relative to its
    // top-left corner.
    const double fx = doc.frame.left, fy = doc.frame.top;

    // A kind whose table cannot be read is left out; the others still load.
    try {
        // Runs parallel to doc.tables: numbers[i] is the stored number of doc.tables[i]. Rows find
        // their table through it, because stored numbers need not be list positions.
        std::vector<qint32> numbers;
        forEachRow(HeaderTableNumber(HeaderRole::Tables, group), kGroupWhere, {group}, [&](const db::Recordset& rs) {
            HeaderTable t;
            t.rect = corners(rs, fx, fy);
            t.titleEdge = t.rect.left + rs.value(c("タイトル幅")).toDouble();
            t.frameShown = orNull(rs, "枠線有無", -1).toInt() != 0;
            readFont(rs, t);
            t.frameWidth = qint16(orNull(rs, "枠線太さ", 1).toInt());
            t.frameColor = orNull(rs, "枠線線色", 0).toInt();
            t.frameStyle = orNull(rs, "枠線線種", 0).toInt();
            numbers.push_back(rs.value(c("表№")).toInt());
            doc.tables.push_back(t);
        });
        forEachRow(HeaderTableNumber(HeaderRole::Rows, group), kGroupWhere, {group}, [&](const db::Recordset& rs) {
            const qint32 no = rs.value(c("表№")).toInt();
            // A row goes to the first table with its number; one whose number matches no table is
            // dropped.
            for (size_t i = 0; i < numbers.size(); ++i)
                if (numbers[i] == no) {
                    HeaderRow r;
                    r.height = rs.value(c("行高さ")).toDouble();
                    r.title = trimAtNull(orNull(rs, "タイトル", QString()).toString());
                    r.dspTitle = orNull(rs, "表示ﾀｲﾄﾙ", QString()).toString();
                    r.share = qint16(orNull(rs, "共有指定", 0).toInt());
                    doc.tables[i].rows.push_back(r);
                    break;
                }
        });
        // A table is as high as its rows.
        for (HeaderTable& t : doc.tables)
            if (float(t.rowsHeight()) != float(t.rect.height)) t.rect.height = t.rowsHeight();
    } catch (const db::DbError& e) {
        note(QStringLiteral("ＤＢ読み込みエラー：") + DbErrorText(e));
    }

    try {
        forEachRow(HeaderTableNumber(HeaderRole::Pictures, group), kGroupWhere, {group}, [&](const db::Recordset& rs) {
            HeaderPicture p;
            p.index = qint16(rs.value(c("インデックス№")).toInt());
            p.rect = corners(rs, fx, fy);
            const QVariant stored = rs.value(c("ファイル名"));
            if (!stored.isNull()) p.fileName = trimAtNull(stored.toString());
            if (!p.fileName.isEmpty()) {
                const QString path = PicturePath(userFolder, p.fileName);
                if (path.isEmpty()) {
                    note(QStringLiteral("使用できない画像ファイル名です：") + p.fileName);
                    // Without copying, the refused name stays in the model as stored, and a save
                    // writes it back unchanged.
                    if (copyAs > 0) p.fileName.clear();
                } else if (copyAs > 0) {
                    const QString name = ModelPictureName(p.fileName, copyAs, p.index);
                    const QString target = PicturePath(userFolder, name);
                    // QFile::copy does not overwrite, so a file left under the new name has to go
                    // first.
                    QFile::remove(target);
                    if (QFileInfo(path).isFile() && QFile::copy(path, target))
                        p.fileName = name;
                    else {
                        note(QStringLiteral("画像ファイルをコピーできません：") + p.fileName);
                        // The picture stays in the header with its place and size, but without a
                        // file.
                        p.fileName.clear();
                    }
                }
                // Worked out again because the name may just have been changed or cleared; a
                // backup path is set only for a picture whose file exists.
                const QString now = PicturePath(userFolder, p.fileName);
                if (!now.isEmpty() && QFileInfo(now).isFile()) p.backupPath = PictureBackupPath(p.fileName);
            }
            doc.pictures.push_back(p);
        });
    } catch (const db::DbError& e) {
        note(QStringLiteral("ＤＢ読み込みエラー：") + DbErrorText(e));
    }

    try {
        forEachRow(HeaderTableNumber(HeaderRole::Texts, group), kGroupWhere, {group}, [&](const db::Recordset& rs) {
            HeaderText t;
            t.rect = corners(rs, fx, fy);
            t.text = rs.value(c("文字列")).toString();
            t.index = rs.value(c("インデックス№")).toInt();
            readFont(rs, t);
            doc.texts.push_back(t);
        });
    } catch (const db::DbError& e) {
        note(QStringLiteral("ＤＢ読み込みエラー：") + DbErrorText(e));
    }
    return doc;
}

// Rounds to single precision and seven significant digits, then reads the text back as a double,
// so 1/3 becomes 0.3333333 without the stray digits a plain float-to-double conversion shows.
double StoredMm(double value)
{
    return QString::number(float(value), 'g', 7).toDouble();
}

// System groups are left out by the upper bound. With no user header MAX is null, which converts
// to 0, the same answer as for an unreadable table.
qint32 HighestUserGroup()
{
    try {
        const TableAccess a = access(42);
        return a.database
            ->scalar(QStringLiteral("SELECT MAX([グループ№]) FROM [") + a.name + QStringLiteral("] WHERE [グループ№]<?"),
                     {kFirstSystemGroup})
            .toInt();
    } catch (const db::DbError&) {
        return 0;
    }
}

qint32 ReadGroupCounter()
{
    QString text;
    ZaVEGetRegData(QStringLiteral("グループNo"), text);
    bool ok = false;
    qint32 counter = trimAtNull(text).toInt(&ok);
    // A missing, unreadable or negative stored value counts as 0; the highest group in use is
    // weighed in either way.
    if (!ok || counter < 0) counter = 0;
    return ReconcileGroupCounter(counter, HighestUserGroup());
}

void WriteGroupCounter(qint32 counter)
{
    ZaVESetRegData(QStringLiteral("グループNo"), QString::number(counter));
}

// Leaves out `group` itself, so saving a header under its own name is no clash. An unreadable
// table answers false.
bool HeaderNameClash(const QString& name, qint32 group)
{
    try {
        const TableAccess a = access(42);
        // The column compares without case; names are told apart as typed.
        const QString wanted = trimAtNull(name);
        const auto rs = a.database->openRecordset(QStringLiteral("SELECT [ヘッダー名] FROM [") + a.name +
                                                      QStringLiteral("] WHERE [ヘッダー名]=? AND [グループ№]<>?"),
                                                  db::RecordsetType::Snapshot, 0, {wanted, group});
        // The query may also find names that differ only in case; the exact comparison here
        // decides, so "Head" and "HEAD" can exist side by side.
        for (; !rs->isEOF(); rs->moveNext())
            if (trimAtNull(rs->value(0).toString()) == wanted) return true;
        return false;
    } catch (const db::DbError&) {
        return false;
    }
}

namespace {

// Keeps references to the database and to the fault callback, so both must outlive it.
class Writer {
public:
    Writer(db::Database& database, const std::function<void(const QString&)>& fault) : m_db(database), m_fault(fault) {}
    // Columns and values are matched by position and must be equally long. The callback runs
    // before the insert with the table's name; a db::DbError thrown from it takes the same path in
    // SaveHeader as a failed insert.
    void add(int table, const QStringList& columns, const QVariantList& values)
    {
        const QString name = access(table).name;
        if (m_fault) m_fault(name);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i) marks << QStringLiteral("?");
        m_db.execute(QStringLiteral("INSERT INTO [") + name + QStringLiteral("] ([") + columns.join(QStringLiteral("],[")) +
                         QStringLiteral("]) VALUES (") + marks.join(QLatin1Char(',')) + QLatin1Char(')'),
                     values);
    }

private:
    db::Database& m_db;
    const std::function<void(const QString&)>& m_fault;
};

QStringList cornerColumns()
{
    return {c("左上Ｘ座標"), c("左上Ｙ座標"), c("左下Ｘ座標"), c("左下Ｙ座標"), c("右上Ｘ座標"), c("右上Ｙ座標"), c("右下Ｘ座標"), c("右下Ｙ座標")};
}
// The four corners of a rectangle measured from (ox, oy), each value as the library stores it.
QVariantList cornerValues(const MmRect& r, double ox, double oy, bool singles)
{
    auto v = [&](double x) { return singles ? StoredMm(x) : x; };
    const double x1 = v(r.left - ox), y1 = v(r.top - oy), x2 = v(r.right() - ox), y2 = v(r.bottom() - oy);
    return {x1, y1, x1, y2, x2, y1, x2, y2};
}
QStringList fontColumns()
{
    return {c("フォント名"), c("フォントサイズ"), c("フォントBold"), c("フォントItalic"), c("フォントカラー"), c("配置タイプ")};
}
template <class Font>
QVariantList fontValues(const Font& f)
{
    return {f.fontName, f.fontSize, f.bold ? -1 : 0, f.italic ? -1 : 0, f.fontColor, f.align};
}

// Covers the user tables only, the header's own row last. Call it inside a savepoint, as it is
// several statements.
void removeGroup(db::Database& database, qint32 group)
{
    for (int table : {43, 44, 45, 49, 42})
        database.execute(QStringLiteral("DELETE FROM [") + access(table).name + QStringLiteral("] WHERE [グループ№]=?"), {group});
}

}  // namespace

// Replaces the whole group instead of comparing old and new, so elements deleted in the editor
// vanish from the tables with no record of them.
SaveOutcome SaveHeader(const HeaderDocument& doc, const QString& name, qint32 group, qint32 counter,
                       const std::function<void(const QString&)>& fault)
{
    SaveOutcome out;
    out.counter = counter;
    qint32 g = group;
    // A new header, and a system header that was edited, get a fresh user number; the system
    // original is not written to.
    if (g < 1 || IsSystemGroup(g)) {
        g = ReconcileGroupCounter(counter, HighestUserGroup()) + 1;
        // The next number would reach the system range, so nothing is written and the counter goes
        // back as it came.
        if (IsSystemGroup(g)) {
            out.code = SaveCode::GroupsExhausted;
            return out;
        }
    }
    try {
        const TableAccess header = access(42);
        // Opens each table once for the check alone, so a missing one is reported before any row
        // is deleted.
        for (int table : {43, 44, 45, 49}) access(table);
        db::Savepoint savepoint(*header.database);
        removeGroup(*header.database, g);
        Writer w(*header.database, fault);
        // The frame is measured from the paper's corner and kept in full double precision; the
        // elements below are measured from the frame and rounded as singles.
        w.add(42, QStringList{c("グループ№"), c("ヘッダー名")} + cornerColumns() + QStringList{c("サイズコード"), c("向き")},
              QVariantList{g, trimAtNull(name)} + cornerValues(doc.frame, 0, 0, false) + QVariantList{doc.sizeCode, doc.direction});
        const double ox = doc.frame.left, oy = doc.frame.top;
        for (size_t i = 0; i < doc.tables.size(); ++i) {
            const HeaderTable& t = doc.tables[i];
            // Tables are numbered anew from 1 in list order, and their rows carry the same i + 1,
            // which is how LoadHeader joins them. The title edge, a paper position in the model,
            // is stored as a width: edge 50 in a table starting at 30 gives 20.
            w.add(43,
                  QStringList{c("グループ№"), c("表№"), c("タイトル幅"), c("行数"), c("枠線有無")} + fontColumns() + cornerColumns() +
                      QStringList{c("枠線太さ"), c("枠線線色"), c("枠線線種")},
                  QVariantList{g, int(i + 1), t.titleEdge - t.rect.left, int(t.rows.size()), t.frameShown ? -1 : 0} + fontValues(t) +
                      cornerValues(t.rect, ox, oy, true) + QVariantList{t.frameWidth, t.frameColor, t.frameStyle});
            for (size_t j = 0; j < t.rows.size(); ++j) {
                const HeaderRow& r = t.rows[j];
                w.add(44, {c("グループ№"), c("表№"), c("セル№"), c("タイトル"), c("表示タイトル"), c("行高さ"), c("共有指定")},
                      {g, int(i + 1), int(j + 1), r.title, r.dspTitle, r.height, r.share});
            }
        }
        for (const HeaderPicture& p : doc.pictures)
            w.add(45, QStringList{c("グループ№"), c("インデックス№"), c("ファイル名")} + cornerColumns(),
                  QVariantList{g, p.index, p.fileName} + cornerValues(p.rect, ox, oy, true));
        for (size_t f = 0; f < doc.texts.size(); ++f) {
            const HeaderText& t = doc.texts[f];
            w.add(49, QStringList{c("グループ№"), c("インデックス№"), c("文字列")} + fontColumns() + cornerColumns(),
                  QVariantList{g, int(f + 1), t.text} + fontValues(t) + cornerValues(t.rect, ox, oy, true));
        }
        // Must stay after the last insert; an exception on the way skips it.
        savepoint.release();
    } catch (const db::DbError& e) {
        out.code = e.number() == db::ErrTableNotFound ? SaveCode::TableMissing : SaveCode::WriteFailed;
        out.error = DbErrorText(e);
        return out;
    }
    out.code = SaveCode::Saved;
    out.group = g;
    // The counter never goes down: saving group 3 with counter 8 returns 8, a new group 9 returns
    // 9.
    out.counter = g > counter ? g : counter;
    return out;
}

DeleteCode DeleteHeader(qint32 group, const QString& userFolder, QStringList* problems)
{
    if (IsSystemGroup(group)) return DeleteCode::SystemHeader;
    QStringList files;
    try {
        // The paths are collected first, because the rows that name the files are gone afterwards.
        // Refused names are skipped, so their files are never touched.
        forEachRow(45, kGroupWhere, {group}, [&](const db::Recordset& rs) {
            const QString path = PicturePath(userFolder, rs.value(c("ファイル名")).toString());
            if (!path.isEmpty()) files << path;
        });
        const TableAccess header = access(42);
        db::Savepoint savepoint(*header.database);
        // The header's row is deleted on its own to learn from the count whether the group exists;
        // removeGroup then clears the element tables and finds nothing left in 42.
        const int rows = header.database->execute(QStringLiteral("DELETE FROM [") + header.name + QStringLiteral("] WHERE [グループ№]=?"), {group});
        if (rows == 0) return DeleteCode::NotFound;
        removeGroup(*header.database, group);
        savepoint.release();
    } catch (const db::DbError& e) {
        if (problems) *problems << DbErrorText(e);
        return DeleteCode::WriteFailed;
    }
    // Files go only after the database part has succeeded, so a failed delete leaves the header
    // with its pictures. A file that cannot be removed is listed in `problems`, yet the header
    // still counts as deleted.
    for (const QString& f : files)
        if (QFileInfo::exists(f) && !QFile::remove(f) && problems) *problems << f;
    return DeleteCode::Deleted;
}

}  // namespace headermodel
