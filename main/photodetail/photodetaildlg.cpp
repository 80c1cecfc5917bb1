#include "photodetaildlg.h"

#include "photonavigator.h"
#include "vidavudoc.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QResizeEvent>

static int s_workAreaHeightForTesting = 0;

CPhotoDetailDlg::CPhotoDetailDlg(CVidavuDoc* doc, const QString& albumFolder, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_albumFolder(albumFolder)
{
    setWindowTitle(QStringLiteral("詳細設定画面"));
}

CPhotoDetailDlg::~CPhotoDetailDlg() = default;

int CPhotoDetailDlg::OpenFromAlbum(AlbumFrameItem frameItem, int page, int part, int index)
{
    PrepareFromAlbum(frameItem, page, part, index);
    return exec();
}

int CPhotoDetailDlg::OpenFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode)
{
    if (PrepareFromTree(folderId, folderCaption, photoId, treeMode) < 0) return -1;
    return exec();
}

int CPhotoDetailDlg::OpenSinglePhoto(quint32 photoId)
{
    PrepareSinglePhoto(photoId);
    return exec();
}

void CPhotoDetailDlg::PrepareFromAlbum(AlbumFrameItem frameItem, int page, int part, int index)
{
    m_sourceKind = kSourceAlbum;
    m_treeMode = -1;
    m_albumPage = page;
    m_frameItem = frameItem;
    m_initialPart = part;
    m_partIndex = index;
}

int CPhotoDetailDlg::PrepareFromTree(qint32 folderId, const QString& folderCaption, quint32 photoId, int treeMode)
{
    if (treeMode < 0 || treeMode > 4) return -1;
    m_sourceKind = kSourceTree;
    m_treeMode = treeMode;
    m_folderId = folderId;
    m_folderCaption = folderCaption;
    m_currentPhoto = photoId;
    m_initialPart = 0;
    return 0;
}

void CPhotoDetailDlg::PrepareSinglePhoto(quint32 photoId)
{
    m_sourceKind = kSourceSingle;
    m_treeMode = -1;
    m_currentPhoto = photoId;
    m_initialPart = 0;
}

bool CPhotoDetailDlg::IsMainImageMode() { return m_viewMode == 0; }
bool CPhotoDetailDlg::IsReferenceDrawingMode() { return m_viewMode == 1; }
int CPhotoDetailDlg::GetTextRowNumber() const { return 0; }
CWorkPhotoStore* CPhotoDetailDlg::GetWorkPhotoStore() const { return nullptr; }
int CPhotoDetailDlg::GetCurrentTab() const { return 0; }

int CPhotoDetailDlg::AddUndoEntry(const PhotoUndoEntry& entry) { return m_history.AddEntry(entry); }
int CPhotoDetailDlg::BeginUndoGroup(quint32, int, const QString&) { return m_history.BeginGroup(); }
int CPhotoDetailDlg::EndUndoGroup(quint32 photo, int slot, const QString& text) { return m_history.EndGroup(photo, quint32(slot), text); }
void CPhotoDetailDlg::DiscardUndoEntry(bool) {}
QString CPhotoDetailDlg::MakeUndoCopyName(const QString& name) const { return m_paths.MakeUndoName(name); }
int CPhotoDetailDlg::BackupToUndo(const QString& a, const QString& c, bool s) { return m_paths.SaveToUndo(a, c, s); }
int CPhotoDetailDlg::RestoreFromUndo(const QString& c, const QString& a, bool s) { return m_paths.RestoreFromUndo(c, a, s); }
int CPhotoDetailDlg::DeleteUndoFile(const QString& c, bool s) { return m_paths.DeleteFromUndo(c, s); }
int CPhotoDetailDlg::DeleteAlbumFile(const QString& a, bool s) { return m_paths.DeleteFromAlbum(a, s); }
bool CPhotoDetailDlg::IsFileUnchanged(const QString& c, const QString& a, bool s) const { return m_paths.IsUnchangedSinceUndo(c, a, s); }

