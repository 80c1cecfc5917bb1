#pragma once
// CItemValueText: item values as texts. Looks the item up among the active standard's
// definitions (a CItemDefinitionTable), builds the ItemValueRecord and lets the row store read or
// write it: CConstructionInfoTable in "Construction.mdb" for work-information items
// (category 0), the photo row store (IPhotoItemValueStore) in "Photo.mdb" for photo items
// (category 1). The databases are borrowed from the application's pool; nothing is opened or
// closed here.
//
// Texts by DataType: 1 "1"/"0"; 2, 3, 4 decimal; 7 "%f" (six decimals); 8 "year/month/day"
// without padding; 10, 12 the text (reads give at most 1023 code page 932 bytes). Writes parse
// integers as atol does (leading digits, else 0; Byte and Integer keep their low 8 and 16 bits),
// doubles as atof, dates as year, month, day separated by "/" (else "-"); a date text that forms
// no date is refused with 2 and nothing is written. Items of other types have no value: reads
// give no text.
//
// Keys (outer, inner): a one-level item uses inner as its key, a two-level item (outer, inner);
// other items get no keys.
//
// Item numbers: 9 to 17 name item 9 with entry v - 8; 100 to 999 name item v rounded down to
// ten with entry v mod 10 + 1; any other number is the item itself.
//
// Results: 0; 1 the item is not in the definitions of its category, the database cannot be had,
// or no photo store is set; otherwise the row store's code (the output is left untouched).
// User-interface thread.
#include "itemvaluerecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class CItemDefinitionTable;
class IPhotoItemValueStore;

class CItemValueText {
public:
    // definitions: the loaded definitions of the active standard (borrowed).
    explicit CItemValueText(const CItemDefinitionTable* definitions);
    virtual ~CItemValueText();

    // The open album's data folder (where "Photo.mdb" and "Construction.mdb" are).
    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }
    QString GetDataFolder() const { return m_dataFolder; }
    // The photo row store (borrowed); without one the photo operations give 1.
    void SetPhotoStore(IPhotoItemValueStore* store) { m_photoStore = store; }

    int GetPhotoItemValue(const QString& photoId, const QString& itemId, QString* out, qint32 outerKey, qint32 innerKey);
    int SetPhotoItemValue(const QString& photoId, const QString& itemId, const QString& value, qint32 outerKey, qint32 innerKey);
    int GetWorkItemValue(const QString& itemId, QString* out, qint32 outerKey, qint32 innerKey);
    // As GetWorkItemValue, but a file the pool does not hold yet is read with a connection of its
    // own (it holds no rows of this session then): the opening's read of the work's name takes
    // no safety copy and no compaction of the file, which its first pooled use does.
    int ReadWorkItemValue(const QString& itemId, QString* out, qint32 outerKey, qint32 innerKey);
    int SetWorkItemValue(const QString& itemId, const QString& value, qint32 outerKey, qint32 innerKey);

    // By item number (photo items).
    int GetItemValueText(const QString& itemNumber, QString* out, const QString& photoId, qint32 innerKey, qint32 outerKey);
    int SetItemValueFromText(const QString& itemNumber, const QString& value, const QString& photoId, qint32 innerKey,
                             qint32 outerKey);
    // For each photo in order, the texts of the numbered items (entryCounts[j] entries of a
    // repeated item, joined with a line feed; an entry that cannot be read adds an empty text),
    // appended to out. progress, when set, is called once per photo before its reads. Returns 1.
    int ReadItemTextsForPhotos(const QStringList& itemNumbers, const QStringList& photoIds, const QList<qint16>& entryCounts,
                               QStringList* out, const std::function<void()>& progress = {});
    // The same texts by item: (*texts)[j] holds the j-th item's text of each photo in order (empty
    // ones for an item the standard does not define: (*defined)[j] false). The items of one id are
    // read in one pass. progress as above. Returns 1.
    int ReadItemTextsByItem(const QStringList& itemNumbers, const QStringList& photoIds, const QList<qint16>& entryCounts,
                            QList<QStringList>* texts, QList<bool>* defined, const std::function<void()>& progress = {});

    // The conversions themselves (also for other row stores). slot must hold the storage of
    // dataType (see itemvaluerecord.h).
    static QString ValueToText(int dataType, const void* slot);
    // 0; 2 a date text that forms no date; 1 a type without storage.
    static int TextToValue(int dataType, const QString& text, void* slot);
    // atol: optional blanks and sign, then the leading digits; 0 when there are none.
    static qint64 LeadingInteger(const QString& text);

private:
    // The storage of one value of any type.
    struct Slot {
        qint32 boolean = 0;
        quint8 byte = 0;
        qint16 integer = 0;
        qint32 longValue = 0;
        double dbl = 0;
        DbDateTime date;
        QString text;
        void* of(int dataType);
    };
    bool findItem(qint32 itemId, qint16 category, ItemDefinition* def) const;
    static void fillKeys(ItemValueRecord* r, const ItemDefinition& def, qint32 outerKey, qint32 innerKey);
    // The request for an item id of the category: its definition and keys. False when the
    // standard does not define it there.
    bool request(const QString& itemId, qint16 category, qint32 outerKey, qint32 innerKey, ItemValueRecord* r) const;
    CDaoDatabase* database(const char* fileName) const;
    int readPhoto(qint32 photoId, const ItemDefinition& def, ItemValueRecord* r, Slot* slot, QString* out);
    // The texts of the items with a definition (defs[j], null: none) for each photo, by item.
    void readItemTexts(const QStringList& itemNumbers, const QList<const ItemDefinition*>& defs, const QStringList& photoIds,
                       const QList<qint16>& entryCounts, QList<QStringList>* texts, const std::function<void()>& progress);

    const CItemDefinitionTable* m_definitions;
    IPhotoItemValueStore* m_photoStore = nullptr;
    QString m_dataFolder;
};
