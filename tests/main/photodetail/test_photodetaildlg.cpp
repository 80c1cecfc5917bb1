// The photo detail screen on a real work: its sources, lists, navigation, closing and undo.
#include "detailnavigators.h"
#include "detailscreenfixture.h"
#include "messagebox.h"
#include "photofiling.h"
#include "refdrawinglistctrl.h"
#include "thumbstripctrl.h"
#include "database.h"
#include "photoitempane.h"
#include "postedmessage.h"
#include "spreadsheetex.h"
#include "treepanemessages.h"
#include "testenv.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QKeyEvent>

using namespace detailtest;

namespace {
// Reads the photo ids from the column's rows from top to bottom, so a comparison with the result
// checks the order of the rows as well as which photos are there.
QList<quint32> columnPhotos(const CPhotoDetailDlg& d)
{
    QList<quint32> ids;
    for (int r = 0; r < d.GetPhotoColumn()->count(); ++r) ids << d.GetPhotoColumn()->RowPhotoId(r);
    return ids;
}
// Sends press and release directly to the widget. A request that the widget posts to the screen in
// answer is not carried out yet when this returns; a test that needs its effect calls
// sendPostedEvents first.
void keyClick(QWidget* w, Qt::Key key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}
// Takes the first label found in the status bar. Both lookups are used unchecked, so the screen
// must already have built its status bar.
QString statusText(CPhotoDetailDlg& d) { return d.findChild<QStatusBar*>()->findChild<QLabel*>()->text(); }
// Finds a button by its exact text and gives null when there is none. The tests use the result at
// once, so a label changed in the screen has to be changed in them too.
QPushButton* button(CPhotoDetailDlg& d, const QString& text)
{
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == text) return b;
    return nullptr;
}
}  // namespace

TEST(PhotoDetailDlg, OpensEachSourceWithItsListsStatusAndButtons)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    struct Case {
        const char* name;
        int mode;
        qint32 folder;
        quint32 photo;
        QList<quint32> photos;
        quint32 current;
        QString status;
        bool prev, next;
    };
    // A folder id has a meaning only together with its mode: id 2 is a classification folder under
    // mode 0 and a shooting location under mode 1. The expected photos are listed in row order.
    const Case cases[] = {
        {"category folder", 0, 2, 2, {1, 2}, 2, QStringLiteral("対象フォルダ：工種A\\区分X"), true, true},
        // The photo is no longer in the folder: the folder's first photo is shown.
        {"photo gone", 0, 2, 4, {1, 2}, 1, QStringLiteral("対象フォルダ：工種A\\区分X"), true, true},
        {"last folder", 0, 3, 4, {4}, 4, QStringLiteral("対象フォルダ：工種B"), true, false},
        {"location", 1, 2, 3, {3, 6}, 3, QStringLiteral("撮影箇所：P2"), true, false},
        {"custom", 3, 10, 6, {1, 2, 6}, 6, QStringLiteral("対象フォルダ：現場A"), true, true},
        // Search results: one photo, no folders to walk.
        {"search", 4, 1, 3, {3}, 3, QString(), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a screen of its own on the same document. It is the document's detail
        // dialog from PrepareFromTree until reject, so every case has to close its screen before
        // the next one opens.
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(c.folder, QString(), c.photo, c.mode), 0);
        EXPECT_EQ(work.doc.GetDetailDialog(), &d);
        EXPECT_EQ(columnPhotos(d), c.photos);
        EXPECT_EQ(d.GetCurrentPhotoId(), c.current);
        EXPECT_EQ(statusText(d), c.status);
        EXPECT_EQ(button(d, QStringLiteral("|<<"))->isEnabled(), c.prev);
        EXPECT_EQ(button(d, QStringLiteral(">>|"))->isEnabled(), c.next);
        // The buttons of signs and short words tell what they do.
        EXPECT_EQ(button(d, QStringLiteral("|<<"))->toolTip(), QStringLiteral("前のフォルダへ移動"));
        EXPECT_EQ(button(d, QStringLiteral(">>|"))->toolTip(), QStringLiteral("次のフォルダへ移動"));
        for (const char* text : {"豆図", "出来形"}) EXPECT_FALSE(button(d, QString::fromUtf8(text))->toolTip().isEmpty()) << text;
        EXPECT_TRUE(d.IsMainImageMode());
        EXPECT_EQ(d.GetPhotoColumn()->RowPhotoId(d.GetPhotoColumn()->SelectedRow()), c.current);
        d.reject();
    }
    // Modes 5 and -1 name no source. The open must fail with -1 and leave no screen registered
    // with the document.
    CPhotoDetailDlg bad(&work.doc, work.folder());
    EXPECT_EQ(bad.OpenFromTree(2, QString(), 1, 5), -1);
    EXPECT_EQ(bad.OpenFromTree(2, QString(), 1, -1), -1);
    EXPECT_EQ(work.doc.GetDetailDialog(), nullptr);
}

