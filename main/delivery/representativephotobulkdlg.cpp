/*
 * Gives one of two photo items the same value across a whole album. RunRepresentativePhotoSetting
 * drives the sequence: it checks that the standard defines at least one of the items, shows the
 * dialog, looks up the chosen item's definition and hands that with the value to
 * SetPhotoItemForAllPhotos, which changes the column with a single UPDATE. The dialog touches no
 * database; it records the choice only after the user confirms it, so its getters hold a chosen
 * result only once it has ended as accepted.
 */
#include "representativephotobulkdlg.h"

#include "daodatabasepool.h"
#include "daotable.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QVBoxLayout>

CRepresentativePhotoBulkDlg::CRepresentativePhotoBulkDlg(const CItemDefinitionTable* definitions, QWidget* parent)
    : QDialog(parent), m_definitions(definitions)
{
    setWindowTitle(QStringLiteral("代表写真一括設定"));
    auto* target = new QGroupBox(QStringLiteral("設定対象"), this);
    // Radio buttons exclude each other within one parent, so each group box keeps its own
    // selection and the item and the value are chosen independently.
    m_representative = new QRadioButton(QStringLiteral("代表写真"), target);
    m_frequency = new QRadioButton(QStringLiteral("提出頻度写真"), target);
    auto* tl = new QVBoxLayout(target);
    tl->addWidget(m_representative);
    tl->addWidget(m_frequency);
    tl->addStretch();
    auto* value = new QGroupBox(QStringLiteral("設定値"), this);
    m_zero = new QRadioButton(QStringLiteral("0"), value);
    m_one = new QRadioButton(QStringLiteral("1"), value);
    m_blank = new QRadioButton(QStringLiteral("(空欄)"), value);
    auto* vl = new QVBoxLayout(value);
    vl->addWidget(m_zero);
    vl->addWidget(m_one);
    vl->addWidget(m_blank);
    vl->addStretch();

    auto* boxes = new QHBoxLayout;
    boxes->addWidget(target);
    boxes->addWidget(value);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &CRepresentativePhotoBulkDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(buttons);
}

CRepresentativePhotoBulkDlg::~CRepresentativePhotoBulkDlg() = default;

// Gives code that receives the dialog through runDialog a way to reach the buttons by control id;
// an id outside the five yields null.
QRadioButton* CRepresentativePhotoBulkDlg::radio(int id) const
{
    switch (id) {
    case IDC_REPRESENTATIVE: return m_representative;
    case IDC_FREQUENCY: return m_frequency;
    case IDC_ZERO: return m_zero;
    case IDC_ONE: return m_one;
    case IDC_BLANK: return m_blank;
    default: return nullptr;
    }
}

void CRepresentativePhotoBulkDlg::OnInitDialog()
{
    // RunRepresentativePhotoSetting calls this before DoModal calls it again. Without the guard
    // the second call would put a selection made in between back to the defaults.
    if (m_initialised) return;
    m_initialised = true;
    m_representative->setChecked(true);
    m_zero->setChecked(true);
    ItemDefinition d;
    const bool representative = m_definitions && m_definitions->FindItem(kRepresentativeItem, 1, &d) == 0;
    if (representative) m_representative->setText(d.ItemName);
    const bool frequency = m_definitions && m_definitions->FindItem(kFrequencyItem, 1, &d) == 0;
    if (frequency) m_frequency->setText(d.ItemName);
    // With only the second item defined, the selection moves to it as the first is disabled;
    // otherwise accept would still read the disabled button as checked and choose 1085.
    if (!representative && frequency) {
        m_frequency->setChecked(true);
        m_representative->setEnabled(false);
    } else if (representative && !frequency) {
        m_frequency->setEnabled(false);
    }
}

int CRepresentativePhotoBulkDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CRepresentativePhotoBulkDlg::accept()
{
    // One button of each group is checked from OnInitDialog on, so the second item and the blank
    // value are what remains when the buttons tested here are off.
    const int item = m_representative->isChecked() ? kRepresentativeItem : kFrequencyItem;
    ItemDefinition d;
    const QString name = m_definitions && m_definitions->FindItem(item, 1, &d) == 0 ? d.ItemName : QString();
    int value = -1;
    QString valueText = QStringLiteral("(空欄)");
    if (m_zero->isChecked()) {
        value = 0;
        valueText = QStringLiteral("0");
    } else if (m_one->isChecked()) {
        value = 1;
        valueText = QStringLiteral("1");
    }
    const QString question = QStringLiteral("以下の内容で写真情報を一括設定します。\r\n \r\n 設定対象： ") + name + QStringLiteral(" \r\n 設定値：")
        + valueText + QStringLiteral(" \r\n \r\n よろしいですか？");
    // The second button, No, is the default, so pressing Enter twice from the dialog does not
    // start the bulk change.
    if (MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES) return;
    m_itemId = item;
    m_value = value;
    QDialog::accept();
}

int SetPhotoItemForAllPhotos(CDaoDatabase* photoDatabase, const ItemDefinition& item, int value)
{
    // A table name cannot be bound as a parameter and is spliced into the SQL text. The pattern
    // refuses names with spaces or brackets, so a name cannot close its own [ ] quoting.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!photoDatabase || item.InformationCategory != 1 || !plainName.match(item.DBTableName).hasMatch()) return 2;
    if (value != 0 && value != 1 && value != -1) return 2;
    CDaoTable table;
    if (table.AttachDatabase(photoDatabase) != 0) return 2;
    if (!table.TableExists(item.DBTableName)) return 2;
    QVariant bound;
    // For -1 the variant stays invalid and is bound as Null. Otherwise the value follows the
    // column's type: 1 is bound as the text "1" for data types 10 and 12 and as the integer 1 for
    // the others.
    if (value >= 0) bound = item.DataType == 10 || item.DataType == 12 ? QVariant(QString::number(value)) : QVariant(value);
    // There is no WHERE clause, so one statement covers the table. Item 1085 in TBL_PHOTO_MAIN
    // gives UPDATE [TBL_PHOTO_MAIN] SET [ID_1085] = ?.
    const QString sql = QStringLiteral("UPDATE [") + item.DBTableName + QStringLiteral("] SET [ID_") + QString::number(item.ItemID)
        + QStringLiteral("] = ?");
    return table.Execute(sql, dbConsistent, {bound});
}

int RunRepresentativePhotoSetting(const CItemDefinitionTable* definitions, const QString& albumFolder, QWidget* parent,
                                  const std::function<int(CRepresentativePhotoBulkDlg&)>& runDialog)
{
    using Dlg = CRepresentativePhotoBulkDlg;
    ItemDefinition d;
    if (!definitions || (definitions->FindItem(Dlg::kRepresentativeItem, 1, &d) != 0 && definitions->FindItem(Dlg::kFrequencyItem, 1, &d) != 0)) {
        MessageBoxEx(QStringLiteral("現在選択中の基準に「代表写真」「提出頻度写真」の項目が存在しないため、この機能は使用できません。"),
                     MB_OK | MB_ICONINFORMATION, {}, parent);
        return 1;
    }
    Dlg dlg(definitions, parent);
    // Prepared here so that a runDialog callback, which may bypass DoModal, also finds the
    // defaults and the disabled buttons in place.
    dlg.OnInitDialog();
    if ((runDialog ? runDialog(dlg) : dlg.DoModal()) != QDialog::Accepted) return 2;
    ItemDefinition item;
    // The dialog returns only an item id; the write also needs the table name and data type from
    // the definition.
    const bool found = definitions->FindItem(dlg.GetTargetItemId(), 1, &item) == 0;
    CDaoDatabase* db = GetPooledFolderDatabase(albumFolder, QStringLiteral("Photo.mdb"));
    // A null database needs no test of its own: SetPhotoItemForAllPhotos answers it with 2, which
    // ends in the same message.
    if (!found || SetPhotoItemForAllPhotos(db, item, dlg.GetValue()) != 0) {
        MessageBoxEx(QStringLiteral("写真情報を一括設定できませんでした。写真情報は変更されていません。"), MB_OK | MB_ICONWARNING, {}, parent);
        return 3;
    }
    MessageBoxEx(QStringLiteral("設定が完了しました。"), MB_OK | MB_ICONINFORMATION, {}, parent);
    return 0;
}

#include "moc_representativephotobulkdlg.cpp"
