#include "frmcreatecoord.h"

#include "layoututil.h"
#include "programicon.h"
#include "registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSettingsApp = QStringLiteral("土木ペルシモ設定値");
const QString kEnvironment = QStringLiteral("Environment");

QString onKey(bool layout) { return layout ? QStringLiteral("L丸め設定") : QStringLiteral("H丸め設定"); }
QString unitKey(bool layout) { return layout ? QStringLiteral("Layout_CreateCoord") : QStringLiteral("Header_CreateCoord"); }
}  // namespace

frmCreateCoord::frmCreateCoord(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("座標設定"));
    SetProgramIcon(this);
    auto* v = new QVBoxLayout(this);
    m_chk = new QCheckBox(QStringLiteral("座標値の丸めを行う"), this);
    m_chk->setObjectName(QStringLiteral("chkCreateCoord"));
    v->addWidget(m_chk);
    auto* unit = new QGroupBox(QStringLiteral("丸め単位"), this);
    unit->setObjectName(QStringLiteral("fraCreate_1"));
    auto* u = new QVBoxLayout(unit);
    m_cmb = new QComboBox(unit);
    m_cmb->setObjectName(QStringLiteral("cmbBeam"));
    m_cmb->addItems({QStringLiteral("1mm"), QStringLiteral("5mm"), QStringLiteral("10mm")});
    u->addWidget(m_cmb);
    v->addWidget(unit);
    auto* button = new QPushButton(QStringLiteral("OK"), this);
    button->setObjectName(QStringLiteral("cmdOK"));
    v->addWidget(button, 0, Qt::AlignHCenter);
    connect(button, &QPushButton::clicked, this, &frmCreateCoord::ok);
    connect(m_chk, &QCheckBox::toggled, m_cmb, &QWidget::setEnabled);
    setLayoutFlg(true);
    CenterForm(this);
}

void frmCreateCoord::setLayoutFlg(bool layout)
{
    m_layout = layout;
    m_cmb->setCurrentIndex(0);
    const QString on = TrimAtNull(GetProfileSetting(kSettingsApp, kEnvironment, onKey(layout)));
    if (on.isEmpty()) {
        m_chk->setChecked(true);
        m_cmb->setCurrentIndex(1);
    } else {
        m_chk->setChecked(on.toInt() != 0);
        // Switched off, the list stays at 1 mm, and closing writes that unit.
        if (m_chk->isChecked()) {
            QString unit = GetProfileSetting(kSettingsApp, kEnvironment, unitKey(layout));
            if (unit.contains(QLatin1Char(','))) {
                unit = unit.left(1);
                SaveProfileSetting(kSettingsApp, kEnvironment, unitKey(layout), unit);
            }
            bool number = false;
            const int index = TrimAtNull(unit).toInt(&number);
            // A unit the dialog never writes shows 5 mm.
            m_cmb->setCurrentIndex(number && index >= 0 && index <= 2 ? index : 1);
        }
    }
    m_cmb->setEnabled(m_chk->isChecked());
}

void frmCreateCoord::ok() { accept(); }

void frmCreateCoord::done(int result)
{
    SaveProfileSetting(kSettingsApp, kEnvironment, onKey(m_layout), m_chk->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    SaveProfileSetting(kSettingsApp, kEnvironment, unitKey(m_layout), QString::number(m_cmb->currentIndex()));
    QDialog::done(result);
}

#include "moc_frmcreatecoord.cpp"
