/*
 * Shows, checks and saves the detail items of a work: two combos, two dates and two grids whose
 * rows each hold a pair of items. OnInitDialog binds the controls, prepares them and loads the
 * values; CheckInput and SaveValues later walk the same active controls. Each grid row carries its
 * storage key in hidden column 3, where -1 marks a row not stored yet. Rows removed on screen are
 * collected in m_deletedRows and leave the store only in SaveValues. Typed codes are turned into
 * names when a cell is left.
 */
#include "workdetailpage.h"

#include "codeselectdlg.h"
#include "constbranchtable.h"
#include "constructionitemstore.h"
#include "consttypetable.h"
#include "cp932.h"
#include "daoresult.h"
#include "datepickerdlg.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "profileini.h"
#include "programfolder.h"
#include "spreadsheetex.h"
#include "stringtable.h"
#include "workinfostrings.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <tuple>

namespace {
constexpr int kFieldCombo = 1051;
constexpr int kIndustryCombo = 1053;
constexpr int kWorkTypeGrid = 1118;
constexpr int kAddressGrid = 1119;
constexpr int kStartDate = 1062;
constexpr int kEndDate = 1063;
constexpr int kReturnKey = 0x0D;

QString treeTemplateFolder() { return ProgramFolder() + QStringLiteral("/XML/Tree/Template/"); }

// Trailing blanks are ignored, an empty text is no number, and just the ASCII digits count: "012 "
// passes, "12a" and full-width digits do not.
bool isDigitText(const QString& text)
{
    const QString t = TrimRight(text);
    if (t.isEmpty()) return false;
    for (QChar c : t)
        if (c < u'0' || c > u'9') return false;
    return true;
}

// "%s" of a fixed text filled in order, whatever the values hold.
QString fillPercentS(const QString& format, const QStringList& values)
{
    // The format is split before any value goes in, so a "%s" inside a value is not filled again.
    // "%s > %s" with A and B splits into "", " > " and "" and gives "A > B". A missing value
    // counts as empty.
    const QStringList parts = format.split(QStringLiteral("%s"));
    QString out = parts.value(0);
    for (int i = 1; i < parts.size(); ++i) out += values.value(i - 1) + parts[i];
    return out;
}

// Turns the key of one item of a grid row into that of the other by changing the leading item id:
// "1047,5" becomes "1048,5" and the reverse. The remaining fields stay, and an id outside the two
// pairs is returned unchanged.
QString partnerKey(const QString& key)
{
    QStringList fields = key.split(u',');
    const int item = fields.value(0).toInt();
    const int partner = item == 1047 ? 1048 : item == 1048 ? 1047 : item == 1049 ? 1050 : item == 1050 ? 1049 : item;
    fields[0] = QString::number(partner);
    return fields.join(u',');
}
}  // namespace

// Answers 0 for a standard the ini file lists and 1 otherwise. DataCount gives the number of
// entries, numbered from 1: with 2 the keys Count1 and Count2 are compared. The constructor keeps
// the answer, and OnCellLeft looks up work type codes only when it is 1.
int CWorkDetailPage::IsCategoryConvertible(qint32 standardId)
{
    const ProfileIni ini(QDir(ProgramFolder()).filePath(QStringLiteral("SpecialStandardID.ini")));
    const int count = ini.intValue(QStringLiteral("NotConv_CategoryID"), QStringLiteral("DataCount"), 0);
    for (int n = 1; n <= count; ++n)
        if (ini.intValue(QStringLiteral("NotConv_CategoryIDData"), QStringLiteral("Count%1").arg(n), 0) == standardId) return 0;
    return 1;
}

