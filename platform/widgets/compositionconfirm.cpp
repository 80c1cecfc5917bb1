#include "compositionconfirm.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QWidget>

namespace {
// Drops the input method's late copy of a word already committed: the next commit of that word
// alone, wherever it arrives. A composition started since, another commit or a key that reached
// the application ends the wait (a method hands on its commits before the keys it let through).
class LateCommitDrop : public QObject {
public:
    static void Expect(const QString& word)
    {
        static QPointer<LateCommitDrop> drop;
        if (!drop) {
            drop = new LateCommitDrop(qApp);
            qApp->installEventFilter(drop);
        }
        drop->m_word = word;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (m_word.isEmpty()) return false;
        if (e->type() == QEvent::KeyPress) {
            m_word.clear();
        } else if (e->type() == QEvent::InputMethod) {
            const auto* im = static_cast<QInputMethodEvent*>(e);
            const bool late = im->preeditString().isEmpty() && im->replacementLength() == 0 && im->commitString() == m_word;
            m_word.clear();
            return late;
        }
        return false;
    }

private:
    using QObject::QObject;
    QString m_word;
};
}  // namespace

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
        const auto* im = static_cast<QInputMethodEvent*>(e);
        const QString preedit = im->preeditString();
        if (preedit.isEmpty()) {
            // Committed or given up.
            if (m_confirming && !im->commitString().isEmpty()) m_committed = im->commitString();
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
    m_confirming = true;
    m_committed.clear();
    im->commit();
    if (m_field && !m_composition.isEmpty()) im->reset();
    m_confirming = false;
    if (m_field && !m_composition.isEmpty()) {
        const QPointer<QObject> field = m_field;
        QInputMethodEvent commit;
        commit.setCommitString(m_composition);
        m_committed = m_composition;
        m_field = nullptr;
        m_composition.clear();
        QCoreApplication::sendEvent(field, &commit);
    }
    if (!m_committed.isEmpty()) LateCommitDrop::Expect(m_committed);
    m_committed.clear();
}
