#include "constructionitemstore.h"

#include "database.h"
#include "recordset.h"
#include "tabledef.h"

namespace {

int keyCount(const ItemValueRecord* r) { return qBound<int>(0, r->KeyCount, 9); }

// Compares key columns from..to (1-based) of the current row with the request. *failed is set
// when a column could not be read (the comparison goes on with the next key).
bool keysEqual(const CDaoRecordsetEx* rs, const ItemValueRecord* r, int from, int to, bool* failed)
{
    bool equal = true;
    for (int k = from; k <= to; ++k) {
        qint32 v = 0;
        if (rs->GetFieldLong(r->Definition.keyColumn(k), &v) != DAO_OK) {
            *failed = true;
            equal = false;
            continue;
        }
        if (v != r->Keys[k - 1]) return false;
    }
    return equal && !*failed;
}

// The parent keys (1 .. KeyCount - 1) of the current row equal the request's.
bool underParent(const CDaoRecordsetEx* rs, const ItemValueRecord* r)
{
    bool failed = false;
    return keysEqual(rs, r, 1, keyCount(r) - 1, &failed);
}

int readLastKey(const CDaoRecordsetEx* rs, ItemValueRecord* r)
{
    const int n = keyCount(r);
    if (n < 1) return DAO_OK;
    return rs->GetFieldLong(r->Definition.keyColumn(n), &r->Keys[n - 1]);
}

}  // namespace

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
    if (!rs) return DAO_OK;
    const ItemDefinition& def = request->Definition;
    const bool hasRows = rs->GetRecordCount() > 0 && rs->MoveFirst() == DAO_OK;
    if (hasRows && def.MultiInput != 1) return WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);

    const int n = keyCount(request);
    qint32 largest[9] = {};
    bool seen[9] = {};
    bool lastFailed = false;
    if (hasRows) {
        for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext()) {
            bool failed = false, equal = true;
            for (int k = 1; k <= n; ++k) {
                qint32 v = 0;
                if (rs->GetFieldLong(def.keyColumn(k), &v) != DAO_OK) {
                    failed = true;
                    equal = false;
                    continue;
                }
                if (!seen[k - 1] || v > largest[k - 1]) largest[k - 1] = v;
                seen[k - 1] = true;
                if (v != request->Keys[k - 1]) {
                    equal = false;
                    break;
                }
            }
            lastFailed = failed;
            if (equal && !failed) return WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);
        }
        if (lastFailed) return DAO_FAILED;
    }

    int rc = rs->AddNewRecord();
    for (int k = 1; rc == DAO_OK && k <= n; ++k) {
        if (request->Keys[k - 1] == -1) request->Keys[k - 1] = seen[k - 1] ? largest[k - 1] + 1 : 1;
        rc = rs->SetFieldLong(def.keyColumn(k), request->Keys[k - 1]);
    }
    if (rc == DAO_OK) rc = WriteItemValueColumn(rs, def.ItemID, def.DataType, request->ValueBuffer);
    // A dynaset shows an added row at its end; read the rows again so that the rows of one parent
    // stay together in key order for the row walks.
    try {
        rs->GetRecordset()->requery();
    } catch (...) {
        if (rc == DAO_OK) rc = DAO_REQUERY_FAILED;
    }
    return rc;
}

int CConstructionItemStore::FindItemRow(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    if (!rs) return DAO_FAILED;
    if (rs->GetRecordCount() <= 0 || rs->MoveFirst() != DAO_OK)
        return request->Definition.MultiInput == 1 ? DAO_READ_FAILED : DAO_OK;
    if (request->Definition.MultiInput != 1) return DAO_OK;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext())
        if (underParent(rs, request)) return readLastKey(rs, request);
    return DAO_READ_FAILED;
}

int CConstructionItemStore::FindItemRowNext(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    if (!rs) return DAO_OK;
    const int rc = rs->MoveNext();
    if (rc != DAO_OK) return rc;
    if (!underParent(rs, request)) return DAO_FAILED;
    return readLastKey(rs, request) == DAO_OK ? DAO_OK : DAO_FAILED;
}

int CConstructionItemStore::CountItemRows(const ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    if (!rs || rs->GetRecordCount() <= 0 || rs->MoveFirst() != DAO_OK) return 0;
    int count = 0;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext())
        if (underParent(rs, request)) ++count;
    return count;
}

qint32 CConstructionItemStore::FindItemRowByKey(qint32 keyItem, const ItemValueRecord* request, int n)
{
    if (!request || n < 1) return -1;
    ItemValueRecord copy = *request;
    if (FindItemRow(&copy) != DAO_OK) return -1;
    for (int i = 1; i < n; ++i)
        if (FindItemRowNext(&copy) != DAO_OK) return -1;
    const int levels = qBound<int>(0, copy.Definition.Level, 9);
    for (int k = 1; k <= levels; ++k)
        if (copy.Definition.SubIndexItem[k - 1] == keyItem) return copy.Keys[k - 1];
    return -1;
}

int CConstructionItemStore::DeleteItemRow(ItemValueRecord* request)
{
    CDaoRecordsetEx* rs = entry(request);
    if (!rs) return DAO_OK;
    const bool hasRows = rs->GetRecordCount() > 0 && rs->MoveFirst() == DAO_OK;
    if (request->Definition.MultiInput != 1) return hasRows ? rs->Delete() : DAO_NO_ROW;
    if (!hasRows) return DAO_NO_ROW;
    bool lastFailed = false;
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext()) {
        bool failed = false;
        const bool equal = keysEqual(rs, request, 1, keyCount(request), &failed);
        lastFailed = failed;
        if (equal) return rs->Delete();
    }
    return lastFailed ? DAO_FAILED : DAO_NO_ROW;
}
