/*
 * Edits a list of measured points that is stored as one comma-separated text. Prepare parses the
 * text into list items, the selected item is copied into four input fields, and the buttons write
 * the fields back to the list or reorder it. The list widget itself holds the rows while the
 * dialog is up: each item keeps its four values joined by tabs, and Rows splits them again. accept
 * joins the rows into m_text within m_maxLength, so text, limit and position have to be set before
 * DoModal, and GetText is read after it.
 */
#include "constructionvaluedlg.h"

#include "cp932.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "numedit.h"
#include "photoiteminputcheck.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Shown for an empty unit. It has to stay the first entry of the unit box, since checkFields
// selects index 0 for a blank unit, and fields() turns it back into an empty string.
const QString kNoUnit = QStringLiteral("(なし)");
const QString kDesign = QStringLiteral("設計値");
const QString kMeasured = QStringLiteral("実測値");
const QString kSeparator = QStringLiteral(" ,");

// Writes all four parts even when the unit is empty, so "幅", no unit, 1 and 2 give two tabs in a
// row and Rows still finds each value at its fixed place.
QString listText(const ConstructionValueRow& r) { return QStringList{r.name, r.unit, r.design, r.measured}.join(u'\t'); }

// "設計値 12.5" -> "12.5"; false without the label.
bool takeLabelled(const QString& part, const QString& label, QString* value)
{
    // Only the label is checked, not that a number follows: "設計値12.5" also gives "12.5", and the
    // bare label gives an empty value.
    if (!part.startsWith(label)) return false;
    *value = part.mid(label.size()).trimmed();
    return true;
}
}  // namespace

CConstructionValueDlg::CConstructionValueDlg(QWidget* parent)
    : QDialog(parent), m_name(new QComboBox), m_unit(new QComboBox), m_design(new CNumEdit), m_measured(new CNumEdit),
      m_add(new QPushButton(QStringLiteral("登録"))), m_change(new QPushButton(QStringLiteral("修正"))),
      m_delete(new QPushButton(QStringLiteral("削除"))), m_up(new QPushButton(QStringLiteral("▲"))),
      m_down(new QPushButton(QStringLiteral("▼"))), m_list(new QListWidget)
{
    RegisterPhotoItemStrings();
    setWindowTitle(QStringLiteral("施工管理値入力"));
    auto* group = new QGroupBox(QStringLiteral("施工管理値"));
    auto* fieldsGrid = new QGridLayout;
    fieldsGrid->addWidget(new QLabel(QStringLiteral("検測点名")), 0, 0);
    fieldsGrid->addWidget(new QLabel(QStringLiteral("単位")), 0, 1);
    fieldsGrid->addWidget(new QLabel(kDesign), 0, 2);
    fieldsGrid->addWidget(new QLabel(kMeasured), 0, 3);
    fieldsGrid->addWidget(m_name, 1, 0);
    fieldsGrid->addWidget(m_unit, 1, 1);
    fieldsGrid->addWidget(m_design, 1, 2);
    fieldsGrid->addWidget(m_measured, 1, 3);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {m_add, m_change, m_delete, m_up, m_down}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(fieldsGrid);
    groupLayout->addLayout(buttons);
    groupLayout->addWidget(m_list);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"));
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(ok);
    bottom->addWidget(cancel);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(group);
    outer->addLayout(bottom);

    m_name->setEditable(true);
    m_name->addItems({QStringLiteral("高さ"), QStringLiteral("基準高"), QStringLiteral("厚さ"), QStringLiteral("幅"), QStringLiteral("法長"),
                      QStringLiteral("延長")});
    // The line edit exists only once the box is editable, hence setEditable first. The limit of 6
    // counts characters, whereas m_maxLength counts bytes.
    m_name->lineEdit()->setMaxLength(6);
    m_unit->setEditable(true);
    m_unit->addItems({kNoUnit, QStringLiteral("mm"), QStringLiteral("cm"), QStringLiteral("m")});
    m_unit->lineEdit()->setMaxLength(6);
    for (CNumEdit* e : {m_design, m_measured}) {
        e->setMaxLength(9);
        e->SetAllowNegative(true);
        e->SetAllowDecimal(true);
    }
    for (QWidget* w : {static_cast<QWidget*>(m_name), static_cast<QWidget*>(m_unit), static_cast<QWidget*>(m_design),
                       static_cast<QWidget*>(m_measured), static_cast<QWidget*>(m_list)})
        w->installEventFilter(this);
    // An editable combo box's line edit is a widget of its own, so key presses delivered to it
    // need the filter as well.
    m_name->lineEdit()->installEventFilter(this);
    m_unit->lineEdit()->installEventFilter(this);

    connect(m_add, &QPushButton::clicked, this, &CConstructionValueDlg::OnAdd);
    connect(m_change, &QPushButton::clicked, this, &CConstructionValueDlg::OnChange);
    connect(m_delete, &QPushButton::clicked, this, &CConstructionValueDlg::OnDelete);
    connect(m_up, &QPushButton::clicked, this, &CConstructionValueDlg::OnUp);
    connect(m_down, &QPushButton::clicked, this, &CConstructionValueDlg::OnDown);
    // Fires for selection changes made by code too, so Prepare, OnAdd, OnDelete and the moves
    // refill the fields simply by setting the current row.
    connect(m_list, &QListWidget::currentRowChanged, this, &CConstructionValueDlg::OnSelChange);
    connect(m_name, &QComboBox::editTextChanged, this, [this] { onEditChange(m_name); });
    connect(m_unit, &QComboBox::editTextChanged, this, [this] { onEditChange(m_unit); });
    connect(ok, &QPushButton::clicked, this, &CConstructionValueDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CConstructionValueDlg::reject);
}

