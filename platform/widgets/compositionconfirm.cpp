#include "compositionconfirm.h"

#include "halfwidthnumber.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QValidator>

namespace {
const char kHalfWidthForm[] = "rzHalfWidthForm";

// What a field takes of the method's full-width commit: the form the program marked it with; a
// number field of the toolkit's own (a spin box, a field that takes integers or decimals only, as
// the print dialog's pages and copies and the font dialog's size), which would drop a full-width
// digit, a number.
rz::HalfWidthForm halfWidthFormOf(QObject* o)
{
    if (const QVariant marked = o->property(kHalfWidthForm); marked.isValid()) return rz::HalfWidthForm(marked.toInt());
    if (qobject_cast<QAbstractSpinBox*>(o)) return rz::HalfWidthForm::Number;
    const auto* edit = qobject_cast<QLineEdit*>(o);
    if (!edit) return rz::HalfWidthForm::AsTyped;
    if (qobject_cast<QAbstractSpinBox*>(edit->parent())) return rz::HalfWidthForm::Number;
    if (qobject_cast<const QIntValidator*>(edit->validator()) || qobject_cast<const QDoubleValidator*>(edit->validator())) return rz::HalfWidthForm::Number;
    return rz::HalfWidthForm::AsTyped;
}

// Follows the input method's composition in the whole application, commits it on the program's
// asking, and drops the method's late copy of a word already committed: the next commit of that
// word alone, wherever it arrives. A composition started since, another commit or a key that
// reached the application ends the wait (a method hands on its commits before the keys it let
// through). A word is awaited so after the program committed it, and after a move of the focus
// ended the composition: the method is asked to commit right before the focus moves (while the
// field still has it: a method commits into whatever has the focus), and some methods commit the
// word shown there and then and again later, once their engine is reset, into whatever has the
// focus by that time.
class CompositionWatch : public QObject {
public:
    static CompositionWatch* instance()
    {
        static QPointer<CompositionWatch> watch;
        if (!watch && qApp) {
            watch = new CompositionWatch(qApp);
            qApp->installEventFilter(watch);
        }
        return watch;
    }
    void confirm()
    {
        QInputMethod* im = QGuiApplication::inputMethod();
        m_confirming = true;
        m_confirmed.clear();
        im->commit();
        const bool kept = m_composing && m_field;
        if (kept) im->reset();
        m_confirming = false;
        if (kept && m_confirmed.isEmpty() && m_field) {
            // The method dropped what it showed (hiding it or not): the word goes in as shown.
            QInputMethodEvent commit;
            commit.setCommitString(m_shown);
            QCoreApplication::sendEvent(m_field, &commit);
            m_confirmed = m_shown;
        }
        m_composing = false;
        if (!m_confirmed.isEmpty()) m_word = m_confirmed;
        m_confirmed.clear();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // A click inside the field of a composition (to move the caret): the toolkit asks the
            // method to commit there and then, and some methods commit the word again later. The
            // word goes in on the program's asking, so the late copy is known.
            if (m_composing && !m_confirming && watched->isWidgetType()) {
                auto* field = qobject_cast<QWidget*>(m_field.data());
                auto* pressed = static_cast<QWidget*>(watched);
                if (field && (pressed == field || field->isAncestorOf(pressed))) confirm();
            }
            break;
        case QEvent::KeyPress:
            m_word.clear();
            m_ended.clear();
            m_emptied.clear();
            break;
        case QEvent::FocusAboutToChange:
        case QEvent::FocusOut:
            // The focus leaving the field of a composition (another field, a button clicked):
            // the word goes in while the field still has the focus, as the method commits into
            // whatever has it. A menu or another window coming up leaves the composition be.
            if (e->type() == QEvent::FocusAboutToChange && m_composing && !m_confirming && watched->isWidgetType()
                && watched == QApplication::focusWidget()) {
                const Qt::FocusReason reason = static_cast<QFocusEvent*>(e)->reason();
                if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason && reason != Qt::MenuBarFocusReason) confirm();
            }
            if (watched == m_endedIn && !m_ended.isEmpty()) {
                m_word = m_ended;
                m_ended.clear();
            }
            break;
        case QEvent::InputMethod: {
            const auto* im = static_cast<QInputMethodEvent*>(e);
            const QString preedit = im->preeditString();
            // Committed on the program's asking once the focus has left the field: the method
            // sends the word to what has the focus now; it is the field's.
            if (m_confirming && m_composing && m_field && watched != m_field && preedit.isEmpty() && !im->commitString().isEmpty()) {
                QInputMethodEvent moved;
                moved.setCommitString(im->commitString(), im->replacementStart(), im->replacementLength());
                QCoreApplication::sendEvent(m_field, &moved);
                return true;
            }
            // An event that shows and commits nothing (the method hiding its emptied pre-edit
            // before its late commit) leaves the wait as it is.
            if (!m_word.isEmpty() && !(preedit.isEmpty() && im->commitString().isEmpty())) {
                const bool late = preedit.isEmpty() && im->replacementLength() == 0 && im->commitString() == m_word;
                m_word.clear();
                if (late) return true;
            }
            // A composition the user emptied (deleted or cancelled it) stays gone: some methods
            // hide the pre-edit and keep its last text, and commit that when the toolkit asks them
            // to at the next move of the focus.
            if (!m_emptied.isEmpty() && !(preedit.isEmpty() && im->commitString().isEmpty())) {
                const bool stale = preedit.isEmpty() && im->replacementLength() == 0 && im->commitString() == m_emptied;
                m_emptied.clear();
                if (stale) return true;
            }
            if (m_confirming && !im->commitString().isEmpty()) m_confirmed = im->commitString();
            // A field may hand the method's events on to another (a grid to its cell's box):
            // the composition is the application's, its field the one with the focus.
            if (!preedit.isEmpty()) {
                m_composing = true;
                m_field = QGuiApplication::focusObject();
                m_shown = preedit;
                m_ended.clear();
            } else if (m_composing) {
                m_composing = false;
                if (im->commitString().isEmpty() && !m_confirming) m_emptied = m_shown;
                // Ended with a commit: a move of the focus right after it, before the
                // application gets back to its events, was what ended it.
                if (!im->commitString().isEmpty()) {
                    m_endedIn = QGuiApplication::focusObject();
                    m_ended = im->commitString();
                    const quint64 ending = ++m_endings;
                    QMetaObject::invokeMethod(
                        this,
                        [this, ending] {
                            if (ending == m_endings) m_ended.clear();
                        },
                        Qt::QueuedConnection);
                }
            }
            // Last: the watch above knows the word as the method sent it. A number, year, date or
            // code field shows what it was given as it will be stored.
            const rz::HalfWidthForm form = im->commitString().isEmpty() ? rz::HalfWidthForm::AsTyped : halfWidthFormOf(watched);
            if (form != rz::HalfWidthForm::AsTyped) {
                auto* event = static_cast<QInputMethodEvent*>(e);
                const QString number = rz::halfWidthText(im->commitString(), form);
                if (number != im->commitString()) event->setCommitString(number, im->replacementStart(), im->replacementLength());
                // A spin box that cannot take the word drops it, but the composition has taken
                // its selected text away: it shows its value again, the one a print would use.
                auto* spin = qobject_cast<QAbstractSpinBox*>(watched);
                const auto* edit = spin ? spin->findChild<QLineEdit*>() : nullptr;
                if (spin && edit && edit->parent() == spin) {
                    QString typed = edit->text();
                    int at = qBound(0, edit->cursorPosition(), int(typed.size()));
                    if (edit->hasSelectedText()) {
                        at = edit->selectionStart();
                        typed.remove(at, edit->selectedText().size());
                    }
                    typed.insert(at, number);
                    at += int(number.size());
                    if (spin->validate(typed, at) == QValidator::Invalid) {
                        event->setCommitString(QString());
                        static_cast<QObject*>(spin)->event(event);
                        spin->interpretText();
                        QApplication::beep();
                        return true;
                    }
                }
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    using QObject::QObject;
    QString m_word;  // the late copy awaited
    bool m_composing = false;
    QPointer<QObject> m_field;  // where the composition is shown
    QString m_shown;
    QString m_emptied;  // the last text of a composition that ended with nothing committed
    bool m_confirming = false;
    QString m_confirmed;          // what the method committed on the program's asking
    QPointer<QObject> m_endedIn;  // the field a composition ended in with a commit, just now
    QString m_ended;
    quint64 m_endings = 0;
};
}  // namespace

void InstallCompositionWatch() { CompositionWatch::instance(); }

void ConfirmComposition()
{
    if (CompositionWatch* watch = CompositionWatch::instance()) watch->confirm();
}

void MarkHalfWidthField(QWidget* field, rz::HalfWidthForm form)
{
    if (!field) return;
    field->setProperty(kHalfWidthForm, int(form));
    // An editable list box gets the method's text first and hands it to its line.
    if (auto* combo = qobject_cast<QComboBox*>(field); combo && combo->lineEdit()) combo->lineEdit()->setProperty(kHalfWidthForm, int(form));
}

void MarkNumberField(QWidget* field) { MarkHalfWidthField(field, rz::HalfWidthForm::Number); }
