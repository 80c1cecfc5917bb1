// Each tree mode built from a small work filed by hand: the tree's shape and every folder's
// counts against a hand count, and screenshots of each mode.
#include "appcontext.h"
#include "atreeview.h"
#include "categorytreemode.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "sorttreefixture.h"
#include "treemodebase.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidgetItem>

using namespace sorttest;

namespace {
// "text(count)" of the item and its children, depth first.
QString shape(QTreeWidgetItem* item, const CTreeModeBase& mode)
{
    // The item's folder id is kept under Qt::UserRole and the count comes from the mode's map, not
    // from the item. A folder that is missing from the map or has no photos prints its bare name,
    // so an empty root reads 新規作成. A folder with one photo and a child with two reads
    // 工種A(1)[区分X(2)].
    TreeFolderItem r;
    QString out = item->text(0);
    if (mode.Map().Lookup(item->data(0, Qt::UserRole).toInt(), r) && r.PhotoCount) out += QStringLiteral("(%1)").arg(r.PhotoCount);
    if (item->childCount()) {
        QStringList kids;
        for (int i = 0; i < item->childCount(); ++i) kids << shape(item->child(i), mode);
        out += u'[' + kids.join(u',') + u']';
    }
    return out;
}

// The three counts compared as one value, so that a single EXPECT_EQ covers a folder.
struct Counts {
    qint32 photos, incomplete, subtreeIncomplete;
    friend bool operator==(const Counts&, const Counts&) = default;
};
Counts countsOf(const CTreeModeBase& mode, qint32 folder)
{
    TreeFolderItem r;
    // A folder missing from the map gives -9 three times. No expected row holds that, so it cannot
    // pass for a folder that exists and is empty, which gives zeros.
    if (!mode.Map().Lookup(folder, r)) return {-9, -9, -9};
    return {r.PhotoCount, r.IncompleteCount, r.SubtreeIncompleteCount};
}

class SortTreeModes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs on a work that did
        // not open.
        ASSERT_TRUE(work.ok());
        view.SetDocument(&work.doc);
        view.SetPaneIndex(0);
        view.resize(320, 360);
        view.OnInitialUpdate();
    }
    // Switches the pane to the mode and returns that mode's handler. Calling it with the mode
    // already shown builds the tree again, which the selection test relies on.
    CTreeModeBase& show(int mode)
    {
        view.ChangeTreeMode(mode);
        return *view.Tree()->Mode(mode);
    }
    // Declared before the view, so it is destroyed after it: the view holds a pointer to work.doc.
    SortTreeWork work;
    CATreeView view;
};
}  // namespace

