#pragma once
// The item condition component: judges one photo's items against the conditions of the
// delivery standard and hands back one ItemConditionResult per judgement. The photo check
// creates one per checker through ItemConditionComponentFactory (tests put their own there), calls
// SetStandardFolder once and JudgeItems for each photo of the check, and releases it with the
// checker.
//
// Our component takes its rules from the standard's necessity fields:
// - the work-type items 1, 2 and 3 that the standard marks "required where it applies"
//   (Necessary 11) apply unless the photo's classification (item 18) is one of the standard's
//   classification values (TBL_FORMAT_RELATION_SYASHIN_KUBUN_VALUE): empty where they apply,
//   kind 1 (entry needed); filled where they do not, kind 2 (entry not needed);
// - the classification itself, when marked so, needs an entry (kind 1);
// - an item whose NecessaryCondEnableChar lists its allowed values (comma-separated) holding
//   another value: kind 3 (content invalid).
// It judges the columns of TBL_PHOTO_MAIN only (the row it is handed); it gives no kind 4.
// UI thread.
#include "itemdefinition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace db { class Recordset; }
using CDaoRecordset = db::Recordset;

struct ItemConditionResult {
    qint32 ItemID = 0;
    QString Text;     // the detail
    qint32 Kind = 0;  // 1 entry needed, 2 entry not needed, 3 content invalid, 4 entry not needed
    qint32 Skip = 0;  // not 0: not reported
};

class IItemConditionComponent {
public:
    virtual ~IItemConditionComponent() = default;
    // The folder of the standard's item database. Negative on a failure.
    virtual int SetStandardFolder(const QString& folder) = 0;
    // mainRow: positioned on the photo's TBL_PHOTO_MAIN row. Negative on a failure (results then
    // mean nothing).
    virtual int JudgeItems(const CDaoRecordset* mainRow, qint32 standardId, QList<ItemConditionResult>* results) = 0;
};

class CItemConditionComponent : public IItemConditionComponent {
public:
    // photoDefinitions: the standard's photo items; standardDbName: its item database's file
    // name without ".MDB" (in the folder given later).
    CItemConditionComponent(QList<ItemDefinition> photoDefinitions, QString standardDbName);
    int SetStandardFolder(const QString& folder) override;
    int JudgeItems(const CDaoRecordset* mainRow, qint32 standardId, QList<ItemConditionResult>* results) override;

private:
    // The rules of one item of the main row, taken from its definition once for the photos.
    struct Rule {
        qint32 itemId = 0;
        QString column;
        bool whereItApplies = false;  // Necessary 11
        QStringList allowed;          // trimmed; empty: any value
        int index = -1;               // the column's position in the row last judged
    };
    QString ColumnText(const CDaoRecordset* row, Rule& rule);

    QList<ItemDefinition> m_definitions;
    QString m_dbName;
    QStringList m_classificationValues;
    QList<Rule> m_rules;
    Rule m_classification;
    const CDaoRecordset* m_indexedRow = nullptr;
    int m_indexedFields = -1;
};

// Makes the component for one photo; null when none can be made (the photo then has no
// component results).
using ItemConditionComponentMaker =
    std::function<std::unique_ptr<IItemConditionComponent>(const QList<ItemDefinition>& photoDefinitions, const QString& standardDbName)>;
ItemConditionComponentMaker& ItemConditionComponentFactory();