bool CPhotoDetailDlg::RefreshPhotoMarks(quint32) { return false; }
void CPhotoDetailDlg::RefreshDrawingThumbnail(quint32, int) {}
void CPhotoDetailDlg::RefreshImage(quint32, bool) {}
void CPhotoDetailDlg::RefreshAllDrawingThumbnails(quint32) {}
void CPhotoDetailDlg::RefreshAllDrawingRows() {}
void CPhotoDetailDlg::SetPhotoText(const QString&, quint32) {}
void CPhotoDetailDlg::SetDrawingText(const QString&, int) {}
QString CPhotoDetailDlg::GetPhotoFilePath(quint32) const { return {}; }
void CPhotoDetailDlg::SetSubmitFlag(quint32, int, bool) {}
int CPhotoDetailDlg::MakeSmallImage(const QString&, int, int, int) { return 0; }
int CPhotoDetailDlg::RenderToSmallImage(int, const QString&) { return 0; }
void CPhotoDetailDlg::CopyImageComments(const QString&) {}
void CPhotoDetailDlg::ClearImageComments() {}
bool CPhotoDetailDlg::IsFolderShown(int, bool) { return false; }
bool CPhotoDetailDlg::FileCategory(quint32, const QStringList&, QStringList*, int*) { return false; }
bool CPhotoDetailDlg::FilePoint(quint32, const QString&, qint32*, int*) { return false; }
bool CPhotoDetailDlg::FileDate(quint32, const PhotoDateRecord&, int*) { return false; }
bool CPhotoDetailDlg::ReportDateFiling(quint32, qint32) { return false; }
bool CPhotoDetailDlg::ReportPointFiling(quint32, qint32) { return false; }
bool CPhotoDetailDlg::ReportCategoryFiling(quint32, const QStringList&) { return false; }
bool CPhotoDetailDlg::GetFolderKey(quint32, QString*) const { return false; }
bool CPhotoDetailDlg::GetNextIdKey(quint32, QString*) const { return false; }
int CPhotoDetailDlg::AddFolderMoveEntry(const PhotoUndoEntry&) { return 0; }
void CPhotoDetailDlg::NotifyPhotoEdited(quint32) {}
void CPhotoDetailDlg::NotifySubmitMark(quint32, int) {}
void CPhotoDetailDlg::NotifyReferenceFlag(quint32) {}

int CPhotoDetailDlg::AddDrawing(quint32, int, const QString&, const QString&) { return 0; }
int CPhotoDetailDlg::ReplaceDrawing(quint32, int, const QString&, const QString&) { return 0; }
int CPhotoDetailDlg::ReRegisterDrawing(const QString&, quint32, int) { return 0; }
int CPhotoDetailDlg::SwapDrawings(quint32, int, int) { return 0; }
void CPhotoDetailDlg::SetReferenceFlag(quint32, int) {}
void CPhotoDetailDlg::AddNewPhoto(quint32) {}
void CPhotoDetailDlg::RecordNecessaryRecheck(quint32) {}
bool CPhotoDetailDlg::HasDrawingFile(int) const { return false; }
bool CPhotoDetailDlg::HasAnyDrawingFile() const { return false; }

void CPhotoDetailDlg::RecordDrawingBackup(quint32, int, int, const QString&) {}
void CPhotoDetailDlg::RecordFramePicture(quint32, int) {}
void CPhotoDetailDlg::RecordDrawingRow(quint32, int) {}
void CPhotoDetailDlg::RecordDrawingAdded(quint32, int) {}
void CPhotoDetailDlg::RecordDrawingMoved(quint32, int, quint32) {}
void CPhotoDetailDlg::RecordDrawingSwap(quint32, int, int) {}
void CPhotoDetailDlg::RecordSlotEmptied(quint32, int) {}
void CPhotoDetailDlg::RecordDrawingCopy(quint32, int, int) {}
void CPhotoDetailDlg::RecordItemValue(quint32, int) {}

void CPhotoDetailDlg::LoadNavigators() {}
void CPhotoDetailDlg::ReloadPhotoColumn(bool) {}
void CPhotoDetailDlg::ReloadDrawingStrip(bool) {}
void CPhotoDetailDlg::ReloadLists() {}
void CPhotoDetailDlg::RenderVisibleThumbnails() {}
void CPhotoDetailDlg::SelectInitialPhoto() {}
void CPhotoDetailDlg::SelectPhotoRow(int) {}
void CPhotoDetailDlg::SelectDrawingRow(int) {}
void CPhotoDetailDlg::OnPhotoSelected(int) {}
void CPhotoDetailDlg::GoPrevious() {}
void CPhotoDetailDlg::GoNext() {}
void CPhotoDetailDlg::StepRow(int) {}
void CPhotoDetailDlg::UpdateStatusText() {}
void CPhotoDetailDlg::UpdateNavButtons() {}
void CPhotoDetailDlg::SetNavigationMenuTexts() {}
void CPhotoDetailDlg::OnIdle() {}
int CPhotoDetailDlg::VisibleCount() const { return 0; }
void CPhotoDetailDlg::ShowTableTab() {}
void CPhotoDetailDlg::HideTableTab() {}
void CPhotoDetailDlg::ShowTab(int) {}
void CPhotoDetailDlg::UndoStep() {}
void CPhotoDetailDlg::SetWorkAreaHeightForTesting(int height) { s_workAreaHeightForTesting = height; }

void CPhotoDetailDlg::reject() { QDialog::reject(); }
bool CPhotoDetailDlg::event(QEvent* e) { return QDialog::event(e); }
void CPhotoDetailDlg::keyPressEvent(QKeyEvent* e) { QDialog::keyPressEvent(e); }
void CPhotoDetailDlg::resizeEvent(QResizeEvent* e) { QDialog::resizeEvent(e); }
void CPhotoDetailDlg::closeEvent(QCloseEvent* e) { QDialog::closeEvent(e); }