TEST(PhotoDetailDlg, WalksFoldersWithPhotosAndRowsWithTheKeys)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    // The walk starts in folder 2, goes on to folder 3, stays there on the second GoNext and then
    // takes two steps back, 3 to 2 and 2 to 1. Ending in folder 1 also shows that the GoNext
    // without effect did not move the position.
    d.GoNext();
    EXPECT_EQ(columnPhotos(d), QList<quint32>{4});
    EXPECT_EQ(d.GetCurrentPhotoId(), 4u);
    EXPECT_EQ(statusText(d), QStringLiteral("対象フォルダ：工種B"));
    EXPECT_FALSE(button(d, QStringLiteral(">>|"))->isEnabled());
    d.GoNext();  // no folder with photos after it: nothing changes
    EXPECT_EQ(d.GetFolderId(), 3);
    d.GoPrevious();
    d.GoPrevious();
    EXPECT_EQ(d.GetFolderId(), 1);
    EXPECT_EQ(columnPhotos(d), QList<quint32>{3});

    d.GoNext();
    EXPECT_EQ(columnPhotos(d), (QList<quint32>{1, 2}));
    // The up and down keys move the selection through the screen, once per release.
    keyClick(d.GetPhotoColumn(), Qt::Key_Down);
    // The key has so far just posted a request, so the current photo is unchanged. It moves when
    // the screen receives the message in the next line.
    EXPECT_EQ(d.GetCurrentPhotoId(), 1u);
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(d.GetCurrentPhotoId(), 2u);
    keyClick(d.GetPhotoColumn(), Qt::Key_Down);  // at the bottom nothing moves
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(d.GetCurrentPhotoId(), 2u);
    keyClick(d.GetPhotoColumn(), Qt::Key_Up);
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(d.GetCurrentPhotoId(), 1u);
    d.reject();
}

TEST(PhotoDetailDlg, RendersOnlyTheVisibleThumbnailsOfALongFolder)
{
    // The height is set by a static call and holds for screens made afterwards, so it has to come
    // before the constructor. For 1000 the quotient is about 6.58, which rounds to 7 and gives 9
    // with the two extra rows.
    CPhotoDetailDlg::SetWorkAreaHeightForTesting(1000);
    {
        DetailWork work;
        CPhotoDetailDlg d(&work.doc, work.folder());
        EXPECT_EQ(d.VisibleCount(), 9);  // round(1000 / 152) + 2
    }
    // 10 / 152 rounds to 0, which leaves the two extra rows. Folder 10 of mode 3 has three photos,
    // so exactly one row falls outside the window.
    CPhotoDetailDlg::SetWorkAreaHeightForTesting(10);  // two thumbnails at a time
    DetailWork work;
    ASSERT_TRUE(work.ok());
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(10, QString(), 1, 3), 0);
    ASSERT_EQ(d.GetPhotoColumn()->count(), 3);
    EXPECT_EQ(d.GetPhotoColumn()->ImageCount(), 2);
    EXPECT_EQ(d.GetPhotoColumn()->RowImage(0), 0);
    EXPECT_EQ(d.GetPhotoColumn()->RowImage(1), 1);
    EXPECT_EQ(d.GetPhotoColumn()->RowImage(2), -1);  // outside the window: no other row's picture
    d.reject();
    // The height belongs to no single screen and would stay at 10 for the tests that follow, so it
    // is put back to 0.
    CPhotoDetailDlg::SetWorkAreaHeightForTesting(0);
}

