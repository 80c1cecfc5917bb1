// An empty album database made by the component has every table, column and key the album's
// record classes read and write; the shipped empty layout libraries open with all their tables.
#include "clsquorlan.h"
#include "database.h"
#include "recordset.h"
#include "testenv.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

struct Expected {
    int table;
    QStringList columns;  // columns the record classes read or write (any width)
    QStringList key;      // leading key columns, in the order the seeks pass their values
};

QStringList L(std::initializer_list<const char*> names)
{
    QStringList out;
    for (const char* n : names) out << QString::fromUtf8(n);
    return out;
}

const QStringList kCorners = L({"左上X座標", "左上Y座標", "左下X座標", "左下Y座標", "右上X座標", "右上Y座標", "右下X座標", "右下Y座標"});
const QStringList kFont = L({"フォント名", "フォントサイズ", "フォントBold", "フォントItalic", "フォントカラー", "配置タイプ"});

// Written down from the record classes' column and key tables, not from the catalogue.
QList<Expected> albumTables()
{
    const QStringList lk = L({"レイアウトコード", "左右タイプ"});
    return {
        {9, L({"アルバム名称", "文字属性管理フラグ", "フォント名", "フォントサイズ", "フォントBold", "フォントItalic", "フォントカラー", "配置", "作成バージョン"}), {}},
        {10, L({"フレーム№", "レイアウトコード", "前ポインタ", "次ポインタ", "有無フラグ", "左右タイプ", "フレームコード"}), L({"フレーム№"})},
        {11, L({"フレーム№", "インデックス№", "ファイル名", "縮尺縦", "縮尺横", "回転角度"}), L({"フレーム№", "インデックス№"})},
        {12, L({"フレーム№", "インデックス№", "行№", "文字列"}) + kFont, L({"フレーム№", "インデックス№", "行№"})},
        {13, L({"サイズコード", "サイズ名", "向き", "縦サイズ", "横サイズ", "上余白", "下余白", "左余白", "右余白"}), L({"サイズコード"})},
        {14, lk + L({"フレームコード"}) + kCorners, lk + L({"フレームコード"})},
        {15, lk + L({"パンチ№", "パンチX座標", "パンチY座標"}), lk + L({"パンチ№"})},
        {16, lk + L({"インデックス№", "文字列", "編集文字列"}) + kFont + kCorners, lk + L({"インデックス№"})},
        {17, lk + L({"フレームコード", "インデックス№", "行数"}) + kCorners, lk + L({"フレームコード", "インデックス№"})},
        {18, lk + L({"フレームコード", "インデックス№"}) + kCorners, lk + L({"フレームコード", "インデックス№"})},
        {19, lk + L({"フレームコード", "インデックス№", "行№", "下線開始X座標", "下線開始Y座標", "下線終了X座標", "下線終了Y座標", "ＸＭＬ連携"}),
         lk + L({"フレームコード", "インデックス№", "行№"})},
        {20, lk + L({"グループコード", "サイズコード", "レイアウト名", "フレーム数", "センターＸ座標", "センターＹ座標"}), lk},
        {21, L({"フレーム№", "インデックス№", "行数"}), L({"フレーム№", "インデックス№"})},
        {24, lk + L({"ヘッダー№", "ヘッダー名"}) + kCorners, lk + L({"ヘッダー№"})},
        {25, lk + L({"ヘッダー№", "表№", "タイトル幅", "行数", "枠線有無", "枠線太さ", "枠線線色", "枠線線種"}) + kFont + kCorners, lk + L({"ヘッダー№"})},
        {26, lk + L({"ヘッダー№", "表№", "セル№", "タイトル", "表示タイトル", "行高さ", "共有指定"}), lk},
        {27, lk + L({"ヘッダー№", "インデックス№", "ファイル名"}) + kCorners, lk + L({"ヘッダー№"})},
        {28, lk + L({"フレームコード", "表№", "タイトル幅", "行数", "枠線有無", "枠線太さ", "枠線線色", "枠線線種"}) + kFont + kCorners,
         lk + L({"フレームコード"})},
        {29, lk + L({"フレームコード", "表№", "セル№", "タイトル", "表示タイトル", "行高さ", "共有指定"}), lk},
        {30, L({"ページ", "ヘッダー№", "表№", "行数"}), {}},
        {31, L({"ページ", "ヘッダー№", "表№", "セル№", "本文"}), L({"ページ", "ヘッダー№", "表№", "セル№"})},
        {32, L({"フレーム№", "表№", "行数"}), L({"フレーム№", "表№"})},
        {33, L({"フレーム№", "表№", "セル№", "本文"}), L({"フレーム№"})},
        {34, lk + L({"フレームコード", "インデックス№", "枠線有無"}), lk},
        {47, L({"フレーム№", "インデックス№", "上部下線"}), L({"フレーム№", "インデックス№"})},
        {48, L({"フレーム№", "インデックス№", "ファイル名"}), L({"フレーム№", "インデックス№"})},
        {51, lk + L({"ヘッダー№", "インデックス№", "文字列"}) + kFont + kCorners, lk + L({"ヘッダー№"})},
        {77, L({"フレーム№", "インデックス№", "XMLID"}), {}},
    };
}