CConstructionValueDlg::~CConstructionValueDlg() = default;

void CConstructionValueDlg::SetPosition(int x, int y)
{
    m_x = x;
    m_y = y;
}

QString CConstructionValueDlg::NotInFormMessage()
{
    return QStringLiteral("施工管理値の形式が正しくないため、一覧に展開できません。\n値を直接編集してください。");
}

bool CConstructionValueDlg::ParseText(const QString& text, QList<ConstructionValueRow>* rows)
{
    QList<ConstructionValueRow> out;
    if (!text.trimmed().isEmpty()) {
        QStringList parts = text.split(u',');
        for (QString& p : parts) p = p.trimmed();
        // A row is exactly three parts, so two rows give 6; a comma inside a name would make 7,
        // and the whole text is refused.
        if (parts.size() % 3 != 0) return false;
        for (int i = 0; i < parts.size(); i += 3) {
            ConstructionValueRow r;
            const QString& head = parts[i];
            // The unit runs from the first '(' to the last ')': "幅(m)" gives "幅" and "m". With no
            // such pair the whole part is the name, and "(m)" alone fails below for want of a
            // name.
            const int open = head.indexOf(u'(');
            const int close = head.lastIndexOf(u')');
            if (open >= 0 && close > open) {
                r.name = head.left(open).trimmed();
                r.unit = head.mid(open + 1, close - open - 1).trimmed();
            } else {
                r.name = head;
            }
            if (r.name.isEmpty() || !takeLabelled(parts[i + 1], kDesign, &r.design) || !takeLabelled(parts[i + 2], kMeasured, &r.measured))
                return false;
            out.append(r);
        }
    }
    if (rows) *rows = out;
    return true;
}

QString CConstructionValueDlg::FormatRow(const ConstructionValueRow& r)
{
    if (r.unit.isEmpty()) return QStringLiteral("%1, %2 %3, %4 %5").arg(r.name, kDesign, r.design, kMeasured, r.measured);
    return QStringLiteral("%1(%2), %3 %4, %5 %6").arg(r.name, r.unit, kDesign, r.design, kMeasured, r.measured);
}

