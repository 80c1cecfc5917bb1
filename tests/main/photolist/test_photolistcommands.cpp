// The photo list's commands over a real album: reordering by drag, deleting for good, submit
// marks, the context menu, files dropped from the desktop, panorama, the jump to the album, and
// what goes through the work photo store (the necessary flag, reference drawings).
#include "appcontext.h"
#include "moveconfirmdlg.h"
#include "filepath.h"
#include "messagebox.h"
#include "photodeleter.h"
#include "photolistfixture.h"
#include "photosaveasidestore.h"
#include "progressdlg.h"
#include "workphotostore.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <sqlite3.h>

using namespace listtest;

namespace {

void selectRows(CAPhotoViewEx& list, const QList<int>& rows)
{
    list.clearSelection();
    for (int r : rows) list.item(r)->setSelected(true);
}

// The menu as the user would see it, as text: separators are left out and a disabled item gets a
// leading "-", so one list comparison checks order, presence and state.
QStringList menuTexts(const CAPhotoViewEx& list)
{
    QMenu menu;
    list.FillContextMenu(&menu);
    QStringList out;
    for (QAction* a : menu.actions())
        if (!a->isSeparator()) out << (a->isEnabled() ? QString() : QStringLiteral("-")) + a->text();
    return out;
}

// Takes the application's place for the list: posted commands and dropped files are recorded
// instead of carried out, and the view mode and the work photo store are what the test sets. It
// must be installed with SetAppContext and taken out again before it goes out of scope.
struct FakeApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 1; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int id) override { commands << id; }
    int ImportDroppedFiles(const QStringList& paths) override
    {
        imported << paths;
        return 1;
    }
    int GetViewMode() const override { return viewMode; }
    CWorkPhotoStore* GetWorkPhotoStore() override { return store; }
    QList<int> commands;
    CWorkPhotoStore* store = nullptr;
    QList<QStringList> imported;
    int viewMode = 2;
};

// A work photo store keyed to the album, as the main frame keys it.
void keyStore(CWorkPhotoStore& store, const PhotoListWork& w)
{
    store.SetStandardFolder(w.standardFolder());
    store.SetStandardKey(w.standardName());
    store.SetDataFolder(w.folder());
    store.LoadDefinitions();
    store.LoadPhotoCheckSettings();
}

}  // namespace

