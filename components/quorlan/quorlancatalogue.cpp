/*
 * Holds the table layouts of the three databases as data and creates or extends database files
 * from them. roles() states each kind of table once, with the number it has in each database;
 * Catalogue expands that list on first use into one schema per number and a map between the
 * numbers of the same kind. The lookups read this one shared object, which does not change after
 * it is built. tableDef turns a schema into an engine definition, which createFile uses for a new
 * file and bringUpToDate for tables that an existing file lacks. A change to roles() thus reaches
 * new files through the first and existing ones through the second.
 */
#include "quorlancatalogue.h"

#include "database.h"
#include "dberror.h"

#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <map>

namespace quorlan {
namespace {

using db::FieldInfo;
using db::FieldType;

// Builds a column from a UTF-8 name. Anything beyond name, type and size keeps FieldInfo's own
// defaults and has to be set by the caller, as roles() does for its one column with a default
// value.
FieldInfo col(const char* name, FieldType type, int size = 0)
{
    FieldInfo f;
    f.name = QString::fromUtf8(name);
    f.type = type;
    f.size = size;
    return f;
}
FieldInfo lng(const char* n) { return col(n, FieldType::Long); }
FieldInfo sht(const char* n) { return col(n, FieldType::Integer); }
FieldInfo dbl(const char* n) { return col(n, FieldType::Double); }
FieldInfo flag(const char* n) { return col(n, FieldType::Boolean); }
FieldInfo txt(const char* n) { return col(n, FieldType::Text, 255); }
FieldInfo memo(const char* n) { return col(n, FieldType::Memo); }

using Cols = QList<FieldInfo>;

// Takes its left side by value and appends to that copy, so shared pieces such as corners() and
// font() can be joined in an entry. The order of the operands becomes the order of the columns in
// the table.
Cols operator+(Cols a, const Cols& b)
{
    a += b;
    return a;
}

// The four corners of a rectangle, in the order the record classes read and write them.
Cols corners()
{
    return {dbl("左上Ｘ座標"), dbl("左上Ｙ座標"), dbl("左下Ｘ座標"), dbl("左下Ｙ座標"),
            dbl("右上Ｘ座標"), dbl("右上Ｙ座標"), dbl("右下Ｘ座標"), dbl("右下Ｙ座標")};
}
// The six columns of a font.
Cols font()
{
    return {txt("フォント名"), sht("フォントサイズ"), flag("フォントBold"), flag("フォントItalic"),
            lng("フォントカラー"), lng("配置タイプ")};
}
// These two names are spelled again as lk in roles(), once as columns and once as key. Both places
// must change together, or the index would name columns that the table does not have.
Cols layoutKey() { return {lng("レイアウトコード"), sht("左右タイプ")}; }

// Key columns are given by name and nothing here checks them against the field list, so each must
// match a column of the same entry exactly. Their order is the order of the index, and so of the
// rows and of the leading values in a seek.
QStringList keys(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(n);
    return out;
}

// One kind of table and the numbers it has in the album, the user library and the template
// library (-1 where the database has no such table).
struct Role {
    // A number of 0 is a real table, which is why absence is -1 and why tests on these members
    // compare with 0 inclusively.
    int album, user, tmpl;
    const char* name;
    Cols fields;
    QStringList key;
    // When false, the key index only orders the rows: keyIndex then makes it neither primary nor
    // unique, and rows with equal keys are accepted.
    bool unique = true;
};

// The first three values of an entry are the album, user library and template library numbers. A
// number may appear only once in the whole list, across all three databases, because it alone
// identifies a table. An empty key list, as for table 9, means that the table gets no index.
QList<Role> roles()
{
    const QStringList lk = keys({"レイアウトコード", "左右タイプ"});
    auto lkey = [&](std::initializer_list<const char*> more) { return lk + keys(more); };
    // Made apart from the list because the short helpers cannot carry a default value.
    FieldInfo xmlLink = sht("ＸＭＬ連携");
    xmlLink.defaultValue = QStringLiteral("0");
    return {
        // Layout tables: the album keeps copies of the layouts it uses.
        {-1, 0, 52, "グループ", {sht("グループコード"), txt("グループ名")}, keys({"グループコード"})},
        {13, 1, 53, "サイズ",
         {sht("サイズコード"), txt("サイズ名"), flag("向き"), lng("縦サイズ"), lng("横サイズ"), lng("上余白"),
          lng("下余白"), lng("左余白"), lng("右余白")},
         keys({"サイズコード"})},
        {20, 2, 54, "レイアウト",
         layoutKey() + Cols{sht("グループコード"), sht("サイズコード"), txt("レイアウト名"), sht("フレーム数"),
                            dbl("センターＸ座標"), dbl("センターＹ座標")},
         lk},
        {14, 3, 55, "フレーム", layoutKey() + Cols{sht("フレームコード")} + corners(), lkey({"フレームコード"})},
        {15, 4, 56, "パンチ", layoutKey() + Cols{sht("パンチ№"), dbl("パンチＸ座標"), dbl("パンチＹ座標")},
         lkey({"パンチ№"})},
        {16, 5, 57, "固定文字列",
         layoutKey() + Cols{sht("インデックス№"), txt("文字列"), txt("編集文字列")} + font() + corners(),
         lkey({"インデックス№"})},
        {17, 6, 58, "テキスト", layoutKey() + Cols{sht("フレームコード"), sht("インデックス№"), sht("行数")} + corners(),
         lkey({"フレームコード", "インデックス№"})},
        {18, 7, 59, "画像", layoutKey() + Cols{sht("フレームコード"), sht("インデックス№")} + corners(),
         lkey({"フレームコード", "インデックス№"})},
        {19, 8, 60, "行",
         layoutKey() + Cols{sht("フレームコード"), sht("インデックス№"), sht("行№"), dbl("下線開始Ｘ座標"),
                            dbl("下線開始Ｙ座標"), dbl("下線終了Ｘ座標"), dbl("下線終了Ｙ座標"), xmlLink},
         lkey({"フレームコード", "インデックス№", "行№"})},
        {24, 35, 61, "ヘッダー", layoutKey() + Cols{sht("ヘッダー№"), txt("ヘッダー名")} + corners(),
         lkey({"ヘッダー№"})},
        {25, 36, 62, "ヘッダー表",
         layoutKey() + Cols{sht("ヘッダー№"), sht("表№"), dbl("タイトル幅"), sht("行数"), flag("枠線有無")} + font() +
             corners() + Cols{sht("枠線太さ"), lng("枠線線色"), lng("枠線線種")},
         lkey({"ヘッダー№", "表№"})},
        {26, 37, 63, "ヘッダーセル",
         layoutKey() + Cols{sht("ヘッダー№"), sht("表№"), sht("セル№"), txt("タイトル"), txt("表示タイトル"),
                            dbl("行高さ"), sht("共有指定")},
         lkey({"ヘッダー№", "表№", "セル№"})},
        {27, 38, 64, "固定画像", layoutKey() + Cols{sht("ヘッダー№"), sht("インデックス№"), txt("ファイル名")} + corners(),
         lkey({"ヘッダー№", "インデックス№"})},
        {28, 39, 65, "フレーム表",
         layoutKey() + Cols{sht("フレームコード"), sht("表№"), dbl("タイトル幅"), sht("行数"), flag("枠線有無")} + font() +
             corners() + Cols{sht("枠線太さ"), lng("枠線線色"), lng("枠線線種")},
         lkey({"フレームコード", "表№"})},
        {29, 40, 66, "フレームセル",
         layoutKey() + Cols{sht("フレームコード"), sht("表№"), sht("セル№"), txt("タイトル"), txt("表示タイトル"),
                            dbl("行高さ"), sht("共有指定")},
         lkey({"フレームコード", "表№", "セル№"})},
        {34, 41, 67, "画像枠線", layoutKey() + Cols{sht("フレームコード"), sht("インデックス№"), flag("枠線有無")},
         lkey({"フレームコード", "インデックス№"})},
        {51, 50, 74, "ヘッダー固定文字列",
         layoutKey() + Cols{sht("ヘッダー№"), sht("インデックス№"), txt("文字列")} + font() + corners(),
         lkey({"ヘッダー№", "インデックス№"})},

        // Picture-slot ratios; a save replaces the layout's rows.
        {-1, 46, 72, "画像比率",
         layoutKey() + Cols{sht("フレームコード"), sht("インデックス№"), flag("比率指定"), col("横比率", FieldType::Single)},
         lkey({"フレームコード", "インデックス№"})},

        // The header library: user headers in the user library (group numbers from 1), the headers
        // that come with the program in the template library (from 30001). Element corners are
        // relative to the header frame.
        {-1, 42, 68, "ヘッダーライブラリ",
         Cols{sht("グループ№"), txt("ヘッダー名")} + corners() + Cols{lng("サイズコード"), sht("向き")}, keys({"グループ№"})},
        {-1, 43, 69, "ヘッダーライブラリ表",
         Cols{sht("グループ№"), lng("表№")} + corners() +
             Cols{dbl("タイトル幅"), lng("行数"), flag("枠線有無"), sht("枠線太さ"), lng("枠線線色"), lng("枠線線種")} + font(),
         keys({"グループ№", "表№"})},
        {-1, 44, 70, "ヘッダーライブラリセル",
         {sht("グループ№"), lng("表№"), lng("セル№"), txt("タイトル"), txt("表示タイトル"), dbl("行高さ"), sht("共有指定")},
         keys({"グループ№", "表№", "セル№"})},
        {-1, 45, 71, "ヘッダーライブラリ固定画像", Cols{sht("グループ№"), sht("インデックス№"), txt("ファイル名")} + corners(),
         keys({"グループ№", "インデックス№"})},
        {-1, 49, 73, "ヘッダーライブラリ固定文字列", Cols{sht("グループ№"), lng("インデックス№"), txt("文字列")} + font() + corners(),
         keys({"グループ№", "インデックス№"})},

        // Album contents.
        {9, -1, -1, "アルバム",
         {txt("アルバム名称"), flag("文字属性管理フラグ"), txt("フォント名"), sht("フォントサイズ"), flag("フォントBold"),
          flag("フォントItalic"), lng("フォントカラー"), lng("配置"), txt("作成バージョン")},
         {}},
        {10, -1, -1, "アルバムフレーム",
         {lng("フレーム№"), lng("レイアウトコード"), sht("左右タイプ"), sht("フレームコード"), lng("前ポインタ"),
          lng("次ポインタ"), flag("有無フラグ")},
         keys({"フレーム№"})},
        {11, -1, -1, "アルバム画像",
         {lng("フレーム№"), lng("インデックス№"), txt("ファイル名"), lng("縮尺縦"), lng("縮尺横"), sht("回転角度")},
         keys({"フレーム№", "インデックス№"})},
        {12, -1, -1, "アルバム行", Cols{lng("フレーム№"), lng("インデックス№"), sht("行№"), txt("文字列")} + font(),
         keys({"フレーム№", "インデックス№", "行№"})},
        {21, -1, -1, "アルバムテキスト", {lng("フレーム№"), lng("インデックス№"), sht("行数")},
         keys({"フレーム№", "インデックス№"})},
        {30, -1, -1, "ページ表", {sht("ページ"), sht("ヘッダー№"), sht("表№"), sht("行数")},
         keys({"ページ", "ヘッダー№", "表№"})},
        {31, -1, -1, "ページセル文字列", {sht("ページ"), sht("ヘッダー№"), sht("表№"), sht("セル№"), memo("本文")},
         keys({"ページ", "ヘッダー№", "表№", "セル№"})},
        {32, -1, -1, "アルバムフレーム表", {lng("フレーム№"), sht("表№"), sht("行数")}, keys({"フレーム№", "表№"})},
        {33, -1, -1, "アルバムフレームセル", {lng("フレーム№"), sht("表№"), sht("セル№"), memo("本文")},
         keys({"フレーム№", "表№", "セル№"})},
        {47, -1, -1, "アルバムテキスト拡張", {lng("フレーム№"), lng("インデックス№"), flag("上部下線")},
         keys({"フレーム№", "インデックス№"})},
        {48, -1, -1, "アルバム画像拡張", {lng("フレーム№"), lng("インデックス№"), txt("ファイル名")},
         keys({"フレーム№", "インデックス№"})},
        // The XML links of a frame's slots; the page store finds a frame by XMLID with a query on
        // "XML". A slot may carry more than one link, so the key does not have to be unique.
        {77, -1, -1, "XML", {lng("フレーム№"), lng("インデックス№"), txt("XMLID")}, keys({"フレーム№", "インデックス№"}),
         false},
    };
}

// Expands each role into up to three schemas that differ only in number and database. The entry
// {13, 1, 53} gives table 13 in the album, 1 in the user library and 53 in the template library,
// all with the same columns and key.
struct Catalogue {
    std::map<int, TableSchema> tables;
    std::map<int, std::map<int, int>> counterparts;  // table -> database -> table
    Catalogue()
    {
        for (const Role& r : roles()) {
            const int numbers[] = {r.album, r.user, r.tmpl};
            // Each number of a role gets the same full map, so a lookup can start from any of the
            // databases. Absent tables are stored in it as -1: for {-1, 0, 52} the maps of 0 and
            // 52 both hold -1 for the album.
            for (int n : numbers)
                if (n >= 0) counterparts[n] = {{AlbumDatabase, r.album}, {UserLibrary, r.user}, {TemplateLibrary, r.tmpl}};
            const std::pair<int, int> at[] = {{r.album, AlbumDatabase}, {r.user, UserLibrary}, {r.tmpl, TemplateLibrary}};
            for (const auto& [number, database] : at) {
                if (number < 0) continue;
                TableSchema s;
                s.number = number;
                s.database = database;
                s.name = QString::fromUtf8(r.name);
                s.fields = r.fields;
                s.key = r.key;
                s.uniqueKey = r.unique;
                // emplace keeps the first schema when a number occurs twice and drops the later
                // one without an error, so a repeated number in roles() would show up as a missing
                // table.
                tables.emplace(number, std::move(s));
            }
        }
    }
};

const Catalogue& catalogue()
{
    // Built on the first call and kept until the program ends. Since the maps are not changed
    // afterwards, the schema pointers handed out by table() and tablesOf() stay valid and must not
    // be deleted.
    static const Catalogue c;
    return c;
}

}  // namespace

QString QuorlanCatalogue::keyIndexName() { return QStringLiteral("PrimaryKey"); }

const TableSchema* QuorlanCatalogue::table(int number)
{
    const auto& t = catalogue().tables;
    const auto it = t.find(number);
    return it == t.end() ? nullptr : &it->second;
}

// Follows the map, so the tables come in ascending number order, which is also the order in which
// createFile creates them. An unknown database number gives an empty list.
QList<const TableSchema*> QuorlanCatalogue::tablesOf(int database)
{
    QList<const TableSchema*> out;
    for (const auto& [number, s] : catalogue().tables)
        if (s.database == database) out << &s;
    return out;
}

// Finds the table of the same kind in another database: table 20 in the user library is 2, and
// table 2 in the user library is 2 itself. The result is -1 for an unknown table, an unknown
// database, or a kind that the database does not have, such as table 0 in the album.
int QuorlanCatalogue::counterpart(int table, int database)
{
    const auto& c = catalogue().counterparts;
    const auto it = c.find(table);
    if (it == c.end()) return -1;
    const auto at = it->second.find(database);
    return at == it->second.end() ? -1 : at->second;
}

bool QuorlanCatalogue::isDatabaseNumber(int database)
{
    // Compared one by one and not as a range, because the numbers are 0, 1 and 3, with a gap at 2.
    return database == UserLibrary || database == AlbumDatabase || database == TemplateLibrary;
}

namespace {
// The index keeps the catalogue's name even when the key is not unique and so not primary.
// clsQuorlan::OpenTable relies on this: it finds such an index by name, as the primary flag would
// not lead to it.
db::IndexInfo keyIndex(const TableSchema& schema)
{
    db::IndexInfo index;
    index.name = QuorlanCatalogue::keyIndexName();
    index.fields = schema.key;
    index.primary = schema.uniqueKey;
    index.unique = schema.uniqueKey;
    return index;
}
}  // namespace

db::TableDef QuorlanCatalogue::tableDef(const TableSchema& schema)
{
    db::TableDef def(schema.name);
    for (const FieldInfo& f : schema.fields) def.appendField(f);
    if (!schema.key.isEmpty()) def.appendIndex(keyIndex(schema));
    return def;
}

// Only adds: existing columns keep their type and size, and extra tables or columns are left in
// place. It starts no transaction, so a caller who wants all or nothing must hold one, as
// PrepareDatabase does. The result counts additions: a missing table counts 1 however many columns
// it has, while a table lacking two columns and its index counts 3.
int QuorlanCatalogue::bringUpToDate(db::Database& file, int database)
{
    int added = 0;
    for (const TableSchema* s : tablesOf(database)) {
        const QString existing = file.findTable(s->name);
        if (existing.isEmpty()) {
            file.createTable(tableDef(*s));
            ++added;
            // The new table already has all its columns and its key from tableDef, so the checks
            // below are for existing tables only.
            continue;
        }
        const db::TableDef have = file.tableDef(existing);
        for (const FieldInfo& f : s->fields) {
            if (have.fieldIndex(f.name) >= 0) continue;
            file.addField(existing, f);
            ++added;
        }
        // Done after the columns, since a key column may be one that was just added. The
        // definition in have was read before that, which does no harm here because adding columns
        // does not concern the index list it is asked for.
        if (!s->key.isEmpty() && have.indexIndex(keyIndexName()) < 0) {
            bool hasPrimary = false;
            for (const db::IndexInfo& i : have.indexes()) hasPrimary = hasPrimary || i.primary;
            // A primary index under another name is accepted as the key; OpenTable falls back to
            // it when the catalogue's name is not found.
            if (!hasPrimary) {
                db::IndexInfo index = keyIndex(*s);
                // An older file may hold rows that a unique key would refuse; order them only.
                index.primary = index.unique = false;
                // Carries the catalogue's name, so the next run finds it with indexIndex and does
                // not add it again.
                file.createIndex(existing, index);
                ++added;
            }
        }
    }
    return added;
}

// Builds the whole database under a temporary name and renames it at the end, so an error halfway
// leaves no partial database under the real path. Failures are thrown as DbError, and
// CreateDatabase turns them into result codes.
void QuorlanCatalogue::createFile(const QString& path, int database)
{
    if (QFileInfo::exists(path))
        throw db::DbError(db::ErrDatabaseExists, QStringLiteral("The database \"%1\" already exists.").arg(path));
    // Lies in the same folder as the target, so the rename does not have to move data to another
    // volume. The Id128 form has no braces or dashes, so the eight characters taken are
    // hexadecimal digits, as in "a.pho.new-1f2e3d4c".
    const QString temp = path + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128).left(8);
    try {
        db::Database::create(temp);
        db::Database file;
        file.open(temp, db::Database::Exclusive);
        file.beginTransaction();
        for (const TableSchema* s : tablesOf(database)) file.createTable(tableDef(*s));
        file.commitTransaction();
        // Must come before the rename below, as Windows may refuse to rename a file that is still
        // open.
        file.close();
    } catch (...) {
        // The local database object belongs to the try block and is destroyed before this handler
        // runs, so the file is removed after that object has gone. The original exception is
        // passed on whatever its type.
        QFile::remove(temp);
        throw;
    }
    // QFile::rename does not overwrite, so a file that appeared under the path since the first
    // check is kept and the new one is removed. ErrCannotOpen reaches the caller of CreateDatabase
    // as QrFileInUse.
    if (!QFile::rename(temp, path)) {
        QFile::remove(temp);
        throw db::DbError(db::ErrCannotOpen, QStringLiteral("The database \"%1\" could not be put in place.").arg(path));
    }
}

}  // namespace quorlan
