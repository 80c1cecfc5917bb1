#include "enterpressesbutton.h"

#include <QKeyEvent>
#include <QPushButton>

namespace {
class EnterPresses : public QObject {
public:
    explicit EnterPresses(QPushButton* button) : QObject(button), m_button(button) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || key->modifiers() & ~Qt::KeypadModifier) return false;
        if (m_button->isEnabled() && m_button->isVisible()) m_button->click();
        return true;
    }

private:
    QPushButton* m_button;
};
}  // namespace

void PressOnEnter(QPushButton* button)
{
    if (button) button->installEventFilter(new EnterPresses(button));
}
