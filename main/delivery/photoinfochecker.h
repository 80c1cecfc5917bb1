#pragma once
// CPhotoInfoChecker: checks the work information and the photo information of the open work
// against the item definitions of its delivery standard before the delivery set is written, and
// turns every problem into one row of a CCheckResultList.
//
// One checker serves one data-check run: construct with the work's context (it builds the
// delivery item tree of the standard), set the options, CheckWorkInfo and CheckPhotoInfo for
// each photo (each check first clears the finding list), destroy. The checker shows no message
// and no progress; a database that cannot be had or loaded gives no rows.
//
// A photo's findings come in this order: the item condition component's
// (itemconditioncomponent.h), the authenticity of the photo file (with CheckAuthenticity), then
// the item findings in tree order, the shooting date compared with the file's EXIF date after
// each row of item 6 (with CheckShootingDate). A photo file that is missing or has no EXIF date
// is reported as having none.
//
// Value texts: every stored value is tested in its delivery text form (ItemValueHolder::ToText:
// dates joined by the standard's date separator, negative widths zero-padded). The text tests
// count code page 932 bytes, a double-byte character counting 2; the character-kind and
// forbidden-string rules are read once a checker. UI thread.
#include "deliveryitemtree.h"
#include "itemdefinition.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CCheckResultList;
class CInputChecker;
class CDaoRecordsetEx;
class IItemConditionComponent;
class CConstructionItemStore;
class CPhotoItemStore;
struct PhotoItemValueRecord;
namespace db { class Recordset; class Database; }
using CDaoDatabase = db::Database;
using CDaoRecordset = db::Recordset;
class CItemDefinitionTable;
class CVidavuDoc;

struct CheckFinding {
    qint32 ItemID = 0;
    qint32 Code = 0;
    QString Text;  // the value tested, or the finding's detail
};

// The checker walks the delivery writer's item tree of the standard.
using CheckItemNode = DeliveryItemNode;
using CheckItemNodeList = DeliveryNodeList;

// What the checker takes of the open work (MakePhotoCheckContext fills it from the document).
struct PhotoCheckContext {
    // The standard's loaded definitions (borrowed): the item tree, item names and lookups.
    const CItemDefinitionTable* definitions = nullptr;
    // Used instead when definitions is null (tests, tools), in definition order.
    QList<ItemDefinition> definitionList;
    QString albumFolder;                 // holds "Construction.mdb" and "Photo.mdb"
    qint32 standardId = -1;              // for the character-kind rules
    QString standardFolder;              // the standard's item database folder
    QString standardDbName;              // its file name without ".MDB"
    QString dateSeparator;               // the standard's DateDataFormat
    int omitCategoryByPhotoKind = 0;
};

// The context of the open work: its album folder, standard and date format, the preference on the
// work-type items; definitions: the main frame's store of the standard's definitions.
PhotoCheckContext MakePhotoCheckContext(const CVidavuDoc& doc, const CItemDefinitionTable* definitions);

// What every context taken of the open work holds, read from the document in one place: the
// standard's definitions, the album folder, the standard, its folders and date separator, the
// preference on the work-type items. For the data check's context and the delivery writer's
// (DeliveryContext, which also takes the standard's template folder).
template <class Context>
void FillOpenWorkContext(const CVidavuDoc& doc, decltype(Context::definitions) definitions, Context* context);

class CPhotoInfoChecker {
public:
    enum Code {
        kRequired = 1,
        kLength = 2,
        kCharKind = 3,
        kForbidden = 4,
        kNoExifDate = 6,
        kExifDateDiffers = 7,
        kAlteredImageAndDate = 8,
        kAlteredImage = 9,
        kAlteredDate = 10,
        kAuthenticityError = 11,
        kNotAPicture = 12,
        kDrawingMissing = 13,
        kBrokenPicture = 14,
        kTooLargePicture = 15,
        kUnreadKindPicture = 16,  // a picture of a kind no road reads (a phone's HEIC)
        kNoRoomPicture = 17,      // a picture the memory limit had no room to read then
    };
    // The item authenticity findings are filed under.
    static constexpr qint32 kPhotoInformationRoot = 12600;

    explicit CPhotoInfoChecker(const PhotoCheckContext& context);
    virtual ~CPhotoInfoChecker();

    // Options, set by the caller before the first check; a flag is set when not 0.
    qint32 CheckForbiddenText = 1;
    qint32 OmitCategoryByPhotoKind = 0;
    qint32 CheckShootingDate = 0;
    qint32 CheckAuthenticity = 0;

