// The album view as drag source and drop target: pages, frames, a picture, a text or a table
// dragged within the album or to another copy of the program; photos of the photo list, picture
// files and album data of other copies dropped onto the pages.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "clipboardtransfer.h"
#include "filepath.h"
#include "fileutils.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "stringtable.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>

namespace {
bool dndPictureType(int type) { return type == AlbumSelEntry::Picture || type == AlbumSelEntry::SubPicture; }

// The photo numbers of the photo list's drag: every number of the comma-separated list (the
// list's last field counts as well, whether or not a comma ends it).
QList<qint32> dndPhotoIds(const QByteArray& text)
{
    QList<qint32> ids;
    for (const QByteArray& field : text.split(',')) {
        bool ok = false;
        const qint32 id = field.trimmed().toInt(&ok);
        // Fields that are not positive numbers are skipped without stopping the list: "12,abc,-3,
        // 40," yields 12 and 40.
        if (ok && id > 0) ids << id;
    }
    return ids;
}

// The values of a region, kept over changes that rebuild the regions.
struct DropTarget {
    int type = 0;
    qint32 layout = 0;
    int page = 0;
    qint32 item = -1;
    int slot = -1;
    QRect rect;
};
DropTarget dndTargetOf(const CPageHitRegion& r) { return {r.GetType(), r.GetLayout(), r.GetPage(), r.GetItem(), r.GetSlot(), r.rect()}; }
}  // namespace

// Returns a reference to one function shared by all views, so a caller can assign its own runner
// through it. It starts out empty, and runDrag then uses QDrag::exec.
std::function<Qt::DropAction(QDrag*)>& CVidavuView::DragRunner()
{
    static std::function<Qt::DropAction(QDrag*)> runner;
    return runner;
}

// ---- Drag sources -----------------------------------------------------------------------------

int CVidavuView::runDrag(QMimeData* data, bool picture)
{
    // The QDrag owns the data once setMimeData is called, so the callers delete their data only
    // when filling it failed, before they get here.
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The first selected item as it is drawn, small, under the cursor.
    if (const CPageHitRegion* region = m_selection.isEmpty() ? nullptr : FindVisibleRegion(m_selection.first())) {
        // Regions are in page coordinates and the viewport in client coordinates, so the scroll
        // position is subtracted. With a scroll position of 400, a region at y 500 is grabbed at y
        // 100, and parts outside the viewport are cut off.
        const QRect shown = region->rect().translated(-scrollPosition()) & viewport()->rect();
        if (!shown.isEmpty()) {
            // Scaling keeps the proportions within 160 by 160: an 800 by 400 area becomes 160 by
            // 80. Bounding by the shown size keeps small items from being enlarged.
            const QPixmap picture = viewport()->grab(shown).scaled(QSize(160, 160).boundedTo(shown.size()), Qt::KeepAspectRatio, Qt::SmoothTransformation);
            drag->setPixmap(picture);
            drag->setHotSpot(QPoint(picture.width() / 2, picture.height() / 2));
        }
    }
    // The flags must cover the whole drag, because a drop onto this view is handled while the drag
    // is still running. DropEffectAt and DropAt use m_draggingFromView to tell a move inside the
    // album from data of another copy.
    m_draggingFromView = true;
    if (picture) m_draggingPicture = true;
    Qt::DropAction result;
    if (DragRunner()) {
        result = DragRunner()(drag);
        // Qt disposes of a QDrag after exec; with a runner, that has to be done here.
        drag->deleteLater();
    } else {
        result = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    }
    m_draggingFromView = false;
    if (picture) m_draggingPicture = false;
    return int(result);
}

// Returns 1 whenever a drag took place, even a cancelled one, and 0 when there was nothing to drag
// or the data could not be made.
int CVidavuView::DragPages()
{
    const QList<int> pages = GetSelectedPages();
    if (!m_doc || pages.isEmpty()) return 0;
    auto* data = new QMimeData;
    if (!m_doc->GetPageStore()->CopyPages(pages, data)) {
        delete data;
        return 0;
    }
    // Reached only when the receiver reports a move. A drop on this view moves the pages itself
    // and is then ignored by dropEvent, so freshly moved pages are not emptied here.
    if (runDrag(data, false) == Qt::MoveAction) {
        CWaitCursor wait;
        CAlbumPageIndex* index = m_doc->GetPageIndex();
        for (const int page : pages) {
            index->ClearHeaderCells(page);
            for (int k = 0, n = index->GetPageFrameCount(page); k < n; ++k) emptyFrameOfCut(index->GetPageItem(page, k));
        }
        m_doc->SetModifiedFlag(true);
        ShowPage(m_topPage, false, true);
    }
    return 1;
}

