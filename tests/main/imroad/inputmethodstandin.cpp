/*
 * Puts a scripted input context in place of the platform's own, so that a test can compose text
 * and watch what becomes of it when composition is cut short. Qt creates the context through the
 * plugin while the application starts, and instance() then hands it out. preedit(), commitText()
 * and hidePreedit() send events straight to the focus object and remember it, while commit(),
 * reset() and a change of focus all end in giveUp().
 */
#include "inputmethodstandin.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>

#include <qpa/qplatforminputcontextplugin_p.h>

namespace {
// Clears itself when the context is destroyed, so instance() gives null before creation and after
// teardown.
QPointer<InputMethodStandIn> g_standIn;

// Sees whether an event got past the application's filters to its object.
class LateCopyWatch : public QObject {
public:
    explicit LateCopyWatch(QEvent* e) : m_event(e) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e == m_event) reached = true;
        return false;
    }
    bool reached = false;

private:
    QEvent* m_event;
};

class InputMethodStandInPlugin : public QPlatformInputContextPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QPlatformInputContextFactoryInterface_iid FILE "inputmethodstandin.json")
public:
    QPlatformInputContext* create(const QString& key, const QStringList&) override
    {
        if (key != QLatin1String("rzstandin")) return nullptr;
        g_standIn = new InputMethodStandIn;
        return g_standIn;
    }
};

// Asked for before the application starts its platform.
const bool kChosen = [] {
    // Has to run during static initialisation, because Qt reads the variable while constructing
    // the application object.
    qputenv("QT_IM_MODULE", "rzstandin");
    return true;
}();
}  // namespace

Q_IMPORT_PLUGIN(InputMethodStandInPlugin)

InputMethodStandIn* InputMethodStandIn::instance() { return g_standIn; }

void InputMethodStandIn::preedit(const QString& text)
{
    m_object = QGuiApplication::focusObject();
    m_composition = text;
    // The cursor sits behind the text, at 2 for "ab"; the length 1 keeps it visible.
    QInputMethodEvent e(text, {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, int(text.size()), 1, QVariant())});
    if (m_object) QCoreApplication::sendEvent(m_object, &e);
}

void InputMethodStandIn::commitText(const QString& text)
{
    m_object = QGuiApplication::focusObject();
    m_composition.clear();
    QInputMethodEvent e;
    e.setCommitString(text);
    if (m_object) QCoreApplication::sendEvent(m_object, &e);
}

void InputMethodStandIn::hidePreedit()
{
    // m_composition stays, so a later reset() still gives up the word.
    m_object = QGuiApplication::focusObject();
    QInputMethodEvent hidden;
    if (m_object) QCoreApplication::sendEvent(m_object, &hidden);
}

void InputMethodStandIn::giveUp()
{
    if (m_composition.isEmpty()) return;
    ++interrupted;
    const QString word = m_composition;
    // Emptied before sending, so a handler that calls reset() cannot commit the word twice.
    m_composition.clear();
    // AtOnce commits only here, Later only through the queued call, and any other answer does
    // both.
    if (answer != Answer::Later) {
        QInputMethodEvent e;
        e.setCommitString(word);
        if (m_object) QCoreApplication::sendEvent(m_object, &e);
        if (answer == Answer::AtOnce) return;
    }
    // The engine's answer, posted: it reaches the focus object of its time.
    ++lateCommits;
    QMetaObject::invokeMethod(
        qApp,
        [this, word] {
            QObject* focus = QGuiApplication::focusObject();
            if (!focus) return;
            // The engine hides its emptied pre-edit first.
            QInputMethodEvent hidden;
            QCoreApplication::sendEvent(focus, &hidden);
            // Handling the first event may have moved the focus.
            focus = QGuiApplication::focusObject();
            if (!focus) return;
            QInputMethodEvent e;
            e.setCommitString(word);
            // The object's own filters come after the application's.
            LateCopyWatch watch(&e);
            focus->installEventFilter(&watch);
            QCoreApplication::sendEvent(focus, &e);
            focus->removeEventFilter(&watch);
            if (watch.reached) lateCopiesReached << focus->metaObject()->className();
        },
        Qt::QueuedConnection);
}

void InputMethodStandIn::commit() { giveUp(); }

void InputMethodStandIn::reset() { giveUp(); }

void InputMethodStandIn::setFocusObject(QObject* object)
{
    // m_object is still the object last sent to, so an immediate answer goes there and not to the
    // new focus.
    if (object != m_object) giveUp();
}

#include "inputmethodstandin.moc"
