// Photos placed into the frames of a real album: drops and batch runs over free, occupied and
// moved frames with the move question, picture files placed into slots, and the question as
// the user sees it.
#include "moveconfirmdlg.h"
#include "placementfixture.h"
#include "postedmessage.h"
#include "shotcheck.h"
#include "panemessages.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>

using namespace placement;

namespace {

// The upper photo list's side of the notices: the kinds and texts of the album changes.
struct PhotoListRecorder : QObject {
    QStringList changes;
    bool event(QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == UM_ALBUMPHOTOSCHANGED)
            changes << QString::number(m->wParam()) + u':' + *reinterpret_cast<const QString*>(m->lParam());
        return true;
    }
};

enum Answer { kCancel = 0, kYes = 1, kNo = 2, kAllYes = 3, kAllNo = 4 };

class Placement : public SampleAlbumDoc {};

}  // namespace

// Initial album: a b c | d e f | _ _ _ (three frames with empty photos behind the sample's six).
TEST_F(Placement, PhotosFillFramesAsTheRunAndTheQuestionsSay)
{
    struct Case {
        const char* name;
        int mode;
        QStringList drop;  // labels; N1.. are photos in no frame yet
        int target;        // frame position
        QList<int> answers;
        int cancelAnswer;  // to "キャンセルします。よろしいですか？"
        QStringList expected;
        int questions;
        int result;
    };
    const Case cases[] = {
        {"new photos fill free frames", 0, {"N1", "N2"}, 6, {}, 0, {"a", "b", "c", "d", "e", "f", "N1", "N2", "_"}, 0, 0},
        // Ten frames: the repair drops the last page, one frame of an empty photo.
        {"a new photo goes in front of an occupied frame", 0, {"N1"}, 1, {}, 0, {"a", "N1", "b", "c", "d", "e", "f", "_", "_"}, 0, 0},
        {"a batch run appends frames past the end", 1, {"N1", "N2", "N3"}, 7, {}, 0,
         {"a", "b", "c", "d", "e", "f", "_", "N1", "N2", "N3", "_", "_"}, 0, 0},
        {"a batch run replaces what the frames held", 1, {"N1", "N2"}, 0, {}, 0, {"N1", "N2", "c", "d", "e", "f", "_", "_", "_"}, 0, 0},
        // E1 is a photo without a picture: the frame must not go on showing a's.
        {"a photo without a picture empties the slot", 1, {"E1"}, 0, {}, 0, {"_", "b", "c", "d", "e", "f", "_", "_", "_"}, 0, 0},
        {"a placed photo moves to a free frame", 0, {"e"}, 6, {kYes}, 0, {"a", "b", "c", "d", "f", "e", "_", "_", "_"}, 1, 1},
        {"onto its own frame nothing moves", 0, {"b"}, 1, {kYes}, 0, {"a", "b", "c", "d", "e", "f", "_", "_", "_"}, 1, 0},
        {"onto the frame after it nothing moves", 0, {"b"}, 2, {kYes}, 0, {"a", "b", "c", "d", "e", "f", "_", "_", "_"}, 1, 0},
        {"all yes asks once and moves both", 0, {"b", "e"}, 6, {kAllYes}, 0, {"a", "c", "d", "f", "b", "e", "_", "_", "_"}, 1, 1},
        {"all no asks once and moves nothing", 0, {"b", "e"}, 6, {kAllNo}, 0, {"a", "b", "c", "d", "e", "f", "_", "_", "_"}, 1, 0},
        {"no keeps the placed photo, the new one is placed", 0, {"N1", "e"}, 6, {kNo}, 0,
         {"a", "b", "c", "d", "e", "f", "N1", "_", "_"}, 1, 0},
        {"cancel and yes places nothing", 0, {"N1", "b"}, 6, {kCancel}, IDYES, {"a", "b", "c", "d", "e", "f", "_", "_", "_"}, 1, 0},
        {"cancel and no asks again", 0, {"b"}, 6, {kCancel, kYes}, IDNO, {"a", "c", "d", "e", "f", "b", "_", "_", "_"}, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        addEmptyFrames(3);
        ASSERT_EQ(order(), QStringList({"a", "b", "c", "d", "e", "f", "_", "_", "_"}));
        PhotoListRecorder tree, list;
        doc->SetSortPaneWindows(0, &tree, &list);
        doc->SetShownSortRows(1);
        int resets = 0;
        QObject::connect(doc.get(), &CVidavuDoc::albumSelectionReset, [&] { ++resets; });

        QList<qint32> ids;
        QStringList placedIds;
        for (const QString& label : c.drop) {
            qint32 id = 0;
            if (label.startsWith(u'N')) {
                id = newPhoto(label);
            } else if (label.startsWith(u'E')) {
                id = store.AddNewPhoto(QString());
                labels.insert(id, label);
            } else {
                id = idOf(label);
            }
            ids << id;
        }
        int asked = 0;
        doc->SetMoveQuestion([&](qint32, const QString&, bool* forAll) {
            const int a = c.answers.value(asked++, kCancel);
            *forAll = a == kAllYes || a == kAllNo;
            return a == kAllYes ? 1 : a == kAllNo ? 2 : a;
        });
        MessageBoxScript::set([&](const ShownMessage&) { return c.cancelAnswer; });
        MessageBoxScript::clearShown();
        const int result = doc->PlacePhotoIds(ids, pages->GetItem(c.target), c.mode);

        EXPECT_EQ(order(), c.expected);
        EXPECT_EQ(asked, c.questions);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(resets, c.result);
        const bool cancelled = c.cancelAnswer == IDYES;
        EXPECT_EQ(placement::shownTexts(), c.answers.contains(kCancel) ? QStringList{QStringLiteral("キャンセルします。よろしいですか？")} : QStringList{});
        // Every frame shows its own photo's picture, and the photo lists hear of the placed ones.
        for (int i = 0; i < pages->GetItemCount(); ++i) {
            const qint32 frame = pages->GetItem(i);
            qint32 id = 0;
            pages->GetXmlId(frame, id);
            QString picture;
            pages->GetPictureFile(frame, 1, picture);
            EXPECT_EQ(picture, store.GetPhotoFileName(QString::number(id))) << "frame " << i;
        }
        QString expectedNotice;
        bool any = false;
        for (int k = 0; k < ids.size(); ++k) {
            const bool moved = !c.drop[k].startsWith(u'N') && !c.drop[k].startsWith(u'E');
            const bool skipped = moved && (c.answers.value(0) == kNo || c.answers.value(0) == kAllNo);
            if (cancelled || skipped || (c.mode == 0 && moved && !c.answers.contains(kYes) && !c.answers.contains(kAllYes))) continue;
            expectedNotice += QString::number(ids[k]) + u',';
            any = true;
        }
        EXPECT_EQ(list.changes, any ? QStringList{QStringLiteral("1:") + expectedNotice} : QStringList{});
        doc->SetSortPaneWindows(0, nullptr, nullptr);
    }
}

// A replaced photo leaves the album; the frame's slot takes the new photo's file and source.
TEST_F(Placement, TheReplacedPhotoLeavesTheAlbumAndTheSlotNamesTheNewOne)
{
    const qint32 first = idOf(QStringLiteral("a"));
    const qint32 frame = frameOf(QStringLiteral("a"));
    const qint32 n1 = newPhoto(QStringLiteral("N1"));
    EXPECT_EQ(doc->PlacePhotoIds({n1}, frame, 1), 0);
    qint32 linked = 0;
    pages->GetXmlId(frame, linked);
    EXPECT_EQ(linked, n1);
    QString source;
    pages->GetPictureExFile(frame, 1, source);
    EXPECT_EQ(source, store.GetMasterFilePath(n1));
    EXPECT_TRUE(source.endsWith(QStringLiteral("/N1.JPG"))) << source.toStdString();
    EXPECT_EQ(CItemDefinitionTable::IsPhotoNotInAlbum(GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb")), first), 1);
    EXPECT_EQ(CItemDefinitionTable::IsPhotoNotInAlbum(GetPooledFolderDatabase(folder, QStringLiteral("Photo.mdb")), n1), 0);

    // A frame made without links of its own is empty: a drop fills it and links it.
    const qint32 last = pages->GetItem(pages->GetItemCount() - 1);
    ASSERT_TRUE(pages->InsertItems(last, pages->GetItemLayout(last), 0, 1, 0, 0, 0));
    const qint32 bare = pages->GetNextItem(last);
    qint32 none = -1;
    pages->GetXmlId(bare, none);
    ASSERT_EQ(none, 0);
    const qint32 n2 = newPhoto(QStringLiteral("N2"));
    doc->PlacePhotoIds({n2}, bare, 0);
    EXPECT_EQ(pages->GetPrevItem(bare), last) << "no frame was put in front of it";
    qint32 holder = 0;
    EXPECT_TRUE(pages->FindXmlLink(n2, holder));
    EXPECT_EQ(holder, bare);
}

// A dropped photo whose files the work photo store cannot give (a photo it does not know; an
// unkeyed store answers so for every photo) places nothing: no frame is made for it, the target
// keeps its photo and picture, the lists hear of no placement (they would mark it used), and the
// user is told. A readable photo dropped with it is still placed.
TEST_F(Placement, APhotoWhoseFilesTheStoreCannotGiveIsNotPlacedAndTheUserIsTold)
{
    reopen();
    addEmptyFrames(3);
    const qint32 frame = frameOf(QStringLiteral("a"));
    QString picture, source;
    pages->GetPictureFile(frame, 1, picture);
    pages->GetPictureExFile(frame, 1, source);
    ASSERT_FALSE(picture.isEmpty());
    const qint32 unknown = 999999;
    ASSERT_NE(store.GetPhotoFiles(QString::number(unknown), nullptr, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(doc->PlacePhotoInFrame(frame, unknown, QString()), 0);

    PhotoListRecorder tree, list;
    doc->SetSortPaneWindows(0, &tree, &list);
    doc->SetShownSortRows(1);
    const qint32 n1 = newPhoto(QStringLiteral("N1"));
    ASSERT_EQ(order(), QStringList({"a", "b", "c", "d", "e", "f", "_", "_", "_"}));
    const qint32 bare = pages->GetItem(6);
    MessageBoxScript::clearShown();
    doc->PlacePhotoIds({unknown, n1}, bare, 0);
    doc->PlacePhotoIds({unknown}, frame, 0);

    EXPECT_EQ(order(), QStringList({"a", "b", "c", "d", "e", "f", "N1", "_", "_"}));
    qint32 holder = 0;
    EXPECT_FALSE(pages->FindXmlLink(unknown, holder) && holder != 0);
    QString after, afterSource;
    pages->GetPictureFile(frame, 1, after);
    pages->GetPictureExFile(frame, 1, afterSource);
    EXPECT_EQ(after, picture);
    EXPECT_EQ(afterSource, source);
    EXPECT_EQ(list.changes, QStringList{QStringLiteral("1:") + QString::number(n1) + u','});
    const QString told = QStringLiteral("写真のファイルを写真データベースから読み込めないため、次の写真は配置できませんでした。\n") + QString::number(unknown);
    EXPECT_EQ(placement::shownTexts(), QStringList({told, told}));
    doc->SetSortPaneWindows(0, nullptr, nullptr);
}

// A picture file placed into a slot: the slot's new item name carries the source's extension,
// the previous file goes (kept for a discard) only when the name changes, and the photo row and
// small image follow.
TEST_F(Placement, APictureFilePlacedIntoASlot)
{
    const QString sources = TestEnv::makeFolder(QStringLiteral("sources"));
    struct Case {
        const char* name;
        QString source;
        QString given;
        int deletePrevious;
        bool previousGone;
        QString extension;
        QColor colour;
    };
    const Case cases[] = {
        {"another extension replaces the file", drawnJpeg(sources + "red.png", Qt::red), QString(), 1, true, ".png", Qt::red},
        {"the same name again deletes nothing", drawnJpeg(sources + "blue.JPG", Qt::blue), QStringLiteral("青.JPG"), 1, false, ".JPG", Qt::blue},
        {"without delete the old file stays", drawnJpeg(sources + "green.bmp", Qt::green), QString(), 0, false, ".bmp", Qt::green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        const qint32 frame = frameOf(QStringLiteral("b"));
        const QString photo = QString::number(idOf(QStringLiteral("b")));
        QString previous;
        pages->GetPictureFile(frame, 1, previous);
        const QString previousPath = QDir(folder).filePath(previous);
        ASSERT_TRUE(QFileInfo(previousPath).isFile());
        QString path = c.source;
        ASSERT_EQ(doc->PlaceFramePicture(frame, 1, path, c.deletePrevious, c.given), 1) << placement::shownTexts().join(u'|').toStdString();
        const QString expectedName = doc->GetAlbumItemPath() + photo + QStringLiteral("_1") + c.extension;
        EXPECT_EQ(path, QDir(folder).filePath(expectedName));
        QString stored, record;
        pages->GetPictureFile(frame, 1, stored);
        pages->GetPictureExFile(frame, 1, record);
        EXPECT_EQ(stored, c.previousGone || c.deletePrevious == 0 ? expectedName : previous);
        EXPECT_EQ(record, c.given.isEmpty() ? c.source : sources + c.given);
        EXPECT_EQ(QFileInfo(previousPath).isFile(), !c.previousGone);
        EXPECT_EQ(store.GetPhotoFileName(photo), stored);
        // The small image shows the new picture, made before the caller copies it in.
        const QImage small(QDir(folder).filePath(QStringLiteral("small/S_") + QFileInfo(stored).completeBaseName() + ".jpg"));
        ASSERT_FALSE(small.isNull());
        EXPECT_LT(shot::distance(small.pixel(small.width() / 2, small.height() / 2), c.colour), 40);
        EXPECT_TRUE(placement::shownTexts().isEmpty()) << placement::shownTexts().join(u'|').toStdString();
    }

    // A folder is refused with its path and nothing changes.
    const qint32 frame = frameOf(QStringLiteral("c"));
    QString before;
    pages->GetPictureFile(frame, 1, before);
    QString path = sources;
    EXPECT_EQ(doc->PlaceFramePicture(frame, 1, path, 1, QString()), 0);
    EXPECT_EQ(placement::shownTexts(), QStringList{QStringLiteral("フォルダの貼り付けは出来ません\n<") + sources + u'>'});
    QString after;
    pages->GetPictureFile(frame, 1, after);
    EXPECT_EQ(after, before);
    EXPECT_EQ(path, sources);
}

// The move question as the user sees it: the photo's small image and the two lines, the five
// buttons; "すべてはい" answers for the rest of the drop.
TEST_F(Placement, TheMoveQuestionShowsThePhotoAndAnswersForAll)
{
    addEmptyFrames(3);
    int shown = 0;
    QImage picture;
    struct Watch : QObject {
        std::function<void(CMoveConfirmDlg*)> onShow;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Show)
                if (auto* d = qobject_cast<CMoveConfirmDlg*>(o)) QTimer::singleShot(0, d, [this, d] { onShow(d); });
            return false;
        }
    } watch;
    watch.onShow = [&](CMoveConfirmDlg* d) {
        ++shown;
        picture = d->grab().toImage();
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("すべてはい")) b->click();
    };
    qApp->installEventFilter(&watch);
    const int result = doc->PlacePhotoIds({idOf(QStringLiteral("b")), idOf(QStringLiteral("e"))}, pages->GetItem(6), 0);
    qApp->removeEventFilter(&watch);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(order(), QStringList({"a", "c", "d", "f", "b", "e", "_", "_", "_"}));

    ASSERT_FALSE(picture.isNull());
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/move_confirm.png"));
    CMoveConfirmDlg dialog;
    dialog.SetImagePath(CAlbumPageStore::GetThumbnailPath(CFilePath(QDir(folder).filePath(store.GetPhotoFileName(QString::number(idOf("b")))))).text());
    dialog.Prepare();
    dialog.show();
    const QImage same = dialog.grab().toImage();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("移動の確認"));
    for (const char* caption : {"この画像は既にアルバムに画像が貼りついています。", "指定された箇所に移動します。よろしいですか？", "はい", "いいえ",
                                "すべてはい", "すべていいえ", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&dialog, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::ControlsShown(&dialog, &dialog, same));
    // The photo's small image is drawn in its box (the sample photos are coloured, not white).
    QLabel* box = nullptr;
    for (QLabel* l : dialog.findChildren<QLabel*>())
        if (!l->pixmap().isNull()) box = l;
    ASSERT_NE(box, nullptr) << "no small image shown";
    EXPECT_TRUE(shot::HasInk(same, shot::rectIn(box, &dialog).adjusted(10, 10, -10, -10), Qt::white, 200));
    EXPECT_EQ(same.size(), picture.size());
}
