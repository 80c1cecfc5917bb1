// The main frame's work photo store and the drawing-title hand-over that uses it.
#include "drawingtitlehandover.h"
#include "mainframe.h"
#include "vidavudoc.h"
#include "workphotostore.h"
#include "albumpagestore.h"
#include "workalbumside.h"
#include "filepath.h"
#include "fileutils.h"
#include "folderimporter.h"
#include "photofileimport.h"
#include "postedmessage.h"
#include "vidavuview.h"

#include <QFileDialog>
#include <QFileInfo>

namespace {
// The album side of the work photo store in the running program: the open document's item
// prefix and photo file store, its page store's frames, and the notices to the panes.
class CDocumentAlbumSide : public IWorkAlbumSide {
public:
    CDocumentAlbumSide(CVidavuDoc* doc, CMainFrame* frame, CWorkPhotoStore* store) : m_doc(doc), m_frame(frame), m_store(store) {}
    QString GetAlbumItemPath() const override { return m_doc->GetAlbumItemPath(); }
    QString GetTextFileExtension() const override { return m_doc->GetAlbumSet()->GetCurrentTextSuffix(); }
    CPhotoSaveAsideStore* GetPhotoFileStore() override { return m_doc->GetPhotoFileStore(); }
    int GetDrawingTitleLink() const override { return m_doc->GetDrawingTitleLink(); }
    bool FindXmlLink(qint32 photoId, int* frame) override
    {
        qint32 found = 0;
        if (!m_doc->GetPageStore()->FindXmlLink(photoId, found) || found == 0) return false;
        if (frame) *frame = found;
        return true;
    }
    int GetPicturePlaceCount(int frame) override { return m_doc->GetPageStore()->GetPictureCount(frame); }
    QString GetPictureFile(int frame, int picture) override
    {
        QString file;
        m_doc->GetPageStore()->GetPictureFile(frame, picture, file);
        return file;
    }
    QString GetPictureExFile(int frame, int picture) override
    {
        QString file;
        m_doc->GetPageStore()->GetPictureExFile(frame, picture, file);
        return file;
    }
    void SetPictureFile(int frame, int picture, const QString& fileName) override { m_doc->GetPageStore()->SetPictureFile(frame, picture, fileName); }
    void SetPictureExFile(int frame, int picture, const QString& fileName) override { m_doc->GetPageStore()->SetPictureExFile(frame, picture, fileName); }
    // Exchanges and emptied frames relink their frames here: a frame left on its old photo
    // would show one photo's picture under the other's information.
    void SetFrameXmlId(int frame, const QString& xmlId) override { m_doc->GetPageStore()->SetFrameXmlId(frame, xmlId); }
    int HasFrameText(qint32 photoId) override
    {
        qint32 frame = 0;
        if (!m_doc->GetPageStore()->FindXmlLink(photoId, frame) || frame == 0) return 0;
        CAlbumPageStore* pages = m_doc->GetPageStore();
        for (int t = 1; t <= pages->GetItemTextCount(frame); ++t)
            if (pages->GetTextRowCount(frame, t) > 0) return 1;
        return 0;
    }
    // The rows are what the text file holds now, split as the text engine lays it out; the
    // store's own editor does it (no keying to the album: nothing of the standard is read).
    void RefreshTextFrameRows(int frame, int textItem) override
    {
        m_store->RebuildTextRows(*m_doc, frame, textItem);
        RefreshFramePicture(frame, 0);
    }
    void NotifyPhotosChanged(int kind, const QString& photoIds) override { m_doc->NotifyPhotosChanged(kind, photoIds); }
    void SendToPhotoLists(qint32 photoId) override { m_doc->SendToPhotoLists(photoId); }
    void PostTextToPhotoLists(int kind, const QString& text) override { m_doc->PostTextToPhotoLists(kind, text); }
    void NotifyTreePanes(qint32 photoId, int flag) override
    {
        m_doc->NotifyPhotoLists(photoId, flag);
        m_doc->RefreshTreePanes();
    }
    void RefreshFramePicture(int frame, int slot) override
    {
        if (QObject* view = m_frame->GetAlbumView()) PostMessageTo(view, WM_APP + 1, slot, frame);
    }

private:
    CVidavuDoc* m_doc;
    CMainFrame* m_frame;
    CWorkPhotoStore* m_store;
};
}  // namespace

