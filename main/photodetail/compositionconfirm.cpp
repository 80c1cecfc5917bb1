#include "compositionconfirm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QWidget>

CCompositionConfirm::CCompositionConfirm(QWidget* window) : QObject(window), m_window(window)
{
    // The fields (a grid's cell editor among them) come and go: the application's events are
    // watched rather than each field's.
    qApp->installEventFilter(this);
}

CCompositionConfirm::~CCompositionConfirm() { qApp->removeEventFilter(this); }

bool CCompositionConfirm::inWindow(QObject* o) const
{
    for (QWidget* w = qobject_cast<QWidget*>(o); w; w = w->parentWidget())
        if (w == m_window) return true;
    return false;
}

bool CCompositionConfirm::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::InputMethod && inWindow(watched)) {
        const QString preedit = static_cast<QInputMethodEvent*>(e)->preeditString();
        if (preedit.isEmpty()) {
            // Committed or given up.
            if (m_field == watched || !m_field) {
                m_field = nullptr;
                m_composition.clear();
            }
        } else {
            m_field = watched;
            m_composition = preedit;
        }
    }
    return false;
}

void CCompositionConfirm::Confirm()
{
    // An input method showing the composition in a window of its own sends no pre-edit: only it
    // can commit that one.
    QInputMethod* im = QGuiApplication::inputMethod();
    im->commit();
    if (!m_field || m_composition.isEmpty()) return;
    im->reset();
    if (!m_field || m_composition.isEmpty()) return;
    QInputMethodEvent commit;
    commit.setCommitString(m_composition);
    QCoreApplication::sendEvent(m_field, &commit);
    m_field = nullptr;
    m_composition.clear();
}
