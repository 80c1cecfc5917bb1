// The photo detail screen's undo building blocks: the bounded history with groups, the undo
// folder's copies of picture files and small images, and the compound texts.
#include "fileutils.h"
#include "keyvaluetext.h"
#include "photoedithistory.h"
#include "photoeditpaths.h"
#include "shelltestutil.h"
#include "testenv.h"

#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

PhotoEditEntry single(int n) { return {n, n, quint32(n), QString("TRANSID=%1").arg(n)}; }

QList<qint32> kinds(const CPhotoEditHistory& h)
{
    QList<qint32> out;
    for (const auto& e : h.Entries()) out << e.kind;
    return out;
}

TEST(PhotoEditHistory, KeepsTheNewestTwentyAndDropsOldGroupsWhole)
{
    CPhotoEditHistory h;
    for (int i = 1; i <= 21; ++i) EXPECT_EQ(h.AddEntry(single(i)), std::min(i, 20));
    EXPECT_EQ(h.Entries().front().kind, 21);
    EXPECT_EQ(h.Entries().back().kind, 2) << "entry 1 dropped";

    // An old group at the tail goes as a whole once the list passes 20.
    CPhotoEditHistory g;
    g.BeginGroup();
    g.AddEntry(single(100));
    g.AddEntry(single(101));
    EXPECT_EQ(g.EndGroup(7, 8, "TRANSID=7"), 4);
    for (int i = 1; i <= 16; ++i) g.AddEntry(single(i));
    EXPECT_EQ(g.Count(), 20);
    EXPECT_EQ(g.AddEntry(single(17)), 17) << "the four entries of the group went together";
    EXPECT_FALSE(kinds(g).contains(PhotoEditEntry::kGroupOpen));
    EXPECT_FALSE(kinds(g).contains(PhotoEditEntry::kGroupClose));

    // While a group is open nothing is dropped.
    CPhotoEditHistory open;
    open.BeginGroup();
    for (int i = 1; i <= 30; ++i) open.AddEntry(single(i));
    EXPECT_EQ(open.Count(), 31);
    EXPECT_EQ(open.EndGroup(0, 0, {}), 32) << "the closer is added before the group counts as closed";
    EXPECT_EQ(open.AddEntry(single(99)), 1) << "once closed, the oversized group is the oldest and goes whole";
}

TEST(PhotoEditHistory, PopTakesTheNewestAndLeavesTheEntryOfAnEmptyList)
{
    CPhotoEditHistory h;
    PhotoEditEntry out = single(42);
    EXPECT_EQ(h.PopEntry(out), 0);
    EXPECT_EQ(out, single(42));
    h.AddEntry(single(1));
    h.AddEntry(single(2));
    EXPECT_EQ(h.PopEntry(out), 1);
    EXPECT_EQ(out, single(2));
    EXPECT_EQ(h.PopEntry(out), 0);
    EXPECT_EQ(out, single(1));
}

class PhotoEditPathsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        album = TestEnv::makeFolder("album");
        paths.SetAlbumFolder(album.chopped(1));
        CPhotoEditPaths::SetClockForTesting([] { return QDateTime(QDate(2024, 5, 7), QTime(13, 5, 9)); });
    }
    void TearDown() override { CPhotoEditPaths::SetClockForTesting({}); }
    QString album;
    CPhotoEditPaths paths;
};

TEST_F(PhotoEditPathsTest, FoldersNamesAndFreeUndoNames)
{
    EXPECT_EQ(paths.UndoFolder(), album + "_$UNDO$_");
    EXPECT_EQ(paths.SmallFolder(), album + "small");
    EXPECT_EQ(CPhotoEditPaths::SmallImageName("a.png"), "S_a.jpg");

    ASSERT_EQ(paths.PrepareUndoFolder(), 1) << "created";
    EXPECT_EQ(paths.PrepareUndoFolder(), 1) << "an empty folder counts as emptied";
    EXPECT_EQ(paths.MakeUndoName("P1_1.jpg"), "P1_1_71359.jpg");
    shelltest::writeFile(paths.UndoFolder() + "/P1_1_71359.jpg", "x");
    EXPECT_EQ(paths.MakeUndoName("P1_1.jpg"), "P1_1_713590.jpg");
    shelltest::writeFile(paths.UndoFolder() + "/P1_1_713590.jpg", "x");
    EXPECT_EQ(paths.MakeUndoName("P1_1.jpg"), "P1_1_713591.jpg");

    ASSERT_EQ(paths.PrepareUndoFolder(), 1);
    EXPECT_TRUE(QFileInfo(paths.UndoFolder()).isDir());
    EXPECT_TRUE(QDir(paths.UndoFolder()).isEmpty()) << "emptied, kept";
    EXPECT_EQ(paths.RemoveUndoFolder(), 1);
    EXPECT_FALSE(QFileInfo::exists(paths.UndoFolder()));
}

