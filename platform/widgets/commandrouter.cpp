/*
 * Connects QActions to numbered commands in both directions: a triggered action, a posted
 * WM_COMMAND or a direct call ends in execute(), which asks the route, and runUpdate() carries the
 * targets' answer back to the action's state. The id travels as a property on the action itself,
 * so menus and toolbars can be updated by walking their actions. Input seen by an event filter on
 * the application starts one timer, a second one repeats, and both call updateIdle(). The route is
 * fetched anew for each command and each update, so a change of view or document needs no notice
 * here.
 */
#include "commandrouter.h"

#include "cmdui.h"
#include "commandtarget.h"
#include "postedmessage.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>

namespace {
const char* const kIdProperty = "rzCommandId";
const char* const kMenuItemProperty = "rzMenuItem";

// The first entry that is no separator decides, going down into a nested submenu where it opens
// one. 0 means no command to ask: the menu is empty or that entry was never bound.
int firstCommandOf(const QMenu* menu)
{
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (a->menu()) return firstCommandOf(a->menu());
        return CommandRouter::idOf(a);
    }
    return 0;
}
}  // namespace

CommandRouter::CommandRouter(QObject* parent) : QObject(parent)
{
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(0);
    connect(&m_idleTimer, &QTimer::timeout, this, &CommandRouter::updateIdle);
    m_slowIdleTimer.setInterval(500);
    connect(&m_slowIdleTimer, &QTimer::timeout, this, &CommandRouter::updateIdle);
    m_slowIdleTimer.start();
    if (qApp) qApp->installEventFilter(this);
}

CommandRouter::~CommandRouter()
{
    if (qApp) qApp->removeEventFilter(this);
}

void CommandRouter::setRoute(std::function<QList<CommandTarget*>()> route) { m_route = std::move(route); }

QList<CommandTarget*> CommandRouter::route() const
{
    QList<CommandTarget*> targets;
    if (m_route)
        for (CommandTarget* t : m_route())
            if (t) targets.append(t);
    return targets;
}

QAction* CommandRouter::bind(QAction* action, int id)
{
    action->setProperty(kIdProperty, id);
    m_actions.append(action);
    connect(action, &QAction::triggered, this, [this, id, action](bool checked) {
        // A checkable action has flipped itself before this runs; the handler must see the state
        // the updater set (it decides from it), so the flip is taken back. The updater sets the
        // mark again after the handler.
        if (action->isCheckable()) {
            const QSignalBlocker blocker(action);
            action->setChecked(!checked);
        }
        // A state older than the gate's answer (a toolbar not yet updated) runs nothing.
        if (m_gate && !m_gate(id)) return;
        execute(id);
    });
    return action;
}

QAction* CommandRouter::addMenuItem(QMenu* menu, const QString& text, int id)
{
    QAction* a = menu->addAction(text);
    markMenuItem(a);
    return bind(a, id);
}

void CommandRouter::markMenuItem(QAction* action) { action->setProperty(kMenuItemProperty, true); }

int CommandRouter::idOf(const QAction* action) { return action ? action->property(kIdProperty).toInt() : 0; }

QList<QAction*> CommandRouter::actionsOf(int id) const
{
    QList<QAction*> list;
    // The list holds QPointers, so an action deleted with its menu leaves a null entry that is
    // passed over here and in execute().
    for (const auto& a : m_actions)
        if (a && idOf(a) == id) list.append(a);
    return list;
}

void CommandRouter::watchMenu(QMenu* menu)
{
    connect(menu, &QMenu::aboutToShow, this, [this, menu] { updateMenu(menu); });
}

void CommandRouter::watchToolBar(QToolBar* toolBar) { m_toolBars.append(toolBar); }

void CommandRouter::addIdleHook(std::function<void()> hook) { m_idleHooks.append(std::move(hook)); }

// Runs the updaters of the id's checkable actions even when no target handled it, since the
// trigger took the action's own flip back. commandExecuted follows the updates, so its listeners
// see the new marks.
bool CommandRouter::execute(int id)
{
    bool handled = false;
    for (CommandTarget* t : route())
        if (t->runCommand(id)) { handled = true; break; }
    // The command may have changed checkable actions' state: the updaters decide again.
    for (const auto& a : std::as_const(m_actions))
        if (a && idOf(a) == id && a->isCheckable()) updateAction(a);
    if (handled) emit commandExecuted(id);
    scheduleIdleUpdate();
    return handled;
}

void CommandRouter::post(int id) { PostMessageTo(this, WM_COMMAND, id, 0); }

bool CommandRouter::isHandled(int id) const
{
    for (CommandTarget* t : route())
        if (t->hasCommand(id)) return true;
    return false;
}

bool CommandRouter::isEnabled(int id)
{
    // A throwaway action takes the answer, so the check goes the same way as for a visible item,
    // gate included, and touches no bound action.
    QAction probe;
    probe.setProperty(kIdProperty, id);
    runUpdate(id, &probe, nullptr);
    return probe.isEnabled();
}

void CommandRouter::runUpdate(int id, QAction* action, QMenu* subMenu)
{
    CCmdUI ui(id, action, subMenu);
    bool updated = false;
    for (CommandTarget* t : route())
        if (t->runUpdate(ui)) {
            updated = true;
            break;
        }
    // No updater: a submenu entry keeps its state; an item follows whether anyone handles it.
    if (!updated && !subMenu) ui.Enable(isHandled(id));
    // The gate greys what it refuses; the updaters' check marks stay.
    if (m_gate && !m_gate(id)) {
        if (subMenu) ui.EnableSubMenuEntry(false);
        else ui.Enable(false);
    }
}

void CommandRouter::updateAction(QAction* action)
{
    // 0 is what idOf gives for an action never bound; such an action keeps its state.
    const int id = idOf(action);
    if (id) runUpdate(id, action, nullptr);
}

void CommandRouter::updateMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (QMenu* sub = a->menu()) {
            const int first = firstCommandOf(sub);
            if (first) runUpdate(first, a, sub);
            continue;
        }
        updateAction(a);
    }
}

void CommandRouter::updateIdle()
{
    for (const auto& tb : std::as_const(m_toolBars))
        if (tb && tb->isVisible())
            for (QAction* a : tb->actions()) updateAction(a);
    for (const auto& hook : std::as_const(m_idleHooks)) hook();
}

void CommandRouter::scheduleIdleUpdate()
{
    // A pending timer is left running, so a burst of key and mouse releases ends in one update.
    if (!m_idleTimer.isActive()) m_idleTimer.start();
}

bool CommandRouter::event(QEvent* e)
{
    if (e->type() == PostedMessageEvent::eventType()) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        // Only the low 16 bits carry the id, as in WM_COMMAND, so ids posted here must stay below
        // 65536: 65537 would run as 1.
        if (m->message() == WM_COMMAND) execute(int(m->wParam() & 0xFFFF));
        return true;
    }
    return QObject::event(e);
}

bool CommandRouter::eventFilter(QObject* watched, QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseButtonRelease:
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
        scheduleIdleUpdate();
        break;
    default:
        break;
    }
    // The event is only watched and goes on to its receiver.
    return QObject::eventFilter(watched, e);
}

#include "moc_commandrouter.cpp"
