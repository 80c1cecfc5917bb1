// Editing on the album pages over a real sample album: the clipboard commands and their enabled
// states, the mouse (press, release, drag start, right button, context menu, double click), drag
// and drop (photos of the photo list, moves inside the view) and files placed into frames.
#include "albumviewfixture.h"

#include "clipboardtransfer.h"
#include "filelayer.h"
#include "cmdui.h"
#include "stringtable.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QDrag>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

using namespace albumviewtest;

namespace {

QString editingShots()
{
    const QString shots = QStringLiteral(RZ_SCREENSHOT_DIR);
    QDir().mkpath(shots);
    return shots;
}

QString paintedJpeg(const QString& path, const QColor& colour, QSize size = QSize(160, 120))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "JPG"));
    return path;
}

class AlbumEditing : public SampleAlbumView {
protected:
    void SetUp() override
    {
        CVidavuView::DragRunner() = {};
        CVidavuView::ContextMenuRunner() = {};
        CVidavuView::DetailScreenRunner() = {};
        if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
    }
    void TearDown() override
    {
        CVidavuView::DragRunner() = {};
        CVidavuView::ContextMenuRunner() = {};
        CVidavuView::DetailScreenRunner() = {};
        if (QClipboard* c = QGuiApplication::clipboard()) c->clear();
        SampleAlbumView::TearDown();
    }
    void mouse(QEvent::Type type, const QPoint& documentPoint, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF at = documentPoint - view->scrollPosition();
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), button, buttons, keys);
        QCoreApplication::sendEvent(view->viewport(), &e);
    }
    void press(const QPoint& p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton, keys);
    }
    void release(const QPoint& p) { mouse(QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton); }
    void moveHeld(const QPoint& p) { mouse(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton); }
    void click(const QPoint& p, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        press(p, keys);
        release(p);
    }
    const CFrameRegion& frameRegion(int k) const { return view->pageRegions().first().frames[k]; }
    // A point of the frame that no slot covers.
    static QPoint bareFrame(const CFrameRegion& f)
    {
        for (int y = f.rect().top(); y <= f.rect().bottom(); ++y)
            for (int x = f.rect().left(); x <= f.rect().right(); ++x)
                if (f.HitTest(QPoint(x, y)) == &f) return QPoint(x, y);
        return QPoint(-1, -1);
    }
    QPoint pictureCentre(int k) const { return frameRegion(k).pictures.first().rect().center(); }
    QString pictureOf(qint32 item, int slot = 1)
    {
        QString file;
        doc->GetPageStore()->GetPictureFile(item, slot, file);
        return file;
    }
    QString albumFile(const QString& name) const { return QDir(doc->GetAlbumFolder()).filePath(name); }
    // The drag the view starts, carried to a point of the view as the framework would; the
    // drop's action.
    Qt::DropAction deliver(const QMimeData* data, const QPoint& documentPoint, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        const QPointF at = documentPoint - view->scrollPosition();
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(view->viewport(), &enter);
        if (!enter.isAccepted()) return Qt::IgnoreAction;
        QDragMoveEvent move(at.toPoint(), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(view->viewport(), &move);
        if (!move.isAccepted()) return Qt::IgnoreAction;
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, keys);
        QCoreApplication::sendEvent(view->viewport(), &drop);
        return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    }
    AlbumSelEntry pictureEntry(int page, int k) const
    {
        AlbumSelEntry e = frameEntry(page, k);
        e.type = AlbumSelEntry::Picture;
        e.slot = 1;
        return e;
    }
};
}  // namespace

// ---- Clipboard commands ------------------------------------------------------------------------

