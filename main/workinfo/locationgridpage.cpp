/*
 * Lays out the geodetic list, two grids and the coordinate rows, and gives the inherited load,
 * check and save steps their grid handling. The constructor registers the entries in a fixed
 * order, and the hooks claim just the two grid keys, leaving the others to the base class. Hidden
 * column 5 ties a grid row to its stored rows; deleting a stored row only queues its keys in
 * m_rowDeletions, and afterSave hands them over once the values are written.
 */
#include "locationgridpage.h"

#include "constructionitemstore.h"
#include "cp932.h"
#include "daoresult.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "spreadsheetex.h"
#include "workinfostrings.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kStationGrid = 1121;
constexpr int kMarkGrid = 1122;
constexpr int kLocationEnter = 0x0D;
constexpr quint32 kLocationHeaderFace = 0xF0F0F0;

// The row part decides, whatever the item number: "1028,2" splits into 1028 and 2 and counts as
// stored, "1028,-1" does not. An empty key gives a single field and is not stored either.
bool isStoredLocationRow(const QString& keyText)
{
    const QStringList fields = keyText.split(u',');
    return fields.size() > 1 && !fields.mid(1).contains(QStringLiteral("-1"));
}
}  // namespace

CLocationGridPage::CLocationGridPage(const WorkInfoContext* context, QWidget* parent)
    : CLocationFacilityPage(context, parent, NoLayout{}), m_stations(new CSpreadSheetEx), m_marks(new CSpreadSheetEx)
{
    auto* outer = new QVBoxLayout(this);
    auto* place = new QGroupBox(QStringLiteral("場所情報"));
    auto* pg = new QGridLayout(place);
    auto* list = put(1065, new QComboBox);
    list->addItems({QStringLiteral("00"), QStringLiteral("01")});
    // Qt selects the first entry when an empty combo box is filled, so -1 is needed to begin with
    // no choice.
    list->setCurrentIndex(-1);
    list->setObjectName(QStringLiteral("1065"));
    pg->addWidget(put(1064, new QLabel(QStringLiteral("測地系"))), 0, 0);
    pg->addWidget(list, 0, 1);
    pg->addWidget(put(1066, new QLabel(QStringLiteral("「00」日本測地系  「01」世界測地系"))), 0, 2);
    pg->setColumnStretch(2, 1);
    pg->addWidget(put(1117, new QLabel(QStringLiteral("測点情報"))), 1, 0, 1, 3);
    m_stations->setObjectName(QString::number(kStationGrid));
    pg->addWidget(put(kStationGrid, m_stations), 2, 0, 1, 3);
    pg->addWidget(put(1118, new QLabel(QStringLiteral("距離標情報"))), 3, 0, 1, 3);
    m_marks->setObjectName(QString::number(kMarkGrid));
    pg->addWidget(put(kMarkGrid, m_marks), 4, 0, 1, 3);
    pg->setRowStretch(2, 1);
    pg->setRowStretch(4, 1);
    auto* bounds = new QGroupBox(QStringLiteral("境界座標"));
    addCoordinateRows(new QGridLayout(bounds));
    pg->addWidget(bounds, 5, 0, 1, 3);
    outer->addWidget(place, 1);
    addGuidanceArea(outer);
    setGuidanceKey(1065, 1061);

    // In the page's order of loading, checking and saving.
    for (int key : {1092, kMarkGrid, kStationGrid, 1071, 1065, 1085, 1078}) {
        // What no branch claims, 1092, 1071, 1085 and 1078, goes to addCoordinateEntry as the key
        // of a degrees edit.
        if (key == kStationGrid) addEntry({{1028, 1029, 1030, 1031}, {kStationGrid}, {1117}});
        else if (key == kMarkGrid) addEntry({{1032, 1033, 1034, 1035}, {kMarkGrid}, {1118}});
        else if (key == 1065) addEntry({{1061}, {1065}, {1064, 1066}});
        else addCoordinateEntry(key);
    }
    m_fixedLabels = {1117, 1118};

    for (CSpreadSheetEx* grid : {m_stations, m_marks}) {
        grid->installEventFilter(this);
        connect(grid, &CGridControl::keyUp, this, [this, grid](int key, int) {
            if (key == kLocationEnter) AddGridRow(grid);
        });
        connect(grid, &CGridControl::editMode, this, [this, grid](int col, int, int mode, bool) {
            if (mode != 1) return;
            RefreshLabels();
            // Columns 1 to 4 map to consecutive items: column 3 of the station grid gives 1028 + 3
            // - 1 = 1030. The clamp keeps key column 5 on the fourth item instead of running into
            // the next grid's items.
            ShowGuidance(firstItem(grid) + qBound(1, col, 4) - 1);
        });
    }
}

