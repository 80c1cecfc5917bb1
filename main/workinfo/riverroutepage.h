#pragma once
// CRiverRoutePage: the work-information page "水系路線名". A work may lie on several water
// systems or roads; the page keeps one entry (RiverRouteEntry) for each and shows one at a time:
// the name (item 1062), the road kind (1063: 1 現道, 2 旧道, 3 新道, 0 未調査) and four lists in
// grids: river codes (1064), bank and carriageway codes (1065), stations (1028-1031) and
// distance marks (1032-1035). "追加", "削除", "＜", "＞" and the number combo move between
// entries; the number shown is the entry's ordinal among the entries not deleted.
//
// Storage: items 1062 and 1063 are keyed by the entry key (one row per entry); the list items by
// the entry key and a row key (the four values of a station or distance-mark row share one row).
// The entries are read once when the page is created; the shown entry lives in the controls and
// is copied back into its entry on every move and on SaveValues, which writes every entry (a
// deleted one removes its rows). Keys assigned while saving change only copies, so after the
// sheet took a save back a second save writes the same rows again.
//
// Every grid keeps the store key of each grid row in its hidden last column ("-1" for a row not
// stored yet). A grid shows at least three rows when its first item is multi-input; Enter in the
// last editable column of a complete last row adds one; blank rows beyond the third at the end
// are dropped when the entry is left.
//
// A stored road kind the list does not know is shown as it is (an extra list item) and kept
// unless the user chooses another one. A number in the combo that names no entry refuses the
// save with a message (nothing of the page is written).
//
// UI thread. Nothing is written before SaveValues.
#include "workinfopage.h"

#include <QList>
#include <QString>

class CSpreadSheetEx;
class QComboBox;
class QLineEdit;
class QPushButton;

// Row states of entries and list rows.
enum : quint8 { kRowRead = 0, kRowNew = 1, kRowDeleted = 255 };

struct RiverCodeRow {
    quint8 state = kRowNew;
    qint32 key = -1;
    QString text;
};

struct SideCodeRow {
    quint8 state = kRowNew;
    qint32 key = -1;
    qint32 code = 0;
    qint32 empty = 1;  // 1: no value
};

struct StationRangeRow {
    quint8 state = kRowNew;
    qint32 key = -1;
    qint32 values[4] = {};
    qint32 empty[4] = {1, 1, 1, 1};
};

struct RiverRouteEntry {
    quint8 state = kRowNew;
    qint32 key = -1;
    QString name;
    qint16 roadKind = 0;
    QList<RiverCodeRow> riverCodes;
    QList<SideCodeRow> sideCodes;
    QList<StationRangeRow> stations;
    QList<StationRangeRow> distanceMarks;
};

class CRiverRoutePage : public CItemBoundPage {
    Q_OBJECT
public:
    enum : int {
        kAdd = 1105,
        kDelete = 1106,
        kPrev = 1107,
        kNext = 1108,
        kNumber = 1109,
        kCount = 1110,
        kNameLabel = 1111,
        kRoadKindLabel = 1113,
        kRoadKind = 1114,
        kRiverCodeLabel = 1115,
        kSideCodeLabel = 1116,
        kStationLabel = 1117,
        kDistanceMarkLabel = 1118,
        kRiverCodeGrid = 1119,
        kSideCodeGrid = 1120,
        kStationGrid = 1121,
        kDistanceMarkGrid = 1122,
        kName = 1250,
    };

    explicit CRiverRoutePage(const WorkInfoContext* context, QWidget* parent = nullptr);

    int CheckInput() override;
    // 0; 2 when an entry could not be written (the rest is left unwritten) or when the number
    // names no entry (said in a message; nothing written).
    int SaveValues() override;
    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

    const QList<RiverRouteEntry>& routes() const { return m_routes; }
    CSpreadSheetEx* grid(int id) const;

    // Entries: n-th entry not deleted (from 1) -> list index, -1 when none; list index -> its
    // number, -1 outside the list.
    int FindEntryIndex(int n) const;
    int GetEntryNumber(int index) const;
    // 0; 2 outside the list.
    int ShowEntry(int index);
    int CollectEntry(int index);

    // The buttons and the number combo, as the user's clicks and keys reach them.
    void OnAddEntry();
    void OnDeleteEntry();
    void OnPrevEntry();
    void OnNextEntry();
    void OnEntryNumberSetFocus();
    void OnEntryNumberEditChange();
    void OnEntryNumberDropDown();
    void OnEntryNumberCloseUp();
    void OnEntryNumberKillFocus();

    // The grids' events (Windows key codes: 13 Enter, 46 Delete).
    void OnGridKeyUp(CSpreadSheetEx* grid, int key);
    void OnGridEditMode(CSpreadSheetEx* grid, int col, int mode);
    void OnSideCodeGridLeaveCell(int col, int row);
    // Blank rows beyond the third at the end of each grid go.
    void RemoveTrailingEmptyRows();

    // 0 accepted; 2 refused after the message. May rewrite the text.
    int CheckItemText(const ItemDefinition& def, QString* text, QWidget* control);
    int ShowItemGuidance(qint32 itemId);

    // Grid helpers of the page (shared by its four grids).
    // Value columns share the width, the key column is hidden. 0; 2 for a null grid.
    static int SetEqualColumnWidths(CSpreadSheetEx* grid);
    // Enter: a row more when the active cell is the last editable column of a complete last
    // row. 0 (also when nothing was added); 2 for a null grid.
    static int AppendRowOnEnter(CSpreadSheetEx* grid);
    // The text of a bank or carriageway code; empty for an unknown code. 0; 2 for null.
    static int GetSideCodeText(qint32 code, QString* text);

protected:
    void OnInitDialog() override;
    int BindItemControls() override;
    QString labelFieldText(int labelId) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct GridInfo {
        int id;
        CSpreadSheetEx* grid;
        QList<qint32> items;  // of the checked value columns, from column 1
        int valueCols;        // the key column follows them
    };
    const GridInfo* gridInfo(const CSpreadSheetEx* grid) const;

    int LoadEntries();
    int LoadEntry(RiverRouteEntry* entry);
    // Puts the item's table on the row of the keys; false when there is none.
    bool positionOn(const ItemDefinition& def, qint32 entryKey, qint32 rowKey);
    void ShowFirstEntry();
    void RefreshEntryCount();
    void ShowEntryNumber(int index);
    void UpdateNavigationButtons();
    int currentNumber() const;
    int shownIndex() const { return FindEntryIndex(currentNumber()); }
    void appendBlankEntry();
    void showRoadKind(qint16 kind);
    void collectRoadKind(RiverRouteEntry* entry) const;

    void SetupGrids();
    void showRows(const GridInfo& info, const RiverRouteEntry& entry);
    void collectRows(const GridInfo& info, RiverRouteEntry* entry);
    void DeleteActiveGridRow(CSpreadSheetEx* grid);
    void fillSideCodeText(int row);

    int SaveEntries();
    int SaveEntry(RiverRouteEntry entry);

    int CheckRouteName();
    int CheckRoadKind();
    int CheckGridColumns(const GridInfo& info);

    QList<RiverRouteEntry> m_routes;
    QList<GridInfo> m_grids;
    QPushButton* m_add;
    QPushButton* m_delete;
    QPushButton* m_prev;
    QPushButton* m_next;
    QComboBox* m_number;
    QLineEdit* m_name;
    QComboBox* m_roadKind;
    bool m_inNumberFocus = false;
};
