// The undo log of the photo detail screen and the reference drawings it records: each change
// taken back by やり直し on a real work.
#include "detailnavigators.h"
#include "detailscreenfixture.h"
#include "messagebox.h"
#include "photoeditdlg.h"
#include "photofiling.h"
#include "photopreviewpane.h"
#include "refdrawinglistctrl.h"
#include "thumbstripctrl.h"

#include <QApplication>
#include <QDirIterator>
#include <QPushButton>
#include <QTimer>

using namespace detailtest;

namespace {
// The log keeps its newest entry at the front, so prepending while walking it turns the list
// round. A group then reads in the order it was recorded, with -2 (open) first and -1 (close)
// last.
QList<qint32> kinds(CPhotoDetailDlg& d)
{
    QList<qint32> k;
    for (const PhotoEditEntry& e : d.UndoLog().Entries()) k.prepend(e.kind);  // oldest first
    return k;
}
QString drawingFiles(DetailWork& w, quint32 photo)
{
    QStringList names;
    const int n = w.store.CountReferenceFigures(QString::number(photo));
    for (int i = 0; i < n; ++i) names << w.store.GetPictureFileName(qint32(photo), i + 2);
    return names.join(u'|');
}
// Samples one pixel a quarter of the way across and halfway down, and keeps the upper four bits of
// red, green and blue. JPEG compression shifts colours a little, so 0xFE0000 and 0xFF0000 both
// become 0xF00000 and compare equal. An image that can't be read gives 0, the same value as black.
QRgb centre(const QString& path)
{
    QImage img(path);
    return img.isNull() ? 0 : img.pixel(img.width() / 4, img.height() / 2) & 0xF0F0F0;
}
// Every file under the album folder but the screen's undo folder.
QStringList albumFiles(DetailWork& w, CPhotoDetailDlg& d)
{
    QStringList files;
    const QDir album(w.folder());
    QDirIterator it(w.folder(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // Both paths are made absolute before the prefix test, since a relative one would never
        // match. The undo folder has to stay out because its contents change with the steps
        // recorded, and listings taken before and after an undo are compared for equality.
        if (f.absoluteFilePath().startsWith(QFileInfo(d.UndoPaths().UndoFolder()).absoluteFilePath())) continue;
        files << album.relativeFilePath(f.absoluteFilePath());
    }
    // QDirIterator promises no order, so two listings of the same files are comparable only once
    // sorted.
    files.sort();
    return files;
}
// Answers IDYES to message boxes for as long as it lives. The script is shared static state, and a
// failing ASSERT returns from the test at once, so clearing it in the destructor keeps the answer
// from leaking into the next test.
struct Yes {
    Yes() { MessageBoxScript::set([](const ShownMessage&) { return IDYES; }); }
    ~Yes() { MessageBoxScript::clear(); }
};
}  // namespace

// Setting the flag to its present value must not use up an undo step; a real change logs one entry
// of kind 6. If the photo starts with submit 1, the call sets 0: the entry reads DELI=1, the
// deliver flag on disk becomes 1 and the row mark becomes 0.
TEST(PhotoDetailUndo, SubmitFlagDiscardAndGroups)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    const int e = d.GetPhotoNavigator()->FindEntry(1);
    const int submit = d.GetPhotoNavigator()->IsStateZero(e) ? 1 : 0;
    d.SetSubmitFlag(1, submit, true);  // already so: nothing
    EXPECT_EQ(d.UndoLog().Count(), 0);
    d.SetSubmitFlag(1, !submit, true);
    ASSERT_EQ(d.UndoLog().Count(), 1);
    EXPECT_EQ(d.UndoLog().Entries().front(), (PhotoEditEntry{6, 1, 1, QStringLiteral("DELI=%1").arg(submit)}));
    EXPECT_EQ(ReadDeliverFlag(work.folder(), 1), submit);  // the submit state is the deliver flag's opposite
    EXPECT_EQ(d.GetPhotoColumn()->RowMarks(0)[0], submit ? u'0' : u'1');