TEST(PhotoDetailDlg, NeverClosesByEscOrEnterAndFlushesAtClose)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    QDir(work.folder()).mkpath(QStringLiteral("textDraw"));
    // This file is in textDraw before the screen opens, while made_here.rtf is added once it is
    // open. The test writes both itself, so what decides which one goes at closing is the time it
    // appeared, not who wrote it.
    QFile old(work.file(QStringLiteral("textDraw/album_text.rtf")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    // Updates are switched on first so that the change to 0 at opening and back to 1 at closing
    // can both be seen. The context records the same two switches in order.
    work.doc.SetPaneUpdatesEnabled(1);
    // The screen is made on the heap and deleted by hand at the end. Its visibility and result are
    // read after closing, so closing must hide it without destroying it.
    auto* d = new CPhotoDetailDlg(&work.doc, work.folder());
    ASSERT_EQ(d->PrepareFromTree(2, QString(), 1, 0), 0);
    d->show();
    EXPECT_EQ(work.doc.GetPaneUpdatesEnabled(), 0);
    EXPECT_EQ(work.context.enabled, QList<int>{0});
    EXPECT_TRUE(QDir(d->UndoPaths().UndoFolder()).exists());
    QFile mine(work.file(QStringLiteral("textDraw/made_here.rtf")));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.close();
    // A plain QDialog rejects on Escape and presses its default button on Return or Enter. The
    // screen has to swallow these keys, since a stray one would otherwise end the editing.
    for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        keyClick(d, key);
        EXPECT_TRUE(d->isVisible());
    }
    // The path is taken while the screen is open, because the folder it names must be gone after
    // closing.
    const QString undoFolder = d->UndoPaths().UndoFolder();
    button(*d, QStringLiteral("閉じる"))->click();
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), int(QDialog::Rejected));
    EXPECT_EQ(work.doc.GetPaneUpdatesEnabled(), 1);
    EXPECT_EQ(work.doc.GetDetailDialog(), nullptr);
    EXPECT_EQ(work.context.enabled, (QList<int>{0, 1}));
    EXPECT_FALSE(QDir(undoFolder).exists());
    // Only what the screen wrote into textDraw goes.
    EXPECT_TRUE(QFile::exists(work.file(QStringLiteral("textDraw/album_text.rtf"))));
    EXPECT_FALSE(QFile::exists(work.file(QStringLiteral("textDraw/made_here.rtf"))));
    delete d;
}

TEST(PhotoDetailDlg, MarksFollowThePhotoFlags)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    // deliver 0 = to submit, necessary 0 = incomplete, reference, album.
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0, NecessaryItemInput = 1, ExistReferencePic = 1, AlubmAttached = 1 WHERE PhotoID = 1"));
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 1, NecessaryItemInput = 0, ExistReferencePic = 0, AlubmAttached = 0 WHERE PhotoID = 2"));
    // The drawings are numbered from 1 in the order they are added, and the strip shows them in
    // rows 0 and 1.
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
    work.side.frames[1].photoId = 1;
    // The photo takes the first of the two places and drawing 1 the second, so drawing 2 has none
    // left. This is why the last digit is 1 for strip row 0 and 0 for strip row 1.
    work.side.frames[1].places = 2;  // room for the photo and its first drawing
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    // The four digits stand for submit, incomplete, reference and album. The first two are the
    // reverse of their columns: photo 1 has 0, 1, 1, 1 in the database and shows 1011, and photo 2
    // has 1, 0, 0, 0 and shows 0100.
    EXPECT_EQ(d.GetPhotoColumn()->RowMarks(0), QStringLiteral("1011"));
    EXPECT_EQ(d.GetPhotoColumn()->RowMarks(1), QStringLiteral("0100"));
    // A drawing never shows the reference mark; it carries its photo's submit and album state.
    EXPECT_EQ(d.GetDrawingStrip()->RowMarks(0), QStringLiteral("1001"));
    EXPECT_EQ(d.GetDrawingStrip()->RowMarks(1), QStringLiteral("1000"));  // beyond the frame's places
    // The strip leaves out index 2, the reference mark, which matches the 0 in the third digit of
    // both its rows.
    EXPECT_EQ(d.GetDrawingStrip()->DrawnMarks(), (QList<int>{0, 1, 3}));
    d.reject();
}