CWorkDetailPage::CWorkDetailPage(const WorkInfoContext* context, QWidget* parent)
    : CItemBoundPage(context, parent), m_workTypes(new CSpreadSheetEx), m_addresses(new CSpreadSheetEx)
{
    m_convertCodes = IsCategoryConvertible(context ? context->standardId : 0);
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("工事件名等"));
    auto* g = new QGridLayout(group);
    // The combos are editable, so a value that is not in the code table can still be typed and
    // shown.
    const auto addCombo = [&](int label, int id, const char* text, int row) {
        auto* combo = put(id, new QComboBox);
        combo->setEditable(true);
        combo->setObjectName(QString::number(id));
        g->addWidget(put(label, new QLabel(QString::fromUtf8(text))), row, 0);
        g->addWidget(combo, row, 1, 1, 2);
    };
    addCombo(1050, kFieldCombo, "工事分野", 0);
    addCombo(1052, kIndustryCombo, "工事業種", 1);
    const auto addGrid = [&](int label, int id, CSpreadSheetEx* grid, int button, const char* text, int row) {
        grid->setObjectName(QString::number(id));
        g->addWidget(put(label, new QLabel(QString::fromUtf8(text))), row, 0);
        g->addWidget(put(id, grid), row, 1);
        g->addWidget(put(button, new QPushButton(QStringLiteral("参照"))), row, 2, Qt::AlignTop);
    };
    addGrid(1054, kWorkTypeGrid, m_workTypes, 1055, "工種-工法型式", 2);
    addGrid(1056, kAddressGrid, m_addresses, 1057, "住所情報\n(住所コード/住所)", 3);
    const auto addDate = [&](int label, int id, int button, const char* text, int row) {
        auto* edit = put(id, new QLineEdit);
        edit->setObjectName(QString::number(id));
        // A typed date shows as the calendar writes it once the field is left.
        connect(edit, &QLineEdit::editingFinished, this, [this, edit] {
            DbDateTime date;
            // A text that is no date stays as typed, so the user can correct it instead of losing
            // it.
            if (ParseDateText(edit->text(), m_dateSeparator, &date)) {
                const QString shown = DateText(date.year, date.month, date.day, m_dateSeparator);
                if (shown != edit->text()) edit->setText(shown);
            }
        });
        edit->setMaximumWidth(120);
        auto* h = new QHBoxLayout;
        h->addWidget(edit);
        h->addWidget(put(button, new QPushButton(QStringLiteral("▼"))));
        h->addStretch(1);
        g->addWidget(put(label, new QLabel(QString::fromUtf8(text))), row, 0);
        g->addLayout(h, row, 1, 1, 2);
    };
    addDate(1058, kStartDate, 1059, "工期開始日", 4);
    addDate(1060, kEndDate, 1064, "工期終了日", 5);
    g->setColumnStretch(1, 1);
    g->setRowStretch(2, 1);
    g->setRowStretch(3, 1);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);

    // Each entry ties item ids to the control that shows them and to the label and button beside
    // it. A grid stands for two items, the first in column 1 and the second in column 2.
    addEntry({{1045}, {kFieldCombo}, {1050}});
    addEntry({{1046}, {kIndustryCombo}, {1052}});
    addEntry({{1047, 1048}, {kWorkTypeGrid}, {1054, 1055}});
    addEntry({{1049, 1050}, {kAddressGrid}, {1056, 1057}});
    addEntry({{1010}, {kStartDate}, {1058, 1059}});
    addEntry({{1011}, {kEndDate}, {1060, 1064}});
    m_fixedLabels = {1054, 1056};
    setGuidanceKey(kFieldCombo, 1045);
    setGuidanceKey(kIndustryCombo, 1046);
    setGuidanceKey(kStartDate, 1010);
    setGuidanceKey(kEndDate, 1011);

    connect(static_cast<QPushButton*>(item(1055)), &QPushButton::clicked, this, &CWorkDetailPage::OnWorkTypeReference);
    connect(static_cast<QPushButton*>(item(1057)), &QPushButton::clicked, this, &CWorkDetailPage::OnAddressReference);
    connect(static_cast<QPushButton*>(item(1059)), &QPushButton::clicked, this, [this] { OnDateButton(kStartDate); });
    connect(static_cast<QPushButton*>(item(1064)), &QPushButton::clicked, this, [this] { OnDateButton(kEndDate); });
    for (CSpreadSheetEx* grid : {m_workTypes, m_addresses}) {
        const qint32 first = grid == m_workTypes ? 1047 : 1049;
        // Return adds a row only if the cursor is in column 2 of the last row and both cells there
        // are filled; AddGridRow makes that test because of the true argument.
        connect(grid, &CGridControl::keyUp, this, [this, grid, first](int key, int) {
            if (key == kReturnKey) AddGridRow(first, grid, true);
        });
        connect(grid, &CGridControl::leaveCell, this, [this, grid](int col, int row, int, int, bool*) { OnCellLeft(grid, col, row); });
        connect(grid, &CGridControl::editMode, this, [this, first](int col, int, int mode, bool) {
            if (mode != 1) return;
            RefreshLabels();
            // The second item of a grid has the id after the first, so column 2 shows the guidance
            // of 1048 or 1050.
            ShowGuidance(col == 1 ? first : first + 1);
        });
    }
}