// Each case starts from a new album with folder 8 chained 1 to 5 in both orders, moves rows and
// then compares three views of the result: the chain in the database, the rows read one by one and
// the list's own ids.
TEST(PhotoListCommands, DraggingRowsReordersTheFolderChain)
{
    struct Case {
        const char* name;
        int mode;              // 0 category, 3 custom
        QList<int> selected;   // rows
        // Counted in the rows as they stand before the move, up to the row count for the end. With
        // rows 0 and 2 and insertRow 5, photos 1 and 3 are lifted out of 1 2 3 4 5, leaving 2 4 5,
        // and go to the end: 2 4 5 1 3.
        int insertRow;         // the insertion bar stands before this row
        QList<int> after;
    };
    const Case cases[] = {
        {"one photo forward", 0, {0}, 3, {2, 3, 1, 4, 5}},
        {"one photo back", 0, {3}, 1, {1, 4, 2, 3, 5}},
        {"two photos to the end", 0, {0, 2}, 5, {2, 4, 5, 1, 3}},
        {"before the first", 0, {4}, 0, {5, 1, 2, 3, 4}},
        {"onto its own place", 0, {1}, 2, {1, 2, 3, 4, 5}},
        {"custom order", 3, {1, 2}, 5, {1, 4, 5, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoListWork w;
        ASSERT_TRUE(w.ok());
        w.addFolder(8, {1, 2, 3, 4, 5});
        auto list = w.makeList(c.mode);
        list->LoadFolder(8, w.folder(), 0);
        list->FinishFill();
        selectRows(*list, c.selected);
        list->MoveRowsTo(c.insertRow);
        list->FinishFill();
        const QList<qint32> expected(c.after.begin(), c.after.end());
        EXPECT_EQ(w.chain(8, c.mode == 3), expected);
        EXPECT_EQ(w.chain(8, c.mode != 3), QList<qint32>({1, 2, 3, 4, 5}));  // the other order stays
        EXPECT_EQ(rowIds(*list), expected);
        EXPECT_EQ(list->RowIds(), expected);
        // The moved photos stay selected.
        QList<qint32> selectedIds, moved;
        for (int r : list->SelectedRows()) selectedIds << list->GetRowPhotoId(r);
        // Row r held photo r + 1 before the move, so rows 0 and 2 stand for photos 1 and 3. The
        // selected ids are sorted before the comparison because they may come in their new order.
        for (int r : c.selected) moved << r + 1;
        std::sort(selectedIds.begin(), selectedIds.end());
        EXPECT_EQ(selectedIds, moved);
        list->StopThumbnailThread(0);
    }
}

// Deletes photos 1 and 2 through the list's command with a save-aside store in place, then
// restores from the store and expects rows and files back together. The backup has to exist before
// the deletion, since the restore at the end draws on it.
TEST(PhotoListCommands, DeletingForGoodRemovesFilesAndRowsAndADiscardBringsThemBack)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(-2, {1, 2, 3});
    picturetest::saveJpeg(drawnPhoto(1), w.folder() + QStringLiteral("P1_2.JPG"));  // a second file of photo 1
    // The name also begins with P1, so deleting photo 1's files by a loose prefix would take this
    // one too.
    picturetest::writeFile(w.folder() + QStringLiteral("P11_1.JPG"), "photo 11's file stays");
    // Committed before the backup is made, so that the three photos are in the state the restore
    // goes back to.
    ASSERT_EQ(w.pool()->CommitAll(), 0);
    picturetest::writeFile(w.folder() + QStringLiteral("Album00.ZAZOREDOZI"), "album");  // the store keeps the album file
    CPhotoSaveAsideStore store;
    ASSERT_EQ(store.CreateBackup(CFilePath(w.folder())), 1);
    // The deleter gets its store through this static hook. It refers to a local, so it is cleared
    // at the end of the test.
    CPhotoDeleter::FileStoreProvider() = [&] { return &store; };
    auto list = w.makeList(0);
    list->LoadFolder(-2, w.folder(), 0);
    list->FinishFill();
    selectRows(*list, {0, 1});
    MessageBoxScript::set([](const ShownMessage&) { return int(IDYES); });
    MessageBoxScript::clearShown();
    ASSERT_TRUE(list->runCommand(32946));
    list->FinishFill();
    EXPECT_EQ(rowIds(*list), QList<qint32>({3}));
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID")), QList<qint32>({3}));
    for (const QString& f : {"P1_1.JPG", "P1_2.JPG", "small/S_P1_1.JPG", "P2_1.JPG", "small/S_P2_1.JPG"})
        EXPECT_FALSE(QFileInfo::exists(w.folder() + f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo::exists(w.photoPath(3)));
    EXPECT_TRUE(QFileInfo::exists(w.folder() + QStringLiteral("P11_1.JPG")));
    ASSERT_GE(MessageBoxScript::shown().size(), 2);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("写真がアルバムに張り付いている場合、\nアルバムからも削除されますがよろしいですか？"));
    EXPECT_EQ(MessageBoxScript::shown()[1].text, QStringLiteral("指定されたファイルを削除します。\nよろしいですか？"));

    // Discarding the work: the rows and the files are back together.
    list.reset();
    w.reopen();
    ASSERT_EQ(store.RestoreBackup(), 1);
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID")), QList<qint32>({1, 2, 3}));
    for (const QString& f : {"P1_1.JPG", "P1_2.JPG", "small/S_P1_1.JPG", "P2_1.JPG", "small/S_P2_1.JPG"})
        EXPECT_TRUE(QFileInfo::exists(w.folder() + f)) << f.toStdString();
    CPhotoDeleter::FileStoreProvider() = {};
    MessageBoxScript::clear();
}

// Empties the trash three times over the same album: with a file that cannot be removed, with a
// photo pasted in the album, and with the question declined. Each run has its own result code, and
// photo 1 keeps its row through the first two.
TEST(PhotoDeleter, AFileThatCannotGoKeepsItsPhotoAndIsReported)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(-2, {1, 2});
    // addFolder leaves the date folder at 0 and the position folder at -1; now all four folder
    // columns say -2, the folder EmptyTrash works on.
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDCustom = -2, FolderIDDate = -2, FolderIDPosition = -2"));
    // Something in the way of photo 1's second file: a folder of that name.
    QDir().mkpath(w.folder() + QStringLiteral("P1_2.JPG/inside"));
    MessageBoxScript::set([](const ShownMessage&) { return int(IDYES); });
    MessageBoxScript::clearShown();
    CPhotoDeleter::Context context;
    context.albumFolder = w.folder();
    context.standardFolder = w.standardFolder();
    context.standardName = w.standardName();
    CPhotoDeleter deleter(context);
    EXPECT_EQ(deleter.EmptyTrash(), CPhotoDeleter::FilesLeft);
    EXPECT_EQ(deleter.FailedFiles(), QStringList({w.folder() + QStringLiteral("P1_2.JPG")}));
    // Photo 1 keeps its rows (its other files went); photo 2 is gone.
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN")), QList<qint32>({1}));
    EXPECT_FALSE(QFileInfo::exists(w.photoPath(1)));
    EXPECT_FALSE(QFileInfo::exists(w.photoPath(2)));
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_TRUE(MessageBoxScript::shown().last().text.contains(QStringLiteral("P1_2.JPG")));

    // A photo pasted in the album stays with its files.
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = 1"));
    // With the obstacle gone, only the album flag can still hold photo 1 back. Its small image is
    // made again here, so that finding it afterwards shows the files were not touched.
    QDir(w.folder() + QStringLiteral("P1_2.JPG")).removeRecursively();
    picturetest::saveJpeg(drawnPhoto(1), w.smallPath(1));
    EXPECT_EQ(deleter.EmptyTrash(), CPhotoDeleter::AlbumPhotosLeft);
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN")), QList<qint32>({1}));
    EXPECT_TRUE(QFileInfo::exists(w.smallPath(1)));
    // Declining changes nothing.
    MessageBoxScript::set([](const ShownMessage&) { return int(IDNO); });
    EXPECT_EQ(deleter.EmptyTrash(), CPhotoDeleter::NotConfirmed);
    MessageBoxScript::clear();
}