int CVidavuView::DragFrames()
{
    const QList<qint32> frames = GetSelectedFrames();
    if (!m_doc || frames.isEmpty()) return 0;
    auto* data = new QMimeData;
    if (!m_doc->GetPageStore()->CopyFrames(frames, data)) {
        delete data;
        return 0;
    }
    // As with pages, the frames are emptied only for a move reported by the receiver; a move
    // inside the view reports none.
    if (runDrag(data, false) == Qt::MoveAction) {
        CWaitCursor wait;
        for (const qint32 frame : frames) emptyFrameOfCut(frame);
        m_doc->SetModifiedFlag(true);
        ShowPage(m_topPage, false, true);
    }
    return 1;
}

int CVidavuView::DragPicture()
{
    // A missing document and a selection that is no picture both give null here, so m_doc and the
    // first selected entry can be used below without further tests.
    QMimeData* data = MakePictureDropFiles();
    if (!data) return 0;
    const AlbumSelEntry first = m_selection.first();
    if (runDrag(data, true) == Qt::MoveAction) {
        CWaitCursor wait;
        m_doc->GetPageStore()->ClearPictureSlot(first.item, first.slot, 0);
        m_doc->RefreshSlotPicture(first.item, first.slot, QString(), QString(), 1);
        m_doc->SetModifiedFlag(true);
        RefreshSlotPicture(first.item, first.slot);
    }
    return 1;
}

int CVidavuView::DragText()
{
    if (!m_doc || GetSelectionType() != AlbumSelEntry::Text) return 0;
    const AlbumSelEntry first = m_selection.first();
    auto* data = new QMimeData;
    if (!m_doc->GetPageStore()->CopyTextSlot(first.item, first.slot, data)) {
        delete data;
        return 0;
    }
    // Texts exchanged inside the view do not arrive here as a move; otherwise the text received in
    // exchange would be cleared.
    if (runDrag(data, false) == Qt::MoveAction) {
        m_doc->GetPageStore()->ClearTextSlot(first.item, first.slot);
        m_doc->SetModifiedFlag(true);
        InvalidateEntryRegion(first, true);
    }
    return 1;
}

int CVidavuView::DragSheet()
{
    if (!m_doc || GetSelectionType() != AlbumSelEntry::Table) return 0;
    const AlbumSelEntry first = m_selection.first();
    auto* data = new QMimeData;
    if (!m_doc->GetPageStore()->CopyTableSlot(first.item, first.slot, data)) {
        delete data;
        return 0;
    }
    if (runDrag(data, false) == Qt::MoveAction) {
        m_doc->GetPageStore()->ClearTable(first.item, first.slot);
        m_doc->SetModifiedFlag(true);
        repaintAll();
    }
    return 1;
}

// ---- Drop target ------------------------------------------------------------------------------

int CVidavuView::DropKindOf(const QMimeData* data) const
{
    // The kinds are 1 for pages, 2 for frames, 3 for a picture file, 5 for a text, 6 for a table,
    // 7 for photos of the photo list and 0 for data that cannot be dropped. The order of the tests
    // matters: photo list data also carries files and would count as kind 3 if files were tested
    // first.
    if (!data) return 0;
    if (data->hasFormat(CPageClipboardFormat().MimeType())) return 1;
    if (data->hasFormat(CFrameClipboardFormat().MimeType())) return 2;
    // The photo list's photos (their files travel with them for other programs).
    if (data->hasFormat(PhotoIdMimeType())) return 7;
    if (data->hasUrls()) {
        const QList<QUrl> urls = data->urls();
        // Only the first entry is examined, and it must be an existing local file; a folder or a
        // web address gives 0.
        return !urls.isEmpty() && urls.first().isLocalFile() && QFileInfo(urls.first().toLocalFile()).isFile() ? 3 : 0;
    }
    if (data->hasFormat(CFrameTextClipboardFormat().MimeType())) return 5;
    if (data->hasFormat(CFrameSheetClipboardFormat().MimeType())) return 6;
    return 0;
}

