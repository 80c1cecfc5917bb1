#include "riverroutepage.h"

#include "constructionitemstore.h"
#include "daoresult.h"
#include "messagebox.h"
#include "spreadsheetex.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <functional>
#include <limits>
#include <type_traits>

namespace {
namespace riverroute {

constexpr int kEnterKey = 13;
constexpr int kDeleteKey = 46;
constexpr quint32 kHeaderFace = 0xF0F0F0;
constexpr int kKnownRoadKinds = 4;
const char* const kRoadKindTexts[kKnownRoadKinds] = {"1:現道", "2:旧道", "3:新道", "0:未調査"};
constexpr qint16 kRoadKindValues[kKnownRoadKinds] = {1, 2, 3, 0};

// The number combo: a drop-down with an edit field that tells when its list opens and closes.
class EntryNumberCombo : public QComboBox {
public:
    std::function<void()> dropDown;
    std::function<void()> closeUp;
    void showPopup() override
    {
        if (dropDown) dropDown();
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        if (closeUp) closeUp();
    }
};

// The leading decimal number of a text, as the C library's atol reads it (0 when none).
qint32 decimalValue(const QString& text)
{
    int i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    qint64 v = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9' && v < 10000000000LL; ++i) v = v * 10 + (text[i].unicode() - u'0');
    v = negative ? -v : v;
    return qint32(qBound(qint64(std::numeric_limits<qint32>::min()), v, qint64(std::numeric_limits<qint32>::max())));
}

// Leading and trailing blanks (" " and "　") removed.
QString trimBlanks(const QString& text)
{
    const auto blank = [](QChar c) { return c == u' ' || c == u'\u3000'; };
    int from = 0, to = int(text.size());
    while (from < to && blank(text.at(from))) ++from;
    while (to > from && blank(text.at(to - 1))) --to;
    return text.mid(from, to - from);
}

bool isBlank(const QString& text) { return WithoutBlanks(text).isEmpty(); }

// A number as a list shows it: zero-padded to |count| digits for a negative count, blank-padded to
// count otherwise.
QString numberText(qint32 value, int count)
{
    return count < 0 ? QString::asprintf("%0*d", -count, value) : QString::asprintf("%*d", count, value);
}

ItemValueRecord recordOf(const ItemDefinition& def, qint32 entryKey, qint32 rowKey)
{
    ItemValueRecord rec;
    rec.ItemID = def.ItemID;
    rec.KeyCount = def.Level;
    rec.Definition = def;
    // Every entry, and every list row under it, has a row of its own.
    if (def.Level > 0) rec.Definition.MultiInput = 1;
    rec.Keys[0] = entryKey;
    rec.Keys[1] = rowKey;
    return rec;
}

// Reads a number from the row the item's table stands on; a missing value leaves empty 1.
// 0, or the store's code.
int readNumber(CConstructionItemStore* store, ItemValueRecord* rec, qint32* value, qint32* empty)
{
    qint16 v16 = 0;
    qint32 v32 = 0;
    QString text;
    *value = 0;
    *empty = 1;
    switch (rec->Definition.DataType) {
    case 3: rec->ValueBuffer = &v16; break;
    case 4: rec->ValueBuffer = &v32; break;
    case 10: case 12:
        rec->ValueBuffer = &text;
        rec->BufferSize = 1024;
        break;
    default: return DAO_OK;
    }
    const int rc = store->GetItemValue(rec);
    rec->ValueBuffer = nullptr;
    if (rc == DAO_VALUE_NULL) return DAO_OK;
    if (rc != DAO_OK) return rc;
    if (rec->Definition.DataType == 3) *value = v16;
    else if (rec->Definition.DataType == 4) *value = v32;
    else if (isBlank(text)) return DAO_OK;
    else *value = decimalValue(text);
    *empty = 0;
    return DAO_OK;
}

// Reads a text from the row the item's table stands on (a number in decimal; no value: empty).
int readText(CConstructionItemStore* store, ItemValueRecord* rec, QString* text)
{
    text->clear();
    if (rec->Definition.DataType == 3 || rec->Definition.DataType == 4) {
        qint32 value = 0, empty = 1;
        const int rc = readNumber(store, rec, &value, &empty);
        if (rc == DAO_OK && !empty) *text = QString::number(value);
        return rc;
    }
    if (rec->Definition.DataType != 10 && rec->Definition.DataType != 12) return DAO_OK;
    rec->ValueBuffer = text;
    rec->BufferSize = 1024;
    const int rc = store->GetItemValue(rec);
    rec->ValueBuffer = nullptr;
    return rc == DAO_VALUE_NULL ? int(DAO_OK) : rc;
}

// Writes a number (no value when empty) into the row the keys name; a key -1 becomes the number
// the store gives. The store's result.
int writeNumber(CConstructionItemStore* store, ItemValueRecord* rec, qint32 value, bool empty)
{
    qint16 v16 = qint16(value);
    qint32 v32 = value;
    QString text;
    switch (rec->Definition.DataType) {
    case 3: rec->ValueBuffer = empty ? nullptr : &v16; break;
    case 4: rec->ValueBuffer = empty ? nullptr : &v32; break;
    case 10: case 12:
        text = rec->Definition.EnableInputCharCount < 0 ? numberText(value, rec->Definition.EnableInputCharCount) : QString::number(value);
        rec->ValueBuffer = empty ? nullptr : &text;
        break;
    default: return DAO_OK;
    }
    const int rc = store->SetItemValue(rec);
    rec->ValueBuffer = nullptr;
    return rc;
}

int writeText(CConstructionItemStore* store, ItemValueRecord* rec, const QString& text)
{
    if (rec->Definition.DataType == 3 || rec->Definition.DataType == 4)
        return writeNumber(store, rec, decimalValue(text), trimBlanks(text).isEmpty());
    QString value = text;
    rec->ValueBuffer = &value;
    const int rc = store->SetItemValue(rec);
    rec->ValueBuffer = nullptr;
    return rc;
}

}  // namespace riverroute
}  // namespace