CSpreadSheetEx* CLocationGridPage::gridOf(int key) const
{
    return key == kStationGrid ? m_stations : key == kMarkGrid ? m_marks : nullptr;
}

qint32 CLocationGridPage::firstItem(CSpreadSheetEx* grid) const { return grid == m_stations ? 1028 : 1032; }

// setUpGrid has to come before LoadValues: it creates the five columns, and column 5 must exist
// when loading writes the key texts.
void CLocationGridPage::OnInitDialog()
{
    BindItemControls();
    setUpGrid(m_stations);
    setUpGrid(m_marks);
    LoadValues();
}

bool CLocationGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize)
        for (CSpreadSheetEx* grid : {m_stations, m_marks})
            if (watched == grid && grid->GetMaxCols() == 5) fitGridColumns(grid);
    return CLocationFacilityPage::eventFilter(watched, event);
}

// Shares the grid's width equally among the value columns and hides column 0 and the last column,
// the key text, with width 0. With 5 columns and 40 units, each of the four gets 40 / 4 - 0.1 =
// 9.9; a grid too narrow is held at 0 rather than a negative width.
void CLocationGridPage::fitGridColumns(CSpreadSheetEx* grid)
{
    int twips = 0, height = 0;
    grid->InvokeF0(&twips, &height);
    float units = 0;
    grid->Invoke10E(twips, &units);
    const int cols = grid->GetMaxCols();
    grid->SetColWidth(0, 0);
    for (int col = 1; col < cols; ++col) grid->SetColWidth(col, qMax(0.0, units / (cols - 1) - 0.1));
    grid->SetColWidth(cols, 0);
}

void CLocationGridPage::setUpGrid(CSpreadSheetEx* grid)
{
    const qint32 first = firstItem(grid);
    QList<const ItemDefinition*> defs;
    for (qint32 id = first; id < first + 4; ++id)
        if (const ItemDefinition* def = definition(id)) defs << def;
    if (defs.isEmpty()) return;
    grid->SetMaxCols(5);
    grid->SetMaxRows(0);
    grid->SetProp6E(CGridControl::ScrollNone);
    grid->SetProp74(2);
    grid->SetProp30(true);
    grid->SetProp31(true);
    grid->SetProp2E(5);
    fitGridColumns(grid);
    for (int k = 1; k <= defs.size(); ++k) {
        grid->SetCol(k);
        grid->SetRow(0);
        grid->SetCellType(CGridControl::CellStatic);
        grid->SetPropD7(1);
        grid->SetBackColor(kLocationHeaderFace);
        grid->SetPropA8(2);
        grid->SetProp118(2);
        grid->SetText(defs[k - 1]->ItemName);
    }
}

bool CLocationGridPage::loadGridEntry(int key)
{
    CSpreadSheetEx* grid = gridOf(key);
    if (!grid) return false;
    loadGrid(grid);
    return true;
}

