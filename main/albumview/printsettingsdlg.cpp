/*
 * Builds the print settings dialog, fills it from the profile and the view, and on OK checks the
 * input and writes it back. The input controls carry a numeric id as object name, and the id
 * arrays tie those ids to slots in the member arrays. The mirror, mark, page and margin choices go
 * to the profile, while the page offset, the total and the drawings flag go to the view. The view
 * may be null: the dialog then opens on defaults and saves the profile part alone. Nothing is
 * stored until all checks have passed.
 */
#include "printsettingsdlg.h"

#include "appcontext.h"
#include "messagebox.h"
#include "numedit.h"
#include "registry.h"
#include "stringtable.h"
#include "vidavuview.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// The position here is the index into m_radios: the constructor fills the slots by it and radio()
// searches it, so id 1022 sits in slot 4.
constexpr int kRadioIds[7] = {1016, 1017, 1018, 1019, 1022, 1023, 1024};
// Odd ids only, because the constructor gives the spin button beside each field the id plus one:
// field 1025 has spin button 1026.
constexpr int kMarginIds[4] = {1025, 1027, 1029, 1031};
// Parallel to kMarginIds: entry i is the profile key of the field in m_margins[i], for reading and
// for saving.
const char* const kMarginKeys[4] = {"上余白", "下余白", "左余白", "右余白"};
const QString kPrintDlgSection = QStringLiteral("PrintSetting");
enum { IDS_PRINT_BAD_MARGIN = 62570, IDS_PRINT_TOTAL_BELOW_START = 62611, IDS_PRINT_START_BELOW_ONE = 62612 };

// The constructor calls this first, so the messages are registered before accept can raise one by
// its id.
void registerStrings()
{
    StringTable::add({
        {IDS_PRINT_BAD_MARGIN, "余白の設定が不正です。再度入力して下さい。"},
        {IDS_PRINT_TOTAL_BELOW_START, "総ページは開始ページよりも大きい値を設定してください。"},
        {IDS_PRINT_START_BELOW_ONE, "1以上の値を設定してください。"},
    });
}

// Trimmed because the mirror value is compared as an exact word; a stored "TRUE " with a blank
// would otherwise count as automatic.
QString setting(const char* key, const QString& def)
{
    return GetProfileSetting(AppProfileName(), kPrintDlgSection, QString::fromUtf8(key), def).trimmed();
}

void save(const char* key, const QString& value) { SaveProfileSetting(AppProfileName(), kPrintDlgSection, QString::fromUtf8(key), value); }

// Whole numbers without a sign. The width grows with the digits: 2 digits give 2 * 12 + 16 = 40
// pixels, 7 digits give 100.
QLineEdit* numberEdit(QWidget* parent, int id, int digits)
{
    auto* e = new CNumEdit(parent);
    e->SetAllowNegative(false);
    e->SetAllowDecimal(false);
    e->setObjectName(QString::number(id));
    e->setMaxLength(digits);
    e->setMaximumWidth(digits * 12 + 16);
    return e;
}
}  // namespace