TEST_F(PhotoEditPathsTest, SaveRestoreAndCompareCopies)
{
    ASSERT_EQ(paths.PrepareUndoFolder(), 1);
    shelltest::writeFile(album + "P1_1.png", "before");
    shelltest::writeFile(album + "small/S_P1_1.jpg", "small before");
    ASSERT_EQ(paths.SaveToUndo("P1_1.png", "u.png", true), 1);
    EXPECT_EQ(shelltest::readFile(paths.UndoFolder() + "/S_u.jpg"), "small before");
    EXPECT_TRUE(paths.IsUnchangedSinceUndo("u.png", "P1_1.png", true));

    shelltest::writeFile(album + "P1_1.png", "after, longer");
    QFile f(album + "P1_1.png");
    f.open(QIODevice::ReadWrite);
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    EXPECT_FALSE(paths.IsUnchangedSinceUndo("u.png", "P1_1.png", true));

    ASSERT_EQ(paths.RestoreFromUndo("u.png", "P1_1.png", true), 1);
    EXPECT_EQ(shelltest::readFile(album + "P1_1.png"), "before");
    EXPECT_EQ(shelltest::readFile(album + "small/S_P1_1.jpg"), "small before");
    EXPECT_FALSE(shelltest::exists(paths.UndoFolder() + "/u.png")) << "moved back";

    // A step that added a file has no undo copy: restoring deletes the album's file.
    shelltest::writeFile(album + "P2_1.jpg", "new");
    EXPECT_FALSE(paths.IsUnchangedSinceUndo("none.jpg", "P2_1.jpg", false));
    EXPECT_EQ(paths.RestoreFromUndo("none.jpg", "P2_1.jpg", false), 1);
    EXPECT_FALSE(shelltest::exists(album + "P2_1.jpg"));
    EXPECT_TRUE(paths.IsUnchangedSinceUndo("none.jpg", "P2_1.jpg", false)) << "both missing";

    shelltest::writeFile(album + "P3_1.jpg", "x");
    shelltest::writeFile(album + "small/S_P3_1.jpg", "x");
    EXPECT_EQ(paths.DeleteFromAlbum("P3_1.jpg", true), 1);
    EXPECT_FALSE(shelltest::exists(album + "small/S_P3_1.jpg"));
}

TEST(KeyValueText, ListsAndCompoundTexts)
{
    QStringList keys, values;
    EXPECT_EQ(ParseKeyValueList("a=1,b=,c,d=x=y", keys, values), 1);
    EXPECT_EQ(keys, QStringList({"a", "b", "", "d"}));
    EXPECT_EQ(values, QStringList({"1", "", "c", "x=y"}));

    QString out = "kept";
    EXPECT_EQ(JoinWithAt(out, "", ""), 0);
    EXPECT_EQ(AppendHashTagged(out, "", "", "c"), 0);
    EXPECT_EQ(out, "kept");
    EXPECT_EQ(AppendHashTagged(out, "x", "", "z"), 1);
    EXPECT_EQ(out, "x@#z");

    const struct {
        const char* text;
        int result;
        const char *a, *b, *c;
    } splits[] = {
        {"x@y", 1, "x", "", "y"},
        {"x@y#z", 1, "x", "y", "z"},
        {"x@y#z#w", 1, "x", "y", "z#w"},
        {"@#", 1, "", "", ""},
        {"xyz", 0, "-", "-", "-"},
    };
    for (const auto& s : splits) {
        QString a = "-", b = "-", c = "-";
        EXPECT_EQ(SplitAtHash(s.text, a, b, c), s.result) << s.text;
        EXPECT_EQ(QStringList({a, b, c}), QStringList({s.a, s.b, s.c})) << s.text;
    }
    EXPECT_TRUE(HasAtSign("a@b"));
    EXPECT_EQ(MakeInsEntry("5"), "INS=5");
    EXPECT_EQ(MakeOrgEntry(""), "ORG=");
    EXPECT_EQ(ClassifyEntryKey("UPD"), 0);
    EXPECT_EQ(ClassifyEntryKey("INS"), 1);
    EXPECT_EQ(ClassifyEntryKey("DEL"), 2);
    EXPECT_EQ(ClassifyEntryKey("ORG"), 2);
}

}  // namespace