// Changes nothing and is asked on entering, on each move and again at the drop, so the effect
// shown under the cursor and the one carried out follow the same rules.
Qt::DropAction CVidavuView::DropEffectAt(int kind, const QPoint& clientPoint, Qt::KeyboardModifiers keys) const
{
    if (kind == 0 || readOnly() || !m_doc) return Qt::IgnoreAction;
    const CPageHitRegion* region = HitTest(clientPoint + scrollPosition());
    if (!region) return Qt::IgnoreAction;
    const Qt::DropAction general = keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction;
    switch (kind) {
    case 1:
        if (m_draggingFromView) {
            // Onto its own first page, or the page after it, nothing would move.
            const QList<int> pages = GetSelectedPages();
            // Dropping means inserting in front of the page under the cursor. With page 4 as the
            // first selected page, a drop on 4 or on 5 would put it back where it is.
            if (pages.isEmpty() || region->GetPage() == pages.first() || region->GetPage() == pages.first() + 1) return Qt::IgnoreAction;
            return Qt::MoveAction;
        }
        return Qt::CopyAction;
    case 2:
    case 7:
        // Frames and photos need a frame as their target; the bare page is refused.
        if (region->GetType() == AlbumSelEntry::Page) return Qt::IgnoreAction;
        if (kind == 2 && m_draggingFromView) {
            const QList<qint32> frames = GetSelectedFrames();
            if (frames.isEmpty()) return Qt::IgnoreAction;
            const qint32 item = region->GetItem();
            // The same rule as for pages: in front of itself or in front of its direct successor,
            // the first frame would not change place.
            if (item == frames.first() || item == m_doc->GetPageStore()->GetNextItem(frames.first())) return Qt::IgnoreAction;
            return Qt::MoveAction;
        }
        return Qt::CopyAction;
    case 3:
    case 5:
    case 6: {
        const int type = region->GetType();
        const bool matches = kind == 3 ? dndPictureType(type) : kind == 5 ? type == AlbumSelEntry::Text : type == AlbumSelEntry::Table;
        if (!matches) return Qt::IgnoreAction;
        if (m_draggingFromView) {
            // A table cannot be dropped inside its own view, and a picture or text not on the
            // region where the mouse was pressed. For the others, Ctrl chooses between a copy and
            // an exchange.
            if (kind == 6 || region->rect().contains(m_pressPoint)) return Qt::IgnoreAction;
            return general;
        }
        // Data from elsewhere is taken as a copy, so the source keeps its items.
        return Qt::CopyAction;
    }
    default: return Qt::IgnoreAction;
    }
}

void CVidavuView::dragEnterEvent(QDragEnterEvent* e)
{
    m_dropKind = DropKindOf(e->mimeData());
    if (m_dropKind == 0) return e->ignore();
    e->setDropAction(DropEffectAt(m_dropKind, e->position().toPoint(), e->modifiers()));
    // Accepted even when this spot allows no drop, because Qt sends move events only to a widget
    // that accepted the enter event. dragMoveEvent then judges each position.
    e->accept();
}

void CVidavuView::dragMoveEvent(QDragMoveEvent* e)
{
    const Qt::DropAction effect = DropEffectAt(m_dropKind, e->position().toPoint(), e->modifiers());
    // This refuses only the current position; the next move event is judged anew.
    if (effect == Qt::IgnoreAction) return e->ignore();
    e->setDropAction(effect);
    e->accept();
}

void CVidavuView::dragLeaveEvent(QDragLeaveEvent* e)
{
    m_dropKind = 0;
    QAbstractScrollArea::dragLeaveEvent(e);
}

void CVidavuView::dropEvent(QDropEvent* e)
{
    // The kind is worked out again from the dropped data and does not rely on m_dropKind from the
    // enter event.
    const Qt::DropAction effect = DropEffectAt(DropKindOf(e->mimeData()), e->position().toPoint(), e->modifiers());
    const bool taken = effect != Qt::IgnoreAction && DropAt(e->mimeData(), effect, e->position().toPoint());
    m_dropKind = 0;
    // An ignored drop also tells the drag source that no move took place, so it keeps its items.
    if (!taken) return e->ignore();
    e->setDropAction(effect);
    e->accept();
}