TEST_F(AlbumEditing, CutCopyAndPasteFollowTheSelectionAndWhatTheClipboardOffers)
{
    openAlbum();
    const QString files = QStringLiteral("files");
    const QMap<QString, QString> formats{{QStringLiteral("pages"), CPageClipboardFormat().MimeType()},
                                         {QStringLiteral("frames"), CFrameClipboardFormat().MimeType()},
                                         {QStringLiteral("text"), CFrameTextClipboardFormat().MimeType()}};
    AlbumSelEntry text = frameEntry(1, 0);
    text.type = AlbumSelEntry::Text;
    text.slot = 1;
    // Frame 1's picture slot emptied: a picture selection there has nothing to cut or copy.
    AlbumSelEntry emptyPicture = pictureEntry(1, 1);
    ASSERT_EQ(doc->GetPageStore()->SetPictureFile(emptyPicture.item, 1, QString()), 1);
    AlbumSelEntry drawing = pictureEntry(1, 2);
    ASSERT_EQ(doc->GetPageStore()->SetPictureFile(drawing.item, 1, QStringLiteral("plan.fkz")), 1);
    struct Case {
        const char* name;
        AlbumSelEntry selection;  // type 0: nothing selected
        QString clipboard;        // empty: nothing there
        bool cut, copy, paste;
    } const cases[] = {
        {"nothing selected", AlbumSelEntry(), QStringLiteral("pages"), false, false, false},
        {"pages over pages", pageEntry(1), QStringLiteral("pages"), true, true, true},
        {"pages over frames", pageEntry(1), QStringLiteral("frames"), true, true, false},
        {"frames over frames", frameEntry(1, 0), QStringLiteral("frames"), true, true, true},
        {"frames over an empty clipboard", frameEntry(1, 0), QString(), true, true, false},
        {"a picture over files", pictureEntry(1, 0), files, true, true, true},
        {"a picture over text", pictureEntry(1, 0), QStringLiteral("text"), true, true, false},
        {"an empty slot over files", emptyPicture, files, false, false, true},
        {"a drawing cannot be cut or copied", drawing, files, false, false, true},
        {"a text over text", text, QStringLiteral("text"), true, true, true},
        {"a text over pages", text, QStringLiteral("pages"), true, true, false},
    };
    for (const Case& c : cases) {
        view->ClearSelection(true);
        if (c.selection.type) view->SelectEntry(c.selection);
        auto* data = new QMimeData;
        if (c.clipboard == files) data->setUrls({QUrl::fromLocalFile(albumFile(pictureOf(frameEntry(1, 0).item)))});
        else if (!c.clipboard.isEmpty()) data->setData(formats.value(c.clipboard), "x");
        QGuiApplication::clipboard()->setMimeData(data);
        EXPECT_EQ(enabled(57635), c.cut) << c.name;
        EXPECT_EQ(enabled(57634), c.copy) << c.name;
        EXPECT_EQ(enabled(57637), c.paste) << c.name;
    }
}

TEST_F(AlbumEditing, TheDetailCommandTakesOneFrameOrAnItemOfOne)
{
    openAlbum();
    struct Case {
        const char* name;
        QList<AlbumSelEntry> selection;
        bool enabled;
    } const cases[] = {
        {"nothing", {}, false},
        {"a page", {pageEntry(1)}, false},
        {"one frame", {frameEntry(1, 0)}, true},
        {"two frames", {frameEntry(1, 0), frameEntry(1, 1)}, false},
        {"a picture", {pictureEntry(1, 2)}, true},
    };
    for (const Case& c : cases) {
        view->ClearSelection(true);
        for (const AlbumSelEntry& e : c.selection) view->SelectEntry(e);
        EXPECT_EQ(enabled(32906), c.enabled) << c.name;
    }
}

TEST_F(AlbumEditing, ACutPictureLeavesItsSlotAtOnceAndItsFileGoesOnlyWhenNotPastedBack)
{
    openAlbum();
    attachPhotoStore();
    const AlbumSelEntry a = pictureEntry(1, 0), b = pictureEntry(1, 1);
    const QString aFile = pictureOf(a.item);
    ASSERT_FALSE(aFile.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(albumFile(aFile)));

    // Cut and pasted back into the same slot: the file is the slot's again and stays.
    view->SelectEntry(a);
    view->runCommand(57635);
    EXPECT_TRUE(pictureOf(a.item).isEmpty()) << "the slot is empty at once";
    EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->urls().value(0).toLocalFile(), albumFile(aFile));
    view->SelectEntry(a);
    view->runCommand(57637);
    EXPECT_EQ(pictureOf(a.item).toLower(), aFile.toLower());
    view->runCommand(57634);  // the next copy commits the pending cut
    EXPECT_TRUE(QFileInfo::exists(albumFile(aFile))) << "pasted back: kept";

    // Cut and pasted into another slot: the other slot gets a copy, the cut file goes at the next copy.
    view->SelectEntry(a);
    view->runCommand(57635);
    view->SelectEntry(b);
    view->runCommand(57637);
    const QString bFile = pictureOf(b.item);
    EXPECT_TRUE(QFileInfo::exists(albumFile(bFile)));
    EXPECT_NE(bFile.toLower(), aFile.toLower());
    EXPECT_TRUE(QFileInfo::exists(albumFile(aFile))) << "kept until the next cut or copy";
    view->runCommand(57634);
    EXPECT_FALSE(QFileInfo::exists(albumFile(aFile)));
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();

    // Copy of an empty slot puts nothing there and says nothing.
    QGuiApplication::clipboard()->clear();
    view->SelectEntry(a);
    view->runCommand(57634);
    const QMimeData* left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || !left->hasUrls());
    EXPECT_TRUE(shownTexts().isEmpty());
}

