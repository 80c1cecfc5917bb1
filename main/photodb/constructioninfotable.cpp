#include "constructioninfotable.h"

CConstructionInfoTable::~CConstructionInfoTable() = default;

int CConstructionInfoTable::ReadInfoRecord(ItemValueRecord* request, CDaoDatabase* database)
{
    if (!request) return DAO_NULL_ARGUMENT;
    if (database) AttachDatabase(database);
    const bool attached = IsDatabaseOpen();
    int rc = OpenItemTableRows(dbOpenSnapshot, dbReadOnly, request);
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() <= 0) rc = DAO_NO_ROW;
    else rc = GetItemValues(request->ItemID, request->Definition.DataType, request->ValueBuffer, request->BufferSize);
    CloseRecordset(attached ? 0 : 1);
    return rc;
}

int CConstructionInfoTable::WriteInfoRecord(ItemValueRecord* request, CDaoDatabase* database)
{
    if (!request) return DAO_NULL_ARGUMENT;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    int rc = useFile(true, false, &openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenItemTableRows(dbOpenDynaset, dbConsistent, request);
    if (rc == DAO_OK) {
        if (GetRecordCount() <= 0) {
            rc = AddNewRecord();
            for (int k = 1; rc == DAO_OK && k <= qBound<int>(0, request->KeyCount, 9); ++k)
                rc = m_recordset->SetFieldLong(request->Definition.keyColumn(k), request->Keys[k - 1]);
        }
        if (rc == DAO_OK) rc = SetItemValues(request->ItemID, request->Definition.DataType, request->ValueBuffer);
        CloseRecordset(0);
    }
    if (openedHere) CloseDatabase();
    return rc;
}
