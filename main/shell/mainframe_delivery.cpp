// The delivery output command of the main window ("電子納品" submenu and toolbar).
#include "mainframe.h"

#include "cmdui.h"
#include "commandids.h"
#include "deliveryoutputcommand.h"
#include "vidavudoc.h"
#include "workphotostore.h"

void CMainFrame::registerDeliveryCommands()
{
    onCommand(ID_DELIVERY_OUTPUT, [this] {
        if (!m_doc) return;
        // No standard yet: it is chosen first; a choice left open ends the command.
        if (!m_doc->IsKnownStandard()) {
            m_doc->OnSelectStandard();
            if (!m_doc->IsKnownStandard()) return;
        }
        RunDeliveryOutput(*m_doc, GetWorkPhotoStore(), this);
    });
    onUpdate(ID_DELIVERY_OUTPUT, [this](CCmdUI& ui) { ui.Enable(!m_readOnly && m_doc && m_doc->GetPageCount() > 0); });
}
