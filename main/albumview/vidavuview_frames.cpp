// The album view's frame commands (insert an empty frame, delete frames, peel frames off the
// album) and the page drawn off screen into an image file.
#include "vidavuview.h"

#include "albumviewstrings.h"
#include "cmdui.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "picturesave.h"
#include "vidavudoc.h"
#include "waitcursor.h"

#include <QSet>
#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {
constexpr qint64 kFrameEditRoom = 1048576;

// -1 or 2 of the write test: 2 is answered by making the file writable; false when that fails.
bool imagePathWritable(const QString& path)
{
    const CFilePath file(path);
    switch (CheckWriteAccess(file)) {
    case -1: return false;
    case 2: return SetAttributesTree(file, 0x80) != 0;
    default: return true;
    }
}
}  // namespace

bool CVidavuView::frameEditRoom() const
{
    return m_doc && GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), kFrameEditRoom, true) > 0;
}

void CVidavuView::OnInsertFrame()
{
    if (!m_doc || readOnly() || !frameEditRoom()) return;
    if (GetSelectionType() <= AlbumSelEntry::Page) {
        MessageBoxId(IDS_AV_NO_FRAME, MB_OK | MB_ICONWARNING, {}, this);
        UpdateAlbumCommands();
        return;
    }
    CWaitCursor wait;
    const QList<qint32> frames = GetSelectedFrames();
    if (GetSelectionType() == AlbumSelEntry::Frame && frames.size() > 1) {
        MessageBoxId(IDS_AV_MANY_FRAMES, MB_OK | MB_ICONWARNING, {}, this);
    } else if (!frames.isEmpty()) {
        CAlbumPageStore* store = m_doc->GetPageStore();
        store->InsertItems(frames.first(), store->GetItemLayout(frames.first()), 1, 1, 1, 1, 1);
        ClearOwnClipboard();
        ResetSelection(false);
    }
    UpdateAlbumCommands();
}