TEST_F(AlbumEditing, AnotherCopysPasteEmptiesACutOnlyWhileTheClipboardHoldsThisCopysData)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    const AlbumSelEntry f = frameEntry(1, 1);
    const QString picture = pictureOf(f.item);
    view->SelectEntry(f);
    view->runCommand(57635);
    ASSERT_TRUE(view->IsCutMarked());
    ASSERT_TRUE(view->OwnsClipboard());

    // Another copy's data replaced ours on the clipboard: a paste of it elsewhere leaves our cut.
    auto* foreign = new QMimeData;
    foreign->setData(CFrameClipboardFormat().MimeType(), QGuiApplication::clipboard()->mimeData()->data(CFrameClipboardFormat().MimeType()));
    QGuiApplication::clipboard()->setMimeData(foreign);
    view->CompletePendingCut();
    EXPECT_EQ(pictureOf(f.item), picture) << "the frame keeps its photo";

    // Our own data is what the other copy pasted: the cut frame is emptied, the clipboard spent.
    view->SelectEntry(f);
    view->runCommand(57635);
    view->CompletePendingCut();
    EXPECT_TRUE(pictureOf(f.item).isEmpty());
    EXPECT_EQ(store->IndexOfItem(f.item), f.itemIndex) << "the frame stays, empty";
    EXPECT_FALSE(view->IsCutMarked());
    const QMimeData* left = QGuiApplication::clipboard()->mimeData();
    EXPECT_TRUE(!left || !left->hasFormat(CFrameClipboardFormat().MimeType()));
}

TEST_F(AlbumEditing, ClipboardCommandsRefuseInZoomModes)
{
    openAlbum();
    view->SelectEntry(frameEntry(1, 0));
    partialZoom = true;
    view->runCommand(57634);
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("部分拡大モードを解除してから実行して下さい。")});
    EXPECT_TRUE(view->clipboardMarks().isEmpty());
    // Cut in read-only mode does nothing.
    partialZoom = false;
    readOnly = true;
    view->runCommand(57635);
    EXPECT_TRUE(view->clipboardMarks().isEmpty());
}

// ---- Mouse -------------------------------------------------------------------------------------

TEST_F(AlbumEditing, APressDecidesAtTheReleaseUnlessTheMouseMovesFarEnoughToDrag)
{
    openAlbum();
    QList<QStringList> drags;
    CVidavuView::DragRunner() = [&](QDrag* drag) {
        drags << drag->mimeData()->formats();
        return Qt::IgnoreAction;
    };
    const QPoint f0 = bareFrame(frameRegion(0)), f2 = bareFrame(frameRegion(2));
    click(f0);
    click(f2, Qt::ShiftModifier);
    ASSERT_EQ(view->GetSelectedFrames().size(), 3);

    // A press on a selected frame released in place keeps only that frame.
    press(f2);
    EXPECT_EQ(view->GetSelectedFrames().size(), 3) << "nothing until the release";
    EXPECT_EQ(view->pendingAction(), 4);
    release(f2);
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{frameEntry(1, 2)});

    // 4 pixels one way (16 px²) is no drag; 3 and 3 (18 px²) is, and drags the whole selection.
    click(f0, Qt::ShiftModifier);
    press(f0);
    moveHeld(f0 + QPoint(4, 0));
    EXPECT_TRUE(drags.isEmpty());
    moveHeld(f0 + QPoint(3, 3));
    ASSERT_EQ(drags.size(), 1);
    EXPECT_TRUE(drags.first().contains(CFrameClipboardFormat().MimeType()));
    release(f0 + QPoint(3, 3));
    EXPECT_EQ(view->GetSelectedFrames().size(), 3) << "a drag leaves the selection";
    EXPECT_EQ(view->pendingAction(), 0);

    // Ctrl on a selected frame takes only it out, at the release.
    press(f0, Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectedFrames().size(), 3);
    release(f0);
    EXPECT_EQ(view->GetSelectedFrames(), (QList<qint32>{frameEntry(1, 1).item, frameEntry(1, 2).item}));

    // A picture inside a selected frame: nothing until the release, then the picture alone.
    press(pictureCentre(1));
    EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Frame);
    release(pictureCentre(1));
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{pictureEntry(1, 1)});
    // Ctrl on that selected picture clears the whole selection at the release.
    click(pictureCentre(1), Qt::ControlModifier);
    EXPECT_TRUE(view->selection().isEmpty());

    // With frames selected, Ctrl on a picture acts on its frame.
    click(f0);
    click(pictureCentre(2), Qt::ControlModifier);
    EXPECT_EQ(view->GetSelectedFrames(), (QList<qint32>{frameEntry(1, 0).item, frameEntry(1, 2).item}));
}

