/*
 * Builds a fixed-size dialog that edits a name and a colour. The colour is kept in m_colour as a
 * packed number and becomes a QColor only for the colour chooser and for painting. Typed text
 * stays in the line edit until accept() copies it to m_name, whereas a chosen colour takes effect
 * at once through setColour().
 */
#include "nameinputdialog.h"

#include "fontsubstitution.h"
#include "messagebox.h"

#include <QColorDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <cstdlib>
#include <ctime>

namespace {
QColor fromRef(quint32 ref) { return QColor(int(ref & 0xFF), int((ref >> 8) & 0xFF), int((ref >> 16) & 0xFF)); }
// Alpha is dropped: yellow, QColor(255, 255, 0), gives 0x00FFFF, and fromRef turns that back into
// the same yellow.
quint32 toRef(const QColor& c) { return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16); }
}  // namespace

quint32 NameInputDialog::RandomPrimaryColour()
{
    quint32 colour = 0;
    // Three coin flips give eight colours; black and white are drawn again, which leaves six.
    do {
        const quint32 blue = (std::rand() & 1) ? 0xFF : 0;
        const quint32 green = (std::rand() & 1) ? 0xFF : 0;
        const quint32 red = (std::rand() & 1) ? 0xFF : 0;
        colour = red | (green << 8) | (blue << 16);
    } while (colour == 0 || colour == 0xFFFFFF);
    return colour;
}

NameInputDialog::NameInputDialog(QWidget* parent) : QDialog(parent)
{
    std::srand(unsigned(std::time(nullptr)));
    m_colour = RandomPrimaryColour();
    setWindowTitle(QStringLiteral("名前を入力してください"));
    // The font has to be set first, because the size and the positions below are computed from
    // font().
    setFont(DialogFont());
    setFixedSize(MapDialogSize(font(), 187, 55));
    m_sample = new QFrame(this);
    static_cast<QFrame*>(m_sample)->setFrameShape(QFrame::Box);
    m_sample->setGeometry(MapDialogRect(font(), 10, 10, 15, 14));
    m_edit = new QLineEdit(this);
    m_edit->setGeometry(MapDialogRect(font(), 25, 10, 150, 14));
    auto* change = new QPushButton(QStringLiteral("色変更"), this);
    change->setGeometry(MapDialogRect(font(), 10, 30, 50, 14));
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setGeometry(MapDialogRect(font(), 70, 30, 50, 14));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setGeometry(MapDialogRect(font(), 125, 30, 50, 14));
    connect(change, &QPushButton::clicked, this, &NameInputDialog::OnChangeColour);
    connect(ok, &QPushButton::clicked, this, &NameInputDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &NameInputDialog::reject);
}

void NameInputDialog::setName(const QString& name)
{
    m_name = name;
    m_edit->setText(name);
}

void NameInputDialog::setColour(quint32 colorRef)
{
    m_colour = colorRef & 0xFFFFFF;
    update();
}

bool NameInputDialog::chooseColour(quint32 initial, quint32* chosen)
{
    const QColor c = QColorDialog::getColor(fromRef(initial), this);
    // An invalid colour means the user cancelled; *chosen is then left untouched.
    if (!c.isValid()) return false;
    *chosen = toRef(c);
    return true;
}

void NameInputDialog::OnChangeColour()
{
    quint32 chosen = 0;
    if (chooseColour(m_colour, &chosen)) setColour(chosen);
}

void NameInputDialog::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    QPainter p(this);
    // Child widgets paint after their parent, so the frame's box is drawn on top of this fill.
    p.fillRect(m_sample->geometry(), fromRef(m_colour));
}

void NameInputDialog::accept()
{
    // Stored before the check, so an OK on an empty field also empties name(), whatever setName()
    // preset.
    m_name = m_edit->text();
    if (m_name.isEmpty()) {
        MessageBoxEx(QStringLiteral("アルバム名を入力してください"), MB_OK, {}, this);
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

#include "moc_nameinputdialog.cpp"