// The marks are the program folder's pictures: a row of the column shows the ones its code
// names and no other.
TEST(PhotoDetailDlg, ScreenshotShowsTheMarksOfEachRow)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0, NecessaryItemInput = 1, ExistReferencePic = 1, AlubmAttached = 1 WHERE PhotoID = 1"));
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 1, NecessaryItemInput = 0, ExistReferencePic = 0, AlubmAttached = 0 WHERE PhotoID = 2"));
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 2, 0), 0);
    CThumbStripCtrl* column = d.GetPhotoColumn();
    QImage marks[4];
    for (int k = 0; k < 4; ++k) {
        // The files are numbered from 1 and the array and Mark() from 0, so digit k of a row's
        // code belongs to file k + 1.
        marks[k] = QImage(QDir(TestEnv::programFolder()).filePath(QStringLiteral("alb_mark%1.png").arg(k + 1)));
        ASSERT_FALSE(marks[k].isNull()) << "alb_mark" << k + 1 << ".png ships in the program folder";
        EXPECT_FALSE(column->Mark(k).isNull());
        EXPECT_FALSE(d.GetDrawingStrip()->Mark(k).isNull());
    }
    d.resize(1100, 760);
    d.show();
    // Lets the layout and the first painting happen before the pictures are taken.
    QApplication::processEvents();
    // The viewport is grabbed and not the whole list because visualItemRect gives its rectangles
    // in viewport coordinates. With the list's frame included the rows would be shifted against
    // the picture.
    const QImage shot = column->viewport()->grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    EXPECT_TRUE(d.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/photodetail_marks.png")));
    // Each mark's own colour (its middle left, inside the rim) counted in a row's picture.
    auto count = [&](int row, int k) {
        // A row can reach past the visible part of the column, and reading a pixel outside the
        // picture is not valid, so the rectangle is cut to the picture first. QRect's bottom and
        // right are the last pixels inside it, hence the <= in the loops.
        const QRect r = column->visualItemRect(column->item(row)).intersected(shot.rect());
        const QRgb colour = marks[k].pixel(3, 8);
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) n += shot.pixel(x, y) == colour;
        return n;
    };
    const struct {
        int row;
        QString code;
    } rows[] = {{0, QStringLiteral("1011")}, {1, QStringLiteral("0100")}};
    for (const auto& r : rows) {
        ASSERT_EQ(column->RowMarks(r.row), r.code);
        for (int k = 0; k < 4; ++k) {
            // A shown mark needs more than 20 pixels of its colour, which leaves room for its
            // drawing and rim. A mark that is not shown must have none, so nothing else in the
            // row, its thumbnail included, may contain exactly that colour.
            if (r.code[k] == u'1') EXPECT_GT(count(r.row, k), 20) << "row " << r.row << " mark " << k + 1;
            else EXPECT_EQ(count(r.row, k), 0) << "row " << r.row << " mark " << k + 1;
        }
    }
    d.reject();
}