TEST_F(AlbumEditing, RightClickSelectsForTheContextMenuWhichShowsTheAlbumCommands)
{
    openAlbum();
    const QPoint f0 = bareFrame(frameRegion(0)), f1 = bareFrame(frameRegion(1));
    click(f0);
    click(f1, Qt::ControlModifier);
    // On one of several selected frames the selection stays.
    mouse(QEvent::MouseButtonPress, f1, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(view->GetSelectedFrames().size(), 2);
    // On an unselected frame it becomes the selection.
    mouse(QEvent::MouseButtonPress, bareFrame(frameRegion(2)), Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(view->selection(), QList<AlbumSelEntry>{frameEntry(1, 2)});

    QImage picture;
    QStringList texts;
    QMap<int, bool> states;
    CVidavuView::ContextMenuRunner() = [&](QMenu* menu, const QPoint&) {
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) continue;
            texts << a->text();
            states.insert(a->objectName().toInt(), a->isEnabled());
        }
        menu->adjustSize();
        picture = menu->grab().toImage();
    };
    const QPoint at = bareFrame(frameRegion(2)) - view->scrollPosition();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, view->viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(view->viewport(), &event);
    ASSERT_EQ(texts.size(), 15);
    EXPECT_EQ(texts.value(0), QStringLiteral("文字列編集(&I)"));
    EXPECT_EQ(texts.value(14), QStringLiteral("ページ削除(&Y)"));
    EXPECT_TRUE(states.value(57635)) << "a frame can be cut";
    EXPECT_TRUE(states.value(57634));
    EXPECT_FALSE(states.value(57637)) << "nothing to paste";
    EXPECT_TRUE(states.value(32784)) << "page selection from a frame";
    ASSERT_FALSE(picture.isNull());
    ASSERT_TRUE(picture.save(editingShots() + QStringLiteral("/album-context-menu.png")));
    // The menu is drawn as a list of 15 entries: taller than wide, with text on its left.
    EXPECT_GT(picture.height(), picture.width());
    EXPECT_GT(picture.height(), 15 * 12);
}

TEST_F(AlbumEditing, DoubleClickOpensTheDetailScreenOfTheFirstSelectedItem)
{
    openAlbum();
    QList<QList<int>> opened;
    CVidavuView::DetailScreenRunner() = [&](CVidavuDoc*, QWidget*, qint32 frame, int page, int kind, int slot) {
        opened << QList<int>{int(frame), page, kind, slot};
    };
    const auto doubleClick = [&](const QPoint& p) {
        click(p);
        mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
        release(p);
    };
    doubleClick(bareFrame(frameRegion(1)));
    doubleClick(frameRegion(0).texts.first().rect().center());
    doubleClick(pictureCentre(2));
    const qint32 f0 = frameEntry(1, 0).item, f1 = frameEntry(1, 1).item, f2 = frameEntry(1, 2).item;
    EXPECT_EQ(opened, (QList<QList<int>>{{int(f1), 1, 0, 1}, {int(f0), 1, 1, 1}, {int(f2), 1, 0, 1}}));
    // A page whose layout has no header table: nothing.
    opened.clear();
    const QRect page = view->pageRegions().first().rect();
    doubleClick(QPoint(page.left() + 2, page.top() + 2));
    EXPECT_EQ(view->GetSelectionType(), AlbumSelEntry::Page);
    EXPECT_TRUE(opened.isEmpty());
    // Read-only: nothing.
    readOnly = true;
    doubleClick(bareFrame(frameRegion(1)));
    EXPECT_TRUE(opened.isEmpty());
}

// ---- Drag and drop -----------------------------------------------------------------------------

TEST_F(AlbumEditing, PhotosDroppedFromThePhotoListArePlacedFromTheFrameUnderThePoint)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    QList<qint32> ids;
    for (const QColor& colour : {QColor(Qt::red), QColor(Qt::blue)}) {
        const qint32 id = photos.AddNewPhoto(QString());
        ASSERT_GT(id, 0);
        const QString name = doc->GetAlbumItemPath() + QString::number(id) + QStringLiteral("_1.JPG");
        paintedJpeg(albumFile(name), colour);
        ASSERT_EQ(photos.SetPhotoFiles(QString::number(id), doc->GetAlbumFolder(), name, name, name, 0), 0);
        ids << id;
    }
    const qint32 target = frameEntry(1, 1).item;
    view->SelectEntry(frameEntry(1, 0));
    // The list as the photo list writes it, but without the closing comma: the last photo counts.
    QMimeData data;
    data.setData(CVidavuView::PhotoIdMimeType(), QStringLiteral("%1,%2").arg(ids[0]).arg(ids[1]).toLatin1());
    data.setUrls({QUrl::fromLocalFile(albumFile(doc->GetAlbumItemPath() + QString::number(ids[0]) + QStringLiteral("_1.JPG")))});
    // Not onto a page.
    const QRect page = view->pageRegions().first().rect();
    EXPECT_EQ(deliver(&data, QPoint(page.left() + 2, page.top() + 2)), Qt::IgnoreAction);
    EXPECT_NE(deliver(&data, pictureCentre(1)), Qt::IgnoreAction);
    QList<qint32> holders;
    for (const qint32 id : ids) {
        qint32 frame = 0;
        EXPECT_TRUE(store->FindXmlLink(id, frame)) << id;
        holders << frame;
    }
    // Both in new frames before the target (it keeps its photo), in the list's order.
    EXPECT_EQ(store->GetNextItem(holders[0]), holders[1]);
    EXPECT_EQ(store->GetNextItem(holders[1]), target);
    EXPECT_TRUE(view->selection().isEmpty()) << "the pages are shown again";
    EXPECT_EQ(view->pageRegions().first().frames[1].GetItem(), holders[0]);

    // The document's reset of the selection reaches the view.
    view->SelectEntry(frameEntry(1, 0));
    emit doc->albumSelectionReset();
    EXPECT_TRUE(view->selection().isEmpty());
    // Read-only: refused.
    readOnly = true;
    EXPECT_EQ(deliver(&data, pictureCentre(2)), Qt::IgnoreAction);
}