QString CConstructionValueDlg::JoinRows(const QList<ConstructionValueRow>& rows, int maxBytes)
{
    QString text;
    for (const ConstructionValueRow& r : rows) {
        // Built as a candidate first, since a row is taken whole or not at all. Two rows "幅(m),
        // 設計値 1, 実測値 2" are 25 bytes each and 52 when joined, so a limit of 51 keeps just the
        // first.
        const QString next = text.isEmpty() ? FormatRow(r) : text + kSeparator + FormatRow(r);
        // The separator counts too: the item never receives more than its limit.
        if (cp932::byteLength(next) > maxBytes) break;
        text = next;
    }
    while (text.endsWith(u',')) text.chop(1);
    return text;
}

bool CConstructionValueDlg::Prepare()
{
    QList<ConstructionValueRow> rows;
    if (!ParseText(m_text, &rows)) {
        MessageBoxEx(NotInFormMessage(), MB_OK | MB_ICONEXCLAMATION, {}, parentWidget());
        return false;
    }
    // Starting values for an empty list; with rows, setCurrentRow(0) below replaces them with the
    // first row's through OnSelChange.
    m_name->setCurrentIndex(0);
    m_unit->setCurrentIndex(1);
    m_design->setText(QStringLiteral("0"));
    m_measured->setText(QStringLiteral("0"));
    m_list->clear();
    for (const ConstructionValueRow& r : rows) m_list->addItem(listText(r));
    if (!rows.isEmpty()) m_list->setCurrentRow(0);
    updateButtons();
    if (m_x >= 0 && m_y >= 0) move(m_x, m_y);
    return true;
}

