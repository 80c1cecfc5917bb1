#pragma once
// What an update handler sets on one menu item, toolbar button or submenu entry (the state
// object handed to every enable/check updater of the command router).
#include <QString>

class QAction;
class QMenu;

class CCmdUI {
public:
    CCmdUI(int id, QAction* action, QMenu* subMenu = nullptr) : m_nID(id), m_action(action), m_subMenu(subMenu) {}

    // On a submenu entry Enable and SetCheck do nothing (a popup is never changed indirectly);
    // an updater that greys its submenu does so with EnableSubMenuEntry.
    void Enable(bool on = true);
    void EnableSubMenuEntry(bool on);
    void SetCheck(int check = 1);
    void SetText(const QString& text);

    int id() const { return m_nID; }
    QAction* action() const { return m_action; }
    // Set when the update is for a submenu entry itself: the router runs the updater of the
    // submenu's first command with this pointing at the submenu, and action() at its entry.
    QMenu* subMenu() const { return m_subMenu; }
    bool isSubMenuEntry() const { return m_subMenu != nullptr; }
    // True for a menu item (or submenu entry), false for a toolbar button.
    bool isMenuItem() const;

    bool enableChanged() const { return m_enableChanged; }

private:
    int m_nID;
    QAction* m_action;
    QMenu* m_subMenu;
    bool m_enableChanged = false;
};
