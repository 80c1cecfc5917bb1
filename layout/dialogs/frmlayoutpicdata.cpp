#include "frmlayoutpicdata.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {
QString twoDecimals(double v) { return QString::number(v, 'f', 2); }
}  // namespace

frmLayoutPicData::frmLayoutPicData(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("画像情報（レイアウト）"));
    auto* form = new QFormLayout(this);
    m_figures = new QComboBox(this);
    m_figures->setObjectName(QStringLiteral("cmbIndex"));
    form->addRow(QStringLiteral("変更先図番"), m_figures);
    m_titles = new QComboBox(this);
    m_titles->setObjectName(QStringLiteral("cmbVisible"));
    m_titles->addItems({QStringLiteral("表示なし"), QStringLiteral("図上側表示"), QStringLiteral("図下側表示")});
    form->addRow(QStringLiteral("写真ﾀｲﾄﾙ"), m_titles);
    m_frameBox = new QCheckBox(QStringLiteral("画像のかこみ線"), this);
    form->addRow(m_frameBox);
    m_fixedBox = new QCheckBox(QStringLiteral("縦横比率を固定する"), this);
    form->addRow(m_fixedBox);
    m_rateMaxLabel = new QLabel(this);
    m_rateBox = new QLineEdit(this);
    form->addRow(m_rateMaxLabel, m_rateBox);
    auto* standard = new QPushButton(QStringLiteral("標準ｻｲｽﾞ"), this);
    form->addRow(standard);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    form->addRow(buttons);
    setH_Rate_Max(99.99f);

    connect(m_frameBox, &QCheckBox::toggled, this, [this](bool on) { m_frame = on; });
    connect(m_fixedBox, &QCheckBox::toggled, this, [this, standard](bool on) {
        m_fixed = on;
        m_rateBox->setEnabled(on);
        standard->setEnabled(on);
    });
    connect(standard, &QPushButton::clicked, this, [this] { setH_Rate(1.33f); });
    connect(m_rateBox, &QLineEdit::editingFinished, this, [this] {
        bool number = false;
        const double v = m_rateBox->text().toDouble(&number);
        // The box takes 0.01 to the largest ratio; anything else brings the ratio back.
        if (number && v >= 0.01 && v <= m_rateMax + 1e-9) m_rate = float(v);
        m_rateBox->setText(twoDecimals(m_rate));
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &frmLayoutPicData::ok);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmLayoutPicData::cancel);
    m_rateBox->setEnabled(false);
    standard->setEnabled(false);
}

void frmLayoutPicData::setpicData(int position) { m_titles->setCurrentIndex(std::clamp(position, 0, 2)); }
void frmLayoutPicData::setUse_RateFix(bool on)
{
    m_fixed = on;
    m_fixedBox->setChecked(on);
}
void frmLayoutPicData::setpicFrame(bool on)
{
    m_frame = on;
    m_frameBox->setChecked(on);
}
void frmLayoutPicData::setH_Rate(float rate)
{
    m_rate = rate > 0 ? rate : 0.01f;
    m_rateBox->setText(twoDecimals(m_rate));
}
void frmLayoutPicData::setH_Rate_Max(float rate)
{
    m_rateMax = float(std::trunc(double(rate) * 100) / 100);
    m_rateMaxLabel->setText(QStringLiteral("横(最大=") + twoDecimals(m_rateMax) + QStringLiteral(")"));
}

void frmLayoutPicData::subForm_Set()
{
    m_figures->clear();
    for (int k = 0; k < m_count; ++k)
        m_figures->addItem(k == 0 ? QStringLiteral("写真") : k == 1 ? QStringLiteral("参考図") : QStringLiteral("参考図") + QStringLiteral(" ") + QString::number(k));
    // Slot 2 is the photo while there are two or more slots; slot 1 then the first reference figure.
    const int entry = m_slot == 1 ? (m_count >= 2 ? 1 : 0) : m_slot == 2 ? 0 : m_slot - 1;
    m_figures->setCurrentIndex(entry);
}

void frmLayoutPicData::ok()
{
    const int entry = m_figures->currentIndex();
    m_setIndex = entry == 0 ? (m_count >= 2 ? 2 : 1) : entry == 1 ? 1 : entry + 1;
    m_setVisible = m_titles->currentIndex();
    m_status = 1;
    hide();
}

void frmLayoutPicData::cancel()
{
    m_setIndex = 0;
    m_setVisible = 0;
    m_status = 2;
    hide();
}