// A drawing's necessary word follows its title item (9) when the standard asks for that item.
TEST(PhotoDetailDlg, DrawingWithoutItsRequiredTitleIsMarkedIncomplete)
{
    struct Case {
        const char* name;
        int necessary;       // item 9's Necessary in the standard (0 = must be filled in)
        QString titledMarks, untitledMarks;
    };
    // The two drawings differ in the second digit alone: with Necessary 0 the one without a title
    // goes from 1000 to 1100, and with 11 both stay at 1000.
    const Case cases[] = {
        {"required", 0, QStringLiteral("1000"), QStringLiteral("1100")},
        {"optional (as shipped)", 11, QStringLiteral("1000"), QStringLiteral("1000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailWork work;
        ASSERT_TRUE(work.ok() && work.loaded);
        {
            // The standard's database is opened in a block of its own, so this connection is gone
            // before the store reads the definitions again.
            db::Database standard;
            standard.open(work.store.GetStandardDatabasePath());
            ASSERT_EQ(standard.execute(QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET Necessary = ? WHERE ItemID = 9"), {c.necessary}), 1);
        }
        // The store was loaded before the standard was edited. Its key is taken out and put back
        // and the definitions are loaded again, so that the screen works with the changed
        // Necessary value and not with the one read earlier.
        const QString key = work.store.GetStandardKey();
        work.store.SetStandardKey(QString());
        work.store.SetStandardKey(key);
        ASSERT_EQ(work.store.LoadDefinitions(), 0);
        work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0, AlubmAttached = 0 WHERE PhotoID = 1"));
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
        // The title goes to the first drawing alone, which leaves the second as the untitled one.
        ASSERT_EQ(work.store.ItemValues()->SetPhotoItemValue(QStringLiteral("1"), QStringLiteral("9"), QStringLiteral("平面図"), 0, 1), 0);
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
        ASSERT_EQ(d.GetDrawingStrip()->count(), 2);
        EXPECT_EQ(d.GetDrawingStrip()->RowMarks(0), c.titledMarks);
        EXPECT_EQ(d.GetDrawingStrip()->RowMarks(1), c.untitledMarks);
        d.reject();
    }
}

namespace {
// A sorting row's tree view: the filing notices the document posts to it.
class TreeViewStandIn : public QObject {
public:
    QList<std::pair<quint32, qint32>> dateFilings;  // photo, date key
    bool event(QEvent* e) override
    {
        // Events that are not posted messages keep their normal handling. Posted messages with
        // another number are taken as handled too, but are not recorded.
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_TREEDATEFILING)
            dateFilings.append({quint32(m->wParam()), reinterpret_cast<const SortPaneNotice*>(m->lParam())->key});
        return true;
    }
};
}  // namespace

// A shooting date set, then emptied: each time the photo is filed into the date tree and the
// sorting rows hear of it when the screen closes.
TEST(PhotoDetailDlg, ShootingDateSetOrEmptiedIsFiledAndReported)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    TreeViewStandIn tree;
    work.doc.SetSortPaneWindows(0, &tree, nullptr);
    work.doc.SetShownSortRows(1);
    // Both steps work on the same photo in the same work. The second one starts from the date the
    // first has stored, so emptying the cell is a real change; a photo without a date has the key
    // 0.
    const struct {
        const char* name;
        QString date;
        qint32 key;
    } steps[] = {{"set", QStringLiteral("2024-05-31"), MakeDateKey(2024, 5, 31)}, {"emptied", QString(), 0}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The folder is set to -1 before each step, so the 0 read afterwards can come from this
        // step's filing and not from the one before.
        work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDDate = -1 WHERE PhotoID = 1"));
        {
            CPhotoDetailDlg d(&work.doc, work.folder());
            ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
            CPhotoItemPane* pane = d.GetItemPane();
            const int r = pane->RowOfItem(6);
            ASSERT_GE(r, 1);
            pane->grid()->SetCellText(CPhotoItemPane::kColValue, r, step.date);
            // The cell's text has to be committed before the values are saved. Both calls must
            // report 1, which stops the step here if the edit was not taken up.
            ASSERT_EQ(pane->CommitRow(r), 1);
            ASSERT_EQ(pane->SaveValues(), 1);
            d.reject();
        }
        EXPECT_EQ(work.database()->scalar(QStringLiteral("SELECT FolderIDDate FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 0);
        // Empties the list so that it holds this step's notices alone. The next line delivers what
        // is waiting in the queue for the tree, and exactly one notice is expected, for photo 1
        // with the step's date key.
        tree.dateFilings.clear();
        QApplication::sendPostedEvents(&tree);
        EXPECT_EQ(tree.dateFilings, (QList<std::pair<quint32, qint32>>{{1u, step.key}}));
    }
}

TEST(PhotoDetailDlg, AlbumSourceWithoutPagesOpensEmptyAndClearsThePanes)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    d.PrepareFromAlbum(0, 1, 0, 1);
    EXPECT_EQ(d.GetSourceKind(), int(CPhotoDetailDlg::kSourceAlbum));
    EXPECT_EQ(d.GetPhotoColumn()->count(), 0);
    EXPECT_EQ(statusText(d), QStringLiteral("1 / 0 ページ"));
    // The panes and buttons are enabled or disabled in the idle handler. The test runs no event
    // loop, so it calls the handler itself before checking them.
    d.OnIdle();
    EXPECT_FALSE(d.findChild<QTabWidget*>()->isEnabled());
    EXPECT_FALSE(button(d, QStringLiteral("豆図"))->isEnabled());
    // Its |<< and >>| walk the pages.
    EXPECT_EQ(button(d, QStringLiteral("|<<"))->toolTip(), QStringLiteral("前ページへ"));
    EXPECT_EQ(button(d, QStringLiteral(">>|"))->toolTip(), QStringLiteral("次ページへ"));
    d.reject();
}

TEST(PhotoDetailDlg, ScreenshotWithARealPhotoAndDrawings)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), QColor(0x79, 0x55, 0x48)), 1);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), QColor(0x37, 0x47, 0x4f)), 2);
    CItemValueText* values = work.store.ItemValues();
    values->SetItemValueFromText(QStringLiteral("4"), QStringLiteral("床掘状況"), QStringLiteral("1"), 1, 0);
    values->SetItemValueFromText(QStringLiteral("5"), QStringLiteral("No.3+20 左岸"), QStringLiteral("1"), 1, 0);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(10, QStringLiteral("現場A"), 1, 3), 0);
    // A fixed size keeps the screenshots the same size from run to run.
    d.resize(1100, 760);
    d.show();
    QApplication::processEvents();
    const QString folder = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(d.grab().save(folder + QStringLiteral("/photodetail_screen_photo.png")));
    // Selecting a drawing switches the screen from the photo to the drawing, so the two
    // screenshots show one mode each.
    d.SelectDrawingRow(1);
    QApplication::processEvents();
    EXPECT_TRUE(d.IsReferenceDrawingMode());
    EXPECT_TRUE(d.grab().save(folder + QStringLiteral("/photodetail_screen.png")));
    d.reject();
}