// The dateFormat text is used as the separator between year, month and day. An empty one keeps the
// separator already set.
int CWorkDetailPage::SetStandardFormat(qint16 kind, const QString& dateFormat)
{
    m_referenceDataKind = kind;
    if (!dateFormat.isEmpty()) m_dateSeparator = cp932::cutToBytes(dateFormat, 255);
    return 0;
}

// LoadValues has to come last: fillCombos blanks the edit texts and setupGrid sets the row count
// to 0, so either would wipe loaded values.
void CWorkDetailPage::OnInitDialog()
{
    BindItemControls();
    fillCombos();
    setupGrid(m_workTypes, 1047, 1048);
    setupGrid(m_addresses, 1049, 1050);
    LoadValues();
}

void CWorkDetailPage::fillCombos()
{
    // One lambda serves both code tables, which share the same calls but not a type. If the table
    // cannot be opened the list stays empty and the combo can still be typed into. A failed read
    // ends the loop but keeps the names already added.
    const auto fill = [](auto& table, QComboBox* combo) {
        table.SetFolder(treeTemplateFolder());
        if (table.OpenCodes(dbOpenSnapshot, dbReadOnly) != 0) return;
        const int count = table.GetRecordCount();
        for (int i = 0; i < count; ++i) {
            CodeNameRecord record;
            if (table.ReadCode(&record) != 0) break;
            combo->addItem(record.Name);
            if (table.MoveNext() != 0) break;
        }
        table.CloseRecordset(1);
        // Adding the first entry to an empty combo makes it current, which would pass for a stored
        // value; the text is therefore blanked.
        combo->setEditText(QString());
    };
    if (IsActive(kFieldCombo)) {
        CConstBranchTable t;
        fill(t, static_cast<QComboBox*>(item(kFieldCombo)));
    }
    if (IsActive(kIndustryCombo)) {
        CConstTypeTable t;
        fill(t, static_cast<QComboBox*>(item(kIndustryCombo)));
    }
}

// Two numberings meet here. SetColWidth counts the row header as 0 and the data columns from 1,
// while setColumnWidth and the header view count data columns from 0. A visible width of 300 with
// share 30 gives column 1 90 pixels.
void CWorkDetailPage::setColumnWidths(CSpreadSheetEx* grid, int share)
{
    // No row headers; column 1 takes its share of the visible width, column 2 the rest, the key
    // column is hidden.
    grid->SetColWidth(0, 0);
    grid->SetColWidth(3, 0);
    grid->setColumnWidth(0, grid->viewport()->width() * share / 100);
    grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void CWorkDetailPage::resizeEvent(QResizeEvent* event)
{
    CItemBoundPage::resizeEvent(event);
    // Column 1 has a fixed pixel width, so its share is worked out again on each resize. A grid
    // that setupGrid has not given three columns is left alone.
    for (CSpreadSheetEx* grid : {m_workTypes, m_addresses})
        if (grid->GetMaxCols() == 3) setColumnWidths(grid, grid == m_workTypes ? 50 : 30);
}

// Row 0 is the heading and takes the item names of the standard. If just one of the two items is
// defined, the other column gets an empty heading; if neither is, the grid is not set up at all.
void CWorkDetailPage::setupGrid(CSpreadSheetEx* grid, qint32 first, qint32 second)
{
    if (!definition(first) && !definition(second)) return;
    grid->SetMaxCols(3);
    grid->SetMaxRows(0);
    for (int col = 1; col <= 2; ++col) {
        const ItemDefinition* def = definition(col == 1 ? first : second);
        grid->SetCol(col);
        grid->SetRow(0);
        grid->SetText(def ? def->ItemName : QString());
    }
    setColumnWidths(grid, grid == m_workTypes ? 50 : 30);
}

// Returns 2 without a store. Active controls are named by their control id; the grids load row by
// row, the others through the items of their entry.
int CWorkDetailPage::LoadValues()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        if (key == kWorkTypeGrid) loadGrid(m_workTypes, 1047, 1048, false);
        else if (key == kAddressGrid) loadGrid(m_addresses, 1049, 1050, true);
        else if (const ItemControlEntry* e = entryOf(key))
            for (qint32 id : e->items)
                if (const ItemDefinition* def = definition(id)) setControlText(key, loadItemText(*def));
    }
    return 0;
}

