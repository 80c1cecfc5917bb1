#include "windowkeysfirst.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

namespace {

bool contextReaches(Qt::ShortcutContext context, const QList<QObject*>& owners, const QWidget* focus)
{
    if (context == Qt::WindowShortcut || context == Qt::ApplicationShortcut) return true;
    for (const QObject* o : owners) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (!w) continue;
        if (w == focus) return true;
        if (context == Qt::WidgetWithChildrenShortcut && w->isAncestorOf(focus)) return true;
    }
    return false;
}

}  // namespace

WindowKeysFirst::WindowKeysFirst(QWidget* owner, Scope scope) : QObject(owner), m_window(owner), m_scope(scope) {}

WindowKeysFirst* WindowKeysFirst::install(QWidget* owner, Scope scope)
{
    auto* filter = new WindowKeysFirst(owner, scope);
    qApp->installEventFilter(filter);
    return filter;
}

WindowKeysFirst::Binding WindowKeysFirst::bindingOf(const QWidget* focus, const QKeyEvent& key) const
{
    // The keypad's Delete is the same key to the user.
    const QKeySequence pressed(QKeyCombination(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key())));
    Binding found = Binding::None;
    QList<QAction*> actions = m_window->findChildren<QAction*>();
    actions += m_window->actions();
    for (const QAction* a : std::as_const(actions)) {
        if (!a->shortcuts().contains(pressed) || !a->isVisible()) continue;
        if (!contextReaches(a->shortcutContext(), a->associatedObjects(), focus)) continue;
        if (a->isEnabled()) return Binding::Enabled;
        found = Binding::Disabled;
    }
    for (const QShortcut* s : m_window->findChildren<QShortcut*>()) {
        if (!s->keys().contains(pressed)) continue;
        if (!contextReaches(s->context(), {s->parent()}, focus)) continue;
        if (s->isEnabled()) return Binding::Enabled;
        found = Binding::Disabled;
    }
    return found;
}

bool WindowKeysFirst::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget == m_window || !m_window->isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_scope == X11LineKeys && !key->matches(QKeySequence::DeleteCompleteLine) && !key->matches(QKeySequence::DeleteEndOfLine))
        return false;
    // Delete in a box that holds text edits the text; the command has it from the other
    // widgets, and from a box with nothing left to delete.
    if (key->key() == Qt::Key_Delete && !(key->modifiers() & ~Qt::KeypadModifier))
        if (const auto* box = qobject_cast<const QLineEdit*>(widget); box && !box->isReadOnly() && !box->text().isEmpty()) return false;
    const Binding binding = bindingOf(widget, *key);
    if (binding == Binding::None) return false;
    if (type == QEvent::ShortcutOverride) {
        // Not accepted: the shortcut map then runs the window's action, and the box never
        // sees the key.
        if (binding != Binding::Enabled) return false;
        event->ignore();
        return true;
    }
    // A key press reaches the box only when no command took it. A Ctrl key of a disabled
    // command is eaten, so X11's line deletion never runs under 元に戻す (Ctrl+U); the box
    // keeps the editing keys every text box has (copy, cut, paste, select all, undo, redo).
    if (binding != Binding::Disabled || !(key->modifiers() & Qt::ControlModifier)) return false;
    for (const QKeySequence::StandardKey common : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste,
                                                   QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo})
        if (key->matches(common)) return false;
    event->accept();
    return true;
}