// Presses the progress window's cancel key as soon as the window shows.
class CancelOnShow : public QObject {
public:
    // Installed on the application, so it sees the events of other objects too and picks out the
    // progress window by its type. It returns false throughout, so the window still handles its
    // own show event.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show && !pressed)
            if (auto* dlg = qobject_cast<CProgressDlg*>(o)) {
                pressed = true;
                // Posted rather than sent: the key arrives when events are next processed, not in
                // the middle of the show event. The queue takes ownership of the event.
                QCoreApplication::postEvent(dlg, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
        return false;
    }
    bool pressed = false;
};

// The cancel key is pressed while photo 1 is in hand. Answering no to the stop question keeps that
// photo and the deletion goes on with 2 and 3, ending as Done; answering yes ends it with all
// three still there.
TEST(PhotoDeleter, CancellingAndAnsweringNoLeavesThePhotoInHandAndGoesOn)
{
    const QString stopQuestion = QStringLiteral("削除処理を中断します\nよろしいですか？");
    struct Case {
        int stopAnswer;
        int result;
        QList<qint32> left;
    } cases[] = {
        {IDNO, CPhotoDeleter::Done, {1}},           // photo 1 stays, 2 and 3 go
        {IDYES, CPhotoDeleter::Stopped, {1, 2, 3}}, // stopped before the first
    };
    for (const Case& c : cases) {
        PhotoListWork w;
        ASSERT_TRUE(w.ok());
        w.addFolder(-2, {1, 2, 3});
        CPhotoDeleter::Context context;
        context.albumFolder = w.folder();
        context.standardFolder = w.standardFolder();
        context.standardName = w.standardName();
        // Only the stop question gets the case's answer; the others are answered yes, so that the
        // deletion itself is not declined.
        MessageBoxScript::set([&](const ShownMessage& m) { return m.text == stopQuestion ? c.stopAnswer : int(IDYES); });
        MessageBoxScript::clearShown();
        CancelOnShow cancel;
        qApp->installEventFilter(&cancel);
        CPhotoDeleter deleter(context);
        const int result = deleter.DeleteSelectedPhotos(QStringLiteral("1,2,3,"));
        qApp->removeEventFilter(&cancel);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID")), c.left);
        for (int id : {1, 2, 3}) {
            EXPECT_EQ(QFileInfo::exists(w.photoPath(id)), c.left.contains(id)) << id;
            EXPECT_EQ(QFileInfo::exists(w.smallPath(id)), c.left.contains(id)) << id;
        }
        int asked = 0;
        for (const ShownMessage& m : MessageBoxScript::shown()) asked += m.text == stopQuestion;
        EXPECT_EQ(asked, 1);
    }
    MessageBoxScript::clear();
}

// Two selected rows open nothing; one row opens through either command, 32990 or 32996, so photo 3
// is recorded twice. The hook takes the place of the detail screen, and the photos need no picture
// files here.
TEST(PhotoListCommands, TheDetailCommandOpensExactlyOneSelectedPhoto)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(4, {1, 2, 3}, false);
    auto list = w.makeList(0);
    list->LoadFolder(4, w.folder(), 0);
    list->FinishFill();
    QList<quint32> opened;
    CAPhotoViewEx::DetailScreenOpener() = [&](CAPhotoViewEx*, qint32, const QString&, quint32 photoId, int) {
        opened << photoId;
        return 1;
    };
    selectRows(*list, {0, 2});
    list->runCommand(32990);
    EXPECT_TRUE(opened.isEmpty());
    selectRows(*list, {2});
    list->runCommand(32990);
    list->runCommand(32996);
    EXPECT_EQ(opened, QList<quint32>({3, 3}));
    CAPhotoViewEx::DetailScreenOpener() = {};
    list->StopThumbnailThread(0);
}