int CConstructionValueDlg::DoModal()
{
    if (!Prepare()) return IDCANCEL;
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

QList<ConstructionValueRow> CConstructionValueDlg::Rows() const
{
    QList<ConstructionValueRow> out;
    for (int i = 0; i < m_list->count(); ++i) {
        const QStringList f = m_list->item(i)->text().split(u'\t');
        out.append({f.value(0), f.value(1), f.value(2), f.value(3)});
    }
    return out;
}

ConstructionValueRow CConstructionValueDlg::fields() const
{
    ConstructionValueRow r;
    r.name = m_name->currentText();
    while (r.name.endsWith(u' ')) r.name.chop(1);
    r.unit = m_unit->currentText().trimmed();
    if (r.unit == kNoUnit) r.unit.clear();
    r.design = m_design->text().trimmed();
    r.measured = m_measured->text().trimmed();
    return r;
}

bool CConstructionValueDlg::checkFields()
{
    QString name = m_name->currentText();
    while (name.endsWith(u' ')) name.chop(1);
    if (name.isEmpty()) {
        MessageBoxEx(QStringLiteral("項目名を選択または入力してください。"), MB_OK | MB_ICONERROR, {}, this);
        m_name->setFocus();
        return false;
    }
    if (m_unit->currentText().trimmed().isEmpty()) m_unit->setCurrentIndex(0);
    if (m_design->text().trimmed().isEmpty()) m_design->setText(QStringLiteral("0"));
    if (m_measured->text().trimmed().isEmpty()) m_measured->setText(QStringLiteral("0"));
    return true;
}

void CConstructionValueDlg::OnAdd()
{
    if (!checkFields()) return;
    const ConstructionValueRow row = fields();
    if (m_maxLength > 0) {
        // Measures the text as JoinRows would build it without a limit. Listed rows already past
        // the limit count as well, so the question comes again for each further row.
        QList<ConstructionValueRow> all = Rows();
        QString joined;
        for (const ConstructionValueRow& r : all) joined += (joined.isEmpty() ? QString() : kSeparator) + FormatRow(r);
        const QString next = joined.isEmpty() ? FormatRow(row) : joined + kSeparator + FormatRow(row);
        if (cp932::byteLength(next) > m_maxLength &&
            MessageBoxEx(QStringLiteral("施工管理値の最大文字数を超えています。この行の設定は保存されませんが、よろしいですか"),
                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, {}, this) != IDYES)
            return;
    }
    // A row accepted over the limit is still listed; accept leaves it out when it joins the rows.
    m_list->addItem(listText(row));
    m_list->setCurrentRow(m_list->count() - 1);
    updateButtons();
}

void CConstructionValueDlg::OnChange()
{
    const int row = m_list->currentRow();
    if (row < 0 || !checkFields()) return;
    setRow(row, fields());
}

void CConstructionValueDlg::OnDelete()
{
    const int row = m_list->currentRow();
    if (row < 0) return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete m_list->takeItem(row);
    // Selects the row that moved into the gap, or else the new last one: deleting row 2 of rows 0
    // to 2 selects row 1. When the list becomes empty the fields keep their text.
    if (m_list->count() > 0) m_list->setCurrentRow(qMin(row, m_list->count() - 1));
    updateButtons();
}

void CConstructionValueDlg::OnUp()
{
    const int row = m_list->currentRow();
    if (row <= 0) return;
    m_list->insertItem(row - 1, m_list->takeItem(row));
    m_list->setCurrentRow(row - 1);
    updateButtons();
}

void CConstructionValueDlg::OnDown()
{
    const int row = m_list->currentRow();
    if (row < 0 || row + 1 >= m_list->count()) return;
    // The item is taken out before the insertion, so the index applies to the shorter list: moving
    // B in A, B, C leaves A, C, and inserting at 2 gives A, C, B.
    m_list->insertItem(row + 1, m_list->takeItem(row));
    m_list->setCurrentRow(row + 1);
    updateButtons();
}

void CConstructionValueDlg::OnSelChange()
{
    showRow(m_list->currentRow());
    updateButtons();
}

void CConstructionValueDlg::setRow(int index, const ConstructionValueRow& row) { m_list->item(index)->setText(listText(row)); }

void CConstructionValueDlg::showRow(int row)
{
    if (row < 0 || row >= m_list->count()) return;
    const QStringList f = m_list->item(row)->text().split(u'\t');
    const bool noUnit = f.size() == 3;
    m_name->setEditText(f.value(0).trimmed());
    const QString unit = noUnit ? QString() : f.value(1).trimmed();
    m_unit->setEditText(unit.isEmpty() ? kNoUnit : unit);
    m_design->setText(f.value(noUnit ? 1 : 2).trimmed());
    m_measured->setText(f.value(noUnit ? 2 : 3).trimmed());
}

void CConstructionValueDlg::updateButtons()
{
    const int n = m_list->count();
    const int row = m_list->currentRow();
    m_change->setEnabled(n > 0 && row >= 0);
    m_delete->setEnabled(n > 0 && row >= 0);
    // With 3 rows, row 0 can only move down, row 2 only up and row 1 both ways; without a
    // selection all four buttons are off.
    m_up->setEnabled(n > 1 && row > 0);
    m_down->setEnabled(n > 1 && row >= 0 && row < n - 1);
}

void CConstructionValueDlg::onEditChange(QComboBox* combo)
{
    // setEditText below emits editTextChanged again; the flag, shared by both boxes, stops that
    // from asking a second time.
    if (m_inEditChange) return;
    QString text = combo->currentText();
    const CInputChecker checker;
    if (!checker.HasForbiddenChars(text)) return;
    m_inEditChange = true;
    // Yes replaces the characters; No, or a replacement that fails, empties the box, so the text
    // as typed does not stay.
    if (MessageBoxId(IDS_FORBIDDEN_REPLACE, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES || !checker.ReplaceForbiddenCharsInPlace(&text))
        text.clear();
    combo->setEditText(text);
    combo->lineEdit()->setCursorPosition(int(text.size()));
    m_inEditChange = false;
}

void CConstructionValueDlg::accept()
{
    // Set before the base call ends exec, so GetText is ready when DoModal returns. Cancel does
    // not come here, and m_text keeps the text it was given.
    m_text = JoinRows(Rows(), m_maxLength);
    QDialog::accept();
}

bool CConstructionValueDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Escape belong to the focused control: they neither confirm nor cancel.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) return true;
    }
    return QDialog::eventFilter(watched, event);
}

#include "moc_constructionvaluedlg.cpp"