void CLocationGridPage::loadGrid(CSpreadSheetEx* grid)
{
    const qint32 first = firstItem(grid);
    const QString added = QString::number(grid == m_stations ? 1028 : 1033) + QStringLiteral(",-1");
    loadItemGrid(grid, {first, first + 1, first + 2, first + 3}, 5, added, 256, [](const ItemDefinition& def, qint32 v) {
        const int c = def.EnableInputCharCount;
        // A negative count asks for zero padding to that many characters, the minus sign included:
        // for -4, 7 becomes "0007" and -7 becomes "-007". Widening to 64 bits before negating
        // keeps the smallest 32-bit value from overflowing.
        if (c < 0) return v < 0 ? QStringLiteral("-") + QString::number(-qint64(v)).rightJustified(-c - 1, u'0') : QString::number(v).rightJustified(-c, u'0');
        // Padded with spaces on the left: with a count of 5, 12 gets three spaces in front. Longer
        // numbers are not cut.
        if (def.DataType == 4) return QString::number(v).rightJustified(c, u' ');
        return QString::number(v);
    });
    if (grid->GetMaxRows() > 3) fitGridColumns(grid);
}

// A grid with no row or one row never grows this way. Static cells do not count as missing input,
// and the loop bound leaves out key column 5.
int CLocationGridPage::AddGridRow(CSpreadSheetEx* grid)
{
    const int r = grid->GetMaxRows();
    if (r <= 1 || grid->GetActiveRow() != r || grid->GetActiveCol() != 4) return 1;
    for (int col = 1; col < grid->GetMaxCols(); ++col)
        if (grid->CellTypeAt(col, r) != CGridControl::CellStatic && TrimRight(grid->CellText(col, r)).isEmpty()) return 1;
    grid->SetMaxRows(r + 1);
    for (int col = 1; col <= 5; ++col) {
        grid->CGridControl::SetCellType(col, r + 1, CGridControl::CellEdit);
        grid->SetCellMaxLength(col, r + 1, 256);
    }
    // Marks the new row as not stored, so deleting it before a save queues nothing.
    grid->SetCellText(5, r + 1, QString::number(firstItem(grid)) + QStringLiteral(",-1"));
    grid->SetProp6E(CGridControl::ScrollVertical);
    fitGridColumns(grid);
    grid->SetActiveCell(1, r + 1);
    return 0;
}

// A grid row stands for four stored rows, one per item with the same row part, so any one key is
// expanded to all four: "1029,2" queues "1028,2", "1029,2", "1030,2" and "1031,2". A key whose
// item is outside both groups queues nothing.
void CLocationGridPage::queueRowDeletion(const QString& keyText)
{
    const QStringList fields = keyText.split(u',');
    const qint32 id = fields.value(0).toInt();
    qint32 first = 0;
    if (id >= 1028 && id <= 1031) first = 1028;
    else if (id >= 1032 && id <= 1035) first = 1032;
    else return;
    for (qint32 item = first; item < first + 4; ++item) m_rowDeletions << (QStringList{QString::number(item)} + fields.mid(1)).join(u',');
}

// Takes the active row out of the grid at once, while its stored rows wait in the queue until
// afterSave. Does nothing at three rows or fewer, or when the active row is outside the grid.
void CLocationGridPage::DeleteGridRow(CSpreadSheetEx* grid)
{
    const int rows = grid->GetMaxRows();
    const int row = grid->GetActiveRow();
    if (rows <= 3 || row < 1 || row > rows) return;
    // Read before DeleteRow, since the key text disappears with the row.
    const QString key = grid->CellText(5, row);
    if (isStoredLocationRow(key)) queueRowDeletion(key);
    grid->DeleteRow(row);
    if (grid->GetMaxRows() <= 3) {
        grid->SetProp6E(CGridControl::ScrollNone);
        fitGridColumns(grid);
    }
}

// Works upwards from the last row and stops at the first one with a value: with rows 4 and 5 blank
// the grid shrinks to three, but a blank row 4 above a filled row 5 stays.
void CLocationGridPage::beforeSave()
{
    for (CSpreadSheetEx* grid : {m_stations, m_marks})
        while (grid->GetMaxRows() > 3) {
            const int row = grid->GetMaxRows();
            bool empty = true;
            for (int col = 1; col <= 4; ++col) empty = empty && WithoutBlanks(grid->CellText(col, row)).isEmpty();
            if (!empty) break;
            grid->SetActiveCell(1, row);
            DeleteGridRow(grid);
            // Without this exit a row that could not be removed would keep the loop running
            // forever.
            if (grid->GetMaxRows() == row) break;
        }
}