// Marks 120 photos as submitted, then tries to unmark them while the database refuses one of them.
// In batches of 50 that gives one full batch before the refusal, the one with it and a last one of
// 20 after it.
TEST(PhotoListCommands, SubmitMarksShowWhatWasStored)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    QList<int> ids;
    for (int i = 1; i <= 120; ++i) ids << i;
    w.addFolder(4, ids, false);
    ASSERT_EQ(w.pool()->CommitAll(), 0);
    {
        auto list = w.makeList(0);
        list->LoadFolder(4, w.folder(), 0);
        list->FinishFill();
        list->selectAll();
        ASSERT_TRUE(list->runCommand(32944));
        EXPECT_EQ(w.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE DeliverItemPhoto = 0")).toInt(), 120);
        // Column 2 begins with the opposite of the stored flag: stored 0 shows as 1. Row 119 is
        // the last, so the marks reached the end of the list.
        EXPECT_EQ(list->GetRowText(119, 2).left(1), QStringLiteral("1"));
        list->StopThumbnailThread(0);
    }
    ASSERT_EQ(w.pool()->CommitAll(), 0);
    // The pool lets go of the database before the raw connection below changes its schema.
    w.pool()->CloseAll();
    // The engine refuses to change photo 70: its batch (51-100) and the rest stay as they were.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((w.folder() + QStringLiteral("Photo.mdb")).toUtf8().constData(), &raw), SQLITE_OK);
    // RAISE(ABORT) makes the whole update statement fail when it comes to photo 70. Statements
    // that do not set this photo's flag go through.
    ASSERT_EQ(sqlite3_exec(raw,
                           "CREATE TRIGGER refuse BEFORE UPDATE OF DeliverItemPhoto ON TBL_PHOTO_MAIN WHEN OLD.PhotoID = 70 "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    w.reopen();
    auto list = w.makeList(0);
    list->LoadFolder(4, w.folder(), 0);
    list->FinishFill();
    list->selectAll();
    ASSERT_TRUE(list->runCommand(32945));
    // Photos 1 to 50 were stored before the refusal; 51 to 120 keep 0. The command still returns
    // true, so the outcome has to be read from the database.
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE DeliverItemPhoto = 1")).toInt(), 50);
    // The list must show what is stored and not what was asked for: rows 0 to 49 begin with 0,
    // rows 50 to 119 with 1.
    for (int r = 0; r < 120; ++r) {
        const qint32 id = list->GetRowPhotoId(r);
        const int stored = w.scalar(QStringLiteral("SELECT DeliverItemPhoto FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {id}).toInt();
        ASSERT_EQ(list->GetRowText(r, 2).left(1), stored == 0 ? QStringLiteral("1") : QStringLiteral("0")) << id;
    }
    list->StopThumbnailThread(0);
}

TEST(PhotoListCommands, ContextMenuFollowsTheFolderAndTheSelection)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(4, {1, 2, 3});
    // Stored 0 means submitted: row 0 alone has the submit item disabled, row 1 alone has the
    // opposite one disabled, and both rows together are mixed, so both items are enabled.
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 0 WHERE PhotoID = 1"));
    FakeApp app;
    SetAppContext(&app);
    struct Case {
        const char* name;
        int mode;
        qint32 treeFolder;
        QList<int> rows;
        QStringList items;
    };
    // No photo is pasted in the album, so the jump is disabled in all cases. Details need exactly
    // one row, and a search result, mode 4, has no delete item.
    const Case cases[] = {
        {"one row in a folder", 0, 4, {1},
         {"詳細設定...", "電子納品 提出する", "-電子納品 提出しない", "-アルバムへジャンプ", "写真の整列", "パノラマ写真作成...", "削除"}},
        {"two rows", 0, 4, {0, 1},
         {"-詳細設定...", "電子納品 提出する", "電子納品 提出しない", "-アルバムへジャンプ", "写真の整列", "パノラマ写真作成...", "削除"}},
        {"the trash", 1, -2, {0},
         {"詳細設定...", "-電子納品 提出する", "電子納品 提出しない", "-アルバムへジャンプ", "写真の整列", "パノラマ写真作成...", "削除"}},
        {"a search result", 4, 1, {0},
         {"詳細設定...", "-電子納品 提出する", "電子納品 提出しない", "-アルバムへジャンプ", "写真の整列", "パノラマ写真作成..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows are those of folder 4 whatever the mode says; the menu reads the mode.
        auto list = w.makeList(0);
        w.doc.SetPaneFolder(0, c.treeFolder);
        list->LoadFolder(4, w.folder(), 0);
        list->FinishFill();
        w.doc.SetPaneTreeMode(0, c.mode);
        selectRows(*list, c.rows);
        EXPECT_EQ(menuTexts(*list), c.items);
        int state[6];
        list->GetSelectionState(state);
        EXPECT_EQ(state[0], c.mode != 4 && c.treeFolder != -2);
        EXPECT_EQ(state[1], c.mode != 4 && c.treeFolder == -2);
        EXPECT_EQ(state[5], c.rows.size() == 1);
        list->StopThumbnailThread(0);
    }
    SetAppContext(nullptr);
}

// A mixed drop is split: the picture goes to the application in one call and the text file is
// named in one message. The drop as a whole still counts as taken.
TEST(PhotoListCommands, FilesDroppedFromTheDesktopArePicturesOrRefused)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(4, {1});
    FakeApp app;
    SetAppContext(&app);
    const QString dir = TestEnv::makeFolder(QStringLiteral("desktop"));
    const QString jpeg = picturetest::makeJpeg(dir + QStringLiteral("現場.JPG"), QSize(200, 150), {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00"}});
    const QString text = dir + QStringLiteral("memo.txt");
    picturetest::writeFile(text, "memo");
    auto list = w.makeList(0);
    list->LoadFolder(4, w.folder(), 0);
    list->FinishFill();
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(text)});
    EXPECT_TRUE(list->DropData(&data, QPoint(5, 5)));
    ASSERT_EQ(app.imported.size(), 1);
    EXPECT_EQ(app.imported[0], QStringList({jpeg}));
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, CAPhotoViewEx::NotPictureMessage() + QStringLiteral("memo.txt"));
    // Only a text: refused, nothing imported.
    QMimeData onlyText;
    onlyText.setUrls({QUrl::fromLocalFile(text)});
    list->DropData(&onlyText, QPoint(5, 5));
    EXPECT_EQ(app.imported.size(), 1);
    // The list's own drag data carries the ids and the photo files.
    QScopedPointer<QMimeData> drag(list->MakeDragData(QStringLiteral("1,")));
    EXPECT_EQ(drag->text(), QStringLiteral("1,"));
    EXPECT_EQ(drag->urls(), QList<QUrl>({QUrl::fromLocalFile(w.photoPath(1))}));
    list->StopThumbnailThread(0);
    MessageBoxScript::clear();
    SetAppContext(nullptr);
}

// The note for the pasted photo 4 comes first, then one question each for photos 2 and 3. With
// answers 1, 1, 2 the note and photo 2 are accepted and photo 3 is refused, so only 2 is
// registered. With 1, 1, 0 the cancel also drops photo 2, so nothing may be registered until all
// questions are answered.
TEST(PhotoListCommands, DroppingPhotosOnAPhotoAsksBeforeMakingThemReferenceDrawings)
{
    struct Case {
        const char* name;
        QList<int> answers;      // the dialog's answers in turn (1 yes, 2 no, 0 cancel)
        QList<int> registered;   // photos registered as drawings of photo 1
        int questions;
    };
    // Photos 2, 3, 4 dropped on photo 1; photo 4 is pasted in the album.
    const Case cases[] = {
        {"yes to both", {1, 1, 1}, {2, 3}, 3},
        {"yes then no", {1, 1, 2}, {2}, 3},
        {"yes then cancel", {1, 1, 0}, {}, 3},
        {"cancel at the album photo ends its notes only", {0, 1, 1}, {2, 3}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhotoListWork w;
        ASSERT_TRUE(w.ok());
        w.addFolder(4, {1, 2, 3, 4});
        w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = 4"));
        auto list = w.makeList(0);
        list->LoadFolder(4, w.folder(), 0);
        list->FinishFill();
        int asked = 0;
        QStringList firstLines;
        // Replaces showing the dialog: Prepare is called on it, its label texts are collected, and
        // the next answer is returned. Past the end of the answers value() gives 0, which is
        // cancel.
        CAPhotoViewEx::ConfirmRunner() = [&](CMoveConfirmDlg& dlg) {
            dlg.Prepare();
            QString text;
            for (QLabel* l : dlg.findChildren<QLabel*>()) text += l->text();
            firstLines << text;
            return c.answers.value(asked++);
        };
        QList<int> registered;
        CAPhotoViewEx::ReferenceDrawingRegistrar() = [&](qint32 photo, qint32 target) {
            EXPECT_EQ(target, 1);
            registered << photo;
            return 1;
        };
        // Photo 1 is the target and also among the dragged photos, so the whole drop is refused,
        // photo 2 included, without a question.
        EXPECT_FALSE(list->AddReferenceDrawings(QStringLiteral("1,2,"), 1));  // onto itself: nothing
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(list->AddReferenceDrawings(QStringLiteral("2,3,4,"), 1));
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(registered, c.registered);
        // The pasted photo only gets the note, first.
        ASSERT_FALSE(firstLines.isEmpty());
        EXPECT_TRUE(firstLines[0].contains(QStringLiteral("アルバムに貼り付けられていま")));
        list->FinishFill();
        list->StopThumbnailThread(0);
    }
    CAPhotoViewEx::ConfirmRunner() = {};
    CAPhotoViewEx::ReferenceDrawingRegistrar() = {};
}

// The stored flag says complete, but the photo's necessary items are empty: the list shows what
// the store computes (and stores), not the stale flag.
TEST(PhotoListCommands, PhotoFlagsChangeRecomputesTheNecessaryFlag)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2});
    CWorkPhotoStore store;
    keyStore(store, w);
    // addFolder stores the flag as 1, and only a necessary item left empty can turn it to 0, so
    // the test needs at least one defined.
    ASSERT_GT(store.CountNecessaryItems(), 0);
    FakeApp app;
    app.store = &store;
    SetAppContext(&app);
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    ASSERT_EQ(list->GetRowText(0, 2), QStringLiteral("2000"));
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ExistReferencePic = 1 WHERE PhotoID = 1"));
    SendMessageTo(list.get(), UM_PHOTOFLAGSCHANGED, 1, 0);
    // The middle two digits change from 0 to 1: one for the drawing set in the database above, one
    // for the necessary items found empty.
    EXPECT_EQ(list->GetRowText(0, 2), QStringLiteral("2110"));
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT NecessaryItemInput FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 0);
    // Photo 2 has the same stale flag, so its unchanged text shows that only the photo named in
    // the message is recomputed.
    EXPECT_EQ(list->GetRowText(1, 2), QStringLiteral("2000")) << "another photo's row is left alone";
    list->StopThumbnailThread(0);
    SetAppContext(nullptr);
}