    // The group is left open on purpose: two entries are added and no close is recorded, as when
    // an edit is given up halfway.
    d.BeginUndoGroup(1, 1, {});
    d.AddUndoEntry({2, 1, 1, QStringLiteral("4=a")});
    d.AddUndoEntry({2, 1, 1, QStringLiteral("5=b")});
    d.DiscardUndoEntry(true);  // the abandoned group goes whole
    EXPECT_EQ(kinds(d), QList<qint32>{6});
    // With false just the newest entry is dropped, here the flag change that the discarded group
    // had left alone.
    d.DiscardUndoEntry(false);
    EXPECT_EQ(d.UndoLog().Count(), 0);
    d.reject();
}

// Commas also separate the parts of a log text, as in FOLDER=2,NEXT_ID=2, so a value that contains
// them must not be cut at the first one on its way back.
TEST(PhotoDetailUndo, ItemValueWithCommasComesBack)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    CItemValueText* values = work.store.ItemValues();
    ASSERT_EQ(values->SetItemValueFromText(QStringLiteral("4"), QStringLiteral("杭,基礎,床掘"), QStringLiteral("1"), 1, 0), 0);
    // Recording comes before the write because the entry keeps the value found at that moment;
    // recorded after it, undo would put back the changed text.
    d.RecordItemValue(1, 4);
    ASSERT_EQ(values->SetItemValueFromText(QStringLiteral("4"), QStringLiteral("変更後"), QStringLiteral("1"), 1, 0), 0);
    d.UndoStep();
    QString back;
    values->GetItemValueText(QStringLiteral("4"), &back, QStringLiteral("1"), 1, 0);
    EXPECT_EQ(back, QStringLiteral("杭,基礎,床掘"));
    EXPECT_EQ(d.UndoLog().Count(), 0);
    d.reject();
}

// A drawing row's undo brings its title back into the title item of the shipped standard (9).
TEST(PhotoDetailUndo, DrawingTitleComesBackInTheStandardsTitleItem)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    // Reads the title from the item values instead of from PictureInfo, so the checks see what was
    // really stored under item 9.
    auto title = [&] {
        QString t;
        work.store.ItemValues()->GetPhotoItemValue(QStringLiteral("1"), QStringLiteral("9"), &t, 0, 1);
        return t;
    };
    // Picture numbers count the photo itself as 1, so drawing n of a photo is picture n + 1 and 2
    // means the first drawing.
    PictureInfo info{QStringLiteral("1"), 2};
    // The row is read before it is written so that the other fields go back unchanged and the
    // title is the one difference.
    ASSERT_EQ(work.store.ReadPictureInfo(&info), 0);
    info.Title = QStringLiteral("平面図,その1");
    ASSERT_EQ(work.store.WritePictureInfo(info), 0);
    // Makes sure the write reaches item 9 at all; otherwise the comparison after the undo would
    // prove nothing.
    ASSERT_EQ(title(), info.Title);
    d.RecordDrawingRow(1, 2);
    info.Title = QStringLiteral("変更後");
    ASSERT_EQ(work.store.WritePictureInfo(info), 0);
    d.UndoStep();
    EXPECT_EQ(title(), QStringLiteral("平面図,その1"));
    d.reject();
}

