#pragma once
// The pages of the work-information sheet and what they share.
//
// WorkInfoContext: what a page needs of the open work, handed in by whoever opens the sheet
// (the main frame): the standard and its folder, the album folder, the item definitions. The
// pointers are borrowed for the sheet's life.
//
// CWorkInfoPage: the page contract. The sheet constructs a page, gives it the item store and
// its settings, then Create() builds and loads it once (OnInitDialog). CheckInput tests the
// page's values (0 accepted; 2 refused after the page showed its message and focused the
// control); SaveValues writes every value into the item store (0; 2 without a store; a failed
// write is reported by its non-zero result, see each page); ApplyExternalMedia copies imported
// values into the controls without saving.
//
// CItemBoundPage: the item-bound page pattern: each entry of a control table binds controls and
// labels to items of the active standard; the standard decides which controls show, what the
// labels say, which labels are red (required) or blue (conditionally required), which
// characters and how many each value may have, and where the value lives. Label colours are
// recomputed by RefreshLabels (every focus change of an input); field guidance of
// "ConstGuida.ini" shows in the guidance label when an input gets the focus.
//
// UI thread. No page writes before SaveValues.
#include "daorecordsetex.h"
#include "itemdefinition.h"
#include "itemvaluerecord.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QWidget>
#include <functional>

class CConstructionItemStore;
class CItemDefinitionTable;
class CSpreadSheetEx;
class QBoxLayout;
class QLabel;

struct WorkInfoContext {
    qint32 standardId = 0;
    QString standardFolder;  // the standard's database folder ("ConstGuida.ini")
    QString albumFolder;     // "Construction.mdb"
    const CItemDefinitionTable* definitions = nullptr;
    QList<QPair<quint16, quint16>> extraRanges;  // of the extended full-width rule
};

// The confirmed values of an external-media import, as the pages read them (joining: the
// external-media confirm dialog implements it). Entries count from 1.
class CExternalMediaEntries {
public:
    virtual ~CExternalMediaEntries() = default;
    virtual int GetEntryCount() const = 0;
    // 0 and the item and its value text; non-zero when there is no such entry.
    virtual int GetEntry(int n, qint32* itemId, QString* text) const = 0;
};

class CWorkInfoPage : public QWidget {
    Q_OBJECT
public:
    CWorkInfoPage(const WorkInfoContext* context, QWidget* parent = nullptr);

    // 0; 2 for null.
    virtual int SetItemStore(CConstructionItemStore* store);
    virtual int SetReferenceDataKind(qint16 kind)
    {
        m_referenceDataKind = kind;
        return 0;
    }
    virtual int SetStandardFormat(qint16 /*kind*/, const QString& /*dateFormat*/) { return 0; }
    virtual void SetLocationOnly(int /*flag*/) {}
    // Builds the page and loads its values, once.
    void Create();
    virtual int CheckInput() = 0;
    virtual int SaveValues() = 0;
    // 2 for null; else the result of the last entry read (0).
    virtual int ApplyExternalMedia(const CExternalMediaEntries* media);

    // Guidance of the key from "ConstGuida.ini" ("~~" a line break) into the guidance label.
    void ShowGuidance(qint32 key);
    QLabel* guidance() const { return m_guidance; }
    // The page's control or label by its number (tests and the sheet); null when none.
    QWidget* item(int id) const { return m_widgets.value(id); }
    // The control where the item of that name (as the standard names it) is entered; null when
    // the page shows none.
    virtual QWidget* ControlOfItem(const QString& /*itemName*/) const { return nullptr; }

protected:
    virtual void OnInitDialog() = 0;
    // The guidance label 1047 across the bottom of the page.
    void addGuidanceArea(QBoxLayout* layout);
    // Registers a control or label under its number.
    template <class W>
    W* put(int id, W* w)
    {
        m_widgets.insert(id, w);
        return w;
    }
    // A text of at most 1023 code page 932 bytes; empty for widgets without text.
    QString controlText(int id) const;
    void setControlText(int id, const QString& text);
    // Red (0), blue (1) or the default colour (-1) for a label or group box.
    void setLabelColour(int labelId, int colour);

    const WorkInfoContext* m_context;
    CConstructionItemStore* m_store = nullptr;
    qint16 m_referenceDataKind = 0;
    QHash<int, QWidget*> m_widgets;
    QLabel* m_guidance = nullptr;

private:
    bool m_created = false;
};

// Up to five items, five controls and five labels (buttons count as labels: hiding the entry
// hides them). The first control is the entry's key, the first label takes the item name.
struct ItemControlEntry {
    QList<qint32> items;
    QList<int> controls;
    QList<int> labels;
};

class CItemBoundPage : public CWorkInfoPage {
    Q_OBJECT
public:
    using CWorkInfoPage::CWorkInfoPage;

    int CheckInput() override;
    int SaveValues() override;
    int ApplyExternalMedia(const CExternalMediaEntries* media) override;

