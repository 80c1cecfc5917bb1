/*
 * Lets the user tick which of five texts a paste writes and keeps the choice as one number in the
 * profile. The constructor spreads the bits of that number over the boxes, and accept() gathers
 * them again and saves before closing. Both loops use the box index as the bit number, so
 * reordering the labels would change the meaning of values already stored.
 */
#include "asbuiltpastesettingsdlg.h"

#include "appcontext.h"
#include "asbuiltrows.h"
#include "fontsubstitution.h"
#include "registry.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kSection = QStringLiteral("Korbeth");
const QString kEntry = QStringLiteral("貼り付け設定値");
}  // namespace

CAsBuiltPasteSettingsDlg::CAsBuiltPasteSettingsDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("出来形貼り付け設定"));
    auto* top = new QVBoxLayout(this);
    auto* group = new QGroupBox;
    auto* boxes = new QVBoxLayout(group);
    const char* texts[] = {"測点名", "工種分類", "工種", "豆図名", "検測点情報タイトル"};
    const int value = AsBuiltRows::ReadPasteSettings();
    for (int bit = 0; bit < 5; ++bit) {
        m_boxes[bit] = new QCheckBox(QString::fromUtf8(texts[bit]));
        // A stored 5 is 1 + 4 and ticks boxes 0 and 2. Bits above 4 have no box and are dropped at
        // the next OK.
        m_boxes[bit]->setChecked(value & (1 << bit));
        boxes->addWidget(m_boxes[bit]);
    }
    top->addWidget(group);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CAsBuiltPasteSettingsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CAsBuiltPasteSettingsDlg::reject);
    top->addWidget(buttons);
    // The boxes alone make the window narrower than its caption.
    setMinimumWidth(std::max(minimumSizeHint().width(), CaptionWidth(windowTitle())));
}

void CAsBuiltPasteSettingsDlg::accept()
{
    int value = 0;
    // Boxes 1 and 3 ticked give 2 + 8 = 10.
    for (int bit = 0; bit < 5; ++bit)
        if (m_boxes[bit]->isChecked()) value += 1 << bit;
    SaveProfileSetting(AppProfileName(), kSection, kEntry, QString::number(value));
    QDialog::accept();
}

#include "moc_asbuiltpastesettingsdlg.cpp"