TEST_F(AlbumEditing, SelectedPagesDraggedWithinTheViewMoveBeforeTheDropPage)
{
    openAlbum();
    addPages(4);  // 6 pages
    view->SetPageGrid(4, 2);
    CAlbumPageIndex* index = doc->GetPageIndex();
    const auto order = [&] {
        QList<qint32> firsts;
        for (int p = 1; p <= index->GetPageCount(); ++p) firsts << index->GetPageItem(p, 0);
        return firsts;
    };
    const QList<qint32> before = order();
    const auto pageCentre = [&](int page) { return view->FindPageRegion(page)->rect().topLeft() + QPoint(3, 3); };
    struct Case {
        const char* name;
        int target;
        bool refused;       // the no-drop cursor
        bool asked;
        QList<int> result;  // old page numbers in their new order
    } const cases[] = {
        {"onto its own page", 3, true, false, {1, 2, 3, 4, 5, 6}},
        {"onto the page after it", 4, true, false, {1, 2, 3, 4, 5, 6}},
        {"onto page 5: put back where they were", 5, false, true, {1, 2, 3, 4, 5, 6}},
        {"onto page 1", 1, false, true, {3, 4, 1, 2, 5, 6}},
    };
    for (const Case& c : cases) {
        // Pages 3 and 4 of the original order selected again.
        view->ClearSelection(true);
        for (const int old : {3, 4}) {
            const int page = index->FindPageOfItem(before[old - 1]);
            view->SelectEntry(pageEntry(page));
        }
        MessageBoxScript::clearShown();
        Qt::DropAction action = Qt::CopyAction;
        CVidavuView::DragRunner() = [&](QDrag* drag) { return action = deliver(drag->mimeData(), pageCentre(c.target)); };
        press(pageCentre(index->FindPageOfItem(before[2])));
        moveHeld(pageCentre(index->FindPageOfItem(before[2])) + QPoint(10, 0));
        release(pageCentre(c.target));
        EXPECT_EQ(action, Qt::IgnoreAction) << c.name << ": the source clears nothing";
        EXPECT_EQ(shownTexts().size(), c.asked ? 1 : 0) << c.name;
        QList<qint32> expected;
        for (const int old : c.result) expected << before[old - 1];
        EXPECT_EQ(order(), expected) << c.name;
    }
    // Nothing was emptied by the moves.
    for (const int old : {1, 2}) EXPECT_FALSE(pictureOf(before[old - 1]).isEmpty()) << old;
}

TEST_F(AlbumEditing, AFrameDraggedOntoAnEmptyFrameOfItsLayoutTakesItsPlace)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    // An empty frame at the end of page 2 (the frame of a new page's layout holds nothing).
    addPages(1);
    const qint32 empty = doc->GetPageIndex()->GetPageItem(3, 0);
    ASSERT_TRUE(pictureOf(empty).isEmpty());
    view->SetPageGrid(2, 2);
    const qint32 moved = frameEntry(1, 0).item;
    view->SelectEntry(frameEntry(1, 0));
    const QPoint from = bareFrame(view->pageRegions()[0].frames[0]);
    const QPoint onto = bareFrame(view->pageRegions()[2].frames[0]);
    // Onto itself and onto the frame after it: the no-drop cursor.
    const auto dragTo = [&](const QPoint& point) {
        Qt::DropAction action = Qt::CopyAction;
        CVidavuView::DragRunner() = [&](QDrag* drag) { return action = deliver(drag->mimeData(), point); };
        press(from);
        moveHeld(from + QPoint(6, 0));
        release(point);
        return action;
    };
    const qint32 before = store->GetPrevItem(empty), after = store->GetNextItem(empty);
    EXPECT_EQ(dragTo(bareFrame(view->pageRegions()[0].frames[1])), Qt::IgnoreAction);
    EXPECT_EQ(store->IndexOfItem(moved), 0);
    EXPECT_EQ(dragTo(onto), Qt::IgnoreAction) << "moved by the view itself, nothing for the source";
    // In the empty frame's place, which is gone (the short last page is filled up again).
    EXPECT_EQ(store->GetPrevItem(moved), before);
    EXPECT_EQ(store->GetNextItem(moved), after);
    EXPECT_FALSE(pictureOf(moved).isEmpty());
    EXPECT_TRUE(view->selection().isEmpty());
}

