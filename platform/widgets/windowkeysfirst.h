#pragma once
// A window's own commands take the keys they are bound to before a focused text box of that
// window takes them as editing keys. Without it a QLineEdit accepts the ShortcutOverride of
// Delete and Ctrl+C, and under X11's key scheme also of Ctrl+U ("delete the line") and Ctrl+K,
// so the window's QAction never runs while a box holds the focus, and the box's text is changed
// instead.
//
// The rule: a key bound to an enabled, visible action (or QShortcut) of the window runs that
// command; a Ctrl key bound to a disabled command does nothing at all (it does not fall through
// to the box's X11 binding), except the editing keys every text box has (Ctrl+C, X, V, A, Z,
// Y); a plain key of a disabled command (Delete with nothing selected) is left to the box.
// Delete in a text box that holds text is the box's own: it runs the command only from other
// widgets or from an empty box.
// Keys of child windows (sub-dialogs) are not touched.
//
// With `X11LineKeys` only the keys a text box binds under X11's key scheme alone (Ctrl+U
// delete the line, Ctrl+K delete to its end, ...) go to the commands, for an editor whose boxes
// keep the common editing keys while the user types in them (the album's text typed in place).
//
// The filter sits on the application and lives as long as the owner (it is its child); it
// looks at keys sent to the owner's widgets in the owner's window. Main thread only.
#include <QObject>

class QKeyEvent;
class QWidget;

class WindowKeysFirst : public QObject {
public:
    enum Scope { AllKeys, X11LineKeys };
    // Installs the filter for `owner` (a window, or a part of one); the owner owns it.
    static WindowKeysFirst* install(QWidget* owner, Scope scope = AllKeys);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowKeysFirst(QWidget* owner, Scope scope);
    enum class Binding { None, Enabled, Disabled };
    Binding bindingOf(const QWidget* focus, const QKeyEvent& key) const;

    QWidget* m_window;
    Scope m_scope;
};
