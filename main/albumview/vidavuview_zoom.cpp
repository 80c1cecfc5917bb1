// Partial zoom: a rectangle marked on a photo of the album and dropped onto another picture slot
// becomes that slot's picture, cut from the photo at its full resolution. Also the two display
// options of pictures, centring in the slot and trimming to its proportions.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "cmdui.h"
#include "enlargedcopy.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "picturefile.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace {
bool zoomPictureType(int type) { return type == AlbumSelEntry::Picture || type == AlbumSelEntry::SubPicture; }

// QRect's right() and bottom() are the last pixels inside, while TrackRect takes exclusive edges.
// A rectangle at 10, 20 of 100 by 50 becomes 10, 20, 110, 70.
TrackRect trackRectOf(const QRect& r) { return {r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }
QRect qrectOf(const TrackRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// The album's side of an enlarged copy: the view's placing, and the document told of a new
// photo only when the placing worked (a failed placing has said why and left the slot as it was).
class ViewCopyTarget : public CEnlargedCopyTarget {
public:
    // Holds references only, so it must not outlive the view or the document. partialZoomRelease
    // keeps it on the stack for one copy.
    ViewCopyTarget(CVidavuView& view, CVidavuDoc& doc) : m_view(view), m_doc(doc) {}
    QString AlbumFolder() const override { return m_doc.GetAlbumFolder(); }
    bool SlotHasPicture(int frame, int slot) const override
    {
        QString file;
        m_doc.GetPageStore()->GetPictureFile(frame, slot, file);
        return !file.trimmed().isEmpty();
    }
    bool SkipJapaneseNames() const override { return m_doc.GetJapaneseNameSuppression() != 0; }
    void PlaceFileInFrame(const QString& file, const QString& name, int frame, int slot) override
    {
        // The result is kept because NotifyPhotosChanged reads it afterwards; a notification that
        // came before the placing would be dropped.
        placed = m_view.PlaceFileInFrame(frame, slot, file, name);
    }
    QString FrameXmlId(int frame) const override
    {
        QString id;
        m_doc.GetPageStore()->GetXmlIdText(frame, id);
        return id;
    }
    void NotifyPhotosChanged(int kind, const QString& xmlId) override
    {
        if (placed) m_doc.NotifyPhotosChanged(kind, xmlId);
    }
    // Stays false when the copy fails before it gets to placing a file, which is how
    // partialZoomRelease tells whether to refresh the slot or show the reason.
    bool placed = false;

private:
    CVidavuView& m_view;
    CVidavuDoc& m_doc;
};
}  // namespace

// ---- Commands ----------------------------------------------------------------------------------

bool CVidavuView::CanPartialZoom() const
{
    // GetSelectedPictureSlot gives -1 when no picture is selected, so this test covers both the
    // wrong type and the missing selection.
    if (objectOpen() || !m_doc || GetSelectedPictureSlot() <= 0) return false;
    QString file;
    m_doc->GetPageStore()->GetPictureFile(GetSelectedPictureFrame(), GetSelectedPictureSlot(), file);
    // The suffix is compared without regard to case, so .fkz and .FKZ files are both refused.
    return !file.trimmed().isEmpty() && QFileInfo(file).suffix().compare(QStringLiteral("fkz"), Qt::CaseInsensitive) != 0;
}

void CVidavuView::OnPartialZoom()
{
    if (!m_doc || readOnly()) return;
    if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) <= 0) return;
    ClearOwnClipboard();
    // The state is read before the toggle, so further down it still means the old one: 0 is sent
    // when zoom was on, 1 when it was off.
    const bool on = partialZoomOn();
    // A rectangle of an earlier round may no longer lie where its picture is.
    if (!on) m_zoomRect = QRect();
    if (m_host.setPartialZoom) m_host.setPartialZoom(on ? 0 : 1);
    viewport()->update();
    UpdateAlbumCommands();
}

void CVidavuView::SetPartialZoomRatio(int width, int height)
{
    m_ratioWidth = width;
    m_ratioHeight = height;
    // Zeros are stored in the members but not handed to the tracker. OnPartialZoomFixRatio refuses
    // to fix the ratio while either member is 0.
    if (width > 0 && height > 0) m_tracker.SetRatio(width, height);
}