using namespace riverroute;

CRiverRoutePage::CRiverRoutePage(const WorkInfoContext* context, QWidget* parent) : CItemBoundPage(context, parent)
{
    auto* outer = new QVBoxLayout(this);
    auto* nav = new QHBoxLayout;
    m_add = put(kAdd, new QPushButton(QStringLiteral("追加")));
    m_delete = put(kDelete, new QPushButton(QStringLiteral("削除")));
    m_prev = put(kPrev, new QPushButton(QStringLiteral("＜")));
    m_next = put(kNext, new QPushButton(QStringLiteral("＞")));
    auto* number = new EntryNumberCombo;
    m_number = put(kNumber, number);
    m_number->setEditable(true);
    m_number->setInsertPolicy(QComboBox::NoInsert);
    m_number->setCompleter(nullptr);
    m_number->setObjectName(QString::number(kNumber));
    m_number->setMinimumContentsLength(4);
    for (QPushButton* b : {m_add, m_delete, m_prev, m_next}) b->setAutoDefault(false);
    for (QPushButton* b : {m_prev, m_next}) b->setFixedWidth(m_prev->fontMetrics().horizontalAdvance(QStringLiteral("＜")) + 24);
    nav->addWidget(m_add);
    nav->addWidget(m_delete);
    nav->addStretch(1);
    nav->addWidget(m_prev);
    nav->addWidget(m_number);
    nav->addWidget(new QLabel(QStringLiteral("／")));
    nav->addWidget(put(kCount, new QLabel(QStringLiteral("1"))));
    nav->addWidget(m_next);
    outer->addLayout(nav);

    auto* group = new QGroupBox;
    auto* g = new QGridLayout(group);
    m_name = put(kName, new QLineEdit);
    m_name->setObjectName(QString::number(kName));
    m_roadKind = put(kRoadKind, new QComboBox);
    m_roadKind->setObjectName(QString::number(kRoadKind));
    for (const char* text : kRoadKindTexts) m_roadKind->addItem(QString::fromUtf8(text));
    g->addWidget(put(kNameLabel, new QLabel(QStringLiteral("水系路線名"))), 0, 0);
    g->addWidget(m_name, 0, 1, 1, 3);
    g->addWidget(put(kRoadKindLabel, new QLabel(QStringLiteral("現道-旧道区分"))), 1, 0);
    g->addWidget(m_roadKind, 1, 1);
    const struct {
        int label;
        const char* text;
        int grid;
        int row, col, span;
    } places[] = {
        {kRiverCodeLabel, "対象河川コード", kRiverCodeGrid, 2, 0, 2},
        {kSideCodeLabel, "左右岸上下線コード", kSideCodeGrid, 2, 2, 2},
        {kStationLabel, "測点情報", kStationGrid, 4, 0, 4},
        {kDistanceMarkLabel, "距離標情報", kDistanceMarkGrid, 6, 0, 4},
    };
    for (const auto& p : places) {
        auto* grid = new CSpreadSheetEx;
        grid->setObjectName(QString::number(p.grid));
        g->addWidget(put(p.label, new QLabel(QString::fromUtf8(p.text))), p.row, p.col, 1, p.span);
        g->addWidget(put(p.grid, grid), p.row + 1, p.col, 1, p.span);
        g->setRowStretch(p.row + 1, 1);
    }
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    outer->addWidget(group, 1);
    addGuidanceArea(outer);

    m_grids = {
        {kRiverCodeGrid, grid(kRiverCodeGrid), {1064}, 1},
        {kSideCodeGrid, grid(kSideCodeGrid), {1065}, 2},
        {kStationGrid, grid(kStationGrid), {1028, 1029, 1030, 1031}, 4},
        {kDistanceMarkGrid, grid(kDistanceMarkGrid), {1032, 1033, 1034, 1035}, 4},
    };
    addEntry({{1062}, {kName}, {kNameLabel}});
    addEntry({{1063}, {kRoadKind}, {kRoadKindLabel}});
    addEntry({{1064}, {kRiverCodeGrid}, {kRiverCodeLabel}});
    addEntry({{1065}, {kSideCodeGrid}, {kSideCodeLabel}});
    addEntry({{1028, 1029, 1030, 1031}, {kStationGrid}, {kStationLabel}});
    addEntry({{1032, 1033, 1034, 1035}, {kDistanceMarkGrid}, {kDistanceMarkLabel}});
    m_fixedLabels = {kStationLabel, kDistanceMarkLabel};
    setGuidanceKey(kName, 1062);
    setGuidanceKey(kRoadKind, 1063);
    m_number->installEventFilter(this);

    for (const GridInfo& info : m_grids) {
        CSpreadSheetEx* g = info.grid;
        g->installEventFilter(this);
        connect(g, &CGridControl::keyUp, this, [this, g](int key, int) { OnGridKeyUp(g, key); });
        connect(g, &CGridControl::editMode, this, [this, g](int col, int, int mode, bool) { OnGridEditMode(g, col, mode); });
    }
    connect(grid(kSideCodeGrid), &CGridControl::leaveCell, this,
            [this](int col, int row, int, int, bool*) { OnSideCodeGridLeaveCell(col, row); });
    connect(m_add, &QPushButton::clicked, this, &CRiverRoutePage::OnAddEntry);
    connect(m_delete, &QPushButton::clicked, this, &CRiverRoutePage::OnDeleteEntry);
    connect(m_prev, &QPushButton::clicked, this, &CRiverRoutePage::OnPrevEntry);
    connect(m_next, &QPushButton::clicked, this, &CRiverRoutePage::OnNextEntry);
    connect(m_number->lineEdit(), &QLineEdit::textEdited, this, &CRiverRoutePage::OnEntryNumberEditChange);
    number->dropDown = [this] { OnEntryNumberDropDown(); };
    number->closeUp = [this] { OnEntryNumberCloseUp(); };
}