// Width and case folded, for comparing column names.
QString fold(const QString& s) { return s.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

void expectTable(clsQuorlan& q, const Expected& e)
{
    SCOPED_TRACE(e.table);
    QuorlanRecordset rs;
    int value = 0;
    ASSERT_EQ(q.OpenTable(e.table, rs, value), QrOk) << qPrintable(q.LastError());
    for (const QString& c : e.columns) EXPECT_GE(rs->fieldIndex(c), 0) << qPrintable(c);
    if (!e.key.isEmpty()) {
        QuorlanTableDef def;
        int code = -1;
        q.GetTableDef(e.table, def, code);
        ASSERT_EQ(code, QrOk);
        const db::TableDef td = def.definition();
        const int i = td.indexIndex(rs->index());
        ASSERT_GE(i, 0) << "the table is not opened on a key index";
        const QStringList fields = td.indexes()[i].fields;
        ASSERT_GE(fields.size(), e.key.size());
        for (int k = 0; k < e.key.size(); ++k) EXPECT_EQ(fold(fields[k]), fold(e.key[k])) << k;
    }
    EXPECT_EQ(q.CloseTable(e.table), QrOk);
}

}  // namespace

TEST(QuorlanCatalogue, NewAlbumDatabaseHasEveryTableColumnAndKey)
{
    clsQuorlan q;
    q.SetWorkFolder(TestEnv::root());
    QString name = QStringLiteral("Album.pho");
    ASSERT_EQ(q.CreateDatabase(1, name), QrOk) << qPrintable(q.LastError());
    int mode = 0;
    ASSERT_EQ(q.OpenDatabase(1, name, mode), QrOk);
    for (const Expected& e : albumTables()) expectTable(q, e);

    // The page store finds a frame by its XML link with a query on the table "XML".
    QuorlanRecordset query;
    EXPECT_EQ(q.OpenQuery(1, QStringLiteral("SELECT * FROM XML WHERE (XML.XMLID = '12');"), query), QrOk)
        << qPrintable(q.LastError());
    EXPECT_EQ(q.CloseDatabase(1, 0), QrOk);

    // Creating it again leaves the file as it is and counts as done.
    EXPECT_EQ(q.CreateDatabase(1, name), QrAlreadyOpen);
}