// A folder move is logged as the place the photo came from: its old folder and the photo that
// followed it there. Undo needs both, the first to move it back and the second to put it at its
// old position in the column.
TEST(PhotoDetailUndo, FolderMoveAndBringingAPhotoOfAnotherFolder)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    QString folderKey, nextKey;
    // Both keys have to be taken before the move, while photo 1 still stands in folder 2 in front
    // of photo 2. Afterwards they would describe the new place.
    ASSERT_TRUE(d.GetFolderKey(1, &folderKey));
    ASSERT_TRUE(d.GetNextIdKey(1, &nextKey));
    EXPECT_EQ(folderKey, QStringLiteral("FOLDER=2"));
    EXPECT_EQ(nextKey, QStringLiteral("NEXT_ID=2"));
    ASSERT_EQ(MovePhotoToAssortFolder(work.folder(), 1, 3), 0);
    // Returns 1 when the entry is recorded and 0 when it is refused, as the single-photo screen
    // does further down.
    EXPECT_EQ(d.AddFolderMoveEntry({18, 1, 1, folderKey + u',' + nextKey}), 1);
    d.ReloadLists();
    // Folder 2 showed photos 1 and 2, so one row is left after photo 1 has gone to folder 3.
    ASSERT_EQ(d.GetPhotoColumn()->count(), 1);
    d.UndoStep();
    EXPECT_EQ(d.GetFolderId(), 2);
    EXPECT_EQ(GetPhotoAssortFolder(work.folder(), 1), 2);
    ASSERT_EQ(d.GetPhotoColumn()->count(), 2);
    EXPECT_EQ(d.GetPhotoColumn()->RowPhotoId(0), 1u);  // back in front of its old successor
    EXPECT_EQ(d.GetCurrentPhotoId(), 1u);

    // An entry of a photo in another folder brings that folder into the column first.
    d.AddUndoEntry({6, 4, 1, QStringLiteral("DELI=0")});
    // Photo 4 is in folder 3 while the screen shows folder 2, so the step has to change the
    // folder, select the photo's row and make it the current photo.
    d.UndoStep();
    EXPECT_EQ(d.GetFolderId(), 3);
    EXPECT_EQ(d.GetCurrentPhotoId(), 4u);
    EXPECT_EQ(d.GetPhotoColumn()->RowPhotoId(d.GetPhotoColumn()->SelectedRow()), 4u);
    // A photo in no folder of the tree (7 has no file): navigator and column stay on the folder shown.
    d.AddUndoEntry({6, 7, 1, QStringLiteral("DELI=0")});
    d.UndoStep();
    EXPECT_EQ(d.GetFolderId(), 3);
    EXPECT_EQ(d.GetPhotoNavigator()->GetCount(), 1);
    EXPECT_EQ(d.GetPhotoNavigator()->GetEntryPhotoId(0), 4u);
    EXPECT_EQ(d.GetPhotoColumn()->count(), 1);
    // A single-photo screen never records a folder move.
    CPhotoDetailDlg single(&work.doc, work.folder());
    single.PrepareSinglePhoto(3);
    EXPECT_EQ(single.AddFolderMoveEntry({18, 3, 1, folderKey}), 0);
    single.reject();
    d.reject();
}

// Swapping two drawings that both have files is a single entry of kind 12 without a group around
// it. The pictures are told apart by colour, so the test holds whether names or file contents are
// exchanged.
TEST(PhotoDetailUndo, SwapOfTwoDrawingsAndItsUndo)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    ASSERT_EQ(d.GetDrawingStrip()->count(), 2);
    // The colours are sampled before the swap, because these paths may hold the other picture
    // afterwards.
    const QRgb red = centre(work.file(QStringLiteral("P1_2.jpg"))), blue = centre(work.file(QStringLiteral("P1_3.jpg")));
    Yes yes;
    PostMessageTo(&d, UM_SWAPDRAWINGS, 0, 1);
    // The message is only queued by the post. Delivering it here runs the handler at once, without
    // an event loop, so the checks below see its result.
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(kinds(d), QList<qint32>{12});
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(0)), blue);
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(1)), red);
    EXPECT_TRUE(d.IsReferenceDrawingMode());
    d.UndoStep();
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(0)), red);
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(1)), blue);
    d.reject();
}

