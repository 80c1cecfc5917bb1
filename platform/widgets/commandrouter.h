#pragma once
// The command router of a window program: numeric command ids (named constants of the
// program) are bound to QActions of menus and toolbars; a triggered action, a posted command
// or execute() asks the targets of the current route in order (active view, document, frame,
// application) and the first target with a handler for the id runs it.
//
// Enabling and check marks follow the update handlers: for each bound action the first target
// of the route with an updater for the id decides; an id that no target updates is enabled
// when some target handles it and greyed when none does (so commands of parts not present are
// shown greyed). Menus are updated when they are about to show; toolbars and the other idle
// hooks after input, after each command and on a slow idle timer.
//
// Everything runs on the UI thread.
#include <QObject>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <functional>

class CommandTarget;
class QAction;
class QMenu;
class QToolBar;

class CommandRouter : public QObject {
    Q_OBJECT
public:
    explicit CommandRouter(QObject* parent = nullptr);
    ~CommandRouter() override;

    // The route: targets asked in order; null entries are skipped.
    void setRoute(std::function<QList<CommandTarget*>()> route);
    // A condition over the route's updaters: an id it refuses is greyed (its submenu entry too)
    // whatever the targets say, and a triggered action of it does nothing. Unset: every id passes.
    void setUpdateGate(std::function<bool(int id)> gate) { m_gate = std::move(gate); }
    QList<CommandTarget*> route() const;

    // Binds an action to a command id (the action triggers the command; updates set its state).
    // Menu items should be bound through addMenuItem or have been marked with markMenuItem.
    QAction* bind(QAction* action, int id);
    QAction* addMenuItem(QMenu* menu, const QString& text, int id);
    static void markMenuItem(QAction* action);
    static int idOf(const QAction* action);
    QList<QAction*> actionsOf(int id) const;

    // Updates a menu's items (and the entries of its submenus) each time it is about to show.
    void watchMenu(QMenu* menu);
    void watchToolBar(QToolBar* toolBar);
    // Extra work at idle time (status bar panes ...).
    void addIdleHook(std::function<void()> hook);

    // Runs the command now; false when no target of the route handles it.
    bool execute(int id);
    // Queues the command (WM_COMMAND with the id) to run from the event loop.
    void post(int id);

    bool isHandled(int id) const;
    // Whether the command's updater (or, without one, a handler) enables it now; for keys that
    // have no visible action to carry the state.
    bool isEnabled(int id);
    void updateAction(QAction* action);
    void updateMenu(QMenu* menu);
    // The idle step: toolbars and idle hooks.
    void updateIdle();
    void scheduleIdleUpdate();

signals:
    void commandExecuted(int id);

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void runUpdate(int id, QAction* action, QMenu* subMenu);

    std::function<QList<CommandTarget*>()> m_route;
    std::function<bool(int)> m_gate;
    QList<QPointer<QAction>> m_actions;
    QList<QPointer<QToolBar>> m_toolBars;
    QList<std::function<void()>> m_idleHooks;
    QTimer m_idleTimer;     // coalesces idle updates requested by input and commands
    QTimer m_slowIdleTimer; // catches state changes that came without input
};
