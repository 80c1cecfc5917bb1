// The main frame's work photo store and the drawing-title hand-over that uses it.
#include "drawingtitlehandover.h"
#include "mainframe.h"
#include "vidavudoc.h"
#include "workphotostore.h"
#include "filepath.h"
#include "fileutils.h"
#include "folderimporter.h"
#include "photofileimport.h"
#include "postedmessage.h"
#include "vidavuview.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

CWorkPhotoStore* CMainFrame::GetWorkPhotoStore()
{
    if (!m_workPhotoStore) m_workPhotoStore = std::make_unique<CWorkPhotoStore>();
    CWorkPhotoStore* store = m_workPhotoStore.get();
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
    QString start = m_doc->GetLastTakePath();
    if (start.isEmpty()) start = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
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