// With an empty target the swap entry 12 is enclosed by 13 and 16, and a group holds the three
// together. One undo step must take back all five entries, or the drawing would be left half
// moved.
TEST(PhotoDetailUndo, DrawingDraggedOntoAnEmptyOneIsOneStep)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
    // An empty name adds a row that has no picture file, which is what HasDrawingFile(2) confirms
    // below; rows count from 0, so this is drawing 3.
    ASSERT_EQ(work.addDrawing(1, QString(), Qt::black), 3);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    ASSERT_EQ(d.GetDrawingStrip()->count(), 3);
    EXPECT_FALSE(d.HasDrawingFile(2));
    const QRgb red = centre(work.file(QStringLiteral("P1_2.jpg")));
    Yes yes;
    PostMessageTo(&d, UM_SWAPDRAWINGS, 0, 2);
    QApplication::sendPostedEvents(&d);
    EXPECT_EQ(kinds(d), (QList<qint32>{-2, 13, 12, 16, -1}));
    EXPECT_FALSE(d.HasDrawingFile(0));
    EXPECT_TRUE(d.HasDrawingFile(2));
    d.UndoStep();
    EXPECT_EQ(d.UndoLog().Count(), 0);
    EXPECT_TRUE(d.HasDrawingFile(0));
    EXPECT_FALSE(d.HasDrawingFile(2));
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(0)), red);
    d.reject();
}

// Taking a drawing out creates a new photo from it, so undo has two things to do: put the drawing
// back in its old row and remove the photo that was made.
TEST(PhotoDetailUndo, DrawingMovedOutBecomesAPhotoAndComesBack)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
    const QRgb red = centre(work.file(QStringLiteral("P1_2.jpg")));
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    PostMessageTo(&d, UM_DELETEDRAWING, 0);
    QApplication::sendPostedEvents(&d);
    MessageBoxScript::clear();
    // A drawing outside the album leaves without a question, as a photo of its own.
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    ASSERT_EQ(d.NewPhotoSet().size(), 1);
    // The id is kept now because the set is empty after the undo, and the check on the album's
    // entry still needs it.
    const quint32 made = d.NewPhotoSet().keys().first();
    EXPECT_EQ(d.GetDrawingStrip()->count(), 1);
    EXPECT_EQ(kinds(d), (QList<qint32>{-2, 11, -1}));
    d.UndoStep();
    EXPECT_EQ(d.NewPhotoSet().size(), 0);
    ASSERT_EQ(d.GetDrawingStrip()->count(), 2);
    EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(0)), red);
    EntryFlags flags;
    // The new photo must also be gone from the work folder's own records, not just from the
    // screen's set.
    EXPECT_FALSE(ReadEntryFlags(work.folder(), made, &flags));
    d.reject();
}

// The log holds 20 entries and drops the oldest when another arrives. The loop adds the texts 0 to
// 20, which is 21 entries, so 0 falls out and 1 becomes the last one at the back.
TEST(PhotoDetailUndo, TwentyStepsAreKeptAndUndoIsGreyedAfterThem)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    auto* undo = d.findChild<QPushButton*>(QString());
    for (QPushButton* b : d.findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("やり直し")) undo = b;
    // The button's state is refreshed in OnIdle. No event loop runs here, so the test calls it by
    // hand after each change to the log.
    d.OnIdle();
    EXPECT_FALSE(undo->isEnabled());
    for (int i = 0; i < 21; ++i) d.AddUndoEntry({8, 1, 1, QString::number(i)});
    EXPECT_EQ(d.UndoLog().Count(), 20);
    EXPECT_EQ(d.UndoLog().Entries().back().text, QStringLiteral("1"));  // the first one went
    d.OnIdle();
    EXPECT_TRUE(undo->isEnabled());
    for (int i = 0; i < 20; ++i) d.UndoStep();
    d.OnIdle();
    EXPECT_FALSE(undo->isEnabled());
    d.reject();
}