TEST(QuorlanCatalogue, ShippedLibrariesOpenWithAllTheirTables)
{
    TestEnv::seedProgramFolder();
    clsQuorlan q;
    q.SetUserFolder(QDir(TestEnv::programFolder()).filePath(QStringLiteral("User")));
    q.SetTemplateFolder(QDir(TestEnv::programFolder()).filePath(QStringLiteral("Template")));
    QString none;
    int mode = 0;
    ASSERT_EQ(q.OpenDatabase(0, none, mode), QrOk) << qPrintable(q.LastError());
    ASSERT_EQ(q.OpenDatabase(3, none, mode), QrOk) << qPrintable(q.LastError());

    // The layout program's eighteen tables and the main program's library accessors.
    QList<int> user = {0, 1, 2, 3, 4, 5, 6, 7, 8, 35, 36, 37, 38, 39, 40, 41, 50};
    for (int t : user) {
        QuorlanRecordset rs;
        int v = 0;
        EXPECT_EQ(q.OpenTable(t, rs, v), QrOk) << t << qPrintable(q.LastError());
        // The user library ships with the paper sizes only.
        if (t == 1) EXPECT_GT(rs->recordCount(), 0);
        else EXPECT_EQ(rs->recordCount(), 0) << t;
        EXPECT_EQ(q.OpenTable(t + (t <= 8 ? 52 : t <= 46 ? 26 : 24), rs, v), QrOk) << t << qPrintable(q.LastError());
    }
    // The layout tables of the user library can be written; the template library is read only.
    QuorlanRecordset layouts, templates;
    int v = 0;
    ASSERT_EQ(q.OpenTable(2, layouts, v), QrOk);
    layouts->addNew();
    layouts->setValue(QStringLiteral("レイアウトコード"), 100);
    layouts->setValue(QStringLiteral("左右タイプ"), 1);
    layouts->setValue(QStringLiteral("レイアウト名"), QStringLiteral("レイアウト"));
    layouts->update();
    ASSERT_EQ(q.OpenTable(54, templates, v), QrOk);
    EXPECT_FALSE(templates->isUpdatable());
    EXPECT_EQ(q.CloseDatabase(0, 1), QrOk);
    EXPECT_EQ(q.CloseDatabase(3, 1), QrOk);
}

TEST(QuorlanCatalogue, LayoutTablesOfTheAlbumHaveTheirLibraryCounterparts)
{
    using quorlan::QuorlanCatalogue;
    // album table, user library table, template library table
    const int rows[][3] = {{13, 1, 53}, {20, 2, 54}, {14, 3, 55}, {15, 4, 56}, {16, 5, 57}, {17, 6, 58},
                           {18, 7, 59}, {19, 8, 60}, {24, 35, 61}, {25, 36, 62}, {26, 37, 63}, {27, 38, 64},
                           {28, 39, 65}, {29, 40, 66}, {34, 41, 67}, {51, 50, 74}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r[0]);
        for (int from : r) {
            EXPECT_EQ(QuorlanCatalogue::counterpart(from, quorlan::AlbumDatabase), r[0]);
            EXPECT_EQ(QuorlanCatalogue::counterpart(from, quorlan::UserLibrary), r[1]);
            EXPECT_EQ(QuorlanCatalogue::counterpart(from, quorlan::TemplateLibrary), r[2]);
        }
        EXPECT_EQ(QuorlanCatalogue::table(r[0])->database, quorlan::AlbumDatabase);
        EXPECT_EQ(QuorlanCatalogue::table(r[1])->database, quorlan::UserLibrary);
        EXPECT_EQ(QuorlanCatalogue::table(r[2])->database, quorlan::TemplateLibrary);
    }
    // Album contents have no library copy; numbers outside the catalogue have nothing.
    EXPECT_EQ(QuorlanCatalogue::counterpart(10, quorlan::UserLibrary), -1);
    EXPECT_EQ(QuorlanCatalogue::counterpart(22, quorlan::AlbumDatabase), -1);
    EXPECT_EQ(QuorlanCatalogue::table(0)->name, QStringLiteral("グループ"));
    EXPECT_EQ(QuorlanCatalogue::table(77)->name, QStringLiteral("XML"));
}
