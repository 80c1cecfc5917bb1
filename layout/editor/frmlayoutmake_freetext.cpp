// A free text is typed in place: a press on it (or drawing an inside free text) puts a text box
// over it with the whole text selected, ready to be typed over. The text box is the free text
// while it has the focus: every change is the element's text at once (no undo level of its own;
// the next level keeps it), and presses on it act as presses on the free text, so that it is
// still moved and selected with the mouse. The focus going elsewhere (to 終了 whenever another
// kind is selected, or the pointer passing over the panel) ends the editing.
#include "frmlayoutmake.h"

#include "fontsubstitution.h"

#include <QGraphicsView>
#include <QLineEdit>
#include <QMouseEvent>

using namespace layoutedit;

namespace {
constexpr int kFreeTextLimit = 50;

FreeTextElement* freeText(EditElements& e, int kind, int n)
{
    if (n < 1 || n > kElementCapacity) return nullptr;
    if (kind == KindFreeIn && n <= e.freeInCount) return &e.freeIn[size_t(n)];
    if (kind == KindFreeOut && n <= e.freeOutCount) return &e.freeOut[size_t(n)];
    return nullptr;
}
}  // namespace

void frmLayoutMake::buildFreeTextEditor()
{
    m_txtFreeEdit = new QLineEdit(m_view->viewport());
    m_txtFreeEdit->setObjectName(QStringLiteral("txtFreeEdit"));
    m_txtFreeEdit->setMaxLength(kFreeTextLimit);
    m_txtFreeEdit->setFrame(false);
    m_txtFreeEdit->setTextMargins(0, 0, 0, 0);
    m_txtFreeEdit->setContentsMargins(0, 0, 0, 0);
    m_txtFreeEdit->hide();
    m_txtFreeEdit->installEventFilter(this);
    connect(m_txtFreeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        FreeTextElement* t = freeText(m_elements, m_freeEditKind, m_freeEditIndex);
        if (!t) return;
        t->text = text;
        applyElements();
    });
}

void frmLayoutMake::BeginFreeTextEdit()
{
    const int kind = m_elements.editKind, n = m_elements.selectedIndex;
    FreeTextElement* t = freeText(m_elements, kind, n);
    if (!t) return;
    // The text box's text loses its trailing blanks and is selected whole.
    QString text = t->text;
    while (text.endsWith(QLatin1Char(' '))) text.chop(1);
    text.truncate(kFreeTextLimit);
    m_freeEditKind = kind;
    m_freeEditIndex = n;
    if (text != t->text) {
        t->text = text;
        applyElements();
    }
    m_txtFreeEdit->setText(text);
    m_txtFreeEdit->show();
    placeFreeTextEditor();
    m_txtFreeEdit->setFocus(Qt::MouseFocusReason);
    m_txtFreeEdit->selectAll();
}

// Follows its free text after every change; gone once another element is selected.
void frmLayoutMake::placeFreeTextEditor()
{
    if (!m_txtFreeEdit || m_txtFreeEdit->isHidden()) return;
    const FreeTextElement* t = m_elements.editKind == m_freeEditKind && m_elements.selectedIndex == m_freeEditIndex
                                   ? freeText(m_elements, m_freeEditKind, m_freeEditIndex)
                                   : nullptr;
    if (!t) {
        m_txtFreeEdit->hide();
        return;
    }
    const SelKind kind = m_freeEditKind == KindFreeIn ? SelKind::FreeIn : SelKind::FreeOut;
    const QRectF scene = m_scene->elementRect(kind, m_freeEditIndex);
    QFont font = FreeTextFont(m_scene->layout(), kind, m_freeEditIndex, m_scene->paperScale());
    // The text box shows the text as the paper draws it (a twip of the scene is 1/15 pixel).
    font.setPixelSize(qMax(1, font.pixelSize() / 15));
    m_txtFreeEdit->setFont(font);
    QPalette pal = m_txtFreeEdit->palette();
    pal.setColor(QPalette::Text, QColor(t->color & 0xFF, (t->color >> 8) & 0xFF, (t->color >> 16) & 0xFF));
    m_txtFreeEdit->setPalette(pal);
    m_txtFreeEdit->setGeometry(m_view->mapFromScene(scene).boundingRect());
    if (m_txtFreeEdit->text() != t->text) m_txtFreeEdit->setText(t->text);
    m_txtFreeEdit->raise();
}

bool frmLayoutMake::freeTextEditorEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FocusOut: m_txtFreeEdit->hide(); return false;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        // The text box is the free text: its mouse events are the paper's.
        auto* me = static_cast<QMouseEvent*>(event);
        const QEvent::Type type = event->type() == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : event->type();
        const QPointF at = m_txtFreeEdit->mapTo(m_view->viewport(), me->position());
        QMouseEvent forwarded(type, at, me->globalPosition(), me->button(), me->buttons(), me->modifiers());
        eventFilter(m_view->viewport(), &forwarded);
        return true;
    }
    default: return false;
    }
}
