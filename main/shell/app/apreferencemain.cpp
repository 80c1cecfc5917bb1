#include "apreferencemain.h"

#include "apreferencengstring.h"
#include "apreferencepages.h"
#include "fontsubstitution.h"

CAPreferenceMain::CAPreferenceMain(CVidavuDoc* doc, QWidget* parent)
    : CPropertySheet(QStringLiteral("環境設定"), parent),
      m_basic(new CAPreferenceBasic(doc)),
      m_input(new CAPreferenceInput(doc)),
      m_output(new CAPreferenceOutput(doc)),
      m_customSort(new CAPreferenceCustomSort(doc)),
      m_ngString(new CAPreferenceNGString),
      m_autoSave(new CAPreferenceAutoSave(doc))
{
    for (CPropertyPage* page : {static_cast<CPropertyPage*>(m_basic), static_cast<CPropertyPage*>(m_input),
                                static_cast<CPropertyPage*>(m_output), static_cast<CPropertyPage*>(m_customSort),
                                static_cast<CPropertyPage*>(m_ngString), static_cast<CPropertyPage*>(m_autoSave)}) {
        // Every page is 295 dialog units wide.
        page->setMinimumSize(MapDialogSize(DialogFont(), 295, 182));
        AddPage(page);
    }
}

#include "moc_apreferencemain.cpp"
