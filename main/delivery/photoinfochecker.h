#pragma once
// CPhotoInfoChecker: checks the work information of the open work against the item definitions
// of its delivery standard before the delivery set is written, and turns every problem into one
// row of a CCheckResultList.
//
// One checker serves one data-check run: construct with the work's context, set the options,
// CheckWorkInfo (each check first clears the finding list), destroy. The checker shows no
// message and no progress; a work database that cannot be had or loaded gives no rows.
//
// Value texts: every stored value is tested in its delivery text form (dates joined by the
// standard's date separator, negative widths zero-padded). The text tests count code page 932
// bytes, a double-byte character counting 2. UI thread.
#include "itemdefinition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CCheckResultList;
class CConstructionItemStore;

struct CheckFinding {
    qint32 ItemID = 0;
    qint32 Code = 0;
    QString Text;  // the value tested, or the finding's detail
};

// One node of the standard's item tree, as the delivery item tree builds it.
// To be joined: the delivery item tree's DeliveryItemNode has this shape; once both are on one
// branch this becomes `using CheckItemNode = DeliveryItemNode;` and the context takes the tree.
struct CheckItemNode {
    ItemDefinition Definition;
    qint32 IsItem = 1;  // 0: a repeat-group node
    std::vector<std::unique_ptr<CheckItemNode>> Children;
};
using CheckItemNodeList = std::vector<std::unique_ptr<CheckItemNode>>;

// What the checker takes of the open work.
struct PhotoCheckContext {
    QString albumFolder;                 // holds "Construction.mdb"
    qint32 standardId = -1;              // for the character-kind rules
    QString dateSeparator;               // the standard's DateDataFormat
    int omitCategoryByPhotoKind = 0;
    const CheckItemNodeList* constructionRoots = nullptr;  // borrowed
    QStringList constructionTableNames;
    // The item's name in an information category; empty for an item the standard lacks.
    std::function<QString(qint32 itemId, int category)> itemName;
};

class CPhotoInfoChecker {
public:
    enum Code {
        kRequired = 1,
        kLength = 2,
        kCharKind = 3,
        kForbidden = 4,
        kNoExifDate = 6,
        kExifDateDiffers = 7,
    };

    explicit CPhotoInfoChecker(const PhotoCheckContext& context);
    virtual ~CPhotoInfoChecker();

    // Options, set by the caller before the first check; a flag is set when not 0.
    qint32 CheckForbiddenText = 1;
    qint32 OmitCategoryByPhotoKind = 0;
    qint32 CheckShootingDate = 0;
    qint32 CheckAuthenticity = 0;

    // Checks the work information and adds one row per finding.
    void CheckWorkInfo(CCheckResultList* list);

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

    // The year, month and day of a date text written with the separator; a text of eight
    // digits without separator reads as year, month and day of 4, 2 and 2 digits.
    static void SplitDateText(const QString& text, const QString& separator, int* year, int* month, int* day);

    // The delivery text form of a value read into the storage of the item's type.
    // To be joined: the delivery writer's ItemValueHolder::ToText renders the same.
    static QString ValueText(const ItemDefinition& d, const void* storage, const QString& dateSeparator);

private:
    void CollectWorkFindings();
    void CheckWorkNode(CConstructionItemStore& store, const CheckItemNode& node, const qint32* keys, int keyCount, int reportMissing);
    void CheckMissingWorkNode(const CheckItemNode& node);

    PhotoCheckContext m_context;
    QList<CheckFinding> m_findings;
    int m_readPos = 0;
    int m_added = 0;
};