CPrintSettingDlg::CPrintSettingDlg(CVidavuView* view, int pageCount, QWidget* parent) : QDialog(parent), m_view(view)
{
    registerStrings();
    setObjectName(QStringLiteral("CPrintSettingDlg"));
    setWindowTitle(QStringLiteral("印刷設定"));
    auto* layout = new QVBoxLayout(this);
    // Makes one group of radio buttons whose ids run on from first. The buttons are children of
    // their own group box, which is what makes them exclusive within the group and independent of
    // the other groups.
    const auto radioPair = [&](const QString& title, int first, QStringList texts, const QString& note = {}) {
        auto* box = new QGroupBox(title, this);
        auto* row = new QHBoxLayout(box);
        for (int i = 0; i < texts.size(); ++i) {
            // Each id must be listed in kRadioIds: for an id that is not found the index would be
            // 7, one past the end of m_radios.
            const int index = int(std::find(std::begin(kRadioIds), std::end(kRadioIds), first + i) - std::begin(kRadioIds));
            m_radios[index] = new QRadioButton(texts[i], box);
            m_radios[index]->setObjectName(QString::number(first + i));
            row->addWidget(m_radios[index]);
        }
        if (!note.isEmpty()) row->addWidget(new QLabel(note, box));
        row->addStretch();
        layout->addWidget(box);
    };
    radioPair(QStringLiteral("ページ印刷"), 1016, {QStringLiteral("あり"), QStringLiteral("なし")});
    radioPair(QStringLiteral("用紙中心マーク"), 1018, {QStringLiteral("あり"), QStringLiteral("なし")});
    radioPair(QStringLiteral("反転印刷"), 1022, {QStringLiteral("あり"), QStringLiteral("なし"), QStringLiteral("自動")},
              QStringLiteral("両面印刷の場合のみ反転印刷"));

    auto* drawingBox = new QGroupBox(QStringLiteral("豆図印刷"), this);
    auto* drawingRow = new QHBoxLayout(drawingBox);
    m_drawingsCheck = new QCheckBox(QStringLiteral("豆図をイメージで印刷"), drawingBox);
    m_drawingsCheck->setObjectName(QStringLiteral("1073"));
    drawingRow->addWidget(m_drawingsCheck);
    layout->addWidget(drawingBox);

    auto* marginBox = new QGroupBox(QStringLiteral("余白"), this);
    auto* marginColumn = new QVBoxLayout(marginBox);
    auto* marginGrid = new QGridLayout;
    marginColumn->addLayout(marginGrid);
    const QString labels[4] = {QStringLiteral("上(&T):"), QStringLiteral("下(&B):"), QStringLiteral("左(&F):"), QStringLiteral("右(&R):")};
    for (int i = 0; i < 4; ++i) {
        auto* label = new QLabel(labels[i], marginBox);
        m_margins[i] = numberEdit(marginBox, kMarginIds[i], 2);
        label->setBuddy(m_margins[i]);
        // The spin buttons 1026, 1028, 1030, 1032 step the number within 0 to 50.
        auto* spin = new QSpinBox(marginBox);
        spin->setObjectName(QString::number(kMarginIds[i] + 1));
        spin->setRange(0, 50);
        spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
        spin->setFixedWidth(18);
        QLineEdit* edit = m_margins[i];
        // Stepping writes the number into the field; the field's textChanged then sets the same
        // value on the spin box, which ends the round.
        connect(spin, &QSpinBox::valueChanged, edit, [edit](int v) { edit->setText(QString::number(v)); });
        connect(edit, &QLineEdit::textChanged, spin, [spin](const QString& t) {
            // Without the blocker the clamped value would be written back while the user types: 99
            // sets the spin box to 50, and the field would jump to 50 too. As it is, the field
            // keeps 99 and accept refuses it.
            const QSignalBlocker block(spin);
            spin->setValue(std::clamp(t.toInt(), 0, 50));
        });
        // Two margins to a grid row, four columns each (label, field, spin button, unit): i = 3
        // goes to row 1, columns 4 to 7.
        marginGrid->addWidget(label, i / 2, (i % 2) * 4);
        marginGrid->addWidget(m_margins[i], i / 2, (i % 2) * 4 + 1);
        marginGrid->addWidget(spin, i / 2, (i % 2) * 4 + 2);
        marginGrid->addWidget(new QLabel(QStringLiteral("mm"), marginBox), i / 2, (i % 2) * 4 + 3);
    }
    auto* note = new QLabel(QStringLiteral("余白を設定する場合は、レイアウトで指定された領域より、印刷領域が狭くならないように、ご注意ください。"), marginBox);
    note->setObjectName(QStringLiteral("marginNote"));
    note->setWordWrap(true);
    marginColumn->addWidget(note);
    layout->addWidget(marginBox);

    auto* pageBox = new QGroupBox(QStringLiteral("ページ指定"), this);
    auto* pageGrid = new QGridLayout(pageBox);
    m_start = numberEdit(pageBox, 1033, 7);
    m_totalCheck = new QCheckBox(QStringLiteral("総ページ数を有効にする"), pageBox);
    m_totalCheck->setObjectName(QStringLiteral("1065"));
    m_total = numberEdit(pageBox, 1036, 7);
    pageGrid->addWidget(new QLabel(QStringLiteral("開始ページ指定"), pageBox), 0, 0);
    pageGrid->addWidget(m_start, 0, 1);
    pageGrid->addWidget(m_totalCheck, 1, 0);
    pageGrid->addWidget(new QLabel(QStringLiteral("総ページ指定"), pageBox), 2, 0);
    pageGrid->addWidget(m_total, 2, 1);
    layout->addWidget(pageBox);
    connect(m_totalCheck, &QCheckBox::toggled, m_total, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPrintSettingDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The values. The centre mark opens on what printing does without a value: none.
    (setting("写真印刷ページ", QStringLiteral("1")).toInt() == 1 ? radio(1016) : radio(1017))->setChecked(true);
    (setting("写真印刷中心", QStringLiteral("0")).toInt() == 1 ? radio(1018) : radio(1019))->setChecked(true);
    const QString mirror = setting("写真印刷反転", QStringLiteral("FALSE"));
    // Any stored word other than TRUE or FALSE selects the automatic button; accept writes AUTO
    // for it.
    radio(mirror == QLatin1String("TRUE") ? 1022 : mirror == QLatin1String("FALSE") ? 1023 : 1024)->setChecked(true);
    // Set after the signals are connected, so the spin boxes take over the stored values. A stored
    // text that is not a number becomes 0.
    for (int i = 0; i < 4; ++i) m_margins[i]->setText(QString::number(setting(kMarginKeys[i], QStringLiteral("0")).toInt()));
    const int offset = view ? view->GetPageNumberOffset() : 0;
    const int total = view ? view->GetTotalPages() : -1;
    // The view keeps an offset, the dialog shows the first printed number: offset 4 appears as 5.
    // accept turns it back.
    m_start->setText(QString::number(offset + 1));
    m_totalCheck->setChecked(total != -1);
    // Needed beside the toggled connection: the check box starts unchecked, so setChecked(false)
    // emits no signal and the field would stay enabled.
    m_total->setEnabled(total != -1);
    m_total->setText(QString::number(total == -1 ? pageCount : total));
    m_drawingsCheck->setChecked(view && view->GetPrintDrawingsAsImages());
}

QRadioButton* CPrintSettingDlg::radio(int id) const
{
    for (int i = 0; i < 7; ++i)
        if (kRadioIds[i] == id) return m_radios[i];
    // An id outside the list gives null, so callers with ids of their own must test the result.
    return nullptr;
}

QLineEdit* CPrintSettingDlg::edit(int id) const
{
    for (int i = 0; i < 4; ++i)
        if (kMarginIds[i] == id) return m_margins[i];
    return id == 1033 ? m_start : id == 1036 ? m_total : nullptr;
}

// Works in two phases: all checks first, then all writes. A refusal therefore leaves the profile
// and the view as they were and the dialog open.
void CPrintSettingDlg::accept()
{
    const auto refuse = [this](int message, QLineEdit* field) {
        MessageBoxId(message, MB_OK | MB_ICONEXCLAMATION, {}, this);
        field->setFocus();
        field->selectAll();
    };
    // Fields are checked in the order top, bottom, left, right, and the first bad one gets the
    // message and the focus. An empty field fails the conversion and is refused, not taken as 0.
    for (QLineEdit* m : m_margins) {
        bool ok = false;
        const int v = m->text().toInt(&ok);
        if (!ok || v < 0 || v > 50) return refuse(IDS_PRINT_BAD_MARGIN, m);
    }
    const int start = m_start->text().toInt();
    // An empty field converts to 0 and is caught here as well.
    if (start <= 0) return refuse(IDS_PRINT_START_BELOW_ONE, m_start);
    const int total = m_total->text().toInt();
    // The total counts only while its box is ticked. With start page 5, a total of 5 passes and 4
    // is refused.
    if (m_totalCheck->isChecked() && total < start) return refuse(IDS_PRINT_TOTAL_BELOW_START, m_total);

    save("写真印刷ページ", radio(1016)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    save("写真印刷中心", radio(1018)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    save("写真印刷反転", radio(1022)->isChecked() ? QStringLiteral("TRUE") : radio(1023)->isChecked() ? QStringLiteral("FALSE") : QStringLiteral("AUTO"));
    for (int i = 0; i < 4; ++i) save(kMarginKeys[i], QString::number(m_margins[i]->text().toInt()));
    if (m_view) {
        m_view->SetPageNumberOffset(start - 1);
        // -1 tells the view to go by its page count; the number left in the disabled field is
        // dropped.
        m_view->SetTotalPages(m_totalCheck->isChecked() ? total : -1);
        m_view->SetPrintDrawingsAsImages(m_drawingsCheck->isChecked());
    }
    QDialog::accept();
}

#include "moc_printsettingsdlg.cpp"