void CWorkDetailPage::loadGrid(CSpreadSheetEx* grid, qint32 first, qint32 second, bool address)
{
    // Address codes stored as numbers are shown with five digits.
    loadItemGrid(grid, {first, second}, 3, QString::number(first) + QStringLiteral(",-1"), 0, [address](const ItemDefinition&, qint32 v) {
        if (!address) return QString::number(v);
        return v > 0 ? QString::number(v).rightJustified(5, u'0') : QString();
    });
    setColumnWidths(grid, grid == m_workTypes ? 50 : 30);
}

// Returns 0 when a row was added, 1 when the last-row test refused it and 2 without a grid. Pass
// false for lastRowTest to add a row whatever the cursor and the last row hold.
int CWorkDetailPage::AddGridRow(qint32 itemId, CSpreadSheetEx* grid, bool lastRowTest)
{
    if (!grid) return 2;
    const int last = grid->GetMaxRows();
    if (lastRowTest) {
        if (grid->GetActiveCol() != 2 || grid->GetActiveRow() != last) return 1;
        for (int col = 1; col <= 2; ++col)
            if (TrimRight(grid->CellText(col, last)).isEmpty()) return 1;
    }
    grid->SetMaxRows(last + 1);
    for (int col = 1; col <= 3; ++col) grid->CGridControl::SetCellType(col, last + 1, CGridControl::CellEdit);
    // A key ending in -1 marks the row as not stored; DeleteGridRow and saveGridRows then know
    // there is nothing to delete for it.
    grid->SetCellText(3, last + 1, QString::number(itemId) + QStringLiteral(",-1"));
    setColumnWidths(grid, grid == m_workTypes ? 50 : 30);
    grid->SetActiveCell(1, last + 1);
    // Looks up a code typed into the row just finished, now that the cursor has been moved on to
    // the new row.
    if (grid == m_workTypes && last >= 1) OnCellLeft(grid, 2, last);
    return 0;
}

// Works on the active row, so callers set the active cell first. A single row is just emptied,
// with two or three rows the row is emptied and gets a fresh key, and from four rows on it is
// really removed, so deleting never takes a grid below three rows it already had.
void CWorkDetailPage::DeleteGridRow(CSpreadSheetEx* grid)
{
    const int rows = grid->GetMaxRows();
    const int row = qBound(1, grid->GetActiveRow(), qMax(1, rows));
    const qint32 first = grid == m_workTypes ? 1047 : 1049;
    if (rows < 2) {
        // The key stays in column 3: saveGridRows finds the blank row with a stored key and queues
        // the deletion then.
        grid->SetCellText(1, row, QString());
        grid->SetCellText(2, row, QString());
        return;
    }
    const QString key = grid->CellText(3, row);
    // mid(1) leaves the item id out of the test: "1047,-1" gives "-1", so that row was not stored
    // and nothing is queued. For a stored row both item keys are queued.
    if (!key.isEmpty() && !key.split(u',').mid(1).contains(QStringLiteral("-1"))) m_deletedRows << key << partnerKey(key);
    if (rows < 4) {
        for (int col = 1; col <= 2; ++col) grid->SetCellText(col, row, QString());
        grid->SetCellText(3, row, QString::number(first) + QStringLiteral(",-1"));
    } else {
        grid->DeleteRow(row);
        if (grid->GetMaxRows() <= 3) grid->SetProp6E(CGridControl::ScrollNone);
        setColumnWidths(grid, grid == m_workTypes ? 50 : 30);
    }
}