CSpreadSheetEx* CRiverRoutePage::grid(int id) const { return qobject_cast<CSpreadSheetEx*>(item(id)); }

const CRiverRoutePage::GridInfo* CRiverRoutePage::gridInfo(const CSpreadSheetEx* grid) const
{
    for (const GridInfo& info : m_grids)
        if (info.grid == grid) return &info;
    return nullptr;
}

void CRiverRoutePage::OnInitDialog()
{
    BindItemControls();
    SetupGrids();
    LoadEntries();
    ShowFirstEntry();
}

int CRiverRoutePage::BindItemControls()
{
    const int rc = CItemBoundPage::BindItemControls();
    // An entry the standard defines only in part is hidden and not active: its grid is neither
    // set up, shown nor read back, so its stored rows stay as they are.
    for (const ItemControlEntry& e : m_entries)
        for (qint32 id : e.items)
            if (!definition(id)) m_active.removeAll(e.controls.first());
    return rc;
}

// ---- entries ------------------------------------------------------------------------------

bool CRiverRoutePage::positionOn(const ItemDefinition& def, qint32 entryKey, qint32 rowKey)
{
    ItemValueRecord rec = recordOf(def, entryKey, rowKey);
    const int last = qBound(1, int(def.Level), 2);
    const qint32 wanted = last == 1 ? entryKey : rowKey;
    const int n = m_store->CountItemRows(&rec);
    for (int r = 1; r <= n; ++r)
        if (m_store->FindItemRowByKey(def.SubIndexItem[last - 1], &rec, r) == wanted) return true;
    return false;
}

int CRiverRoutePage::LoadEntries()
{
    m_routes.clear();
    if (!m_store) return 2;
    const ItemDefinition* def = definition(1062);
    if (!def) return 0;
    ItemValueRecord rec = recordOf(*def, 0, 0);
    const int n = m_store->CountItemRows(&rec);
    for (int b = 1; b <= n; ++b) {
        // Also puts the table on the entry's row, from which the name is read.
        const qint32 key = m_store->FindItemRowByKey(def->SubIndexItem[0], &rec, b);
        if (key <= 0) return 0;
        RiverRouteEntry entry;
        entry.state = kRowRead;
        entry.key = key;
        if (LoadEntry(&entry) != 0) return 2;
        m_routes.append(entry);
    }
    return 0;
}

int CRiverRoutePage::LoadEntry(RiverRouteEntry* entry)
{
    const ItemDefinition* nameDef = definition(1062);
    if (nameDef) {
        ItemValueRecord rec = recordOf(*nameDef, entry->key, 0);
        if (readText(m_store, &rec, &entry->name) != DAO_OK) return 2;
    }
    if (const ItemDefinition* def = definition(1063)) {
        // The road kind shares the name's row; kept in a table of its own it is looked up.
        const bool onRow = (nameDef && nameDef->DBTableName == def->DBTableName) || positionOn(*def, entry->key, 0);
        qint32 value = 0, empty = 1;
        ItemValueRecord rec = recordOf(*def, entry->key, 0);
        if (onRow && readNumber(m_store, &rec, &value, &empty) != DAO_OK) return 2;
        entry->roadKind = qint16(value);
    }

    // The rows of a list item under the entry, each with its row key; read(def, rec, rowKey)
    // reads the row the table stands on.
    const auto forRows = [&](qint32 itemId, const std::function<int(const ItemDefinition&, ItemValueRecord*, qint32)>& read) {
        const ItemDefinition* def = definition(itemId);
        if (!def) return 0;
        ItemValueRecord rec = recordOf(*def, entry->key, 0);
        const int m = m_store->CountItemRows(&rec);
        for (int r = 1; r <= m; ++r) {
            const qint32 rowKey = m_store->FindItemRowByKey(def->SubIndexItem[1], &rec, r);
            if (rowKey < 0 || read(*def, &rec, rowKey) != 0) return 2;
        }
        return 0;
    };
    int rc = forRows(1064, [&](const ItemDefinition&, ItemValueRecord* rec, qint32 rowKey) {
        RiverCodeRow row;
        row.state = kRowRead;
        row.key = rowKey;
        if (readText(m_store, rec, &row.text) != DAO_OK) return 2;
        entry->riverCodes.append(row);
        return 0;
    });
    if (rc == 0)
        rc = forRows(1065, [&](const ItemDefinition&, ItemValueRecord* rec, qint32 rowKey) {
            SideCodeRow row;
            row.state = kRowRead;
            row.key = rowKey;
            if (readNumber(m_store, rec, &row.code, &row.empty) != DAO_OK) return 2;
            entry->sideCodes.append(row);
            return 0;
        });
    for (qint32 first : {1028, 1032}) {
        if (rc != 0) break;
        QList<StationRangeRow>* rows = first == 1028 ? &entry->stations : &entry->distanceMarks;
        rc = forRows(first, [&](const ItemDefinition& firstDef, ItemValueRecord*, qint32 rowKey) {
            StationRangeRow row;
            row.state = kRowRead;
            row.key = rowKey;
            for (int j = 0; j < 4; ++j) {
                const ItemDefinition* def = definition(first + j);
                if (!def) continue;
                // The four values share one row; an item kept elsewhere is looked up.
                if (def->DBTableName != firstDef.DBTableName && !positionOn(*def, entry->key, rowKey)) continue;
                ItemValueRecord rec = recordOf(*def, entry->key, rowKey);
                if (readNumber(m_store, &rec, &row.values[j], &row.empty[j]) != DAO_OK) return 2;
            }
            rows->append(row);
            return 0;
        });
    }
    return rc;
}

