#pragma once
// The item definitions of the active delivery standard, cached in memory, and the standard's
// photo-check settings ("Check.ini").
//
// The standard is named by its database folder (SetStandardFolder) and its key, the item
// database's file name without ".MDB" (SetStandardKey). LoadDefinitions reads the rows of
// TBL_FORMAT_CATEGORY once per key; lookups then scan the cache in table order. An item is keyed
// by (ItemID, InformationCategory): 1 photo information, 0 work information.
//
// Result codes: 0 success, the codes of CDaoTable, and kItemNotFound (101) for an item that is
// not in the cache. Nothing is shown; LastLoadError() describes why a load failed, naming the
// file. User-interface thread.
#include "itemdefinition.h"
#include "photochecksettings.h"

#include <QList>
#include <QString>

struct ItemSummary {
    qint32 ItemID = 0;
    QString ItemName;
    qint16 InformationCategory = 0;
    qint16 EnableChange = 0;
    qint16 Necessary = 0;
};

class CItemDefinitionTable {
public:
    static constexpr int kItemNotFound = 101;
    static constexpr qint16 kWorkInformation = 0;
    static constexpr qint16 kPhotoInformation = 1;

    CItemDefinitionTable() = default;
    virtual ~CItemDefinitionTable();
    CItemDefinitionTable(const CItemDefinitionTable&) = delete;
    CItemDefinitionTable& operator=(const CItemDefinitionTable&) = delete;

    // The folder of the standard's item database and "Check.ini" (the document's standard
    // folder). A different folder drops the cache like a different key.
    void SetStandardFolder(const QString& folder);
    QString GetStandardFolder() const { return m_folder; }
    // Stores the key and returns the previous one; a key that differs (case counts) drops the
    // cached definitions so that the next LoadDefinitions reads again.
    QString SetStandardKey(const QString& key);
    QString GetStandardKey() const { return m_key; }
    // <folder>/<key>.MDB
    QString GetStandardDatabasePath() const;

    // 0 loaded (or already loaded); 1 the item database could not be opened (item count -1).
    int LoadDefinitions();
    // Why the last LoadDefinitions failed (names the file); empty after a success.
    QString LastLoadError() const { return m_lastError; }
    // Definitions read by the last load; -1 before any load and after a failed one.
    int GetItemCount() const { return m_itemCount; }
    // The n-th definition (from 1). 2 when n is out of range or out is null.
    int GetItemAt(int n, ItemDefinition* out) const;
    // The first definition with both keys. 101 not found (also when nothing is loaded); 2 null out.
    int FindItem(qint32 itemId, qint16 category, ItemDefinition* out) const;
    // The cached definition itself, or null (for the many readers that only look).
    const ItemDefinition* FindItem(qint32 itemId, qint16 category) const;
    int GetItemName(qint32 itemId, qint16 category, QString* out) const;
    // Appends, for each id in order, its definition; ids without one are skipped.
    // 0 at least one appended; 101 none; 2 null out.
    int FindItems(const QList<qint32>& itemIds, qint16 category, QList<ItemDefinition>* out) const;
    // Changeable photo items that must be filled in (InformationCategory 1, EnableChange 1,
    // Necessary 0).
    int CountNecessaryItems() const;
    // Replaces out with those items' definitions; 1 when their number equals expected, else 0.
    int CollectNecessaryItems(int expected, QList<ItemDefinition>* out) const;

    // Direct reads of the item database (no cache); outputs written only on success.
    // The n-th changeable photo item: its PhotoInfoCategory when 1 or 2, else 0 (also on failure).
    int ReadCategoryItems(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // The n-th work-information item: 0; the query's code (-1 beyond the list); 2 null output.
    int ReadCategoryItemNames(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // As ReadCategoryItemNames; on success the item's ConstructionInfoCategory when 1 or 2, else 0.
    int ReadWorkItemWithCategory(int n, QString* itemName, QString* itemIdText, int* multiInput);
    // 0 when the first work-information item can be read, -1 otherwise.
    int CheckStandardDatabase();

    // Reads <folder>/Check.ini: 1 when at least one entry was accepted, else 0 (not loaded).
    int LoadPhotoCheckSettings();
    // The settings when loaded, else null.
    const PhotoCheckSettings* GetPhotoCheckSettings() const { return m_checkLoaded ? &m_check : nullptr; }

private:
    int readNth(int n, qint16 category, QString* itemName, QString* itemIdText, int* multiInput, qint16* group);

    QString m_folder;
    QString m_key;
    int m_itemCount = -1;
    QList<ItemSummary> m_summaries;
    QList<ItemDefinition> m_definitions;
    QString m_lastError;
    bool m_checkLoaded = false;
    PhotoCheckSettings m_check;
};