CWorkPhotoStore* CMainFrame::GetWorkPhotoStore()
{
    if (!m_workPhotoStore) m_workPhotoStore = std::make_unique<CWorkPhotoStore>();
    if (!m_albumSide && m_doc) m_albumSide = std::make_unique<CDocumentAlbumSide>(m_doc, this, m_workPhotoStore.get());
    CWorkPhotoStore* store = m_workPhotoStore.get();
    store->SetAlbumSide(m_albumSide.get());
    // Every access follows the open document: another album may use another standard, and
    // "Check.ini" may have been edited since the last use.
    store->SetStandardFolder(m_doc ? m_doc->GetStandardFolder() : QString());
    store->SetStandardKey(m_doc ? m_doc->GetStandardDbName() : QString());
    store->SetDataFolder(m_doc ? m_doc->GetAlbumFolder() : QString());
    store->LoadDefinitions();
    store->LoadPhotoCheckSettings();
    return store;
}

namespace {
template <typename Op>
int handOver(CMainFrame* frame, Op op)
{
    CWorkPhotoStore* store = frame->GetWorkPhotoStore();
    CDrawingTitleHandOver hand(store, store->ItemValues());
    hand.SetDataFolder(store->GetDataFolder());
    return op(hand);
}
}  // namespace

int CMainFrame::SetPhotoItemIds(qint32 photoId)
{
    return handOver(this, [&](CDrawingTitleHandOver& h) { return h.SetPhotoItemIds(photoId); });
}

int CMainFrame::SetPhotoItemIdByNo(qint32 photoId, qint32 n)
{
    return handOver(this, [&](CDrawingTitleHandOver& h) { return h.SetPhotoItemIdByNo(photoId, n); });
}

int CMainFrame::ClearPhotoItemIdByNo(qint32 photoId, qint32 n)
{
    return handOver(this, [&](CDrawingTitleHandOver& h) { return h.ClearPhotoItemIdByNo(photoId, n); });
}

int CMainFrame::SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds)
{
    return handOver(this, [&](CDrawingTitleHandOver& h) { return h.SetPhotoItemIdsForPhotos(photoIds); });
}

void CMainFrame::ApplyPhotoToFrame(qint32 frame, const QString& photoFile)
{
    if (!m_doc) return;
    GetWorkPhotoStore()->PasteShootingDate(*m_doc, frame, photoFile, GetPasteDate(), GetXmlInfoCopyFlag());
}

int CMainFrame::LoadWorkPhotoIds()
{
    return m_doc ? GetWorkPhotoStore()->RegisterAlbumPictures(*m_doc) : 0;
}

int CMainFrame::CopyPhotoInfoToAlbum(const QList<qint32>& frames)
{
    if (!m_doc) return 0;
    const int done = GetWorkPhotoStore()->CopyLinkedItemsToFrames(*m_doc, frames);
    if (QObject* view = GetAlbumView()) PostMessageTo(view, WM_APP + 1, 0, -1);  // relayout and repaint
    return done;
}

int CMainFrame::ImportDroppedFiles(const QStringList& paths)
{
    // A drop goes straight to the import: the free-space check of the command is not made.
    return ImportPhotoFiles(paths) ? 1 : 0;
}

bool CMainFrame::ImportPhotoFiles(const QStringList& paths)
{
    if (!m_doc || paths.isEmpty()) return false;
    CPhotoFileImport import(m_doc, GetWorkPhotoStore());
    import.progressParent = this;
    import.onPhotoReplaced = [this] {
        if (QObject* view = GetAlbumView()) PostMessageTo(view, WM_APP + 1, 0, -1);  // relayout and repaint
    };
    const bool ok = import.ImportPhotoFiles(paths);
    m_importedPhotoIds = import.ImportedPhotoIds();
    return ok;
}

void CMainFrame::OnImportPhotoFiles()
{
    if (m_viewMode == 1 || !m_doc || m_doc->GetAlbumFolder().isEmpty()) return;
    if (GetUsableFreeSpace(CFilePath(m_doc->GetAlbumFolder()), 1048576, true) <= 0) return;
    const QString start = DialogStartFolder(m_doc->GetLastTakePath());
    const QStringList files = QFileDialog::getOpenFileNames(
        this, QString(), start,
        QStringLiteral("画像ファイル(*.JPG, *.JPEG, *.BMP, *.TIFF, *.TIF, *.PNG, *.SVG) (*.JPG *.jpg *.JPEG *.jpeg *.BMP *.bmp *.TIFF *.tiff *.TIF *.tif *.PNG *.png *.SVG *.svg);;すべてのファイル(*.*) (*)"));
    if (files.isEmpty()) return;
    m_doc->SetLastTakePath(QFileInfo(files.last()).absolutePath());
    ImportPhotoFiles(files);
}

void CMainFrame::OnImportFolder()
{
    if (!m_doc) return;
        // The category path says -1 for the root and for "未仕分け"; the pane's folder tells them apart.
    const bool rootSelected = m_doc->GetPaneFolder(m_doc->GetActivePaneIndex()) != -1;
    RunFolderImportCommand(m_doc, GetWorkPhotoStore(), rootSelected, this);
}
