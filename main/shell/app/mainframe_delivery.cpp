// The commands of the main window's "電子納品" submenu and toolbar button.
#include "mainframe.h"

#include "cmdui.h"
#include "commandids.h"
#include "datacheckresultdlg.h"
#include "deliveredsetimporter.h"
#include "photofileimport.h"
#include "sorttreemenu.h"
#include "submissionoutputdlg.h"
#include "vidavuapp.h"
#include "standardchoice.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QApplication>

// The windows of a command that close one right after another (a list ended by its entry's dialog,
// a run's last message) leave the window manager handing the keyboard to one already gone: no
// window would have it until a click.
void CMainFrame::TakeKeyboardBack()
{
    if (!QApplication::activeWindow() && isVisible() && !isMinimized()) activateWindow();
}

namespace {
// A work without a delivery standard (id 0 included) chooses one first; false when it still
// has none.
bool EnsureStandard(CVidavuDoc* doc)
{
    if (HasChosenStandard(*doc)) return true;
    doc->OnSelectStandard();
    return HasChosenStandard(*doc);
}
}  // namespace

void CMainFrame::registerDeliveryCommands()
{
    // 32772: the building-works submission dialog for a building-works standard, else the
    // delivery output dialog; their results are not used.
    onCommand(ID_DELIVERY_OUTPUT, [this] {
        if (!m_doc || !EnsureStandard(m_doc)) return;
        // The run's windows (its order, its progress, its last message) come and go over the
        // dialog: when it ends the keyboard is given back to this window, which started it.
        if (m_doc->IsKnownStandard()) {
            CSubmissionOutputDlg dlg(m_doc, GetWorkPhotoStore(), this);
            dlg.exec();
            TakeKeyboardBack();
            return;
        }
        CXmlOutputDlg dlg(m_doc, GetWorkPhotoStore(), this);
        dlg.SetLaunchPath(m_app ? m_app->GetLaunchPath() : QString());
        dlg.exec();
        TakeKeyboardBack();
    });
    const auto deliveryEnabled = [this](CCmdUI& ui) { ui.Enable(!m_readOnly && m_doc && m_doc->GetPageCount() > 0); };
    onUpdate(ID_DELIVERY_OUTPUT, deliveryEnabled);

    // 32932: after the standard precheck the delivered-set import runs; it reports everything
    // itself, so its result is not used here.
    onCommand(ID_DELIVERY_IMPORT, [this] {
        if (!m_doc || !EnsureStandard(m_doc)) return;
        CWorkPhotoStore* store = GetWorkPhotoStore();
        if (!store) return;
        DeliveredSetSettings settings;
        settings.albumFolder = m_doc->GetAlbumFolder();
        settings.xmlFolder = m_app ? m_app->GetXmlFolder() : QString();
        settings.treeTemplateFolder = m_app ? m_app->GetXmlTreeTemplateFolder() : QString();
        // Where the file dialog opens: the folder of the last set chosen, kept with the album.
        settings.rememberedFolder = m_doc->GetDeliveredSetFolder();
        settings.registrar = RegistrarSettingsOf(m_doc);
        settings.standardDatabaseUsable = store->CheckStandardDatabase() != -1;
        CDeliveredSetImporter importer(store, settings, this);
        importer.showFindings = [this](CCheckResultList& list) {
            CDataCheckResultDlg dlg(this);
            dlg.HideJumpToDetail();
            dlg.SetCheckList(&list);
            dlg.DoModal();
        };
        // New folders of the classification and custom trees: both rebuild, then the counts and
        // the lists follow.
        importer.onPhotosChanged = [this] {
            SortTreeMenu::RebuildTreePanes(m_doc, 0);
            SortTreeMenu::RebuildTreePanes(m_doc, 3);
            m_doc->RefreshTreePanes();
            m_doc->RefreshPhotoLists();
        };
        importer.Run(0);
        m_doc->SetDeliveredSetFolder(importer.RememberedFolder());
        // The set's work information may have named the work.
        FollowWorkNameInIndex();
    });
    onUpdate(ID_DELIVERY_IMPORT, deliveryEnabled);
}