TEST_F(AlbumEditing, APictureDraggedOntoAnotherSlotSwapsWithoutCtrlAndCopiesWithIt)
{
    openAlbum();
    attachPhotoStore();
    const auto colourOf = [&](qint32 item) { return QImage(albumFile(pictureOf(item))).pixelColor(80, 10); };
    const qint32 a = frameEntry(1, 0).item, b = frameEntry(1, 1).item;
    const QColor aColour = colourOf(a), bColour = colourOf(b);
    ASSERT_NE(aColour, bColour);
    const auto dragTo = [&](int k, Qt::KeyboardModifiers keys) {
        Qt::DropAction action = Qt::CopyAction;
        CVidavuView::DragRunner() = [&](QDrag* drag) { return action = deliver(drag->mimeData(), pictureCentre(k), keys); };
        click(pictureCentre(0));
        press(pictureCentre(0));
        moveHeld(pictureCentre(0) + QPoint(0, 8));
        release(pictureCentre(k));
        return action;
    };
    // Onto its own slot: refused.
    EXPECT_EQ(dragTo(0, Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_EQ(colourOf(a), aColour);
    // Without Ctrl the two pictures change places; the source slot is not emptied.
    EXPECT_EQ(dragTo(1, Qt::NoModifier), Qt::IgnoreAction);
    EXPECT_EQ(colourOf(a), bColour);
    EXPECT_EQ(colourOf(b), aColour);
    // With Ctrl the file is copied: both show the same picture, the source keeps its own.
    EXPECT_EQ(dragTo(2, Qt::ControlModifier), Qt::CopyAction);
    EXPECT_EQ(colourOf(frameEntry(1, 2).item), bColour);
    EXPECT_EQ(colourOf(a), bColour);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// ---- Placing files -----------------------------------------------------------------------------

TEST_F(AlbumEditing, DroppedFilesFillTheSlotOrNewFramesBeforeIt)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    const QString outside = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../incoming"));
    QDir().mkpath(outside);
    QStringList files;
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)})
        files << paintedJpeg(QDir(outside).filePath(c.name().mid(1) + QStringLiteral(".jpg")), c);

    // One file onto the album's last frame: placed, and a new empty frame after it (with the
    // page's other frames, as every page is full).
    const int perPage = doc->GetLayoutCache()->GetFrameCount(store->GetItemLayout(frameEntry(1, 0).item));
    const qint32 last = store->GetItem(store->GetItemCount() - 1);
    int count = store->GetItemCount();
    QMimeData one;
    one.setUrls({QUrl::fromLocalFile(files[0])});
    doc->SetLastPictureFolder(QString());
    ASSERT_TRUE(view->PlaceDroppedFiles(&one, store->GetItemLayout(last), last, 1)) << shownTexts().join(u'|').toStdString();
    EXPECT_EQ(QDir(doc->GetLastPictureFolder()).canonicalPath(), QDir(outside).canonicalPath()) << "the next file choice starts there";
    EXPECT_EQ(store->GetItemCount(), count + perPage);
    EXPECT_NE(store->GetNextItem(last), -1);
    EXPECT_GT(QImage(albumFile(pictureOf(last))).pixelColor(10, 10).red(), 200) << "the red file is the slot's";
    // Onto another frame: no frame added.
    const qint32 f = frameEntry(1, 1).item;
    count = store->GetItemCount();
    QMimeData again;
    again.setUrls({QUrl::fromLocalFile(files[1])});
    ASSERT_TRUE(view->PlaceDroppedFiles(&again, 0, f, 1));
    EXPECT_EQ(store->GetItemCount(), count);

    // Three files onto frame F: three new frames before it, in the list's order; F as it was.
    const QString fPicture = pictureOf(f);
    QMimeData three;
    three.setUrls({QUrl::fromLocalFile(files[0]), QUrl::fromLocalFile(files[1]), QUrl::fromLocalFile(files[2])});
    ASSERT_TRUE(view->PlaceDroppedFiles(&three, 0, f, 1));
    EXPECT_EQ(store->GetItemCount(), count + perPage);
    EXPECT_EQ(pictureOf(f), fPicture);
    qint32 g = store->GetPrevItem(store->GetPrevItem(store->GetPrevItem(f)));
    for (const QColor& c : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        const QColor shown = QImage(albumFile(pictureOf(g))).pixelColor(10, 10);
        EXPECT_LT(std::abs(shown.red() - c.red()) + std::abs(shown.green() - c.green()) + std::abs(shown.blue() - c.blue()), 30) << c.name().toStdString();
        g = store->GetNextItem(g);
    }
    EXPECT_EQ(g, f);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}