void CVidavuView::OnPartialZoomSetRatio()
{
    if (readOnly() || !zoomPictureType(GetSelectionType())) return;
    const CPageHitRegion* region = FindVisibleRegion(m_selection.first());
    if (!region || region->rect().width() <= 0 || region->rect().height() <= 0) return;
    // The ratio comes from the slot's region and not from the photo in it: a slot 300 by 200 on
    // screen gives 3 to 2, so a marked rectangle can fit that slot's shape.
    SetPartialZoomRatio(region->rect().width(), region->rect().height());
}

void CVidavuView::OnPartialZoomFixRatio()
{
    if (readOnly()) return;
    // A ratio is required only for switching the option on; switching it off goes through
    // regardless.
    if (!m_ratioFixed && (m_ratioHeight == 0 || m_ratioWidth == 0)) {
        MessageBoxId(IDS_AV_NO_RATIO, MB_OK, {}, this);
        return;
    }
    // The tracker is not told here. partialZoomPress hands it the flag, so the change takes effect
    // with the next press.
    m_ratioFixed = !m_ratioFixed;
    UpdateAlbumCommands();
}

void CVidavuView::OnPhotoCentring()
{
    if (readOnly()) return;
    m_centrePhotos = m_centrePhotos ? 0 : 1;
    // Centring only shifts a picture within its slot, so drawing again is enough, whereas
    // OnTrimOnDisplay has to rebuild the caches and the layout.
    repaintAll();
    UpdateAlbumCommands();
}

void CVidavuView::OnTrimOnDisplay()
{
    if (readOnly()) return;
    m_trimPhotos = m_trimPhotos ? 0 : 1;
    // The pictures take other places in their slots: regions and caches go.
    rebuildAllCaches();
    ResetSelection(true);
    UpdateAlbumCommands();
}

void CVidavuView::registerZoomCommands()
{
    // Each command number gets a handler and an updater that sets its enabled and checked state.
    // The lambdas capture this, so they must not be called after the view is gone.
    onCommand(32780, [this] { OnPartialZoom(); });
    onUpdate(32780, [this](CCmdUI& ui) {
        ui.Enable(CanPartialZoom());
        ui.SetCheck(partialZoomOn());
    });
    onCommand(32855, [this] { OnPartialZoomSetRatio(); });
    onUpdate(32855, [this](CCmdUI& ui) { ui.Enable(!readOnly() && zoomPictureType(GetSelectionType())); });
    onCommand(32848, [this] { OnPartialZoomFixRatio(); });
    onUpdate(32848, [this](CCmdUI& ui) {
        ui.Enable(!readOnly() && !objectOpen() && GetPageCount() > 0);
        ui.SetCheck(m_ratioFixed);
    });
    onCommand(32840, [this] { OnPhotoCentring(); });
    onUpdate(32840, [this](CCmdUI& ui) {
        ui.Enable(!readOnly());
        ui.SetCheck(m_centrePhotos != 0);
    });
    onCommand(32853, [this] { OnTrimOnDisplay(); });
    onUpdate(32853, [this](CCmdUI& ui) {
        ui.Enable(!readOnly());
        ui.SetCheck(m_trimPhotos != 0);
    });
}

// ---- Fitting a picture -------------------------------------------------------------------------

int CVidavuView::FitPictureInBox(const QString& path, int& width, int& height, double& scale) const
{
    // Width and height carry the box in and the fitted size out. They and the scale are left
    // untouched when 0 is returned, so callers must check the result before using them.
    if (width <= 0 || height <= 0) return 0;
    // The picture's own size (its header's): the enlarged copy is cut from the picture itself.
    const QSize picture = OutputPictureSize(path, QSize(width, height), m_trimPhotos != 0);
    if (!picture.isValid()) return 0;
    const double W = picture.width(), H = picture.height(), w = width, h = height;
    if (W <= 0 || H <= 0) return 0;
    // The side with the smaller ratio limits the size and only the other side is rewritten. A 4000
    // by 3000 picture in a 400 by 400 box compares 0.1 with 0.133, keeps the width, gets height
    // 300 and scale 10.
    if (w / W >= h / H) {
        width = int(W * h / H);
        // The scale counts picture pixels per screen pixel, so multiplying a distance on screen by
        // it gives one in the photo.
        scale = H / h;
    } else {
        height = int(H * w / W);
        scale = W / w;
    }
    return 1;
}