TEST(PhotoDetailDlg, KeepsItsWindowRectangleInsideTheWorkArea)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QRect saved;
        QRect expected;
    };
    // The whole work area: any move out of it must be undone.
    const QSize size(qMax(area.width(), 800), qMax(area.height(), 600));
    // The rectangle fills the work area and is at least 800 x 600. With an area of 1280 x 1024 at
    // (0, 0), the case moved down by 50 would end at 1074 and must come back to the top at 0 with
    // its size unchanged.
    const QRect fit(area.topLeft(), size);
    const Case cases[] = {
        {"inside", fit, fit},
        {"below the bottom", fit.translated(0, 50), fit},
        {"past the right", fit.translated(50, 0), fit},
        {"above the top", fit.translated(0, -40), fit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // The first screen is closed and destroyed before the second is made, so the rectangle
            // can reach the second one only through what was stored. Neither is shown, which keeps
            // a window manager from moving them.
            CPhotoDetailDlg first(&work.doc, work.folder());
            ASSERT_EQ(first.PrepareFromTree(2, QString(), 1, 0), 0);
            first.setGeometry(c.saved);
            first.reject();  // stores the rectangle
        }
        CPhotoDetailDlg second(&work.doc, work.folder());
        ASSERT_EQ(second.PrepareFromTree(2, QString(), 1, 0), 0);
        EXPECT_EQ(second.geometry(), c.expected);
        second.reject();
    }
}