// A drawing pasted in the album is treated differently from a loose one: the user is asked first,
// its place in the frame is emptied, the files are deleted and no new photo is made. Undo must
// restore the frame and the files together.
TEST(PhotoDetailUndo, DrawingInTheAlbumFrameIsDeletedFromTheFrameAfterAskingAndComesBack)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    work.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET AlubmAttached = 1 WHERE PhotoID = 1"));
    ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
    // The frame uses the same picture numbers as the store: place 1 is the photo and place 2 its
    // first drawing. The extra path belongs to place 2 and has to return with it.
    work.side.frames[1].photoId = 1;
    work.side.frames[1].places = 2;
    work.side.frames[1].pictures = {{1, QStringLiteral("P1.JPG")}, {2, QStringLiteral("P1_2.jpg")}};
    work.side.frames[1].extras = {{2, QStringLiteral("C:/drawings/plan.jpg")}};
    // A copy is kept outside the work folder, since the drawing's own file is deleted and the
    // restored one needs something to be compared with.
    const QString drawing = TestEnv::makeFolder(QStringLiteral("original")) + QStringLiteral("P1_2.jpg");
    ASSERT_TRUE(QFile::copy(work.file("P1_2.jpg"), drawing));
    QFile database(work.file("album.ZAZOREDOZI"));  // an album has its database
    ASSERT_TRUE(database.open(QIODevice::WriteOnly));
    database.close();
    // The document's file store has to be started before the deletion, because the discard at the
    // end of the test brings the file back from it.
    ASSERT_EQ(work.doc.BeginPhotoFileStore(), 1);
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    PostMessageTo(&d, UM_DELETEDRAWING, 0);
    QApplication::sendPostedEvents(&d);
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_TRUE(MessageBoxScript::shown()[0].text.startsWith(QStringLiteral("アルバムに貼り付いている参考図の為")));
    EXPECT_EQ(d.UndoLog().Count(), 0);  // No changes nothing
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    PostMessageTo(&d, UM_DELETEDRAWING, 0);
    QApplication::sendPostedEvents(&d);
    MessageBoxScript::clear();
    EXPECT_EQ(work.side.frames[1].pictures.value(2), QString());
    // Kinds 1, 7 and 9 are enclosed in one group, so the single undo step below restores the
    // frame, the row and both files.
    EXPECT_EQ(kinds(d), (QList<qint32>{-2, 1, 7, 9, -1}));
    EXPECT_FALSE(QFile::exists(work.file("P1_2.jpg"))) << "the drawing's file goes with it";
    EXPECT_FALSE(QFile::exists(work.file("small/S_P1_2.jpg")));
    EXPECT_TRUE(d.NewPhotoSet().isEmpty());
    d.UndoStep();
    EXPECT_EQ(work.side.frames[1].pictures.value(2), QStringLiteral("P1_2.jpg"));
    EXPECT_EQ(work.side.frames[1].extras.value(2), QStringLiteral("C:/drawings/plan.jpg"));
    EXPECT_EQ(centre(work.file("P1_2.jpg")), centre(drawing));
    EXPECT_TRUE(QFile::exists(work.file("small/S_P1_2.jpg")));

    // Deleted again and the screen closed: the album's discard brings the file back.
    MessageBoxScript::set([](const ShownMessage&) { return IDYES; });
    PostMessageTo(&d, UM_DELETEDRAWING, 0);
    QApplication::sendPostedEvents(&d);
    MessageBoxScript::clear();
    ASSERT_FALSE(QFile::exists(work.file("P1_2.jpg")));
    // The screen is closed with the deletion still in force, so the undo log plays no part in what
    // follows; the file returns through the document's store.
    d.reject();
    ASSERT_EQ(work.doc.DiscardPhotoFileStore(), 1);
    EXPECT_EQ(centre(work.file("P1_2.jpg")), centre(drawing));
}

