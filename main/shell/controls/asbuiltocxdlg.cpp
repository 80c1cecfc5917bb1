/*
 * Creates the five controls as children of one hidden dialog, which therefore deletes them with
 * itself.
 */
#include "asbuiltocxdlg.h"

#include "fontsubstitution.h"
#include "makercontrols.h"

CAsBuiltOcxDlg::CAsBuiltOcxDlg(QWidget* parent)
    : QDialog(parent),
      m_selectModel(new C_QzSelectModel(this)),
      m_drevkin(new C_Drevkin(this)),
      m_menuIndex(new C_QZMenuIndex(this)),
      m_pictrel(new C_Pictrel(this)),
      m_korbeth(new C_Korbeth(this))
{
    setObjectName(QStringLiteral("AsBuiltOcxHost"));
    setWindowTitle(QStringLiteral("出来形関連OCX"));
    setFont(DialogFont());
    resize(MapDialogSize(font(), 105, 91));
    m_pictrel->resize(size());
    m_drevkin->Invoke60030008();
    // m_paste is looked up when the event arrives, so a handler set or replaced after construction
    // takes effect.
    connect(m_korbeth, &C_Korbeth::pasteRequested, this, [this] {
        if (m_paste) m_paste();
    });
    hide();
}

#include "moc_asbuiltocxdlg.cpp"