// Searches upward from the bottom, so gaps are not reused: with rows 1 and 3 of three filled the
// answer is 4. The result can lie one past the last row, and the caller must then add it.
int CWorkDetailPage::nextFreeRow(CSpreadSheetEx* grid, int col) const
{
    for (int row = grid->GetMaxRows(); row >= 1; --row)
        if (!grid->CellText(col, row).isEmpty()) return row + 1;
    return 1;
}

// Replaces a typed code by its name. Texts that are not pure digits are left alone, so names typed
// by hand stay. The heading row and the hidden key column are ignored.
void CWorkDetailPage::OnCellLeft(CSpreadSheetEx* grid, int col, int row)
{
    if (row < 1 || (col != 1 && col != 2)) return;
    CCodeSelectDlg dlg(this);
    dlg.SetCodeSystem(m_referenceDataKind);
    QStringList names;
    if (grid == m_workTypes) {
        if (m_convertCodes != 1) return;
        const QString code = TrimRight(grid->CellText(col, row));
        if (!isDigitText(code)) return;
        if (col == 1) {
            dlg.SetSourceKind(5);
            dlg.SetSelectionList({code});
            if (dlg.LookupCodes() == 0) dlg.GetResultList(&names);
            if (!names.isEmpty()) grid->SetCellText(1, row, names.first());
            else grid->SetCellText(2, row, QString());
        } else {
            dlg.SetSourceKind(6);
            // The text of column 1 goes along with the code. One name as result fills just column
            // 2; two or more mean that the first two replace both columns.
            dlg.SetSelectionList({grid->CellText(1, row), code});
            if (dlg.LookupCodes() == 0) dlg.GetResultList(&names);
            if (names.size() == 1) grid->SetCellText(2, row, names.first());
            else if (names.size() >= 2) {
                grid->SetCellText(1, row, names[0]);
                grid->SetCellText(2, row, names[1]);
            }
        }
    } else if (grid == m_addresses && col == 1) {
        const QString code = TrimRight(grid->CellText(1, row));
        if (!isDigitText(code)) return;
        dlg.SetSourceKind(2);
        // The address code goes in as two parts: "01234" becomes "01" and "234". The names found
        // are joined without a separator.
        dlg.SetSelectionList({code.left(2), code.mid(2)});
        if (dlg.LookupCodes() == 0) dlg.GetResultList(&names);
        if (!names.isEmpty()) grid->SetCellText(2, row, names.join(QString()));
    }
}

// The row is taken before the dialog opens and is the one written afterwards. Row 0 is the
// heading, so without an active data row the choice is dropped. If the result has a single name,
// column 2 is emptied.
void CWorkDetailPage::OnWorkTypeReference()
{
    const int row = m_workTypes->GetActiveRow();
    CCodeSelectDlg dlg(this);
    dlg.SetSourceKind(1);
    dlg.SetTitles(StringTable::text(IDS_WORKTYPE_SELECT_TITLE), StringTable::text(IDS_WORKTYPE_SELECT_PROMPT));
    dlg.SetCodeSystem(m_referenceDataKind);
    dlg.SetInitialName(m_workTypes->CellText(m_workTypes->GetActiveCol(), row));
    QStringList names;
    // 選択 with no entry chosen leaves the row as it was.
    if (dlg.DoModal() == CCodeSelectDlg::kResultChosen && row >= 1 && dlg.GetResultList(&names) == 0 && !names.isEmpty()) {
        m_workTypes->SetCellText(1, row, names.value(0));
        m_workTypes->SetCellText(2, row, names.value(1));
    }
    RefreshLabels();
}