// Both cases end with the template in row 2, which is drawing 3. They differ in how it gets there:
// one fills a row that already exists without a file, the other adds the row.
TEST(PhotoDetailUndo, TemplateDrawingFillsTheFirstEmptyDrawingOrIsAppended)
{
    struct Case {
        const char* name;
        bool withEmptyThird;
        int drawingsAfter;
        int filledRow;
    };
    const Case cases[] = {{"fills drawing 3", true, 3, 2}, {"appends drawing 3", false, 3, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailWork work;
        ASSERT_TRUE(work.ok() && work.loaded);
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_3.jpg"), Qt::blue), 2);
        if (c.withEmptyThird) ASSERT_EQ(work.addDrawing(1, QString(), Qt::black), 3);
        const QString model = TestEnv::makeFolder(QStringLiteral("models")) + QStringLiteral("box.jpg");
        drawPicture(model, Qt::yellow, QStringLiteral("豆図"));
        // Stands in for the dialog that lets the user choose a template. The path is captured by
        // value, and the hook is set back to empty at the end of the case because it outlives the
        // loop body.
        SetDetailTemplateChooser([model] { return model; });
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
        ASSERT_TRUE(d.IsMainImageMode());
        // Comparing the whole listing shows that undo removes whatever the step created, without
        // the test having to know the new file names.
        const QStringList filesBefore = albumFiles(work, d);
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("豆図")) b->click();
        ASSERT_EQ(d.GetDrawingStrip()->count(), c.drawingsAfter);
        EXPECT_TRUE(d.HasDrawingFile(c.filledRow));
        EXPECT_EQ(centre(d.GetDrawingNavigator()->GetFilePath(c.filledRow)), centre(model));
        EXPECT_TRUE(d.IsReferenceDrawingMode());
        // The oldest entry opens the group and the newest closes it, so everything in between
        // belongs to the one step undone below.
        EXPECT_EQ(d.UndoLog().Entries().back().kind, -2);
        EXPECT_EQ(d.UndoLog().Entries().front().kind, -1);
        // One やり直し takes the drawing back.
        d.UndoStep();
        EXPECT_EQ(d.UndoLog().Count(), 0);
        // Holds for both cases: either the row is there again without a file, or the appended row
        // no longer exists.
        EXPECT_FALSE(d.HasDrawingFile(c.filledRow));
        EXPECT_EQ(albumFiles(work, d), filesBefore) << "the new file and its small image are gone";
        SetDetailTemplateChooser({});
        d.reject();
    }
}

