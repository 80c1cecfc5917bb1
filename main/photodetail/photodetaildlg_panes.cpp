// Where the photo detail screen meets its four panes. The panes live in their own files; until
// they are hosted the tab pages stay empty and these calls do nothing.
#include "photodetaildlg.h"

void CPhotoDetailDlg::createPanes() {}
void CPhotoDetailDlg::showOnPanes(quint32, int, const QString&, bool, bool) {}
void CPhotoDetailDlg::clearPanes() {}
void CPhotoDetailDlg::closePanes() {}
void CPhotoDetailDlg::idlePanes() {}
void CPhotoDetailDlg::forwardCommand(int) {}
bool CPhotoDetailDlg::undoPaneEntry(const PhotoUndoEntry&) { return false; }
bool CPhotoDetailDlg::isItemPaneEditing() const { return false; }
int CPhotoDetailDlg::GetTextRowNumber() const { return 0; }
