#include "frmlayoutpicdata.h"

#include "compositionconfirm.h"
#include "enterpressesbutton.h"
#include "layoututil.h"
#include "messagebox.h"
#include "programicon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
QString twoDecimals(double v) { return QString::number(v, 'f', 2); }
}  // namespace

frmLayoutPicData::frmLayoutPicData(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画像情報（レイアウト）"));
    SetProgramIcon(this);
    auto* v = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("図番"), this), 0, 0);
    m_lblPicDataName = new QLabel(this);
    m_lblPicDataName->setObjectName(QStringLiteral("lblPicDataName"));
    m_lblPicDataName->setFrameShape(QFrame::Panel);
    m_lblPicDataName->setFrameShadow(QFrame::Sunken);
    grid->addWidget(m_lblPicDataName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("変更先図番"), this), 1, 0);
    m_cmbPicData01 = new QComboBox(this);
    m_cmbPicData01->setObjectName(QStringLiteral("cmbPicData01"));
    grid->addWidget(m_cmbPicData01, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("表示位置（有無）"), this), 2, 0);
    m_cmbPicData02 = new QComboBox(this);
    m_cmbPicData02->setObjectName(QStringLiteral("cmbPicData02"));
    const char* positions[] = {"表示なし", "図上側表示", "図下側表示"};
    for (int i = 0; i < 3; ++i) m_cmbPicData02->addItem(QString::fromUtf8(positions[i]), i);
    grid->addWidget(m_cmbPicData02, 2, 1);
    v->addLayout(grid);
    m_chkPicFrame = new QCheckBox(QStringLiteral("画像のかこみ線"), this);
    m_chkPicFrame->setObjectName(QStringLiteral("chkPicFrame"));
    v->addWidget(m_chkPicFrame);

    auto* ratio = new QGroupBox(this);
    auto* rv = new QGridLayout(ratio);
    m_chkRateFix = new QCheckBox(QStringLiteral("縦横比率を固定する"), ratio);
    m_chkRateFix->setObjectName(QStringLiteral("chkRateFix"));
    rv->addWidget(m_chkRateFix, 0, 0, 1, 4);
    m_lblRateCaps[0] = new QLabel(QStringLiteral("縦"), ratio);
    m_lblRateMax = new QLabel(ratio);
    m_lblRateMax->setObjectName(QStringLiteral("lblRateFix_Cap_1"));
    m_lblRateCaps[1] = new QLabel(QStringLiteral("1"), ratio);
    m_lblRateCaps[2] = new QLabel(QStringLiteral("："), ratio);
    m_txtH_Rate = new QLineEdit(ratio);
    m_txtH_Rate->setObjectName(QStringLiteral("txtH_Rate"));
    m_txtH_Rate->setAlignment(Qt::AlignRight);
    m_txtH_Rate->setMaxLength(5);
    m_txtH_Rate->installEventFilter(this);
    MarkNumberField(m_txtH_Rate);
    m_lblRateCaps[0]->setAlignment(Qt::AlignCenter);
    m_lblRateCaps[1]->setAlignment(Qt::AlignCenter);
    rv->addWidget(m_lblRateCaps[0], 1, 0);
    rv->addWidget(m_lblRateMax, 1, 2);
    rv->addWidget(m_lblRateCaps[1], 2, 0);
    rv->addWidget(m_lblRateCaps[2], 2, 1);
    rv->addWidget(m_txtH_Rate, 2, 2);
    m_cmdCmnSize = new QPushButton(QStringLiteral("標準ｻｲｽﾞ"), ratio);
    m_cmdCmnSize->setObjectName(QStringLiteral("cmdCmnSize"));
    m_cmdCmnSize->setAutoDefault(false);
    rv->addWidget(m_cmdCmnSize, 3, 0, 1, 4, Qt::AlignRight);
    v->addWidget(ratio);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdNG = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    m_cmdNG->setObjectName(QStringLiteral("cmdNG"));
    for (QPushButton* b : {m_cmdOK, m_cmdNG}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    for (QPushButton* b : {m_cmdCmnSize, m_cmdOK, m_cmdNG}) PressOnEnter(b);
    v->addLayout(buttons);

    setH_Rate_Max(99.99f);
    setH_Rate(m_rate);
    connect(m_chkPicFrame, &QCheckBox::toggled, this, [this](bool on) { m_frame = on; });
    connect(m_chkRateFix, &QCheckBox::toggled, this, [this] { chkRateFix_Click(); });
    connect(m_cmdCmnSize, &QPushButton::clicked, this, [this] { setH_Rate(1.33f); });
    connect(m_cmdOK, &QPushButton::clicked, this, [this] { ok(); });
    connect(m_cmdNG, &QPushButton::clicked, this, &frmLayoutPicData::cancel);
    chkRateFix_Click();
}

void frmLayoutPicData::setpicData(int position) { m_cmbPicData02->setCurrentIndex(position >= 0 && position <= 2 ? position : 0); }