// The slot is a picture number, one higher than the drawing's number: empty drawing 2 is slot 3,
// and a drawing appended after three others is drawing 4 in slot 5. The empty row lies in the
// middle, so a search that looked only at the last row would fail.
TEST(PhotoDetailDrawings, EditWindowDrawingFillsTheFirstEmptyRowOrIsAppended)
{
    struct Case {
        const char* name;
        bool emptySecond;
        int slot;   // where the picture lands
        int rows;   // drawing rows afterwards
    };
    const Case cases[] = {{"fills the empty drawing 2", true, 3, 3}, {"appended as drawing 4", false, 5, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DetailWork work;
        ASSERT_TRUE(work.ok() && work.loaded);
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_2.jpg"), Qt::red), 1);
        ASSERT_EQ(work.addDrawing(1, c.emptySecond ? QString() : QStringLiteral("P1_3.jpg"), Qt::blue), 2);
        ASSERT_EQ(work.addDrawing(1, QStringLiteral("P1_4.jpg"), Qt::green), 3);
        const QString saved = TestEnv::makeFolder(QStringLiteral("edited")) + QStringLiteral("SubFile.jpg");
        drawPicture(saved, Qt::yellow, QStringLiteral("編集"));
        CPhotoDetailDlg d(&work.doc, work.folder());
        ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
        const QStringList filesBefore = albumFiles(work, d);
        ASSERT_EQ(d.GetPreviewPane()->AddDrawingFromEditor(saved), 1);
        EXPECT_EQ(work.store.CountReferenceFigures(QStringLiteral("1")), c.rows);
        // The file name is chosen by the code under test, so it is read back from the store
        // instead of being assumed.
        const QString name = work.store.GetPictureFileName(1, c.slot);
        ASSERT_FALSE(name.isEmpty());
        EXPECT_EQ(centre(work.file(name)), centre(saved));
        EXPECT_EQ(work.store.GetPictureFileName(1, 2), QStringLiteral("P1_2.jpg")) << "drawing 1 untouched";
        EXPECT_EQ(work.store.GetPictureFileName(1, 4), QStringLiteral("P1_4.jpg")) << "drawing 3 untouched";
        EXPECT_EQ(d.UndoLog().Entries().back().kind, PhotoEditEntry::kGroupOpen);
        d.UndoStep();
        EXPECT_EQ(d.UndoLog().Count(), 0);
        // Undo leaves a different state in each case. A filled row stays but loses its name, with
        // the count still 3; an appended row goes, and the count falls from 4 to 3.
        EXPECT_TRUE(work.store.GetPictureFileName(1, c.slot).isEmpty() || work.store.CountReferenceFigures(QStringLiteral("1")) < c.rows);
        EXPECT_EQ(albumFiles(work, d), filesBefore) << "the new file and its small image are gone";
        d.reject();
    }
}

// "参考図として保存" in the edit window and then an overwrite of the photo: the screen shows the new
// drawing by then, but the small image made again is the photo's, and the photo column follows.
TEST(PhotoDetailDrawings, PhotoOverwrittenAfterSavingADrawingGetsItsOwnSmallImage)
{
    DetailWork work;
    ASSERT_TRUE(work.ok() && work.loaded);
    work.doc.SetExifWarningOff(1);  // the edits' warning was turned off earlier
    CPhotoDetailDlg d(&work.doc, work.folder());
    ASSERT_EQ(d.PrepareFromTree(2, QString(), 1, 0), 0);
    ASSERT_EQ(d.GetDrawingStrip()->count(), 0);
    const QString small = work.file(QStringLiteral("small/S_P1.jpg"));
    // The photo must start out wider than high, otherwise the check after the rotation could pass
    // on the old small image.
    ASSERT_GT(QImage(small).width(), QImage(small).height());
    Yes yes;
    bool driven = false;
    // EditPhoto blocks while its modal window is open, so the steps are queued beforehand and run
    // from that window's event loop. If another widget or none is active, driven stays false and
    // the assertion after the call reports it.
    QTimer::singleShot(0, &d, [&] {
        auto* window = qobject_cast<CPhotoEditDlg*>(QApplication::activeModalWidget());
        if (!window) return;
        driven = true;
        // The order is the point of the test: saving the drawing first moves the screen on to it,
        // and the rotation that follows still belongs to the photo being edited.
        window->SaveAsDrawing();
        window->RotateRight();
        window->CloseWindow();
    });
    d.GetPreviewPane()->EditPhoto();
    ASSERT_TRUE(driven) << "the edit window was shown";
    ASSERT_EQ(d.GetDrawingStrip()->count(), 1) << "the drawing was saved";
    EXPECT_TRUE(d.IsReferenceDrawingMode());
    // The quarter turn must have reached the photo's file itself, not just the picture in the edit
    // window.
    EXPECT_GT(QImage(work.file(QStringLiteral("P1.JPG"))).height(), QImage(work.file(QStringLiteral("P1.JPG"))).width());
    EXPECT_GT(QImage(small).height(), QImage(small).width()) << "the photo's small image is made again";
    EXPECT_TRUE(d.GetPreviewPane()->imageChangedSet().contains(1)) << "the photo lists hear of it at close";
    // The column's thumbnail of the photo now stands upright: white beside it, not the photo.
    const QImage thumb = d.GetPhotoColumn()->Image(d.GetPhotoColumn()->RowImage(0)).toImage();
    // A null image has no pixels to read, so this is checked before one is sampled.
    ASSERT_FALSE(thumb.isNull());
    EXPECT_EQ(thumb.pixelColor(8, 60), QColor(Qt::white));
    d.reject();
}