// ---- The rectangle -----------------------------------------------------------------------------

void CVidavuView::partialZoomPress(const CPageHitRegion& region, const QPoint& documentPoint)
{
    SetPartialZoomCursor();
    QString file;
    m_doc->GetPageStore()->GetPictureFile(region.GetItem(), region.GetSlot(), file);
    if (file.trimmed().isEmpty()) return;
    if (!m_zoomRect.isEmpty()) viewport()->update(m_zoomRect.adjusted(-1, -1, 1, 1));

    // The picture's area on screen bounds the rectangle.
    QRect area = region.rect();
    // Copies of the slot's size, because FitPictureInBox overwrites them with the picture's size
    // while the slot's area is still needed for centring.
    int w = area.width(), h = area.height();
    double scale = 1;
    if (!FitPictureInBox(QDir(m_doc->GetAlbumFolder()).filePath(file.trimmed()), w, h, scale)) return;
    QRect bounds(area.topLeft(), QSize(w, h));
    if (m_centrePhotos) bounds.moveCenter(area.center());
    // The tracker and m_zoomRect work in viewport coordinates, unlike the regions.
    bounds.translate(-scrollPosition());
    m_tracker.SetBounds(trackRectOf(bounds));
    m_tracker.SetFixedRatio(m_ratioFixed);

    const QPoint client = documentPoint - scrollPosition();
    if (m_zoomRect.contains(client)) return;  // the press drags the rectangle onto another picture
    m_banding = true;
    m_bandMoved = false;
    m_tracker.Begin(client);
    // Disarming the drag makes the following moves stretch the rectangle instead of carrying the
    // picture away.
    m_dragArmed = false;
}

void CVidavuView::partialZoomBand(const QPoint& documentPoint)
{
    const QPoint client = documentPoint - scrollPosition();
    const QRect before = qrectOf(m_tracker.Current());
    // Once set the flag stays set, so a band pulled out and brought back to the press point still
    // counts as moved.
    m_bandMoved = m_bandMoved || client != m_pressPoint - scrollPosition();
    m_tracker.MoveTo(client);
    // The old and new rectangles are repainted together, otherwise a shrinking band would leave
    // its former outline behind.
    viewport()->update((before | qrectOf(m_tracker.Current())).adjusted(-2, -2, 2, 2));
}

void CVidavuView::endPartialZoomBand(const QPoint& documentPoint)
{
    // The release point is taken as a last move, so the band reaches it even if no move event came
    // for it.
    partialZoomBand(documentPoint);
    m_tracker.End();
    m_banding = false;
    const QRect band = qrectOf(m_tracker.Current());
    // m_zoomRect still holds the earlier rectangle here, and its outline has to be erased before
    // it is replaced.
    viewport()->update((m_zoomRect | band).adjusted(-2, -2, 2, 2));
    // A press without a move marks nothing.
    m_zoomRect = m_bandMoved && !band.isEmpty() ? band : QRect();
}

// True means that a band was in progress and has been dropped; without one nothing is touched.
bool CVidavuView::CancelPartialZoomBand()
{
    if (!m_banding) return false;
    m_tracker.End();
    m_banding = false;
    viewport()->update((m_zoomRect | qrectOf(m_tracker.Current())).adjusted(-2, -2, 2, 2));
    // A cancelled band leaves no rectangle, also none marked before it.
    m_zoomRect = QRect();
    return true;
}

void CVidavuView::drawPartialZoomRectangle(QPainter& painter)
{
    if (!partialZoomOn()) return;
    const QRect r = m_banding ? qrectOf(m_tracker.Current()) : m_zoomRect;
    if (r.isEmpty()) return;
    painter.save();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    // A one pixel pen draws one pixel beyond the rectangle's width and height, hence the reduction
    // by 1. The solid white line under the black dashes keeps the outline visible on dark and
    // light photos.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.setPen(QPen(Qt::black, 1, Qt::DashLine));
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.restore();
}

// ---- The copy ----------------------------------------------------------------------------------