void frmLayoutPicData::setUse_RateFix(bool on)
{
    m_fixed = on;
    if (m_chkRateFix->isChecked() != on) m_chkRateFix->setChecked(on);
}

void frmLayoutPicData::setH_Rate(float rate)
{
    m_rate = rate <= 0 ? 0.01f : rate;
    m_txtH_Rate->setText(twoDecimals(m_rate));
    m_focusText = m_txtH_Rate->text();
}

void frmLayoutPicData::setpicFrame(bool on)
{
    m_frame = on;
    if (m_chkPicFrame->isChecked() != on) m_chkPicFrame->setChecked(on);
}

void frmLayoutPicData::setH_Rate_Max(float rate)
{
    // Cut, not rounded: 2.678 allows 2.67 at most.
    m_rateMax = float(std::trunc(double(rate) * 100.0 + 1e-7) / 100.0);
    m_lblRateMax->setText(QStringLiteral("横(最大=") + twoDecimals(m_rateMax) + QStringLiteral(")"));
}

void frmLayoutPicData::chkRateFix_Click()
{
    m_fixed = m_chkRateFix->isChecked();
    for (QLabel* l : m_lblRateCaps) l->setEnabled(m_fixed);
    m_lblRateMax->setEnabled(m_fixed);
    m_txtH_Rate->setEnabled(m_fixed);
    m_cmdCmnSize->setEnabled(m_fixed);
    bool number = false;
    const double shown = m_txtH_Rate->text().trimmed().toDouble(&number);
    if (m_fixed && number && shown > m_rateMax) setH_Rate(m_rateMax);
}

void frmLayoutPicData::subForm_Set()
{
    // Where a window of 2385 x 4125 twips would stand centred.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.left() + (s.width() - 2385 / 15) / 2, s.top() + (s.height() - 4125 / 15) / 2);
    }
    m_cmbPicData01->clear();
    const int n = m_count;
    if (n >= 1) m_cmbPicData01->addItem(QStringLiteral("写真"), n >= 2 ? 1 : 0);
    if (n >= 2) m_cmbPicData01->addItem(QStringLiteral("参考図"), 0);
    for (int k = 2; k <= n - 1; ++k) m_cmbPicData01->addItem(QStringLiteral("参考図 ") + QString::number(k), k);
    int entry = 0;
    if (m_slot == 1) entry = n >= 2 ? 1 : 0;
    else if (m_slot == 2) entry = 0;
    else if (m_slot >= 3) entry = m_slot - 1;
    if (entry >= m_cmbPicData01->count()) entry = 0;
    m_cmbPicData01->setCurrentIndex(entry);
    m_lblPicDataName->setText(m_cmbPicData01->currentText());
}

void frmLayoutPicData::txtH_Rate_GotFocus()
{
    SelectAllText(m_txtH_Rate);
    m_focusText = TrimAtNull(m_txtH_Rate->text());
}

bool frmLayoutPicData::txtH_Rate_LostFocus()
{
    if (m_checking) return true;
    const QString text = TrimAtNull(m_txtH_Rate->text());
    if (text == m_focusText) return true;
    m_checking = true;
    m_txtH_Rate->setText(text);
    bool number = false;
    const double v = text.toDouble(&number);
    bool accepted = false;
    if (!text.isEmpty() && number) {
        if (v < 0.01 || v > double(m_rateMax) + 1e-6) {
            MessageBoxEx(QStringLiteral("入力値が範囲外です\n0.01～") + twoDecimals(m_rateMax) + QStringLiteral("の範囲内の数値を入力してください"),
                         MB_OK | MB_ICONEXCLAMATION, QString(), this);
        } else {
            setH_Rate(float(v));
            accepted = true;
        }
    }
    if (!accepted) {
        m_txtH_Rate->setText(m_focusText);
        m_txtH_Rate->selectAll();
        QTimer::singleShot(0, m_txtH_Rate, [box = m_txtH_Rate] { box->setFocus(); });
    } else {
        m_focusText = TrimAtNull(m_txtH_Rate->text());
    }
    m_checking = false;
    return accepted;
}

bool frmLayoutPicData::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtH_Rate) {
        switch (event->type()) {
        case QEvent::FocusIn:
            txtH_Rate_GotFocus();
            break;
        case QEvent::FocusOut:
            txtH_Rate_LostFocus();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                FocusNextControl(this, m_txtH_Rate);
                return true;
            }
            break;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool frmLayoutPicData::ok()
{
    // Pressing OK takes the focus from the ratio box, which checks an entry first.
    if (m_txtH_Rate->isEnabled() && !txtH_Rate_LostFocus()) return false;
    const int entry = m_cmbPicData01->currentIndex();
    m_setIndex = qint16(entry >= 0 ? m_cmbPicData01->itemData(entry).toInt() + 1 : 0);
    m_setVisible = qint16(std::max(0, m_cmbPicData02->currentIndex()));
    m_status = 1;
    hide();
    return true;
}

void frmLayoutPicData::cancel()
{
    m_setIndex = 0;
    m_setVisible = 0;
    hide();
}

#include "moc_frmlayoutpicdata.cpp"