void CVidavuView::OnDeleteFrame()
{
    if (!m_doc || readOnly()) return;
    if (GetSelectionType() <= AlbumSelEntry::Page) {
        MessageBoxId(IDS_AV_NO_FRAME_TO_DELETE, MB_OK | MB_ICONWARNING, {}, this);
        UpdateAlbumCommands();
        return;
    }
    if (MessageBoxId(IDS_AV_DELETE_FRAMES_ASK, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES) return;
    CAlbumPageStore* store = m_doc->GetPageStore();
    store->ClearPending();
    {
        CWaitCursor wait;
        const QList<qint32> frames = GetSelectedFrames();
        if (GetSelectionType() == AlbumSelEntry::Frame) store->DeleteSelectedItems(frames);
        else if (!frames.isEmpty()) store->DeleteItem(frames.first(), 1, 1);
        ClearOwnClipboard();
        ResetSelection(false);
    }
    store->FlushPending();
    UpdateAlbumCommands();
}

void CVidavuView::OnPeelFrames()
{
    if (!m_doc || readOnly() || !frameEditRoom()) return;
    if (GetSelectionType() <= AlbumSelEntry::Page) {
        MessageBoxEx(QString::fromUtf8(kAvNoFrameToPeel), MB_OK, {}, this);
        UpdateAlbumCommands();
        return;
    }
    if (MessageBoxEx(QString::fromUtf8(kAvPeelAsk), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES) return;
    CAlbumPageStore* store = m_doc->GetPageStore();
    store->ClearPending();
    {
        CWaitCursor wait;
        emptyFrames(GetSelectedFrames());
    }
    store->FlushPending();
    UpdateAlbumCommands();
}

void CVidavuView::emptyFrames(const QList<qint32>& frames)
{
    CAlbumPageStore* store = m_doc->GetPageStore();
    for (const qint32 frame : frames) {
        store->InsertItems(frame, store->GetItemLayout(frame), 1, 1, 1, 0, 0);
        store->DeleteItem(frame, 1, 1);
    }
    ClearOwnClipboard();
    ResetSelection(false);
}

int CVidavuView::PeelPhotoFrames(const QList<qint32>& photoIds)
{
    if (!m_doc || photoIds.isEmpty()) return 0;
    // The other albums of the work are opened in turn: nothing of the open one may be held.
    ClearOwnClipboard();
    ResetSelection(false);
    const int elsewhere = m_doc->EmptyPhotoFramesOfOtherAlbums(photoIds);
    CAlbumPageStore* store = m_doc->GetPageStore();
    const QSet<qint32> gone(photoIds.begin(), photoIds.end());
    const QList<qint32> frames = store->FramesShowing([&gone](qint32 xmlId) { return gone.contains(xmlId); });
    if (frames.isEmpty()) {
        if (elsewhere) ShowPage(m_topPage, true, true);
        return elsewhere;
    }
    store->ClearPending();
    emptyFrames(frames);
    store->FlushPending();
    UpdateAlbumCommands();
    if (!readOnly()) m_doc->SetModifiedFlag(true);
    // The pages' pictures are drawn again without the missing files.
    ShowPage(m_topPage, true, true);
    return int(frames.size()) + elsewhere;
}

void CVidavuView::registerFrameCommands()
{
    const auto frameUpdate = [this](CCmdUI& ui) {
        ui.Enable(GetPageCount() > 0 && !objectOpen() && GetSelectionType() >= AlbumSelEntry::Frame);
    };
    onCommand(32786, [this] { OnInsertFrame(); });
    onUpdate(32786, frameUpdate);
    onCommand(32787, [this] { OnDeleteFrame(); });
    onUpdate(32787, frameUpdate);
    onCommand(33047, [this] { OnPeelFrames(); });
    onUpdate(33047, [this](CCmdUI& ui) { ui.Enable(GetPageCount() > 0 && GetSelectionType() >= AlbumSelEntry::Frame); });
}

// ---- The page image ----------------------------------------------------------------------------

bool CVidavuView::RenderBlankImage(const QString& path)
{
    if (!imagePathWritable(path)) return false;
    QImage blank(100, 100, QImage::Format_RGB32);
    blank.fill(Qt::white);
    return SavePictureJpeg(blank, path, 2) == 1;
}

bool CVidavuView::RenderPageImage(int page, const QString& path)
{
    if (!m_doc || !imagePathWritable(path)) return false;
    if (!m_doc->IsAlbumCreated() || GetPageCount() <= 0) return RenderBlankImage(path);
    page = std::clamp(page, 1, GetPageCount());
    const qint32 layout = m_doc->GetPageIndex()->GetPageLayout(page);
    if (layout <= 0) return false;

    // The page alone at 100 %; the view's own page, grid and zoom come back whatever happens.
    const int topPage = m_topPage, columns = m_columns, rows = m_rows, zoom = m_zoom;
    const bool fit = m_fit;
    m_topPage = page;
    m_columns = m_rows = 1;
    m_zoom = 100;
    m_fit = false;
    RecalcPageLayout();
    const auto restore = qScopeGuard([&] {
        m_topPage = topPage, m_columns = columns, m_rows = rows, m_zoom = zoom, m_fit = fit;
        RecalcPageLayout();
        rebuildAllCaches();
        repaintAll();
    });

    int widthMm = 0, heightMm = 0;
    m_doc->GetLayoutCache()->GetPaperSize(layout, widthMm, heightMm);
    const QSize size = MmToDeviceSize(viewport(), widthMm, heightMm);
    if (size.isEmpty()) return false;
    QImage image(size, QImage::Format_RGB32);
    // The image's dots are the screen's, so that the drawing converts millimetres alike.
    image.setDotsPerMeterX(int(std::lround(viewport()->logicalDpiX() / 0.0254)));
    image.setDotsPerMeterY(int(std::lround(viewport()->logicalDpiY() / 0.0254)));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        UpdatePictureCaches(painter, page, page, true);
        drawPageParts(painter, layout, page);
    }
    // Written beside the file and renamed onto it: a failed write leaves the old image whole.
    return SavePictureJpeg(image, path, 2) == 1;
}
