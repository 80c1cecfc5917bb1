/*
 * Replaces the combo box's line edit with a CNumEdit when editable; otherwise m_edit stays null
 * and both setters do nothing.
 */
#include "numcombobox.h"

#include "numedit.h"

CNumComboBox::CNumComboBox(QWidget* parent, bool editable) : QComboBox(parent)
{
    if (!editable) return;
    setEditable(true);
    m_edit = new CNumEdit(this);
    setLineEdit(m_edit);
}

void CNumComboBox::SetAllowNegative(bool on)
{
    if (m_edit) m_edit->SetAllowNegative(on);
}

void CNumComboBox::SetAllowDecimal(bool on)
{
    if (m_edit) m_edit->SetAllowDecimal(on);
}

#include "moc_numcombobox.cpp"
