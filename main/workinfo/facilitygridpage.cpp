#include "facilitygridpage.h"

#include "constructionitemstore.h"
#include "cp932.h"
#include "daoresult.h"
#include "spreadsheetex.h"

#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kFacilityGrid = 1274;
constexpr int kFacilityLabel = 1275;
constexpr int kFacilityEnter = 0x0D;
constexpr int kFacilityShare = 50;
constexpr quint32 kFacilityHeaderFace = 0xF0F0F0;

bool isStoredFacilityRow(const QString& keyText)
{
    const QStringList fields = keyText.split(u',');
    return fields.size() > 1 && !fields.mid(1).contains(QStringLiteral("-1"));
}
}  // namespace

int SetGridColumnWidths(CSpreadSheetEx* grid, int percent)
{
    if (!grid || percent < 0 || percent > 100) return 2;
    int twips = 0, height = 0;
    grid->InvokeF0(&twips, &height);
    float units = 0;
    grid->Invoke10E(twips, &units);
    const double first = units * 0.01 * percent;
    grid->SetColWidth(0, 0);
    grid->SetColWidth(1, first);
    grid->SetColWidth(2, qMax(0.0, units - first - 0.1));
    grid->SetColWidth(3, 0);
    return 0;
}

CFacilityGridPage::CFacilityGridPage(const WorkInfoContext* context, QWidget* parent)
    : CItemBoundPage(context, parent), m_grid(new CSpreadSheetEx)
{
    auto* outer = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("施設情報"));
    auto* g = new QVBoxLayout(group);
    g->addWidget(put(kFacilityLabel, new QLabel(QStringLiteral("施設情報"))));
    m_grid->setObjectName(QString::number(kFacilityGrid));
    g->addWidget(put(kFacilityGrid, m_grid), 1);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);

    m_grid->installEventFilter(this);
    addEntry({{1052, 1119}, {kFacilityGrid}, {kFacilityLabel}});
    m_fixedLabels = {kFacilityLabel};
    connect(m_grid, &CGridControl::keyUp, this, [this](int key, int) {
        if (key == kFacilityEnter) AppendGridRow(1052, true);
    });
    connect(m_grid, &CGridControl::editMode, this, [this](int col, int, int mode, bool) {
        if (mode != 1) return;
        RefreshLabels();
        ShowGuidance(col == 1 ? 1052 : 1119);
    });
}

void CFacilityGridPage::OnInitDialog()
{
    BindItemControls();
    setupGrid();
    LoadValues();
}

bool CFacilityGridPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::Resize && m_grid->GetMaxCols() == 3) SetGridColumnWidths(m_grid, kFacilityShare);
    return CItemBoundPage::eventFilter(watched, event);
}

void CFacilityGridPage::setupGrid()
{
    if (!IsActive(kFacilityGrid)) return;
    m_grid->SetMaxCols(3);
    m_grid->SetMaxRows(0);
    m_grid->SetProp6E(CGridControl::ScrollNone);
    for (int col = 1; col <= 2; ++col) {
        const ItemDefinition* def = definition(col == 1 ? 1052 : 1119);
        m_grid->SetCol(col);
        m_grid->SetRow(0);
        m_grid->SetCellType(CGridControl::CellStatic);
        m_grid->SetBackColor(kFacilityHeaderFace);
        m_grid->SetText(def ? def->ItemName : QString());
    }
    SetGridColumnWidths(m_grid, kFacilityShare);
}

int CFacilityGridPage::LoadValues()
{
    if (!m_store) return 2;
    if (IsActive(kFacilityGrid)) loadGridValues();
    return 0;
}

void CFacilityGridPage::loadGridValues()
{
    loadItemGrid(m_grid, {1052, 1119}, 3, QStringLiteral("1052,-1"), 256,
                 [](const ItemDefinition&, qint32 value) { return QString::number(value); });
    SetGridColumnWidths(m_grid, kFacilityShare);
}

int CFacilityGridPage::AppendGridRow(qint32 itemId, bool check)
{
    const int last = m_grid->GetMaxRows();
    if (check) {
        if (m_grid->GetActiveCol() != 2 || m_grid->GetActiveRow() != last || last < 1) return 1;
        for (int col = 1; col < m_grid->GetMaxCols(); ++col)
            if (m_grid->CellTypeAt(col, last) != CGridControl::CellStatic && TrimRight(m_grid->CellText(col, last)).isEmpty()) return 1;
    }
    m_grid->SetMaxRows(last + 1);
    for (int col = 1; col <= 3; ++col) {
        m_grid->CGridControl::SetCellType(col, last + 1, CGridControl::CellEdit);
        m_grid->SetCellMaxLength(col, last + 1, 256);
    }
    m_grid->SetCellText(3, last + 1, QString::number(itemId) + QStringLiteral(",-1"));
    m_grid->SetProp6E(CGridControl::ScrollVertical);
    SetGridColumnWidths(m_grid, kFacilityShare);
    m_grid->SetActiveCell(1, last + 1);
    return 0;
}

