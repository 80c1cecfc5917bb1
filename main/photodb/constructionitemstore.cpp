#include "constructionitemstore.h"

#include "itemtablerows.h"

#include "database.h"
#include "recordset.h"
#include "tabledef.h"


CConstructionItemStore::CConstructionItemStore() = default;
CConstructionItemStore::~CConstructionItemStore() = default;

int CConstructionItemStore::LoadAllItemTables(const QStringList& tables) { return loadTables(tables, false); }
int CConstructionItemStore::OpenFilledItems(const QStringList& tables) { return loadTables(tables, true); }

int CConstructionItemStore::loadTables(const QStringList& tables, bool filledOnly)
{
    if (!IsDatabaseOpen()) return DAO_RECORDSET_NO_DATABASE;
    for (const QString& name : tables) {
        if (name.isEmpty() || !TableExists(name)) continue;
        const QString table = JetBracketName(name);
        if (table.isEmpty()) continue;
        db::TableDef def;
        try {
            def = m_database->tableDef(name);
        } catch (...) {
            return DAO_FAILED;
        }
        QStringList keys, filled;
        for (const db::FieldInfo& f : def.fields()) {
            if (f.name.startsWith(QLatin1String("No_"))) keys << JetBracketName(f.name);
            if (!f.name.startsWith(QLatin1String("ID_"))) continue;
            const QString c = JetBracketName(f.name);
            if (f.type == db::FieldType::Text || f.type == db::FieldType::Memo)
                filled << QStringLiteral("(%1 Is Not Null AND %1 <> \"\")").arg(c);
            else
                filled << QStringLiteral("(%1 Is Not Null)").arg(c);
        }
        const QString order = keys.isEmpty() ? QString() : QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
        QString sql;
        if (filledOnly && name != QLatin1String(kMainTable) && !filled.isEmpty())
            sql = QStringLiteral("SELECT * FROM %1 WHERE %2 %3;").arg(table, filled.join(QStringLiteral(" OR ")), order);
        else
            sql = QStringLiteral("SELECT * FROM %1 %2;").arg(table, order);
        auto rs = std::make_unique<CDaoRecordsetEx>();
        rs->SetDatabase(m_database);
        if (rs->Open(dbOpenDynaset, sql, dbConsistent) != DAO_OK) return DAO_FAILED;
        Entry& e = m_tables[name];
        e.name = name;
        e.recordset = std::move(rs);  // an earlier recordset of the name closes here
    }
    return DAO_OK;
}

int CConstructionItemStore::CloseAll(int closeDatabase)
{
    m_tables.clear();
    if (closeDatabase == 1) CloseDatabase();
    return DAO_OK;
}

CDaoRecordsetEx* CConstructionItemStore::GetItemRecordset(const QString& table) const
{
    if (table.isEmpty()) return nullptr;
    const auto it = m_tables.find(table);
    return it == m_tables.end() ? nullptr : it->second.recordset.get();
}

CDaoRecordsetEx* CConstructionItemStore::entry(const ItemValueRecord* request) const
{
    return request ? GetItemRecordset(request->Definition.DBTableName) : nullptr;
}

int CConstructionItemStore::GetItemValue(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    if (!rs) return DAO_FAILED;
    const ItemDefinition& def = request->Definition;
    return ReadItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer, request->BufferSize);
}

int CConstructionItemStore::SetItemValue(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::SetValue(rs, request) : DAO_OK;
}

int CConstructionItemStore::FindItemRow(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::FindRow(rs, request) : DAO_FAILED;
}

int CConstructionItemStore::FindItemRowNext(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::FindRowNext(rs, request) : DAO_OK;
}

int CConstructionItemStore::CountItemRows(const ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::CountRows(rs, request) : 0;
}

qint32 CConstructionItemStore::FindItemRowByKey(qint32 keyItem, const ItemValueRecord* request, int n)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::FindRowByKey(rs, keyItem, request, n) : -1;
}

int CConstructionItemStore::DeleteItemRow(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    return rs ? ItemTableRows::DeleteRow(rs, request, DAO_NO_ROW) : DAO_OK;
}