void CWorkDetailPage::OnAddressReference()
{
    const int row = m_addresses->GetActiveRow();
    const QString code = m_addresses->CellText(1, row);
    CCodeSelectDlg dlg(this);
    // Splits the code as OnCellLeft does, so the dialog starts from the address in the row; the
    // chosen parts are joined again below.
    dlg.SetSelectionList({code.left(2), code.mid(2)});
    dlg.SetSourceKind(2);
    dlg.SetTitles(StringTable::text(IDS_ADDRESS_SELECT_TITLE), StringTable::text(IDS_ADDRESS_SELECT_PROMPT));
    dlg.SetCodeSystem(m_referenceDataKind);
    QStringList codes, names;
    if (dlg.DoModal() == CCodeSelectDlg::kResultChosen && row >= 1 && dlg.GetResultList(&names) == 0 && !names.isEmpty()) {
        dlg.GetSelectionList(&codes);
        m_addresses->SetCellText(1, row, codes.join(QString()));
        m_addresses->SetCellText(2, row, names.join(QString()));
    }
    RefreshLabels();
}

void CWorkDetailPage::OnDateButton(int edit)
{
    const QString text = controlText(edit);
    DatePickerDlg picker(this);
    DbDateTime date;
    // If the field holds no valid date, the picker keeps its own starting date.
    if (ParseDateText(text, m_dateSeparator, &date)) picker.SetDate(date.year, date.month, date.day);
    QWidget* button = item(edit == kStartDate ? 1059 : 1064);
    const QPoint centre = button->mapToGlobal(button->rect().center());
    picker.SetPosition(centre.x(), centre.y());
    if (picker.exec() == QDialog::Accepted) {
        int y = 0, m = 0, d = 0;
        if (picker.GetDate(&y, &m, &d))
            setControlText(edit, DateText(y, m, d, m_dateSeparator));
    }
    RefreshLabels();
}

// Stops at the first cell that fails, makes it the active cell and returns 2. Empty cells and
// columns without a definition are skipped, so a half-filled row passes here.
int CWorkDetailPage::checkGrid(CSpreadSheetEx* grid, qint32 first, qint32 second)
{
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        for (int col = 1; col <= 2; ++col) {
            const ItemDefinition* def = definition(col == 1 ? first : second);
            // The same cut as in saveGridRows, so the text checked is the text that will be saved.
            const QString text = cp932::cutToBytes(grid->CellText(col, row), 1023);
            if (!def || text.isEmpty()) continue;
            if (checkItemText(grid, *def, text, [&](const QString& t) { grid->SetCellText(col, row, t); }) != 0) {
                grid->SetActiveCell(col, row);
                return 2;
            }
        }
    return 0;
}

// Returns 0 when all active controls pass and 2 at the first problem or without a store. The order
// of the two dates is tested last, after each has been checked on its own.
int CWorkDetailPage::CheckInput()
{
    if (!m_store) return 2;
    for (int key : m_active) {
        if (key == kWorkTypeGrid || key == kAddressGrid) {
            if (checkGrid(key == kWorkTypeGrid ? m_workTypes : m_addresses, key == kWorkTypeGrid ? 1047 : 1049,
                          key == kWorkTypeGrid ? 1048 : 1050) != 0)
                return 2;
            continue;
        }
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items) {
            const ItemDefinition* def = definition(id);
            if (!def) continue;
            const QString text = controlText(key);
            const bool blank = TrimRight(text).isEmpty();
            // checkItemText may hand back a changed text, which the callback writes into the
            // control. Unlike in the grids, a blank text is checked too and reported as blank.
            if (checkItemText(item(key), *def, text, [&](const QString& t) { setControlText(key, t); }, -1, blank) != 0) return 2;
        }
    }
    if (IsActive(kStartDate) && IsActive(kEndDate) && !controlText(kStartDate).isEmpty() && !controlText(kEndDate).isEmpty()) {
        DbDateTime start, end;
        ParseDateText(controlText(kStartDate), m_dateSeparator, &start);
        ParseDateText(controlText(kEndDate), m_dateSeparator, &end);
        // std::tie compares year, then month, then day: 2024-03-31 against 2024-04-01 is decided
        // by the month. Equal dates are accepted.
        if (std::tie(start.year, start.month, start.day) > std::tie(end.year, end.month, end.day)) {
            const ItemDefinition* s = definition(1010);
            const ItemDefinition* f = definition(1011);
            MessageBoxEx(fillPercentS(StringTable::text(IDS_DATE_ORDER),
                                      {s ? s->ItemName : QStringLiteral("工期開始日"), f ? f->ItemName : QStringLiteral("工期終了日")}),
                         MB_OK | MB_ICONWARNING, {}, this);
            return 2;
        }
    }
    return 0;
}