// Selecting rows 0 and 2 hands over P1_1.JPG and P3_9.JPG: the second name comes from the
// database, as the list was filled when it was still P3_1.JPG. The command is posted in all three
// cases, even with three photos, where both names are empty.
TEST(PhotoListCommands, PanoramaHandsTheDocumentUpToTwoFileNames)
{
    struct Case {
        const char* name;
        QList<int> rows;
        QString first, second;
    };
    const Case cases[] = {
        {"two photos, in order", {0, 2}, QStringLiteral("P1_1.JPG"), QStringLiteral("P3_9.JPG")},
        {"one photo", {1}, QStringLiteral("P2_1.JPG"), QString()},
        {"three photos: no names", {0, 1, 2}, QString(), QString()},
    };
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2, 3});
    // The stored file name counts, even when the list read an older one.
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'P3_9.JPG' WHERE PhotoID = 3"));
    FakeApp app;
    SetAppContext(&app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with leftovers so that a name the command does not need must be seen to be
        // cleared, not just left unset.
        w.doc.SetPanoramaPath(0, QStringLiteral("left over"));
        w.doc.SetPanoramaPath(1, QStringLiteral("left over"));
        app.commands.clear();
        selectRows(*list, c.rows);
        ASSERT_TRUE(list->runCommand(32998));
        EXPECT_EQ(w.doc.GetPanoramaPath(0), c.first);
        EXPECT_EQ(w.doc.GetPanoramaPath(1), c.second);
        EXPECT_EQ(app.commands, QList<int>({32882}));
    }
    list->StopThumbnailThread(0);
    SetAppContext(nullptr);
}