// With the drawing-title link on, the photo of the last frame a drop of several files filled takes
// its item columns from its drawings' titles again; with it off, nothing is asked.
TEST_F(AlbumEditing, ADropOfSeveralFilesHandsTheLastPhotoToTheDrawingTitleLink)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    const QString outside = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../incoming"));
    QDir().mkpath(outside);
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(paintedJpeg(QDir(outside).filePath(QStringLiteral("a.jpg")), Qt::red)),
                 QUrl::fromLocalFile(paintedJpeg(QDir(outside).filePath(QStringLiteral("b.jpg")), Qt::green))});
    QList<qint32> asked;
    view->SetHost({{}, {}, {}, {}, {}, {}, {}, {}, [&asked](qint32 photo) { asked.append(photo); }});
    for (const int link : {1, 0}) {
        SCOPED_TRACE(link);
        asked.clear();
        doc->SetDrawingTitleLink(link);
        const qint32 f = frameEntry(1, 0).item;
        ASSERT_TRUE(view->PlaceDroppedFiles(&two, 0, f, 1)) << shownTexts().join(u'|').toStdString();
        QString lastPhoto;
        store->GetXmlIdText(store->GetPrevItem(f), lastPhoto);
        // (Two empty lists are not compared: Qt's comparison hands a null pointer to memcmp.)
        if (link) EXPECT_EQ(asked, QList<qint32>{lastPhoto.toInt()});
        else EXPECT_TRUE(asked.isEmpty());
    }
}

TEST_F(AlbumEditing, ASlotsEmbeddedObjectStaysWhenTheSourceCannotBePlaced)
{
    openAlbum();
    attachPhotoStore();
    CAlbumPageStore* store = doc->GetPageStore();
    const qint32 f = frameEntry(1, 0).item;
    const QString ole = store->GetItemFileWithExt(f, 1, QStringLiteral(".ole")).text();
    QFile object(ole);
    ASSERT_TRUE(object.open(QIODevice::WriteOnly));
    object.write("embedded");
    object.close();
    // A source that has gone: nothing placed, the object untouched.
    EXPECT_FALSE(view->PlaceFileInFrame(f, 1, albumFile(QStringLiteral("gone.jpg")), {}));
    EXPECT_TRUE(QFileInfo::exists(ole));
    // The object itself placed again into its own slot: kept, not deleted, the slot showing its
    // picture.
    EXPECT_TRUE(view->PlaceFileInFrame(f, 1, ole, {})) << shownTexts().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(ole));
    EXPECT_EQ(QFileInfo(pictureOf(f)).suffix().toLower(), QStringLiteral("jpg"));
}