    // Checks the work information and adds one row per finding.
    void CheckWorkInfo(CCheckResultList* list);
    // Checks one photo and adds one row per finding ("写真情報", the photo's title and id). A photo
    // that cannot be read, or that is left out of the delivery, adds none.
    void CheckPhotoInfo(qint32 photoId, CCheckResultList* list);

    // The finding list.
    void AddFinding(qint32 itemId, qint32 code, const QString& text);
    int NextFinding(CheckFinding* finding);
    void ClearFindings();
    static void GetFindingMessage(int code, QString* message);

    // The text tests of one value text.
    static int IsRequiredMissing(const ItemDefinition& d, const QString& text);
    static int IsLengthValid(const ItemDefinition& d, const QString& text);
    int IsDataExpressionInvalid(const ItemDefinition& d, const QString& text) const;
    int HasForbiddenText(const QString& text) const;
    // The tests of one work value, their findings added.
    void CheckWorkItemText(const ItemDefinition& d, const QString& text);
    // The tests of one photo value (item 9 is required only by CheckDependentRequired).
    void CheckPhotoItemText(qint32 photoId, const ItemDefinition& d, const QString& text);

    // The year, month and day of a date text written with the separator; a text of eight
    // digits without separator reads as year, month and day of 4, 2 and 2 digits.
    static void SplitDateText(const QString& text, const QString& separator, int* year, int* month, int* day);

    // The item tree the checks walk (built by the constructor).
    const CDeliveryItemTree& Tree() const { return *m_tree; }
    // The standard's name of an item in an information category; empty when it lacks the item.
    QString ItemName(qint32 itemId, int category) const;
    // The standard's definition of an item; false when it lacks the item.
    bool FindDefinition(qint32 itemId, int category, ItemDefinition* out) const;

private:
    void CollectWorkFindings();
    void CollectPhotoFindings(qint32 photoId, QString* title);
    QString m_photoFile;  // the photo's own file name (its original name where known), for the rows
    void CheckItemConditions(const CDaoRecordset* mainRow);
    void CheckAuthenticity_(const QString& photoFile);
    // The photo's drawing files (item 1136): missing or no picture.
    void CheckDrawingFiles(CPhotoItemStore& store);
    void CheckPhotoNode(CPhotoItemStore& store, qint32 photoId, const CheckItemNode& node, const qint32* keys, int keyCount,
                        int reportMissing);
    void CheckMissingPhotoNode(qint32 photoId, const CheckItemNode& node);
    // row: the recordset positioned on the tested row of item 9 (null: look item 1136 up).
    void CheckDependentRequired(qint32 photoId, const ItemDefinition& d, const QString& text, const PhotoItemValueRecord& record,
                                const CDaoRecordsetEx* row);
    void CheckExifDate(const QString& text, CPhotoItemStore& store);
    QString AlbumFile(const QString& name) const;
    const CInputChecker& Rules() const;
    void CheckWorkNode(CConstructionItemStore& store, const CheckItemNode& node, const qint32* keys, int keyCount, int reportMissing);
    void CheckMissingWorkNode(const CheckItemNode& node);

    PhotoCheckContext m_context;
    std::unique_ptr<CDeliveryItemTree> m_tree;
    mutable std::unique_ptr<CInputChecker> m_rules;
    // One photo store for the run: the tables' existence and definitions are read once.
    std::unique_ptr<CPhotoItemStore> m_photoStore;
    // The photo database of the last photo and its pooled path, asked of the pool again only when
    // the pool no longer holds it (finding it by path costs a walk of the path for every photo).
    CDaoDatabase* m_photoDatabase = nullptr;
    QString m_photoDatabaseKey;
    std::unique_ptr<IItemConditionComponent> m_component;
    bool m_componentTried = false;
    bool m_drawingLooked = false;
    bool m_hasDrawingItem = false;
    ItemDefinition m_drawingItem;
    // The kind of each drawing file judged in this check, with the file as it was then: a drawing
    // many photos name is opened once while it stays the same file.
    struct JudgedDrawing {
        quint64 device = 0, inode = 0, nameInode = 0;  // nameInode: of the name itself (a link)
        qint64 size = 0, modified = 0, changed = 0;
        int kind = -1;
    };
    QHash<QString, JudgedDrawing> m_judgedDrawings;
    int DrawingKindOf(const QString& file);
    mutable QStringList m_forbidden;
    mutable bool m_forbiddenRead = false;
    QList<CheckFinding> m_findings;
    int m_readPos = 0;
    int m_added = 0;
    int m_workValuesSeen = 0;
    mutable std::vector<bool> m_forbiddenFirst;  // the first characters of the forbidden strings
    mutable QHash<qint64, QString> m_itemNames;  // (category, item) -> name  // work values that were not empty, counted as they are tested
};