// The jump needs three things at once: one selected row, a photo pasted in the album, and view
// mode 4. Row 1 is photo 2, which is pasted; each of the other cases breaks one condition.
TEST(PhotoListCommands, JumpToTheAlbumOnlyForOnePastedPhotoInTheSortingAndAlbumMode)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2, 3});
    w.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID IN (2, 3)"));
    FakeApp app;
    SetAppContext(&app);
    QList<qint32> jumped;
    CAPhotoViewEx::AlbumJumper() = [&](qint32 id) { jumped << id; };
    auto list = w.makeList();
    list->LoadFolder(2, w.folder(), 0);
    list->FinishFill();
    struct Case {
        QList<int> rows;
        int viewMode;
        QList<qint32> jumped;
    };
    const Case cases[] = {
        {{1}, 4, {2}},     // pasted, sorting and album
        {{0}, 4, {}},      // not in the album
        {{1, 2}, 4, {}},   // two rows
        {{1}, 2, {}},      // the album view is not shown
    };
    for (const Case& c : cases) {
        jumped.clear();
        app.viewMode = c.viewMode;
        selectRows(*list, c.rows);
        list->runCommand(32947);
        EXPECT_EQ(std::vector<qint32>(jumped.begin(), jumped.end()), std::vector<qint32>(c.jumped.begin(), c.jumped.end())) << "rows " << c.rows.size() << " mode " << c.viewMode;
    }
    list->StopThumbnailThread(0);
    CAPhotoViewEx::AlbumJumper() = {};
    SetAppContext(nullptr);
}