TEST_F(SortTreeModes, EachModeShowsItsFoldersWithTheHandCountedPhotos)
{
    struct Case {
        int mode;
        const char* tree;
        std::vector<std::pair<qint32, Counts>> counts;  // photos, incomplete, subtree incomplete
    };
    // Category and custom folders add their branch into the third number: 工種A has no incomplete
    // photo of its own but shows 1 from 区分X. Point and date folders leave it at 0 even where the
    // folder itself has an incomplete photo. Photos belong to the day folder only, so the April
    // key, with day 0, counts none although the 15th below it has two.
    const Case cases[] = {
        {kCategoryMode,
         "新規作成[未仕分け(1),ゴミ箱(1),工種A(1)[区分X(2)],工種B(1)]",
         {{-1, {1, 1, 1}}, {-2, {1, 0, 0}}, {1, {1, 0, 1}}, {2, {2, 1, 1}}, {3, {1, 0, 0}}}},
        {kPointMode, "新規作成[未仕分け(1),ゴミ箱(1),P1(2),P2(2)]", {{-1, {1, 0, 0}}, {-2, {1, 0, 0}}, {1, {2, 1, 0}}, {2, {2, 1, 0}}}},
        // The dates of photos missing from the date table are added when the tree loads.
        {kDateMode,
         "新規作成[未仕分け(1),ゴミ箱(1),2009年[4月[15日(2)],5月[1日(1)]],2010年[1月[2日(1)]]]",
         {{-1, {1, 0, 0}}, {-2, {1, 1, 0}}, {MakeDateKey(2009, 4, 15), {2, 1, 0}}, {MakeDateKey(2009, 4, 0), {0, 0, 0}}}},
        {kCustomMode,
         "新規作成[未仕分け(1),ゴミ箱(1),現場A(3)[詳細(1)]]",
         {{-1, {1, 0, 0}}, {-2, {1, 0, 0}}, {10, {3, 2, 2}}, {11, {1, 0, 0}}}},
        // Oldest search first, each with its hits.
        {kSearchMode, "新規作成[基礎(5),杭(3)]", {{2, {5, 0, 0}}, {1, {3, 0, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        CTreeModeBase& mode = show(c.mode);
        EXPECT_EQ(mode.LastError(), 0);
        // Fatal, because shape() dereferences the top item in the next check.
        ASSERT_EQ(view.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(shape(view.Tree()->topLevelItem(0), mode), QString::fromUtf8(c.tree));
        for (const auto& [folder, expected] : c.counts) EXPECT_EQ(countsOf(mode, folder), expected) << folder;
        EXPECT_EQ(work.doc.GetPaneTreeModeOf(0), c.mode);
    }
    // One row for each day folder in the date tree above: 2009/4/15, 2009/5/1 and 2010/1/2. It is
    // read after the loop, once the date mode has been loaded.
    EXPECT_EQ(work.ints(QStringLiteral("SELECT COUNT(*) FROM TBL_MNG_PHOTO_DATE"), QStringLiteral("PhotoDate.mdb")), QList<qint32>{3});
}

TEST_F(SortTreeModes, SelectingAFolderPublishesItsPathAndSummary)
{
    CTreeModeBase& mode = show(kCategoryMode);
    TreeFolderItem r;
    ASSERT_TRUE(mode.Map().Lookup(2, r));
    // Making the item current is all the test does; the selection handling has to carry the path
    // and the summary into the document.
    view.Tree()->setCurrentItem(r.hItem);
    const CategoryFolderValues path = work.doc.GetSelectedCategoryPath();
    EXPECT_EQ(path.folder, 2);
    EXPECT_EQ(path.levelValues[0], QStringLiteral("工種A"));
    EXPECT_EQ(path.levelValues[1], QStringLiteral("区分X"));
    // 区分X lies two levels down, so the levels after it stay empty.
    EXPECT_TRUE(path.levelValues[2].isEmpty());
    ASSERT_TRUE(mode.Map().Lookup(1, r));
    view.Tree()->setCurrentItem(r.hItem);
    const SortFolderInfo info = work.doc.GetSelectedFolderInfo();
    EXPECT_EQ(info.label, QStringLiteral("工種A"));
    EXPECT_EQ(info.photoCount, 1);
    // The branch total is the folder's own photo plus the two in 区分X, 1 + 2 = 3. The incomplete
    // total is 0 + 1 in the same way.
    EXPECT_EQ(info.subtreePhotoCount, 3);
    EXPECT_EQ(info.subtreeIncompleteCount, 1);
    EXPECT_EQ(work.doc.GetPaneFolder(0), 1);

    // The root files like 未仕分け.
    view.Tree()->setCurrentItem(mode.RootItem());
    EXPECT_EQ(work.doc.GetSelectedCategoryPath().folder, -1);

    // A day folder hands its date on.
    show(kDateMode);
    CTreeModeBase& dates = *view.Tree()->Mode(kDateMode);
    ASSERT_TRUE(dates.Map().Lookup(MakeDateKey(2009, 5, 1), r));
    view.Tree()->setCurrentItem(r.hItem);
    EXPECT_EQ(work.doc.GetSelectedDateText(), QStringLiteral("2009/5/1"));
    EXPECT_EQ(work.doc.GetSelectedFolderInfo().label, QStringLiteral("2009年5月1日"));
    show(kDateMode);  // a rebuild keeps the pane's selection
    // Compared by folder id, because the item looked up earlier belongs to the tree before the
    // rebuild.
    EXPECT_EQ(view.Tree()->currentItem()->data(0, Qt::UserRole).toInt(), MakeDateKey(2009, 5, 1));
}

TEST_F(SortTreeModes, DroppedPhotosAreFiledAndRecounted)
{
    struct Case {
        int mode;
        qint32 target;
        const char* column;
        qint32 expectedFolder;
    };
    // The cases run in order on the same work, so photo 1 starts each one where the last drop left
    // it. The third drops it on the trash in the category tree but reads the location column,
    // which shows that the other tree's filing changes too.
    const Case cases[] = {
        {kCategoryMode, 3, "FolderIDAssort", 3},
        {kPointMode, 2, "FolderIDPosition", 2},
        {kCategoryMode, -2, "FolderIDPosition", -2},  // the trash takes the photo out of every tree
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        CTreeModeBase& mode = show(c.mode);
        // Taken afresh for each case, since earlier drops have already moved the counts. The + 1
        // below holds only while photo 1 is not yet in the target folder.
        const qint32 before = countsOf(mode, c.target).photos;
        TreeFolderItem r;
        ASSERT_TRUE(mode.Map().Lookup(c.target, r));
        // The photo ids travel as text with a comma after each one, and 1 is the answer to a drop
        // that was handled.
        ASSERT_EQ(view.Tree()->DropPhotos(r.hItem, QStringLiteral("1,"), 0), 1);
        EXPECT_EQ(work.ints(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE PhotoID = 1").arg(QLatin1String(c.column))),
                  QList<qint32>{c.expectedFolder});
        EXPECT_EQ(countsOf(mode, c.target).photos, before + 1);
    }
    // The search tree takes no photos.
    show(kSearchMode);
    // The answer is 1 here as well, so it does not tell whether anything was filed. Only the
    // unchanged column of photo 2 shows that.
    EXPECT_EQ(view.Tree()->DropPhotos(view.Tree()->Mode(kSearchMode)->RootItem(), QStringLiteral("2,"), 0), 1);
    EXPECT_EQ(work.ints(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")), QList<qint32>{2});
}

// A drop onto an item the classification map does not hold (one whose folder is gone) says so and
// files nothing.
TEST_F(SortTreeModes, ADropOntoAFolderMissingFromTheMapIsNamedAndWritesNothing)
{
    CTreeModeBase& mode = show(kCategoryMode);
    TreeFolderItem parent;
    ASSERT_TRUE(mode.Map().Lookup(1, parent));
    // The parent item owns the stray one, so the test does not delete it. Its id 999 is set on the
    // item alone and never entered in the map.
    auto* stray = new QTreeWidgetItem(parent.hItem, {QStringLiteral("消えた区分")});
    stray->setData(0, Qt::UserRole, 999);
    // Sorted by PhotoID so that the lists from before and after the drop can be compared place by
    // place.
    const QList<qint32> before = work.ints(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    EXPECT_EQ(view.Tree()->DropPhotos(stray, QStringLiteral("1,"), 0), 0);
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{QStringLiteral("仕分情報設定：フォルダIDからデータ取得に失敗しました")});
    MessageBoxScript::clear();
    EXPECT_EQ(work.ints(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN ORDER BY PhotoID")), before);
}

TEST_F(SortTreeModes, ScreenshotOfEachMode)
{
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    // Indexed by the mode number, so the order must follow the mode constants and there must be
    // one name for each of the kTreeModeCount modes.
    const char* names[] = {"category", "point", "date", "custom", "search"};
    view.show();
    for (int m = 0; m < kTreeModeCount; ++m) {
        CTreeModeBase& mode = show(m);
        TreeFolderItem r;
        // The search tree has no 未仕分け folder to select, so its picture is taken with the selection
        // it has.
        if (m != kSearchMode) {
            mode.Map().Lookup(kUnsortedFolder, r);
            view.Tree()->setCurrentItem(r.hItem);
        }
        view.Tree()->clearFocus();
        QCoreApplication::processEvents();
        const QImage shot = view.grab().toImage();
        ASSERT_FALSE(shot.isNull());
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/sorttree-%1.png").arg(QLatin1String(names[m]))));
    }
}

TEST_F(SortTreeModes, ADateDropSetsTheFileTimeOnlyWhileThePreferenceIsOn)
{
    QFile photo(QDir(work.folder()).filePath(QStringLiteral("P1.JPG")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write("jpeg");
    photo.close();
    // The time is read after the file is closed, so the write itself cannot show up as a change.
    const QDateTime before = QFileInfo(photo.fileName()).lastModified();
    CTreeModeBase& dates = show(kDateMode);
    TreeFolderItem r;
    ASSERT_TRUE(dates.Map().Lookup(MakeDateKey(2009, 5, 1), r));
    ASSERT_EQ(view.Tree()->DropPhotos(r.hItem, QStringLiteral("1,"), 0), 1);
    EXPECT_EQ(QFileInfo(photo.fileName()).lastModified(), before);
    work.doc.SetSortFileUpdateFlag(1);
    // The same drop again with the preference on. Photo 1 is already filed under this day, and the
    // file time must still be set.
    ASSERT_EQ(view.Tree()->DropPhotos(r.hItem, QStringLiteral("1,"), 0), 1);
    EXPECT_EQ(QFileInfo(photo.fileName()).lastModified().date(), QDate(2009, 5, 1));
}

namespace {
// Stands in for the application and records the photo ids handed to it; the other calls do
// nothing.
struct TitleWatcher : CAppContext {
    QList<qint32> handed;
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
    int SetPhotoItemIdsForPhotos(const QList<qint32>& ids) override
    {
        // Ids are appended, not replaced, so a second hand-over would show up as extra entries in
        // the final check.
        handed += ids;
        return 1;
    }
};
}  // namespace

TEST(SortTreeTitleLink, FilingWithTheTitleLinkHandsTheRetitledPhotosOn)
{
    SortTreeWork work;
    ASSERT_TRUE(work.ok());
    TitleWatcher app;
    SetAppContext(&app);
    work.doc.SetPhotoTitleLink(1, 1);
    CATreeView view;
    view.SetDocument(&work.doc);
    view.OnInitialUpdate();
    TreeFolderItem r;
    // No mode is chosen in this test, so it needs OnInitialUpdate to have filled the category
    // tree.
    ASSERT_TRUE(view.Tree()->Mode(kCategoryMode)->Map().Lookup(2, r));
    ASSERT_EQ(view.Tree()->DropPhotos(r.hItem, QStringLiteral("3,"), 0), 1);
    SetAppContext(nullptr);
    EXPECT_EQ(app.handed, QList<qint32>{3});
}