// Goes up from the bottom and stops at the first row with content, or when three rows are left.
// Blank rows between filled ones stay here and are handled by saveGridRows.
void CWorkDetailPage::removeEmptyTrailingRows()
{
    for (CSpreadSheetEx* grid : {m_workTypes, m_addresses})
        while (grid->GetMaxRows() > 3 && WithoutBlanks(grid->CellText(1, grid->GetMaxRows())).isEmpty() &&
               WithoutBlanks(grid->CellText(2, grid->GetMaxRows())).isEmpty()) {
            // DeleteGridRow takes the active row, so the last one is made active first.
            grid->SetActiveCell(1, grid->GetMaxRows());
            const int before = grid->GetMaxRows();
            DeleteGridRow(grid);
            // Ends the loop if nothing was removed; otherwise it would run forever on the same
            // row.
            if (grid->GetMaxRows() == before) break;
        }
}

int CWorkDetailPage::saveGridRows(CSpreadSheetEx* grid, qint32 first)
{
    // The grid keeps empty rows to type into; they are no occurrence of the work's data. An
    // empty row that was stored before goes with the other deleted rows.
    int result = 0;
    for (int row = 1; row <= grid->GetMaxRows(); ++row) {
        QString key = grid->CellText(3, row);
        if (WithoutBlanks(grid->CellText(1, row)).isEmpty() && WithoutBlanks(grid->CellText(2, row)).isEmpty()) {
            if (!key.isEmpty() && !key.split(u',').mid(1).contains(QStringLiteral("-1"))) {
                m_deletedRows << key << partnerKey(key);
                // With the fresh key a later save does not queue the same row again.
                grid->SetCellText(3, row, QString::number(first) + QStringLiteral(",-1"));
            }
            continue;
        }
        for (int col = 1; col <= 2; ++col) {
            if (!definition(first + col - 1)) continue;
            // The key is passed by pointer and written back to column 3, so column 2 is saved with
            // whatever key column 1 left, and the next save finds it too. A failed cell does not
            // stop the remaining ones.
            if (saveKeyedItemText(first + col - 1, cp932::cutToBytes(grid->CellText(col, row), 1023), &key) != 0) {
                result = 2;
                continue;
            }
            grid->SetCellText(3, row, key);
        }
    }
    return result;
}

// Returns 2 without a store, 1 when something failed and 0 otherwise. A failure does not end the
// run, so the other values are still saved.
int CWorkDetailPage::SaveValues()
{
    if (!m_store) return 2;
    // Must come before the deletions below, because it adds the keys of stored rows it removes to
    // m_deletedRows; saveGridRows adds more.
    removeEmptyTrailingRows();
    int result = 0;
    for (int key : m_active) {
        if (key == kWorkTypeGrid || key == kAddressGrid) {
            CSpreadSheetEx* grid = key == kWorkTypeGrid ? m_workTypes : m_addresses;
            const qint32 first = key == kWorkTypeGrid ? 1047 : 1049;
            if (saveGridRows(grid, first) != 0) result = 1;
            continue;
        }
        const ItemControlEntry* e = entryOf(key);
        if (!e) continue;
        for (qint32 id : e->items)
            if (definition(id) && saveKeyedItemText(id, controlText(key), nullptr) != 0) result = 1;
    }
    if (!m_deletedRows.isEmpty()) {
        // A row's partner names the same stored row, gone with the first.
        const QStringList rows = m_deletedRows;
        // The list is emptied before the call, so each queued key is handed over for deletion
        // once.
        m_deletedRows.clear();
        if (deleteKeyedRows(rows) != 0) result = 1;
    }
    return result;
}