// A photo registered as a drawing: its picture is the target's new last figure, the photo leaves
// its folder's chain and its rows go; without a store nothing changes.
TEST(PhotoListCommands, RegisteringAReferenceDrawingMovesThePictureIntoTheTarget)
{
    PhotoListWork w;
    ASSERT_TRUE(w.ok());
    w.addFolder(2, {1, 2, 3});
    CWorkPhotoStore store;
    keyStore(store, w);
    // Without a store, or with a photo as its own drawing, the call returns 0. Both are tried
    // before the real registration, and photo 2's file must still be readable after them.
    EXPECT_EQ(CAPhotoViewEx::RegisterReferenceDrawing(nullptr, 2, 1), 0);
    EXPECT_EQ(CAPhotoViewEx::RegisterReferenceDrawing(&store, 1, 1), 0);
    // Read before registering, because the photo's file is gone afterwards.
    const QByteArray picture = [&] {
        QFile f(w.photoPath(2));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_FALSE(picture.isEmpty());

    ASSERT_EQ(CAPhotoViewEx::RegisterReferenceDrawing(&store, 2, 1), 1);
    EXPECT_EQ(store.CountReferenceFigures(QStringLiteral("1")), 1);
    // Number 1 is the target's own picture, so its first drawing is number 2.
    const QString figure = store.GetPictureFileName(1, 2);
    ASSERT_FALSE(figure.isEmpty());
    QFile f(w.folder() + figure);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << figure.toStdString();
    EXPECT_EQ(f.readAll(), picture);
    EXPECT_FALSE(QFileInfo::exists(w.photoPath(2)));
    EXPECT_EQ(w.ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID")), QList<qint32>({1, 3}));
    // Photo 1's next link has to skip to 3, or the walk from the head would not reach it.
    EXPECT_EQ(w.chain(2), QList<qint32>({1, 3}));
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = 1")).toInt(), 1);
    EXPECT_EQ(store.GetPictureFileName(1, 1), QStringLiteral("P1_1.JPG")) << "the target keeps its own picture";
}
