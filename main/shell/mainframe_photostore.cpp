// The main frame's work photo store and the drawing-title hand-over that uses it.
#include "drawingtitlehandover.h"
#include "mainframe.h"
#include "vidavudoc.h"
#include "workphotostore.h"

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
    // The import engine hooks in here; until then nothing is taken.
    Q_UNUSED(paths);
    return 0;
}