// Carries out the drop and returns true only when new content was taken in. Moves and exchanges
// inside the view return false although they succeed: the view has done the whole work, and a
// reported move would make the drag source empty its items.
bool CVidavuView::DropAt(const QMimeData* data, Qt::DropAction effect, const QPoint& clientPoint)
{
    if (!m_doc || readOnly()) return false;
    CWaitCursor wait;
    m_dragStarted = false;
    if (effect == Qt::LinkAction) return false;
    const CPageHitRegion* region = HitTest(clientPoint + scrollPosition());
    if (!region) return false;
    // The values are copied because a paste can rebuild the regions and leave the pointer
    // dangling. The region itself is used only for the exchanges, before anything has been
    // changed.
    const DropTarget target = dndTargetOf(*region);
    const int kind = DropKindOf(data);
    const bool fromView = m_draggingFromView;
    const auto roomForEdit = [this] { return GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) > 0; };
    bool result = false;
    switch (kind) {
    case 1:
        if (fromView) {
            // The return value is not used: result stays false, so DragPages does not take this
            // for a move to another copy.
            MoveSelectedPages(target.page);
        } else {
            const int pasted = m_doc->PasteAlbumPages(target.page, 1, data);
            // Result 2 ends the drop without touching the selection or this copy's clipboard.
            if (pasted == 2) return false;
            result = pasted == 1;
            ResetSelection(true);
        }
        // The marks name their items by page and frame, and those no longer have to match after
        // pages were moved or inserted.
        ClearOwnClipboard();
        break;
    case 2:
        if (target.type == AlbumSelEntry::Page) return false;
        if (fromView) {
            MoveSelectedFrames(target.item);
        } else {
            const int pasted = m_doc->PasteAlbumFrames(target.item, 1, data);
            if (pasted == 2) return false;
            result = pasted == 1;
            ResetSelection(false);
        }
        ClearOwnClipboard();
        break;
    case 3:
        if (!dndPictureType(target.type)) return false;
        if (fromView && effect == Qt::MoveAction) {
            if (!roomForEdit()) return false;
            // After an exchange the source slot holds the target's picture. result stays false so
            // that DragPicture does not clear it.
            SwapPictures(*region);
        } else {
            result = PlaceDroppedFiles(data, target.layout, target.item, target.slot);
        }
        ClearOwnClipboard();
        break;
    case 5:
        if (target.type != AlbumSelEntry::Text) return false;
        if (fromView && effect == Qt::MoveAction) {
            // The two texts exchange places; the drag's source keeps the other text.
            if (!roomForEdit()) return false;
            SwapTexts(*region);
            break;
        }
        result = m_doc->PasteFrameText(target.item, target.slot, data) == 1;
        InvalidateRegion(target.type, target.item, target.slot, target.page, true);
        ClearOwnClipboard();
        break;
    case 6:
        if (target.type != AlbumSelEntry::Table) return false;
        if (!(fromView && effect == Qt::MoveAction)) result = m_doc->PasteFrameTable(target.item, target.slot, data) == 1;
        repaintAll();
        ClearOwnClipboard();
        break;
    case 7: {
        if (target.type == AlbumSelEntry::Page) return false;
        ClearOwnClipboard();
        const QList<qint32> ids = dndPhotoIds(data->data(PhotoIdMimeType()));
        if (ids.isEmpty()) return false;
        m_doc->PlacePhotoIds(ids, target.item, 0);
        // New frames may have come in front of the target: the pages are shown again.
        ResetSelection(true);
        result = true;
        break;
    }
    default:
        return false;
    }
    UpdateAlbumCommands();
    return result;
}

// ---- Moves inside the view --------------------------------------------------------------------