// The picture's registration with the photo fails after the slot's row took the new name: the
// slot keeps naming a file that is there (the new one), and the user is told.
TEST_F(AlbumEditing, AFailedRegistrationLeavesTheSlotNamingAFileThatIsThere)
{
    // Writes of the work's photo database fail while `failing` is set; the album database
    // itself writes as usual.
    bool failing = false;
    db::testing::setWriteFault([&failing](db::testing::FileEvent e, const char* path) {
        return failing && e != db::testing::FileEvent::Delete && QString::fromUtf8(path).contains(QStringLiteral("Photo.mdb"));
    });
    struct Unset {
        ~Unset() { db::testing::setWriteFault({}); }
    } unset;
    openAlbum();
    attachPhotoStore();
    const QString outside = QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../incoming"));
    QDir().mkpath(outside);
    struct Case {
        const char* name;
        int frame;
        const char* file;  // placed into slot 1, whose photo is a JPEG
    };
    const Case cases[] = {
        {"over a file of the same name", 0, "same.jpg"},
        {"under a new name (the old file goes)", 1, "other.png"},
        {"an embedded object (the slot names its picture)", 2, "object.ole"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint32 f = frameEntry(1, c.frame).item;
        const QString path = QDir(outside).filePath(QString::fromUtf8(c.file));
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        ASSERT_TRUE(image.save(path, path.endsWith(QStringLiteral(".ole")) ? "PNG" : nullptr));
        ASSERT_TRUE(QFileInfo(albumFile(pictureOf(f))).isFile());
        MessageBoxScript::clearShown();
        failing = true;
        EXPECT_FALSE(view->PlaceFileInFrame(f, 1, path, {}));
        failing = false;
        const QString named = pictureOf(f);
        ASSERT_FALSE(named.isEmpty());
        EXPECT_TRUE(QFileInfo(albumFile(named)).isFile()) << named.toStdString() << " is named by the slot";
        const QColor shown = QImage(albumFile(named)).pixelColor(10, 10);
        EXPECT_TRUE(shown.red() > 200 && shown.green() < 60 && shown.blue() > 200) << "the slot's file is the placed picture";
        EXPECT_TRUE(shownTexts().contains(QStringLiteral("画像は貼り付けましたが、写真情報への登録に失敗しました。")))
            << shownTexts().join(u'|').toStdString();
    }
}

TEST_F(AlbumEditing, ATrimmedPlacementTakesTheSlotsProportions)
{
    openAlbum();
    attachPhotoStore();
    view->SetPictureOptions(0, 1);
    const qint32 f = frameEntry(1, 0).item;
    const QString wide = paintedJpeg(QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../wide.jpg")), Qt::darkGreen, QSize(1000, 100));
    ASSERT_TRUE(view->PlaceFileInFrame(f, 1, wide, {})) << shownTexts().join(u'|').toStdString();
    double l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(doc->GetLayoutCache()->GetPictureSlotRect(doc->GetPageStore()->GetItemLayout(f), 1, l, t, r, b, false));
    const QImage placed(albumFile(pictureOf(f)));
    EXPECT_EQ(placed.height(), 100);
    EXPECT_NEAR(double(placed.width()) / placed.height(), (r - l) / (b - t), 0.02);
}

// The main window hears of a file placed into a frame's first slot, with the file placed, so that
// the photo data can fill the frame from it (its date with date pasting on); other slots are not
// photos.
TEST_F(AlbumEditing, APictureInTheFirstSlotIsHandedToThePhotoData)
{
    openAlbum();
    attachPhotoStore();
    QList<std::pair<qint32, QString>> handed;
    view->SetHost({{}, {}, {}, {}, {}, {}, {}, [&handed](qint32 frame, const QString& file) { handed.append({frame, file}); }});
    const qint32 f = frameEntry(1, 0).item;
    const QString first = paintedJpeg(QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../first.jpg")), Qt::darkBlue, QSize(320, 240));
    ASSERT_TRUE(view->PlaceFileInFrame(f, 1, first, {})) << shownTexts().join(u'|').toStdString();
    ASSERT_EQ(handed.size(), 1);
    EXPECT_EQ(handed[0].first, f);
    EXPECT_EQ(QFileInfo(handed[0].second).canonicalFilePath(), QFileInfo(first).canonicalFilePath());
    const QString second = paintedJpeg(QDir(doc->GetAlbumFolder()).filePath(QStringLiteral("../second.jpg")), Qt::darkRed, QSize(320, 240));
    view->PlaceFileInFrame(f, 2, second, {});
    EXPECT_EQ(handed.size(), 1) << "a second slot is not the frame's photo";
}

// ---- Screenshots -------------------------------------------------------------------------------

TEST_F(AlbumEditing, ScreenshotsOfASelectionAndADragInProgress)
{
    openAlbum();
    const QPoint f0 = bareFrame(frameRegion(0)), f1 = bareFrame(frameRegion(1));
    click(f0);
    click(f1, Qt::ControlModifier);
    QCoreApplication::processEvents();
    const QImage selected = view->viewport()->grab().toImage();
    ASSERT_TRUE(selected.save(editingShots() + QStringLiteral("/album-selection.png")));
    // The marks lie around the two selected frames, none around the third.
    const auto marked = [&](const QImage& image, int k) {
        const QRect r = frameRegion(k).rect().translated(-view->scrollPosition());
        const QRect ring = r.adjusted(-2, -2, 2, 2);
        int dark = 0;
        for (int x = ring.left(); x <= ring.right(); ++x)
            for (const int y : {ring.top(), ring.top() + 1, ring.bottom() - 1, ring.bottom()})
                if (const QColor c = image.pixelColor(x, y); c.red() > 200 && c.green() > 200 && c.blue() < 100) ++dark;
        return dark;
    };
    EXPECT_GT(marked(selected, 0), frameRegion(0).rect().width() / 2);
    EXPECT_GT(marked(selected, 1), frameRegion(1).rect().width() / 2);
    EXPECT_LT(marked(selected, 2), frameRegion(2).rect().width() / 4);

    // During the drag the view shows the selection, and the drag carries a picture of it.
    QImage during;
    CVidavuView::DragRunner() = [&](QDrag* drag) {
        during = view->viewport()->grab().toImage();
        const QPoint at = f1 + QPoint(0, 60) - view->scrollPosition();
        QPainter p(&during);
        p.setOpacity(0.7);
        p.drawPixmap(at - drag->hotSpot(), drag->pixmap());
        EXPECT_FALSE(drag->pixmap().isNull());
        return Qt::IgnoreAction;
    };
    press(f1);
    moveHeld(f1 + QPoint(0, 60));
    release(f1 + QPoint(0, 60));
    ASSERT_FALSE(during.isNull());
    ASSERT_TRUE(during.save(editingShots() + QStringLiteral("/album-drag.png")));
    EXPECT_GT(marked(during, 0), frameRegion(0).rect().width() / 2);
}