// A column that fails turns the result to 1, but the remaining columns are still saved; undefined
// items are skipped.
int CLocationGridPage::saveGridEntry(int key)
{
    CSpreadSheetEx* grid = gridOf(key);
    if (!grid) return -1;
    int result = 0;
    const qint32 first = firstItem(grid);
    for (int col = 1; col <= 4; ++col)
        if (definition(first + col - 1) && saveGridColumn(grid, first + col - 1, col, 5) != 0) result = 1;
    return result;
}

int CLocationGridPage::afterSave()
{
    const QStringList rows = m_rowDeletions;
    m_rowDeletions.clear();
    return deleteKeyedRows(rows);
}

int CLocationGridPage::checkGridEntry(int key)
{
    CSpreadSheetEx* grid = gridOf(key);
    if (!grid) return -1;
    CSpreadSheetEx* other = grid == m_stations ? m_marks : m_stations;
    // Takes the focus off the grid being checked before its cells are read.
    if (other->isVisible()) other->setFocus();
    return checkGrid(grid);
}

int CLocationGridPage::checkGrid(CSpreadSheetEx* grid)
{
    const qint32 first = firstItem(grid);
    const ItemDefinition* defs[4];
    for (int k = 0; k < 4; ++k)
        if (!(defs[k] = definition(first + k))) {
            // The standard leaves the rules of a column unknown: the grid is hidden and cannot
            // be mended here, so say why the page is refused.
            const QString name = static_cast<QLabel*>(item(grid == m_stations ? 1117 : 1118))->text();
            MessageBoxEx(name + QStringLiteral("の項目の一部が納品基準に定義されていないため、入力を確認できません。"), MB_OK | MB_ICONWARNING, {},
                         this);
            return 2;
        }
    const CInputChecker checker(m_context ? m_context->standardId : 0, m_context ? m_context->extraRanges : QList<QPair<quint16, quint16>>{});
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        for (int col = 1; col <= 4; ++col) {
            const ItemDefinition& def = *defs[col - 1];
            const auto setText = [&](const QString& t) { grid->SetCellText(col, row, t); };
            // Refusing puts the cursor on the offending cell, and since each use returns at once,
            // only the first bad cell is reported.
            const auto refuse = [&] {
                grid->setFocus();
                grid->SetActiveCell(col, row);
                return 2;
            };
            if (cp932::cutToBytes(grid->CellText(col, row), 1023).isEmpty()) continue;
            if (checkItemText(grid, def, cp932::cutToBytes(grid->CellText(col, row), 1023), setText, -1, true) != 0) return refuse();
            // Read again because the check above may have replaced the cell's text through
            // setText.
            const QString text = cp932::cutToBytes(grid->CellText(col, row), 1023);
            const unsigned kinds = def.EnableInputCharKind & 0xFF;
            if (checker.CheckCharKind(kinds, text) == CInputChecker::kRefused) {
                MessageBoxId(IDS_UNUSABLE_CHARS, MB_OK | MB_ICONWARNING, {}, this);
                QString names;
                CInputChecker::GetCharKindNames(kinds, &names);
                MessageBoxEx(QStringLiteral("不正な文字が含まれています。\n%1で入力してください。").arg(names), MB_OK | MB_ICONWARNING, {}, this);
                return refuse();
            }
            if (checkItemText(grid, def, text, setText) != 0) return refuse();
        }
    return 0;
}

QString CLocationGridPage::labelFieldText(int labelId)
{
    if (labelId != 1117 && labelId != 1118) return CLocationFacilityPage::labelFieldText(labelId);
    return gridFieldText(labelId == 1117 ? m_stations : m_marks, 4);
}

#include "moc_locationgridpage.cpp"
