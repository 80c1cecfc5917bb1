#include "frmlayoutchoice.h"

#include "layout.h"
#include "messagebox.h"
#include "programicon.h"

#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace {
// Twips of the form's design at the screen's 15 twips a pixel.
constexpr int px(int twips) { return twips / 15; }
constexpr int kButtonLeft = 210, kButtonTop = 360, kButtonWidth = 1875, kButtonHeight = 495, kButtonGap = 20;
constexpr int kWindow = 6;
}  // namespace

frmLayoutChoice::frmLayoutChoice(Layout& layout, QWidget* parent) : QDialog(parent), m_layout(layout)
{
    setWindowTitle(QStringLiteral("既存レイアウト"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    SetProgramIcon(this);
    setFixedSize(px(3075), px(4950));
    m_fraLayout = new QGroupBox(QStringLiteral("ﾚｲｱｳﾄ一覧"), this);
    m_fraLayout->setObjectName(QStringLiteral("fraLayout"));
    m_fraLayout->setGeometry(px(120), px(60), px(2760), px(3600));
    m_vsbLayout = new QScrollBar(Qt::Vertical, m_fraLayout);
    m_vsbLayout->setObjectName(QStringLiteral("vsbLayout"));
    m_vsbLayout->setGeometry(px(2160), px(kButtonTop), px(255), px(kWindow * kButtonHeight + 100));
    m_vsbLayout->installEventFilter(this);
    m_lblCount = new QLabel(QStringLiteral("登録数： "), this);
    m_lblCount->setObjectName(QStringLiteral("lblLayoutInfo_2"));
    m_lblCount->setGeometry(px(120), px(3720), px(2760), px(285));
    m_cmdOpOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOpOK->setObjectName(QStringLiteral("cmdOpOK"));
    m_cmdOpOK->setGeometry(px(240), px(4140), px(1215), px(435));
    m_cmdOpCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cmdOpCancel->setObjectName(QStringLiteral("cmdOpCancel"));
    m_cmdOpCancel->setGeometry(px(1560), px(4140), px(1215), px(435));
    for (QPushButton* b : {m_cmdOpOK, m_cmdOpCancel}) b->setAutoDefault(false);
    connect(m_cmdOpOK, &QPushButton::clicked, this, &frmLayoutChoice::ok);
    connect(m_cmdOpCancel, &QPushButton::clicked, this, &frmLayoutChoice::cancel);
    connect(m_vsbLayout, &QScrollBar::valueChanged, this, &frmLayoutChoice::vsbLayout_Change);
}

QRadioButton* frmLayoutChoice::optLayout(int j) const
{
    return j >= 0 && j < int(m_buttons.size()) ? m_buttons[size_t(j)] : nullptr;
}

void frmLayoutChoice::subForm_Set()
{
    m_index = -1;
    QStringList names;
    m_total = m_layout.GetLayoutNM(names, 1);
    m_endCD = qint16(std::nearbyint(m_layout.Layout_EndCD()));
    for (QRadioButton* b : m_buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
        b->setGeometry(px(kButtonLeft), px(kButtonTop), px(kButtonWidth), px(kButtonHeight));
        b->hide();
    }
    m_vsbLayout->show();
    m_fraLayout->show();
    const double count = m_layout.Layout_EndCnt();
    m_lblCount->setText(QStringLiteral("参照ﾚｲｱｳﾄ:") + (count >= 0 ? QStringLiteral(" ") : QString()) + QString::number(count));
    if (m_total <= 0) {
        MessageBoxEx(QStringLiteral("対象のレイアウトデータがありません。"), MB_OK, QString(), this);
        return;
    }
    const std::vector<Layout::ListEntry>& list = m_layout.entries();
    for (int j = 0; j < m_total; ++j) {
        if (j >= int(m_buttons.size())) {
            auto* b = new QRadioButton(m_fraLayout);
            b->setObjectName(QStringLiteral("optLayout_%1").arg(j));
            b->setGeometry(px(kButtonLeft), px(kButtonTop), px(kButtonWidth), px(kButtonHeight));
            b->installEventFilter(this);
            b->hide();
            connect(b, &QRadioButton::clicked, this, [this, j] { optLayout_Click(j); });
            m_buttons.push_back(b);
        }
        QRadioButton* b = m_buttons[size_t(j)];
        const bool user = j < int(list.size()) && list[size_t(j)].LayoutCD >= 100;
        QPalette p = b->palette();
        p.setColor(QPalette::ButtonText, user ? palette().color(QPalette::ButtonText) : QColor(0, 0, 255));
        p.setColor(QPalette::WindowText, user ? palette().color(QPalette::WindowText) : QColor(0, 0, 255));
        b->setPalette(p);
        QFont f = b->font();
        f.setBold(!user);
        b->setFont(f);
        b->setText(j < names.size() ? names[j] : QString());
        b->move(px(kButtonLeft), px(kButtonTop + (j % kWindow) * (kButtonHeight + kButtonGap)));
    }
    m_vsbLayout->setGeometry(px(2160), px(kButtonTop), px(255), px(kWindow * kButtonHeight + 100));
    m_vsbLayout->blockSignals(true);
    m_vsbLayout->setRange(0, std::max(0, m_total - kWindow));
    m_vsbLayout->setSingleStep(1);
    m_vsbLayout->setPageStep(kWindow);
    m_vsbLayout->setValue(0);
    m_vsbLayout->blockSignals(false);
    m_vsbLayout->setEnabled(true);
    m_vsbLayout->hide();
    m_cmdOpOK->setEnabled(false);
}

void frmLayoutChoice::subForm_Fst(int)
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - px(3075)) / 2, s.top() + (s.height() - px(5430)) / 2);
    }
    m_index = -1;
    subForm_Set();
    m_cmdOpOK->setEnabled(false);
    for (QRadioButton* b : m_buttons) {
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(true);
    }
    m_vsbLayout->blockSignals(true);
    m_vsbLayout->setRange(0, std::max(0, m_total - kWindow));
    m_vsbLayout->setValue(0);
    m_vsbLayout->blockSignals(false);
    showWindow(0);
    setWindowTitle(QStringLiteral("レイアウトの参照"));
}