bool CVidavuView::MoveSelectedPages(int target)
{
    // target is the page in front of which the selection is inserted.
    const QList<int> pages = GetSelectedPages();
    if (!m_doc || pages.isEmpty()) return false;
    CAlbumPageIndex* index = m_doc->GetPageIndex();
    // Pages are found again after each move by their first frame.
    QList<qint32> firstItems;
    for (const int page : pages) firstItems << index->GetPageItem(page, 0);
    bool asked = false, moved = false;
    // Moving pages 5 and 7 in front of 2 puts the first at 2 and raises target to 3, so the second
    // lands at 3. Moving 2 and 3 in front of 6 leaves target at 6: after the first move, old page
    // 3 is page 2 and goes in front of 6 again, behind the first.
    for (const qint32 item : std::as_const(firstItems)) {
        const int page = index->FindPageOfItem(item);
        if (page < 1 || target == page || target == page + 1) continue;
        if (!asked) {
            asked = true;
            // Asked once, before the first page that really moves, so answering no leaves the
            // album unchanged and a drop that moves nothing does not ask.
            if (MessageBoxId(IDS_AV_MOVE_PAGES_ASK, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) return false;
        }
        if (!index->MovePageBefore(page, target)) continue;
        moved = true;
        // The next page goes behind the one just moved.
        if (target < page) ++target;
    }
    if (moved) {
        m_doc->SetModifiedFlag(true);
        ResetSelection(true);
    }
    return moved;
}

bool CVidavuView::MoveSelectedFrames(qint32 targetItem)
{
    const QList<qint32> frames = GetSelectedFrames();
    if (!m_doc || frames.isEmpty() || targetItem <= 0) return false;
    CAlbumPageStore* store = m_doc->GetPageStore();
    CItemDefinitionTable* photos = workPhotoStore();
    // A frame that holds nothing of the user's gives its place to the frame moved onto it.
    const auto holdsNothing = [&](qint32 frame) {
        qint32 xmlId = 0;
        store->GetXmlId(frame, xmlId);
        // A frame linked to a photo is judged by that photo alone; only a frame without one is
        // judged by the picture in its slot 1.
        if (xmlId > 0) return photos && photos->IsPhotoUnused(xmlId) == 1;
        QString picture;
        store->GetPictureFile(frame, 1, picture);
        return picture.isEmpty();
    };
    // The frame in front of which the next selected frame goes. It advances with each step so that
    // the selection keeps its order; when no frame follows, the remaining ones stay where they
    // are.
    qint32 point = targetItem;
    bool moved = false;
    for (const qint32 c : frames) {
        if (point <= 0) break;
        // The frame is already in place, either as the insertion point itself or directly in front
        // of it, so only the insertion point steps on to the frame behind it.
        if (c == point || store->GetNextItem(c) == point) {
            point = store->GetNextItem(c);
            continue;
        }
        if (store->GetItemLayout(c) == store->GetItemLayout(point)) {
            // Tested before the move, while nothing has changed yet; the answer decides whether
            // the target frame is deleted afterwards.
            const bool empty = holdsNothing(point);
            if (!store->MoveItemBefore(c, point)) continue;
            moved = true;
            if (empty) store->DeleteItem(point, 1, 1);
            // Read after the deletion, since the old insertion point may be gone. If X is dropped
            // on an empty B that is followed by C, B is deleted and the next frame goes in front
            // of C.
            point = store->GetNextItem(c);
        } else {
            // Frames of different layouts keep their places and exchange their photos instead,
            // which needs a photo on both sides. The next selected frame is then matched with the
            // next target frame.
            qint32 a = 0, b = 0;
            store->GetXmlId(c, a);
            store->GetXmlId(point, b);
            if (photos && a > 0 && b > 0 && photos->ExchangeAlbumPhotos(a, b) == 1) moved = true;
            point = store->GetNextItem(point);
        }
    }
    if (moved) {
        m_doc->SetModifiedFlag(true);
        ResetSelection(false);
    }
    return moved;
}

// Exchanges the first selected picture with the one at the target. Dropping on the same slot does
// nothing, and both frames must be linked to a photo, since the exchange works on the photos'
// records and files.
bool CVidavuView::SwapPictures(const CPageHitRegion& target)
{
    if (!m_doc || !dndPictureType(GetSelectionType())) return false;
    const AlbumSelEntry source = m_selection.first();
    const qint32 targetItem = target.GetItem();
    const int targetSlot = target.GetSlot();
    if (source.item == targetItem && source.slot == targetSlot) return false;
    CItemDefinitionTable* photos = workPhotoStore();
    CAlbumPageStore* store = m_doc->GetPageStore();
    QString a, b;
    store->GetXmlIdText(source.item, a);
    store->GetXmlIdText(targetItem, b);
    if (!photos || a.toInt() <= 0 || b.toInt() <= 0) return false;
    // Rows and files of the two pictures exchanged together (each taken back if the other fails).
    if (photos->RenamePhotoFiles(CFilePath(), CFilePath(), a.toInt(), b.toInt(), source.slot, targetSlot, 0, 0) != 1) return false;
    m_doc->SetModifiedFlag(true);
    RedrawFramePicture(source.item, source.slot);
    RedrawFramePicture(targetItem, targetSlot);
    return true;
}

// Runs from the end because removeAt shifts the later entries down: going forward, the entry after
// a removed one would be skipped. Entries of other types on the same page stay selected.
void CVidavuView::DropSelectedPage(int page)
{
    for (int i = m_selection.size() - 1; i >= 0; --i)
        if (m_selection[i].type == AlbumSelEntry::Page && m_selection[i].page == page) m_selection.removeAt(i);
}

// Removes the entry of the frame itself; a selected picture, text or table inside that frame is
// kept.
void CVidavuView::DropSelectedFrame(qint32 item)
{
    for (int i = m_selection.size() - 1; i >= 0; --i)
        if (m_selection[i].type == AlbumSelEntry::Frame && m_selection[i].item == item) m_selection.removeAt(i);
}