void CRiverRoutePage::appendBlankEntry() { m_routes.append(RiverRouteEntry{}); }

void CRiverRoutePage::ShowFirstEntry()
{
    if (m_routes.isEmpty()) appendBlankEntry();
    RefreshEntryCount();
    const int i = FindEntryIndex(1);
    if (i >= 0) {
        ShowEntry(i);
        ShowEntryNumber(i);
    }
    UpdateNavigationButtons();
}

void CRiverRoutePage::RefreshEntryCount()
{
    int count = 0;
    for (const RiverRouteEntry& e : m_routes) count += e.state != kRowDeleted;
    static_cast<QLabel*>(item(kCount))->setText(QString::number(count));
    const QSignalBlocker block(m_number);
    m_number->clear();
    for (int n = 1; n <= count; ++n) m_number->addItem(QString::number(n));
}

int CRiverRoutePage::FindEntryIndex(int n) const
{
    int count = 0;
    for (int i = 0; i < m_routes.size(); ++i)
        if (m_routes[i].state != kRowDeleted && ++count == n) return i;
    return -1;
}

int CRiverRoutePage::GetEntryNumber(int index) const
{
    if (index < 0 || index >= m_routes.size()) return -1;
    int count = 0;
    for (int i = 0; i <= index; ++i) count += m_routes[i].state != kRowDeleted;
    return count;
}

int CRiverRoutePage::currentNumber() const { return decimalValue(m_number->currentText()); }

void CRiverRoutePage::ShowEntryNumber(int index)
{
    const int n = GetEntryNumber(index);
    const QSignalBlocker block(m_number);
    if (n >= 1 && n <= m_number->count()) m_number->setCurrentIndex(n - 1);
    const QString text = QString::number(n);
    m_number->setEditText(text);
    m_number->lineEdit()->setCursorPosition(int(text.size()));
}

void CRiverRoutePage::UpdateNavigationButtons()
{
    const int total = decimalValue(static_cast<QLabel*>(item(kCount))->text());
    const int current = currentNumber();
    m_number->setEnabled(total >= 1);
    m_delete->setEnabled(total >= 1 && current >= 1 && current <= total);
    m_prev->setEnabled(current > 1 && current <= total);
    m_next->setEnabled(current >= 1 && current < total);
    m_add->setEnabled(true);
}

void CRiverRoutePage::showRoadKind(qint16 kind)
{
    const QSignalBlocker block(m_roadKind);
    while (m_roadKind->count() > kKnownRoadKinds) m_roadKind->removeItem(kKnownRoadKinds);
    for (int i = 0; i < kKnownRoadKinds; ++i)
        if (kRoadKindValues[i] == kind) {
            m_roadKind->setCurrentIndex(i);
            return;
        }
    // A value the list does not know is shown as it is and kept until another is chosen.
    m_roadKind->addItem(QString::number(kind) + QStringLiteral(":区分外"));
    m_roadKind->setCurrentIndex(kKnownRoadKinds);
}

void CRiverRoutePage::collectRoadKind(RiverRouteEntry* entry) const
{
    const int i = m_roadKind->currentIndex();
    if (i >= 0 && i < kKnownRoadKinds) entry->roadKind = kRoadKindValues[i];
}

int CRiverRoutePage::ShowEntry(int index)
{
    if (index < 0 || index >= m_routes.size()) return 2;
    const RiverRouteEntry& entry = m_routes[index];
    m_name->setText(entry.name);
    showRoadKind(entry.roadKind);
    for (const GridInfo& info : m_grids)
        if (IsActive(info.id)) showRows(info, entry);
    RefreshLabels();
    return 0;
}

int CRiverRoutePage::CollectEntry(int index)
{
    RemoveTrailingEmptyRows();
    if (index < 0 || index >= m_routes.size()) return 2;
    RiverRouteEntry copy = m_routes[index];
    copy.name = m_name->text();
    collectRoadKind(&copy);
    for (const GridInfo& info : m_grids)
        if (IsActive(info.id)) collectRows(info, &copy);
    m_routes[index] = copy;
    return 0;
}