    // Recomputes the label colours (and empties inputs holding only blanks).
    virtual void RefreshLabels();
    // Makes the labels follow their inputs as they change (a pick from a list, a typed text, a
    // grid cell stored): the colours only, the blanks being typed are left alone.
    void FollowValues();
    bool IsActive(int key) const { return m_active.contains(key); }
    QWidget* ControlOfItem(const QString& itemName) const override;
    // The controls where an item of the entry is entered.
    QList<QWidget*> ControlsOfItem(const ItemControlEntry& entry, qint32 itemId) const;
    const QList<ItemControlEntry>& Entries() const { return m_entries; }
    const ItemDefinition* definition(qint32 itemId) const;

protected:
    void OnInitDialog() override;
    // 0; 2 without item definitions.
    virtual int BindItemControls();
    void HideItemEntry(const ItemControlEntry& entry);
    // 0; 2 without item store.
    virtual int LoadValues();
    // A value record of the item with its key count; a member of a repeat group (keyed by it)
    // has a row per value.
    static ItemValueRecord itemRecord(const ItemDefinition& def);
    // One item's stored value as shown text; the default value when it cannot be read.
    // With keys, the keys of the row read (the first row of a multi-row item; empty when none).
    QString loadItemText(const ItemDefinition& def, QList<qint32>* keys = nullptr);
    // Writes one value of an item: keys of a multi-row item (a key -1 asks for a new row and is
    // replaced by the number given), none for a single item. The store's result.
    int saveItemText(const ItemDefinition& def, const QString& text, qint32* keys = nullptr, int keyCount = 0);

    // Writes one value with a key text ("1052,2": the item, then the row's keys; a key -1 asks for
    // a new row); on success the text names the keys used. Without a key text the item's keys are
    // all 0. The store's result; 2 for an item the page does not bind.
    int saveKeyedItemText(qint32 itemId, const QString& text, QString* keyText);
    // Deletes the stored rows that key texts name. 0; 1 when a deletion failed (a row already gone
    // with a partner's text is none).
    int deleteKeyedRows(const QStringList& keyTexts);

    // Grids of items: columns 1 .. n hold the items' values, the hidden column keyCol the key text
    // of the stored row behind each grid row.
    // Loads one grid row per stored row (a value that cannot be read: the default value; numbers
    // shown by number). A grid whose last item is multi-input shows at least three rows, the added
    // ones keyed newRowKey, and scrolls when it has more. maxLength 0: the cells' own limit.
    using GridNumberText = std::function<QString(const ItemDefinition& def, qint32 value)>;
    void loadItemGrid(CSpreadSheetEx* grid, const QList<qint32>& items, int keyCol, const QString& newRowKey, int maxLength,
                      const GridNumberText& number);
    // Writes one column row by row, each row's key text rewritten with the keys used. 0; 2 at the
    // first failed write.
    int saveGridColumn(CSpreadSheetEx* grid, qint32 itemId, int col, int keyCol);
    // The first value of columns 1 .. cols with blanks removed (a label's field); cells holding
    // only blanks are emptied.
    QString gridFieldText(CSpreadSheetEx* grid, int cols);

    // Hands every imported value with a non-empty text of an item the page binds to apply, then
    // recomputes the labels. 2 for null; else the result of the last entry read.
    int applyMediaValues(const CExternalMediaEntries* media, const std::function<void(qint32 itemId, const QString& text)>& apply);

    // Forbidden strings, character kind, length, each refusal with its message and the focus on
    // the control; the replaced text is written back through setText. limit -1: the item's.
    // 0 accepted; 2 refused.
    int checkItemText(QWidget* control, const ItemDefinition& def, QString text, const std::function<void(const QString&)>& setText,
                      int limit = -1, bool forbiddenOnly = false);

    // The input whose text decides a label's colour (default: the entry's first control).
    virtual QString labelFieldText(int labelId);
    // Adds an entry; entries are walked in the order added.
    void addEntry(const ItemControlEntry& entry) { m_entries.append(entry); }
    // Shows guidance key for the control when it gets the focus.
    void setGuidanceKey(int controlId, qint32 key);
    bool eventFilter(QObject* watched, QEvent* event) override;
    const ItemControlEntry* entryOf(int key) const;
    // Red or blue labels of the entries' first labels.
    QList<int> colouredLabels() const;

    QList<ItemControlEntry> m_entries;
    QMap<qint32, ItemDefinition> m_definitions;
    QList<int> m_active;
    QList<int> m_red;
    QList<int> m_blue;
    // Labels that keep their template text.
    QList<int> m_fixedLabels;
    QHash<QObject*, qint32> m_guidanceKeys;
    // Between the year, month and day of a date item ("" for eight digits).
    QString m_dateSeparator;
    // Set while the colours follow a change being typed: blank-only inputs are not emptied.
    bool m_keepBlanks = false;
};

// A date as users write it: 2026/04/06, 2026-04-06, 2026/4/6, 2026.4.6, 20260406, 2026年4月6日,
// 令和8年4月6日 (full-width digits too), or with the standard's own separator. False, with the
// date untouched, for a text that names no day of the calendar.
bool ParseDateText(const QString& text, const QString& separator, DbDateTime* date);
// The refusal of a text that names no day: the item, the text and the forms a date is read in.
QString DateFormMessage(const QString& itemName, const QString& text);
// The date as the page shows it: year, separator, two-digit month, separator, two-digit day.
QString DateText(int year, int month, int day, const QString& separator);

// Removes half-width and full-width blanks.
QString WithoutBlanks(const QString& text);
// Trailing half-width blanks removed.
QString TrimRight(const QString& text);
