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

// The column's value as text; empty for Null or a missing column.
QString columnText(const CDaoRecordset* row, qint32 itemId)
{
    const int i = row->fieldIndex(QStringLiteral("ID_") + QString::number(itemId));
    if (i < 0) return {};
    const QVariant v = row->value(i);
    return v.isNull() ? QString() : v.toString().trimmed();
}
}  // namespace

CItemConditionComponent::CItemConditionComponent(QList<ItemDefinition> photoDefinitions, QString standardDbName)
    : m_definitions(std::move(photoDefinitions)), m_dbName(std::move(standardDbName))
{
}

int CItemConditionComponent::SetStandardFolder(const QString& folder)
{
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
    const QString classification = columnText(mainRow, kClassification);
    const bool workTypesApply = !m_classificationValues.contains(classification);
    for (const ItemDefinition& d : m_definitions) {
        if (d.InformationCategory != 1 || !isMainColumn(d)) continue;
        const QString value = columnText(mainRow, d.ItemID);
        if (d.Necessary == 11) {
            if (d.ItemID == kClassification && value.isEmpty()) {
                results->append({d.ItemID, value, 1, 0});
            } else if (d.ItemID >= 1 && d.ItemID <= 3 && !classification.isEmpty()) {
                if (workTypesApply && value.isEmpty()) results->append({d.ItemID, value, 1, 0});
                if (!workTypesApply && !value.isEmpty()) results->append({d.ItemID, value, 2, 0});
            }
        }
        if (!d.NecessaryCondEnableChar.isEmpty() && !value.isEmpty()) {
            const QStringList allowed = d.NecessaryCondEnableChar.split(QLatin1Char(','));
            bool ok = false;
            for (const QString& a : allowed) ok = ok || a.trimmed() == value;
            if (!ok) results->append({d.ItemID, value, 3, 0});
        }
    }
    return 0;
}

ItemConditionComponentMaker& ItemConditionComponentFactory()
{
    static ItemConditionComponentMaker maker = [](const QList<ItemDefinition>& defs, const QString& dbName) {
        return std::unique_ptr<IItemConditionComponent>(std::make_unique<CItemConditionComponent>(defs, dbName));
    };
    return maker;
}
