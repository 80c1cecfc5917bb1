// The commands of the main window's "電子納品" submenu and toolbar button.
#include "mainframe.h"

#include "cmdui.h"
#include "commandids.h"
#include "deliveryoutputcommand.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "submissionoutputdlg.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "workphotostore.h"

namespace {
// A work without a delivery standard chooses one first; false when it still has none.
bool EnsureStandard(CVidavuDoc* doc)
{
    if (doc->GetStandardId() >= 0 && doc->IsKnownStandard()) return true;
    doc->OnSelectStandard();
    return doc->GetStandardId() >= 0 && doc->IsKnownStandard();
}

// ---- Joining: the delivered-set import (CDeliveredSetImporter with the argument 0). ----------
void RunDeliveredSetImport(QWidget* parent) { MessageBoxId(IDS_COMMAND_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION, {}, parent); }
}  // namespace

void CMainFrame::registerDeliveryCommands()
{
    // 32772: the building-works submission dialog for a building-works standard, else the
    // delivery output dialog; their results are not used.
    onCommand(ID_DELIVERY_OUTPUT, [this] {
        if (!m_doc || !EnsureStandard(m_doc)) return;
        if (IsBuildingWorksStandard(m_doc->GetStandardId())) {
            CSubmissionOutputDlg dlg(m_doc, GetWorkPhotoStore(), this);
            dlg.exec();
            return;
        }
        CXmlOutputDlg dlg(m_doc, GetWorkPhotoStore(), this);
        dlg.SetLaunchPath(m_app ? m_app->GetLaunchPath() : QString());
        dlg.exec();
    });
    const auto deliveryEnabled = [this](CCmdUI& ui) { ui.Enable(!m_readOnly && m_doc && m_doc->GetPageCount() > 0); };
    onUpdate(ID_DELIVERY_OUTPUT, deliveryEnabled);

    // 32932: the import of a delivered data set is not part of this program yet; after the
    // standard precheck the command says so instead of doing nothing.
    onCommand(ID_DELIVERY_IMPORT, [this] {
        if (!m_doc || !EnsureStandard(m_doc)) return;
        RunDeliveredSetImport(this);
    });
    onUpdate(ID_DELIVERY_IMPORT, deliveryEnabled);
}

