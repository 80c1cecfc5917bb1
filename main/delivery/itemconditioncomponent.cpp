/*
 * Turns the standard's item definitions into rules once and judges photo rows against them.
 * SetStandardFolder loads the classification values that decide whether work types 1 to 3 apply,
 * so it has to run before JudgeItems; with an empty list they apply to every filled
 * classification. JudgeItems reads each value through ColumnText, which remembers column positions
 * inside the rules, so judging changes the object's state.
 */
#include "itemconditioncomponent.h"

#include "formatcategoryquery.h"

#include <QDir>
#include <QFileInfo>
#include <recordset.h>

namespace {
const QString kMainTable = QStringLiteral("TBL_PHOTO_MAIN");
constexpr qint32 kClassification = 18;

bool isMainColumn(const ItemDefinition& d)
{
    return d.DBTableName.compare(kMainTable, Qt::CaseInsensitive) == 0;
}

// Positions of the columns: not yet looked up, and looked up but missing.
constexpr int kUnknown = -1;
constexpr int kMissing = -2;
}  // namespace

CItemConditionComponent::CItemConditionComponent(QList<ItemDefinition> photoDefinitions, QString standardDbName)
    : m_definitions(std::move(photoDefinitions)), m_dbName(std::move(standardDbName))
{
    // The rules are the definitions' and do not change for the photos judged: taken once.
    for (const ItemDefinition& d : m_definitions) {
        if (d.InformationCategory != 1 || !isMainColumn(d)) continue;
        Rule r;
        r.itemId = d.ItemID;
        r.column = QStringLiteral("ID_") + QString::number(d.ItemID);
        r.whereItApplies = d.Necessary == 11;
        // Splitting an empty string would yield one empty entry, and the rule would then reject
        // every filled value.
        if (!d.NecessaryCondEnableChar.isEmpty())
            for (const QString& a : d.NecessaryCondEnableChar.split(QLatin1Char(','))) r.allowed << a.trimmed();
        // A definition with neither condition could never give a result, so it is dropped.
        if (r.whereItApplies || !r.allowed.isEmpty()) m_rules << r;
    }
    // Kept apart from m_rules because the work types need the classification even when the
    // standard sets no rule for item 18.
    m_classification.itemId = kClassification;
    m_classification.column = QStringLiteral("ID_") + QString::number(kClassification);
}

QString CItemConditionComponent::ColumnText(const CDaoRecordset* row, Rule& rule)
{
    // The column's position is looked up by name once for the row's query (the same one serves
    // photo after photo) and checked by its exact name before it is used again.
    if (rule.index >= 0 && row->fieldName(rule.index) != rule.column) rule.index = kUnknown;
    if (rule.index == kUnknown) {
        const int i = row->fieldIndex(rule.column);
        rule.index = i < 0 ? kMissing : i;
    }
    // A missing column reads as empty, just like Null, so a required item without its column is
    // reported as kind 1.
    if (rule.index == kMissing) return {};
    const QVariant v = row->value(rule.index);
    return v.isNull() ? QString() : v.toString().trimmed();
}

int CItemConditionComponent::SetStandardFolder(const QString& folder)
{
    // Cleared first, so an early failure does not leave the values of an earlier folder in force.
    m_classificationValues.clear();
    const QString path = QDir(folder).filePath(m_dbName + QStringLiteral(".MDB"));
    if (m_dbName.isEmpty() || !QFileInfo(path).isFile()) return -1;
    CFormatCategoryQuery q;
    return q.ReadColumnList(path, &m_classificationValues) == 0 ? 0 : -1;
}

int CItemConditionComponent::JudgeItems(const CDaoRecordset* mainRow, qint32, QList<ItemConditionResult>* results)
{
    if (!mainRow || !results || mainRow->isEOF() || mainRow->isBOF()) return -1;
    results->clear();
    // Another row object or a changed field count may mean another column order, so all positions,
    // the missing ones included, are looked up again.
    if (mainRow != m_indexedRow || mainRow->fieldCount() != m_indexedFields) {
        m_indexedRow = mainRow;
        m_indexedFields = mainRow->fieldCount();
        m_classification.index = kUnknown;
        for (Rule& r : m_rules) r.index = kUnknown;
    }
    const QString classification = ColumnText(mainRow, m_classification);
    const bool workTypesApply = !m_classificationValues.contains(classification);
    for (Rule& r : m_rules) {
        const QString value = ColumnText(mainRow, r);
        if (r.whereItApplies) {
            if (r.itemId == kClassification && value.isEmpty()) {
                // With an empty classification only item 18 itself is reported; the branch below
                // skips the work types, as nothing tells whether they apply.
                results->append({r.itemId, value, 1, 0});
            } else if (r.itemId >= 1 && r.itemId <= 3 && !classification.isEmpty()) {
                if (workTypesApply && value.isEmpty()) results->append({r.itemId, value, 1, 0});
                if (!workTypesApply && !value.isEmpty()) results->append({r.itemId, value, 2, 0});
            }
        }
        // Independent of the check above, so one item can give two results: item 2 holding "X"
        // with "A, B" allowed, under a listed classification, gives kinds 2 and 3. An empty value
        // never gives kind 3.
        if (!r.allowed.isEmpty() && !value.isEmpty() && !r.allowed.contains(value)) results->append({r.itemId, value, 3, 0});
    }
    return 0;
}

ItemConditionComponentMaker& ItemConditionComponentFactory()
{
    // Returned by reference, so assigning to the result replaces the maker for later callers.
    static ItemConditionComponentMaker maker = [](const QList<ItemDefinition>& defs, const QString& dbName) {
        return std::unique_ptr<IItemConditionComponent>(std::make_unique<CItemConditionComponent>(defs, dbName));
    };
    return maker;
}
