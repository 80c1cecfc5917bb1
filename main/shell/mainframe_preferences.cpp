#include "mainframe.h"

#include "aphotoviewex.h"
#include "apreferencemain.h"
#include "asplittercustom.h"
#include "vidavudoc.h"

void CMainFrame::OnPreferences()
{
    if (!m_doc) return;
    StopAutoSaveTimer();
    CAPreferenceMain sheet(m_doc, this);
    if (sheet.exec() == QDialog::Accepted && m_sortSplitter) {
        for (int row = 0; row < m_sortSplitter->rowCount() && row < 2; ++row)
            if (CAPhotoViewEx* list = photoList(row)) list->ReloadFolder();
        // The album-mode layout change (Explorer beside the album) is applied by the view-mode
        // code once the folder launcher is there.
    }
    StartAutoSaveTimer();
}