void frmLayoutChoice::showWindow(int position)
{
    const int b = m_total - 1;
    int s = std::max(0, position);
    if (s + kWindow - 1 > b) s = b - (kWindow - 1);
    // With fewer layouts than the window holds the window starts at the first one, not before.
    s = std::max(0, s);
    m_first = s;
    int top = kButtonTop;
    for (int j = 0; j < int(m_buttons.size()); ++j) {
        QRadioButton* button = m_buttons[size_t(j)];
        if (j < s || j > std::min(b, s + kWindow - 1)) {
            button->hide();
            continue;
        }
        button->move(px(kButtonLeft), px(top));
        top += kButtonHeight + kButtonGap;
        button->show();
    }
    const bool scrolls = m_vsbLayout->maximum() > m_vsbLayout->minimum();
    m_vsbLayout->setVisible(scrolls);
    m_vsbLayout->setEnabled(scrolls);
}

void frmLayoutChoice::optLayout_Click(int j)
{
    if (j < 0 || j >= m_total) return;
    m_index = j;
    if (QRadioButton* b = optLayout(j); b && !b->isChecked()) b->setChecked(true);
    m_cmdOpOK->setEnabled(true);
}

void frmLayoutChoice::vsbLayout_Change(int value) { showWindow(value); }

void frmLayoutChoice::choose(int j)
{
    QRadioButton* b = optLayout(j);
    if (!b) return;
    b->setChecked(true);
    if (b->isVisible() || !isVisible()) b->setFocus();
    optLayout_Click(j);
}

void frmLayoutChoice::optLayout_KeyDown(int j, int key)
{
    const int last = m_total - 1;
    if (last < 0) return;
    const bool scrolls = m_vsbLayout->maximum() > m_vsbLayout->minimum();
    switch (key) {
    case 13:
        m_cmdOpOK->setFocus();
        return;
    case 38:  // Up
    case 39:  // Right
        if (j <= 0) {
            m_vsbLayout->setValue(m_vsbLayout->maximum());
            choose(last);
            return;
        }
        if (j - 1 < m_first && scrolls) m_vsbLayout->setValue(m_vsbLayout->value() - 1);
        choose(j - 1);
        return;
    case 40:  // Down
    case 37:  // Left
        if (j >= last) {
            m_vsbLayout->setValue(m_vsbLayout->minimum());
            choose(0);
            return;
        }
        if (j + 1 > m_first + kWindow - 1 && scrolls) m_vsbLayout->setValue(m_vsbLayout->value() + 1);
        choose(j + 1);
        return;
    default:
        return;
    }
}

bool frmLayoutChoice::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        int code = 0;
        switch (key) {
        case Qt::Key_Return: case Qt::Key_Enter: code = 13; break;
        case Qt::Key_Left: code = 37; break;
        case Qt::Key_Up: code = 38; break;
        case Qt::Key_Right: code = 39; break;
        case Qt::Key_Down: code = 40; break;
        default: break;
        }
        if (watched == m_vsbLayout && code == 13) {
            m_cmdOpOK->setFocus();
            return true;
        }
        const auto it = std::find(m_buttons.begin(), m_buttons.end(), watched);
        if (it != m_buttons.end() && code) {
            optLayout_KeyDown(int(it - m_buttons.begin()), code);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmLayoutChoice::ok() { hide(); }

void frmLayoutChoice::cancel()
{
    m_index = -1;
    hide();
}

#include "moc_frmlayoutchoice.cpp"