// The first value for a grid empties it, later ones are appended below the last filled cell of
// their column. The columns fill independently: the second 1047 and the second 1048 meet in row 2
// as long as no value was empty.
void CWorkDetailPage::putMediaValue(CSpreadSheetEx* grid, qint32 firstItem, int col, const QString& value)
{
    bool& cleared = grid == m_workTypes ? m_mediaClearedWorkTypes : m_mediaClearedAddresses;
    if (!cleared) {
        cleared = true;
        // Runs from the bottom so that removals do not shift rows still to come. Five rows lose
        // rows 5 and 4, and rows 3 to 1 are emptied. Stored rows remain in the store until
        // SaveValues.
        for (int row = grid->GetMaxRows(); row >= 1; --row) {
            grid->SetActiveCell(1, row);
            DeleteGridRow(grid);
        }
    }
    const int row = nextFreeRow(grid, col);
    // nextFreeRow is at most one past the end, so adding a single row is enough.
    if (row > grid->GetMaxRows()) AddGridRow(firstItem, grid, false);
    grid->SetCellText(col, row, value);
}

int CWorkDetailPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    // Reset for each import, so that a second import replaces the rows of the first instead of
    // adding to them.
    m_mediaClearedWorkTypes = m_mediaClearedAddresses = false;
    return applyMediaValues(media, [&](qint32 id, const QString& text) {
        const QString value = TrimRight(text);
        switch (id) {
        case 1010:
        case 1011:
            // The value is cut by position: 20240401 with separator "/" becomes 2024/04/01.
            setControlText(id == 1010 ? kStartDate : kEndDate,
                           value.left(4) + m_dateSeparator + value.mid(4, 2) + m_dateSeparator + value.mid(6, 2));
            break;
        case 1045:
        case 1046: {
            auto* combo = static_cast<QComboBox*>(item(id == 1045 ? kFieldCombo : kIndustryCombo));
            bool ok = false;
            const int n = value.toInt(&ok);
            // A number counts the combo's entries from 1, so 3 selects index 2. This relies on
            // fillCombos keeping the order of the code table. Anything else, or a number beyond
            // the list, is shown as text.
            if (ok && n >= 1 && n <= combo->count()) combo->setCurrentIndex(n - 1);
            else combo->setEditText(text);
            break;
        }
        case 1047:
        case 1049: putMediaValue(id == 1047 ? m_workTypes : m_addresses, id, 1, value); break;
        case 1050: putMediaValue(m_addresses, 1049, 2, value); break;
        case 1048: {
            putMediaValue(m_workTypes, 1047, 2, value);
            if (value.isEmpty()) break;
            CCodeSelectDlg dlg(this);
            dlg.SetSourceKind(6);
            dlg.SetCodeSystem(m_referenceDataKind);
            // The first part is left empty because just the second item is known here; a result of
            // two names then supplies both columns.
            dlg.SetSelectionList({QString(), value});
            QStringList names;
            if (dlg.LookupCodes() == 0) dlg.GetResultList(&names);
            if (names.size() >= 2) {
                // The value just written is the lowest filled cell of column 2, so the row before
                // the next free one is its row.
                const int row = nextFreeRow(m_workTypes, 2) - 1;
                m_workTypes->SetCellText(1, row, names[0]);
                m_workTypes->SetCellText(2, row, names[1]);
            }
            break;
        }
        default: break;
        }
    });
}

QString CWorkDetailPage::labelFieldText(int labelId)
{
    // These two labels belong to grids, so their text is gathered from both visible columns; the
    // other labels are left to the base class.
    if (labelId == 1054 || labelId == 1056) return gridFieldText(labelId == 1054 ? m_workTypes : m_addresses, 2);
    return CItemBoundPage::labelFieldText(labelId);
}

#include "moc_workdetailpage.cpp"
