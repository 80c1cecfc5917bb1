/*
 * Carries an update handler's decisions over to a QAction, writing a value only where it differs
 * from the present one, so that repeated idle updates raise no needless change signals.
 */
#include "cmdui.h"

#include <QAction>
#include <QMenu>

void CCmdUI::Enable(bool on)
{
    if (m_subMenu) return;
    m_enableChanged = true;
    if (m_action && m_action->isEnabled() != on) m_action->setEnabled(on);
}

void CCmdUI::EnableSubMenuEntry(bool on)
{
    if (m_subMenu && m_action && m_action->isEnabled() != on) m_action->setEnabled(on);
}

void CCmdUI::SetCheck(int check)
{
    if (!m_action || m_subMenu) return;
    if (!m_action->isCheckable()) m_action->setCheckable(true);
    if (m_action->isChecked() != (check != 0)) m_action->setChecked(check != 0);
}

void CCmdUI::SetText(const QString& text)
{
    if (m_action && m_action->text() != text) m_action->setText(text);
}

// The property is the mark CommandRouter::markMenuItem puts on an action.
bool CCmdUI::isMenuItem() const
{
    return m_subMenu || (m_action && m_action->property("rzMenuItem").toBool());
}