void CRiverRoutePage::OnPrevEntry()
{
    const int current = currentNumber();
    const int i = FindEntryIndex(current);
    if (CheckInput() == 0 && i >= 0 && CollectEntry(i) == 0) {
        const int to = FindEntryIndex(current - 1);
        if (to >= 0) {
            ShowEntry(to);
            ShowEntryNumber(to);
        }
    }
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnNextEntry()
{
    const int current = currentNumber();
    const int i = FindEntryIndex(current);
    if (CheckInput() == 0 && i >= 0 && CollectEntry(i) == 0) {
        const int to = FindEntryIndex(current + 1);
        if (to >= 0) {
            ShowEntry(to);
            ShowEntryNumber(to);
        }
    }
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnAddEntry()
{
    if (CheckInput() != 0) return;
    const int i = shownIndex();
    if (i < 0 || CollectEntry(i) != 0) return;
    appendBlankEntry();
    RefreshEntryCount();
    const int last = int(m_routes.size()) - 1;
    ShowEntry(last);
    ShowEntryNumber(last);
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnDeleteEntry()
{
    const int i = shownIndex();
    if (i < 0) return;
    m_routes[i].state = kRowDeleted;
    RefreshEntryCount();
    int first = FindEntryIndex(1);
    if (first < 0) {
        appendBlankEntry();
        RefreshEntryCount();
        first = FindEntryIndex(1);
    }
    ShowEntry(first);
    ShowEntryNumber(first);
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnEntryNumberSetFocus()
{
    if (m_inNumberFocus) return;
    m_inNumberFocus = true;
    // The shown entry is taken into the list now: choosing or typing a number only shows.
    const int i = shownIndex();
    if (CheckInput() == 0 && i >= 0 && CollectEntry(i) == 0) m_number->setFocus();
    m_inNumberFocus = false;
}

void CRiverRoutePage::OnEntryNumberDropDown()
{
    if (CheckInput() != 0) return;
    const int i = shownIndex();
    if (i >= 0) CollectEntry(i);
    // The check moved the focus through the grids; the list belongs to the combo.
    const bool was = m_inNumberFocus;
    m_inNumberFocus = true;
    m_number->setFocus();
    m_inNumberFocus = was;
}

void CRiverRoutePage::OnEntryNumberCloseUp()
{
    const int i = FindEntryIndex(m_number->currentIndex() + 1);
    if (i >= 0) {
        ShowEntry(i);
        ShowEntryNumber(i);
    }
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnEntryNumberEditChange()
{
    const int i = FindEntryIndex(currentNumber());
    if (i >= 0) ShowEntry(i);
    UpdateNavigationButtons();
}

void CRiverRoutePage::OnEntryNumberKillFocus()
{
    const int n = currentNumber();
    const int total = decimalValue(static_cast<QLabel*>(item(kCount))->text());
    if (n >= 1 && n <= total) return;
    {
        const QSignalBlocker block(m_number);
        m_number->setEditText(QStringLiteral("1"));
    }
    OnEntryNumberEditChange();
    m_number->setFocus();
}

// ---- grids ----------------------------------------------------------------------------------

int CRiverRoutePage::SetEqualColumnWidths(CSpreadSheetEx* grid)
{
    if (!grid) return 2;
    int twips = 0, height = 0;
    grid->InvokeF0(&twips, &height);
    float units = 0;
    grid->Invoke10E(twips, &units);
    const int n = grid->GetMaxCols();
    grid->SetColWidth(0, 0);
    if (n < 2) return 0;
    for (int col = 1; col < n; ++col) grid->SetColWidth(col, qMax(0.0, double(units) / (n - 1) - 0.1));
    grid->SetColWidth(n, 0);
    return 0;
}

int CRiverRoutePage::AppendRowOnEnter(CSpreadSheetEx* grid)
{
    if (!grid) return 2;
    const int rows = grid->GetMaxRows();
    const int cols = grid->GetMaxCols();
    if (rows <= 1) return 0;
    int editable = 0;
    for (int col = 1; col < cols && grid->CellTypeAt(col, rows) != CGridControl::CellStatic; ++col) editable = col;
    if (editable == 0 || grid->GetActiveCol() != editable || grid->GetActiveRow() != rows) return 0;
    for (int col = 1; col < cols; ++col)
        if (grid->CellTypeAt(col, rows) != CGridControl::CellStatic && TrimRight(grid->CellText(col, rows)).isEmpty()) return 0;
    grid->SetMaxRows(rows + 1);
    for (int col = 1; col < cols; ++col) {
        grid->CGridControl::SetCellType(col, rows + 1, grid->CellTypeAt(col, rows));
        grid->SetCellCharSet(col, rows + 1, CGridControl::CharNumeric);
    }
    grid->CGridControl::SetCellType(cols, rows + 1, CGridControl::CellStatic);
    grid->SetCellText(cols, rows + 1, QStringLiteral("-1"));
    grid->SetProp6E(CGridControl::ScrollVertical);
    SetEqualColumnWidths(grid);
    grid->SetActiveCell(1, rows + 1);
    return 0;
}

int CRiverRoutePage::GetSideCodeText(qint32 code, QString* text)
{
    if (!text) return 2;
    switch (code) {
    case 0: *text = QStringLiteral("不明"); break;
    case 1: *text = QStringLiteral("左岸"); break;
    case 2: *text = QStringLiteral("右岸"); break;
    case 3: *text = QStringLiteral("中州"); break;
    case 10: *text = QStringLiteral("上り線"); break;
    case 20: *text = QStringLiteral("下り線"); break;
    case 30: *text = QStringLiteral("上下線共通"); break;
    case 99: *text = QStringLiteral("その他"); break;
    default: text->clear(); break;
    }
    return 0;
}

void CRiverRoutePage::SetupGrids()
{
    for (const GridInfo& info : m_grids) {
        if (!IsActive(info.id)) continue;
        CSpreadSheetEx* grid = info.grid;
        grid->SetMaxCols(info.valueCols + 1);
        grid->SetMaxRows(0);
        grid->SetProp6E(CGridControl::ScrollNone);
        SetEqualColumnWidths(grid);
        for (int col = 1; col <= info.valueCols; ++col) {
            QString header;
            if (info.id == kRiverCodeGrid || info.id == kSideCodeGrid) {
                header = col == 1 ? QStringLiteral("コード") : QStringLiteral("内容");
            } else if (const ItemDefinition* def = definition(info.items.value(col - 1))) {
                header = def->ItemName;
            }
            grid->SetCol(col);
            grid->SetRow(0);
            grid->SetCellType(CGridControl::CellStatic);
            grid->SetBackColor(kHeaderFace);
            grid->SetText(header);
        }
    }
}

void CRiverRoutePage::showRows(const GridInfo& info, const RiverRouteEntry& entry)
{
    CSpreadSheetEx* grid = info.grid;
    const int keyCol = info.valueCols + 1;
    grid->SetMaxRows(0);
    const ItemDefinition* first = definition(info.items.first());
    const int minimum = first && first->MultiInput == 1 ? 3 : 1;
    int row = 0;
    // The next grid row with its cells: values digits only, the side code's text and the key static.
    const auto addRow = [&](qint32 key) {
        grid->SetMaxRows(++row);
        for (int col = 1; col <= info.valueCols; ++col) {
            const bool fixed = info.id == kSideCodeGrid && col == 2;
            grid->CGridControl::SetCellType(col, row, fixed ? CGridControl::CellStatic : CGridControl::CellEdit);
            if (!fixed) grid->SetCellCharSet(col, row, CGridControl::CharNumeric);
        }
        grid->CGridControl::SetCellType(keyCol, row, CGridControl::CellStatic);
        grid->SetCellText(keyCol, row, QString::number(key));
    };
    if (info.id == kRiverCodeGrid) {
        for (const RiverCodeRow& r : entry.riverCodes) {
            if (r.state == kRowDeleted) continue;
            addRow(r.key);
            grid->SetCellText(1, row, r.text);
        }
    } else if (info.id == kSideCodeGrid) {
        for (const SideCodeRow& r : entry.sideCodes) {
            if (r.state == kRowDeleted) continue;
            addRow(r.key);
            QString text;
            if (!r.empty) GetSideCodeText(r.code, &text);
            grid->SetCellText(1, row, r.empty ? QString() : QString::asprintf("%02d", r.code));
            grid->SetCellText(2, row, text);
        }
    } else {
        for (const StationRangeRow& r : info.id == kStationGrid ? entry.stations : entry.distanceMarks) {
            if (r.state == kRowDeleted) continue;
            addRow(r.key);
            for (int j = 0; j < 4; ++j) {
                const ItemDefinition* def = definition(info.items[j]);
                grid->SetCellText(j + 1, row, r.empty[j] ? QString() : numberText(r.values[j], def ? def->EnableInputCharCount : 0));
            }
        }
    }
    while (row < minimum) addRow(-1);
    grid->SetProp6E(row > minimum ? CGridControl::ScrollVertical : CGridControl::ScrollNone);
    SetEqualColumnWidths(grid);
}

void CRiverRoutePage::collectRows(const GridInfo& info, RiverRouteEntry* entry)
{
    CSpreadSheetEx* grid = info.grid;
    const int keyCol = info.valueCols + 1;
    const int rows = grid->GetMaxRows();
    const auto rowOf = [&](qint32 key) {
        for (int r = 1; r <= rows; ++r)
            if (decimalValue(grid->CellText(keyCol, r)) == key) return r;
        return -1;
    };
    const auto number = [&](int col, int r, qint32* value, qint32* empty) {
        const QString text = TrimRight(grid->CellText(col, r));
        *empty = isBlank(text) ? 1 : 0;
        *value = *empty ? 0 : decimalValue(text);
    };
    // Stored rows take their grid row's values, or are deleted when it is gone; rows not stored
    // yet come back from the grid rows keyed -1, in grid order.
    const auto collect = [&](auto& list, auto take) {
        using Row = std::decay_t<decltype(list.first())>;
        QList<Row> kept;
        for (Row value : list) {
            if (value.key == -1) continue;
            const int r = rowOf(value.key);
            if (r < 0) value.state = kRowDeleted;
            else take(&value, r);
            kept.append(value);
        }
        for (int r = 1; r <= rows; ++r) {
            if (decimalValue(grid->CellText(keyCol, r)) != -1) continue;
            Row value;
            value.state = kRowNew;
            value.key = -1;
            take(&value, r);
            kept.append(value);
        }
        list = kept;
    };
    if (info.id == kRiverCodeGrid) {
        collect(entry->riverCodes, [&](RiverCodeRow* v, int r) { v->text = TrimRight(grid->CellText(1, r)); });
    } else if (info.id == kSideCodeGrid) {
        collect(entry->sideCodes, [&](SideCodeRow* v, int r) { number(1, r, &v->code, &v->empty); });
    } else {
        collect(info.id == kStationGrid ? entry->stations : entry->distanceMarks, [&](StationRangeRow* v, int r) {
            for (int j = 0; j < 4; ++j) number(j + 1, r, &v->values[j], &v->empty[j]);
        });
    }
}

void CRiverRoutePage::DeleteActiveGridRow(CSpreadSheetEx* grid)
{
    const int rows = grid->GetMaxRows();
    const int row = grid->GetActiveRow();
    if (row < 1 || row > rows) return;
    if (rows <= 3) {
        for (int col = 1; col <= grid->GetMaxCols(); ++col) grid->SetCellText(col, row, QString());
        grid->SetCellText(grid->GetMaxCols(), row, QStringLiteral("-1"));
        return;
    }
    grid->DeleteRow(row);
    if (grid->GetMaxRows() <= 3) {
        grid->SetProp6E(CGridControl::ScrollNone);
        SetEqualColumnWidths(grid);
    }
}

void CRiverRoutePage::RemoveTrailingEmptyRows()
{
    for (const GridInfo& info : m_grids) {
        if (!IsActive(info.id)) continue;
        CSpreadSheetEx* grid = info.grid;
        const int checked = info.id == kSideCodeGrid ? 1 : info.valueCols;
        while (grid->GetMaxRows() > 3) {
            const int last = grid->GetMaxRows();
            bool empty = true;
            for (int col = 1; col <= checked && empty; ++col) empty = isBlank(grid->CellText(col, last));
            if (!empty) break;
            grid->SetActiveCell(1, last);
            DeleteActiveGridRow(grid);
            if (grid->GetMaxRows() == last) break;
        }
    }
}

void CRiverRoutePage::fillSideCodeText(int row)
{
    CSpreadSheetEx* grid = this->grid(kSideCodeGrid);
    const QString code = TrimRight(grid->CellText(1, row));
    QString text;
    if (!code.isEmpty()) GetSideCodeText(decimalValue(code), &text);
    grid->SetCellText(2, row, text);
}

void CRiverRoutePage::OnSideCodeGridLeaveCell(int col, int row)
{
    if (col == 1) fillSideCodeText(row);
}

void CRiverRoutePage::OnGridKeyUp(CSpreadSheetEx* grid, int key)
{
    const GridInfo* info = gridInfo(grid);
    if (!info) return;
    if (key == kEnterKey) {
        const int before = grid->GetMaxRows();
        AppendRowOnEnter(grid);
        if (info->id == kSideCodeGrid && grid->GetMaxRows() > before) fillSideCodeText(before);
        return;
    }
    if (key == kDeleteKey) return;
    if (info->items.size() == 1) {
        ShowItemGuidance(info->items.first());
        return;
    }
    const int col = grid->GetActiveCol();
    if (col >= 1 && col <= info->items.size()) ShowItemGuidance(info->items[col - 1]);
}

void CRiverRoutePage::OnGridEditMode(CSpreadSheetEx* grid, int col, int mode)
{
    const GridInfo* info = gridInfo(grid);
    if (!info || mode != 1) return;
    if (col >= 1 && col <= info->items.size()) ShowItemGuidance(info->items[col - 1]);
}

// ---- checks, guidance and labels ----------------------------------------------------------

int CRiverRoutePage::CheckItemText(const ItemDefinition& def, QString* text, QWidget* control)
{
    if (text->isEmpty()) return 0;
    return checkItemText(control, def, *text, [text](const QString& t) { *text = t; });
}

int CRiverRoutePage::CheckRouteName()
{
    const ItemDefinition* def = definition(1062);
    if (!def) return 0;
    QString text = trimBlanks(m_name->text());
    if (text.isEmpty()) return 0;
    const int rc = CheckItemText(*def, &text, m_name);
    if (m_name->text() != text) m_name->setText(text);
    if (rc != 0) m_name->setFocus();
    return rc;
}

int CRiverRoutePage::CheckRoadKind()
{
    if (!definition(1063) || m_roadKind->currentIndex() >= 0) return 0;
    MessageBoxEx(QStringLiteral("不正な選択項目です。"), MB_OK | MB_ICONWARNING, {}, this);
    m_roadKind->setFocus();
    return 2;
}

int CRiverRoutePage::CheckGridColumns(const GridInfo& info)
{
    if (!IsActive(info.id)) return 0;
    QList<const ItemDefinition*> defs;
    for (qint32 id : info.items) {
        const ItemDefinition* def = definition(id);
        if (!def) return 0;
        defs << def;
    }
    CSpreadSheetEx* grid = info.grid;
    for (int row = 1; row <= grid->GetMaxRows(); ++row)
        for (int col = 1; col <= defs.size(); ++col) {
            QString text = trimBlanks(grid->CellText(col, row));
            if (text.isEmpty()) continue;
            const int rc = CheckItemText(*defs[col - 1], &text, grid);
            grid->SetCellText(col, row, text);
            if (rc != 0) {
                grid->setFocus();
                grid->SetActiveCell(col, row);
                return rc;
            }
        }
    return 0;
}

int CRiverRoutePage::CheckInput()
{
    if (!m_store) return 2;
    if (const int rc = CheckRouteName()) return rc;
    if (const int rc = CheckRoadKind()) return rc;
    // A grid being edited ends its edit, so that its text is in the cell.
    for (const GridInfo& info : m_grids) info.grid->SetEditing(false);
    const int order[][3] = {
        {kSideCodeGrid, kRiverCodeGrid, 0},
        {kRiverCodeGrid, kSideCodeGrid, 1},
        {kDistanceMarkGrid, kStationGrid, 2},
        {kStationGrid, kDistanceMarkGrid, 3},
    };
    for (const auto& step : order) {
        grid(step[0])->setFocus();
        grid(step[1])->setFocus();
        if (const int rc = CheckGridColumns(m_grids[step[2]])) return rc;
    }
    return 0;
}

int CRiverRoutePage::ShowItemGuidance(qint32 itemId)
{
    RefreshLabels();
    ShowGuidance(itemId);
    return 0;
}

QString CRiverRoutePage::labelFieldText(int labelId)
{
    for (const GridInfo& info : m_grids) {
        if (entryOf(info.id)->labels.value(0) != labelId) continue;
        CSpreadSheetEx* grid = info.grid;
        const int checked = info.id == kSideCodeGrid ? 1 : info.valueCols;
        QString any;
        for (int row = 1; row <= grid->GetMaxRows(); ++row)
            for (int col = 1; col <= checked; ++col) {
                const QString text = grid->CellText(col, row);
                const QString bare = WithoutBlanks(text);
                if (!text.isEmpty() && bare.isEmpty()) grid->SetCellText(col, row, QString());
                if (any.isEmpty()) any = bare;
            }
        return any;
    }
    return CItemBoundPage::labelFieldText(labelId);
}

bool CRiverRoutePage::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (watched == m_number && (type == QEvent::FocusIn || type == QEvent::FocusOut)) {
        // The combo's own list taking the keyboard is no move of the focus.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            if (type == QEvent::FocusIn) OnEntryNumberSetFocus();
            else OnEntryNumberKillFocus();
        }
    } else if (watched == m_name && type == QEvent::FocusOut) {
        RefreshLabels();
    } else if (type == QEvent::Resize) {
        for (const GridInfo& info : m_grids)
            if (watched == info.grid && info.grid->GetMaxCols() > 0) SetEqualColumnWidths(info.grid);
    }
    return CItemBoundPage::eventFilter(watched, event);
}

// ---- saving and external media --------------------------------------------------------------

int CRiverRoutePage::SaveValues()
{
    if (!m_store) return 2;
    const int i = shownIndex();
    if (i < 0) {
        // The controls belong to no entry: writing the others would lose what they hold.
        MessageBoxEx(QStringLiteral("水系路線名の番号が正しくないため、保存できません。\n番号を選び直してください。"),
                     MB_OK | MB_ICONWARNING, {}, this);
        m_number->setFocus();
        return 2;
    }
    if (const int rc = CollectEntry(i)) return rc;
    return SaveEntries();
}

int CRiverRoutePage::SaveEntries()
{
    for (const RiverRouteEntry& entry : m_routes)
        if (SaveEntry(entry) != 0) return 2;
    return 0;
}

int CRiverRoutePage::SaveEntry(RiverRouteEntry entry)
{
    const bool gone = entry.state == kRowDeleted;
    // Deletes a stored row (a row never stored has nothing to delete); a missing row is no error.
    const auto remove = [&](ItemValueRecord* rec, qint32 rowKey) {
        if (entry.key > 0 && rowKey > 0) m_store->DeleteItemRow(rec);
    };
    const auto takeEntryKey = [&](const ItemValueRecord& rec) {
        if (entry.key == -1) entry.key = rec.Keys[0];
    };
    for (qint32 id : {1062, 1063}) {
        const ItemDefinition* def = definition(id);
        if (!def) continue;
        ItemValueRecord rec = recordOf(*def, entry.key, 0);
        if (gone) {
            remove(&rec, entry.key);
            continue;
        }
        const int rc = id == 1062 ? writeText(m_store, &rec, entry.name) : writeNumber(m_store, &rec, entry.roadKind, false);
        if (rc != DAO_OK) return 2;
        takeEntryKey(rec);
    }
    // A one-value grid: each row written by write, or removed with its entry; false on a failed write.
    const auto saveRows = [&](qint32 id, const auto& rows, const auto& write) {
        const ItemDefinition* def = definition(id);
        if (!def) return true;
        for (const auto& row : rows) {
            ItemValueRecord rec = recordOf(*def, entry.key, row.key);
            if (gone || row.state == kRowDeleted) {
                remove(&rec, row.key);
                continue;
            }
            if (write(&rec, row) != DAO_OK) return false;
            takeEntryKey(rec);
        }
        return true;
    };
    if (!saveRows(1064, entry.riverCodes, [&](ItemValueRecord* rec, const RiverCodeRow& r) { return writeText(m_store, rec, r.text); })
        || !saveRows(1065, entry.sideCodes, [&](ItemValueRecord* rec, const SideCodeRow& r) { return writeNumber(m_store, rec, r.code, r.empty != 0); }))
        return 2;
    for (qint32 first : {1028, 1032})
        for (const StationRangeRow& row : first == 1028 ? entry.stations : entry.distanceMarks) {
            // A new row's key, given while its first value is written, takes the other three.
            qint32 rowKey = row.key;
            for (int j = 0; j < 4; ++j) {
                const ItemDefinition* def = definition(first + j);
                if (!def) continue;
                ItemValueRecord rec = recordOf(*def, entry.key, rowKey);
                if (gone || row.state == kRowDeleted) {
                    remove(&rec, rowKey);
                    continue;
                }
                if (writeNumber(m_store, &rec, row.values[j], row.empty[j] != 0) != DAO_OK) return 2;
                takeEntryKey(rec);
                rowKey = rec.Keys[1];
            }
        }
    return 0;
}

int CRiverRoutePage::ApplyExternalMedia(const CExternalMediaEntries* media)
{
    if (!media) return 2;
    bool first = true;
    for (int n = 1; n <= media->GetEntryCount(); ++n) {
        qint32 id = 0;
        QString text;
        if (media->GetEntry(n, &id, &text) != 0 || text.isEmpty() || id != 1062 || !definition(id)) continue;
        if (!first) {
            const int i = shownIndex();
            if (i >= 0) CollectEntry(i);
            appendBlankEntry();
            RefreshEntryCount();
            const int last = int(m_routes.size()) - 1;
            ShowEntry(last);
            ShowEntryNumber(last);
            UpdateNavigationButtons();
        }
        first = false;
        m_name->setText(TrimRight(text));
    }
    RefreshLabels();
    return 0;
}

#include "moc_riverroutepage.cpp"