bool CVidavuView::partialZoomRelease(const QPoint& documentPoint)
{
    // False is returned only when the press point has no region or the drop lands on the region it
    // started from; all other exits return true, even if nothing was copied.
    if (!m_doc || !zoomPictureType(GetSelectionType())) return true;
    const CPageHitRegion* target = HitTest(documentPoint);
    if (!target || !zoomPictureType(target->GetType())) return true;
    CAlbumPageStore* store = m_doc->GetPageStore();
    const qint32 frame = GetSelectedFrames().value(0);
    const int slot = GetSelectedPictureSlot();
    QString file, recorded;
    store->GetPictureFile(frame, slot, file);
    store->GetPictureExFile(frame, slot, recorded);
    if (file.trimmed().isEmpty()) return true;
    const QString source = QDir(m_doc->GetAlbumFolder()).filePath(file.trimmed());
    // Both regions come from HitTest, so comparing the pointers is enough to recognise a drop on
    // the starting picture.
    const CPageHitRegion* home = HitTest(m_pressPoint);
    if (!home || home == target) return false;

    CWaitCursor wait;
    const QRect area = home->rect();
    // The tracker's rectangle is in viewport coordinates and is brought back to document
    // coordinates to be compared with the region.
    const QRect marked = qrectOf(m_tracker.Current()).translated(scrollPosition());
    int w = area.width(), h = area.height();
    double s = 1;
    if (!FitPictureInBox(source, w, h, s)) return true;
    // This repeats the fitting and centring of partialZoomPress and must stay in step with it, or
    // the cut would be shifted against what was marked.
    QRect picture(area.topLeft(), QSize(w, h));
    if (m_centrePhotos) picture.moveCenter(area.center());
    // Distances from the picture's corner are scaled up to photo pixels. With scale 10, the
    // picture's left at 50 and a mark from 80 that is 60 wide, the cut starts at 300 and is 600
    // wide.
    const int x = int((marked.left() - picture.left()) * s), y = int((marked.top() - picture.top()) * s);
    const int cw = int(marked.width() * s), ch = int(marked.height() * s);

    // Item and slot are taken out as values, so nothing after the copy depends on the region
    // pointer.
    const qint32 targetFrame = target->GetItem();
    const int targetSlot = target->GetSlot();
    ViewCopyTarget album(*this, *m_doc);
    QString why;
    CEnlargedCopy().CopyRegion(album, source, QFileInfo(recorded).fileName(), area.size(), x, y, cw, ch, targetFrame, targetSlot, &why);
    if (album.placed) RefreshSlotPicture(targetFrame, targetSlot);
    else if (!why.isEmpty())
        MessageBoxEx(QStringLiteral("部分拡大できませんでした。\n%1: %2").arg(QFileInfo(source).fileName(), why), MB_OK | MB_ICONERROR, {}, this);
    ClearOwnClipboard();
    ResetSelection(false);
    return true;
}

// ---- The cursor --------------------------------------------------------------------------------

int CVidavuView::SetPartialZoomCursor()
{
    // The old cursor state is reset at once, so the exits that choose no cursor leave 0 behind.
    const int had = std::exchange(m_zoomCursor, 0);
    if (!partialZoomOn()) {
        // The cursor is taken back only if this method had set one, leaving a cursor set elsewhere
        // alone.
        if (had) viewport()->unsetCursor();
        return 0;
    }
    const QPoint client = m_mouseClient;
    const QPoint point = client + scrollPosition();
    const CPageHitRegion* hit = HitTest(point);
    const bool onPicture = hit && zoomPictureType(hit->GetType());
    // During a drag the cursor allows a drop only over a picture other than the pressed one.
    // Without a drag, only the picture that was pressed gets a zoom cursor, and its marked
    // rectangle shows that it can be moved.
    if (m_dragStarted) {
        m_zoomCursor = !onPicture || hit->rect().contains(m_pressPoint) ? kCursorDragHome : kCursorDragOver;
    } else if (onPicture && hit->rect().contains(m_pressPoint)) {
        m_zoomCursor = m_zoomRect.contains(client) ? kCursorOnRectangle : kCursorOnPicture;
    }
    switch (m_zoomCursor) {
    case kCursorDragHome: viewport()->setCursor(Qt::ForbiddenCursor); break;
    case kCursorDragOver: viewport()->setCursor(Qt::DragCopyCursor); break;
    case kCursorOnPicture: viewport()->setCursor(Qt::CrossCursor); break;
    case kCursorOnRectangle: viewport()->setCursor(Qt::SizeAllCursor); break;
    default: viewport()->unsetCursor(); return 0;
    }
    return 1;
}