void CFacilityGridPage::DeleteActiveGridRow()
{
    const int rows = m_grid->GetMaxRows();
    const int row = qBound(1, m_grid->GetActiveRow(), qMax(1, rows));
    if (rows <= 1) {
        m_grid->SetCellText(1, row, QString());
        m_grid->SetCellText(2, row, QString());
        return;
    }
    const QString key = m_grid->CellText(3, row);
    if (isStoredFacilityRow(key)) m_pendingDeletions << key;
    if (rows > 3) {
        m_grid->DeleteRow(row);
        if (m_grid->GetMaxRows() <= 3) {
            m_grid->SetProp6E(CGridControl::ScrollNone);
            SetGridColumnWidths(m_grid, kFacilityShare);
        }
    } else {
        for (int col = 1; col <= 2; ++col) m_grid->SetCellText(col, row, QString());
        m_grid->SetCellText(3, row, key.section(u',', 0, 0) + QStringLiteral(",-1"));
    }
}

int CFacilityGridPage::CheckInput()
{
    if (!m_store) return 2;
    if (!IsActive(kFacilityGrid)) return 0;
    const ItemDefinition* defs[2] = {definition(1052), definition(1119)};
    if (!defs[0] || !defs[1]) return 2;
    for (int row = 1; row <= m_grid->GetMaxRows(); ++row)
        for (int col = 1; col <= 2; ++col) {
            const QString text = cp932::cutToBytes(m_grid->CellText(col, row), 1023);
            if (text.isEmpty()) continue;
            if (checkItemText(m_grid, *defs[col - 1], text, [&](const QString& t) { m_grid->SetCellText(col, row, t); }) != 0) {
                m_grid->SetActiveCell(col, row);
                return 2;
            }
        }
    return 0;
}

void CFacilityGridPage::removeTrailingEmptyRows()
{
    while (m_grid->GetMaxRows() > 3 && WithoutBlanks(m_grid->CellText(1, m_grid->GetMaxRows())).isEmpty() &&
           WithoutBlanks(m_grid->CellText(2, m_grid->GetMaxRows())).isEmpty()) {
        const int before = m_grid->GetMaxRows();
        m_grid->SetActiveCell(1, before);
        DeleteActiveGridRow();
        if (m_grid->GetMaxRows() == before) break;
    }
}

int CFacilityGridPage::SaveValues()
{
    if (!m_store) return 2;
    if (!IsActive(kFacilityGrid)) return 0;
    removeTrailingEmptyRows();
    int result = 0;
    for (int col = 1; col <= 2; ++col) {
        const qint32 id = col == 1 ? 1052 : 1119;
        if (definition(id) && saveGridColumn(m_grid, id, col, 3) != 0) result = 1;
    }
    if (!m_pendingDeletions.isEmpty()) {
        const QStringList rows = m_pendingDeletions;
        m_pendingDeletions.clear();
        if (deleteKeyedRows(rows) != 0) result = 1;
    }
    return result;
}

int CFacilityGridPage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    bool cleared = false;
    return applyMediaValues(media, [&](qint32 id, const QString& text) {
        if (id != 1052 && id != 1119) return;
        if (!cleared) {
            cleared = true;
            for (int row = m_grid->GetMaxRows(); row >= 1; --row) {
                m_grid->SetActiveCell(1, row);
                DeleteActiveGridRow();
            }
        }
        const int col = id == 1052 ? 1 : 2;
        int row = 1;
        for (int r = m_grid->GetMaxRows(); r >= 1; --r)
            if (!m_grid->CellText(col, r).isEmpty()) {
                row = r + 1;
                break;
            }
        if (row > m_grid->GetMaxRows()) AppendGridRow(id, false);
        m_grid->SetCellText(col, row, TrimRight(text));
    });
}

QString CFacilityGridPage::labelFieldText(int labelId)
{
    if (labelId != kFacilityLabel) return CItemBoundPage::labelFieldText(labelId);
    return gridFieldText(m_grid, 2);
}

#include "moc_facilitygridpage.cpp"
