/*
 * Checks the CSV export of the classification tree by writing folder rows straight into
 * TBL_PHOTO_MNG_TREE_CATEGORY, running the exporter and comparing the file it leaves byte for
 * byte. Each test works on the album of its own fixture and makes an exporter after the rows it
 * needs are in. Message boxes are answered by MessageBoxScript, which also records their texts, so
 * the tests can tell which outcome the user was told of.
 */
#include "categorycsvexporter.h"

#include "cp932.h"
#include "messagebox.h"
#include "pooledalbum.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

class CategoryCsv : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(album.ok());
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    }
    // The script is static and outlives the fixture, so it is cleared here to keep it from
    // reaching the next test.
    void TearDown() override { MessageBoxScript::clear(); }
    void node(qint32 no, qint32 level, qint32 parent, qint32 order, const QString& name)
    {
        album.insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                     {{QStringLiteral("FolderNo"), no}, {QStringLiteral("LevelCode"), level}, {QStringLiteral("ParentFolderNo"), parent},
                      {QStringLiteral("ViewOder"), order}, {QStringLiteral("Name"), name}, {QStringLiteral("Attribute"), 0}},
                     QStringLiteral("TreeFrm.mdb"));
    }
    // A file that cannot be opened gives an empty array, so a missing export shows up as a failed
    // comparison.
    QByteArray readAll(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    CCategoryCsvExporter exporter() { return CCategoryCsvExporter(album.folder(), album.database(QStringLiteral("TreeFrm.mdb"))); }

    album::PooledAlbum album{album::kIssueYears[1], QStringLiteral("csv")};
};

// One line is written per leaf, with the names of its ancestors before it: folder 7 sits at level
// 4 under 6, 5, 3 and 1 and fills all five columns, while folder 2 is a leaf at level 0 and leaves
// four empty. Folder 5 comes before 4 because its ViewOder is 1 against 2.
TEST_F(CategoryCsv, LeavesByLevelWithQuotesDoubledInShiftJis)
{
    node(1, 0, 0, 2, QStringLiteral("施工状況写真"));
    node(2, 0, 0, 1, QStringLiteral("着手前"));              // siblings by ViewOder: this one first
    node(3, 1, 1, 1, QStringLiteral("出来形管理写真"));
    node(4, 2, 3, 2, QStringLiteral("道路\"土工\""));
    node(5, 2, 3, 1, QStringLiteral("舗装工"));
    node(6, 3, 5, 1, QStringLiteral("表層"));
    node(7, 4, 6, 1, QStringLiteral("As"));
    node(8, 1, 1, 2, QStringLiteral("品質管理写真"));
    CCategoryCsvExporter ex = exporter();
    EXPECT_TRUE(ex.CanExport());
    const QString path = album.folder() + QStringLiteral("out.csv");
    ASSERT_TRUE(ex.WriteFile(path));
    // Empty columns stay bare, without quotes, and every line including the last ends in CR LF.
    const QString expected = QStringLiteral(
        "\"写真-大分類\",\"写真区分\",\"工種\",\"種別\",\"細別\"\r\n"
        "\"着手前\",,,,\r\n"
        "\"施工状況写真\",\"出来形管理写真\",\"舗装工\",\"表層\",\"As\"\r\n"
        "\"施工状況写真\",\"出来形管理写真\",\"道路\"\"土工\"\"\",,\r\n"
        "\"施工状況写真\",\"品質管理写真\",,,\r\n");
    EXPECT_EQ(readAll(path), cp932::encode(expected));
}

TEST_F(CategoryCsv, EmptyTreeWarnsAndUnwritableFolderLeavesNoFile)
{
    CCategoryCsvExporter empty = exporter();
    EXPECT_FALSE(empty.CanExport());
    // CanExport() itself shows the warning, exactly once.
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.startsWith(QStringLiteral("工種仕分け一覧に仕分けフォルダが存在しない")));
    MessageBoxScript::clearShown();

    node(1, 0, 0, 1, QStringLiteral("A"));
    // A "folder" that is a file cannot be written into (permissions would not stop root).
    const QString locked = album.folder() + QStringLiteral("locked");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Hidden files are listed too, so a leftover temporary file would also break the comparison
    // below.
    const QStringList before = QDir(album.folder()).entryList(QDir::Files | QDir::Hidden);
    CCategoryCsvExporter ex = exporter();
    ex.SetPathChooser([&](QWidget*) { return locked + QStringLiteral("/tree"); });
    ex.RunExport();
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("ファイルの出力に失敗しました。"));
    EXPECT_EQ(QDir(album.folder()).entryList(QDir::Files | QDir::Hidden), before);
    EXPECT_EQ(QFileInfo(locked).size(), 0);

    // Written into a writable folder, with ".csv" added to a name without an extension.
    MessageBoxScript::clearShown();
    ex.SetPathChooser([&](QWidget*) { return album.folder() + QStringLiteral("tree"); });
    ex.RunExport();
    EXPECT_EQ(MessageBoxScript::shown().value(0).text, QStringLiteral("ファイルの出力が完了しました。"));
    EXPECT_EQ(readAll(album.folder() + QStringLiteral("tree.csv")),
              cp932::encode(QStringLiteral("\"写真-大分類\",\"写真区分\",\"工種\",\"種別\",\"細別\"\r\n\"A\",,,,\r\n")));
}

}  // namespace
