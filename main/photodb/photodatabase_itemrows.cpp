// CPhotoDataBase: single rows of a photo item's table, text files and explanations of a photo.
#include "photodatabase.h"

#include "constructiontable.h"
#include "itemvaluerecord.h"

namespace {

// Texts read here fit a 255-byte buffer with its terminator.
constexpr int kReadBytes = 254;

// The request names rows only through names that can be written into SQL.
bool writableNames(const PhotoItemValueRecord& r)
{
    if (JetBracketName(r.Definition.DBTableName).isEmpty()) return false;
    for (int k = 1; k <= qBound(0, int(r.KeyCount), 9); ++k)
        if (JetBracketName(r.Definition.keyColumn(k)).isEmpty()) return false;
    return true;
}

}  // namespace

int CPhotoDataBase::CountItemRows(const PhotoItemValueRecord* request, CDaoDatabase* database)
{
    if (!request || !writableNames(*request)) return -1;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    if (UsePooledOrOwnDatabase(PhotoDatabasePath(), false, true, &openedHere) != DAO_OK) return -1;
    int count = -1;
    if (OpenItemRowsUnderParent(dbOpenSnapshot, dbReadOnly, request) == DAO_OK) {
        count = GetRecordCount();
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return count;
}

template <typename Use>
int CPhotoDataBase::OnItemRows(PhotoItemValueRecord* request, CDaoDatabase* database, bool change, Use use)
{
    if (!request || !writableNames(*request)) return DAO_NULL_ARGUMENT;
    if (database) AttachDatabase(database);
    bool openedHere = false;
    int rc = change ? UseOwnDatabase(&openedHere) : UsePooledOrOwnDatabase(PhotoDatabasePath(), false, true, &openedHere);
    if (rc != DAO_OK) return rc;
    rc = change ? OpenItemRows(dbOpenDynaset, dbConsistent, request) : OpenItemRows(dbOpenSnapshot, dbReadOnly, request);
    if (rc == DAO_OK) {
        rc = use();
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::ReadItemRow(PhotoItemValueRecord* request, CDaoDatabase* database)
{
    return OnItemRows(request, database, false, [&] {
        return ReadItemValueColumn(m_recordset.get(), request->ItemID, request->Definition.DataType, request->ValueBuffer, kReadBytes);
    });
}

int CPhotoDataBase::WriteItemRow(PhotoItemValueRecord* request, CDaoDatabase* database)
{
    return OnItemRows(request, database, true, [&] {
        const ItemDefinition& d = request->Definition;
        CDaoRecordsetEx* rs = m_recordset.get();
        int rc = DAO_OK;
        bool added = false;
        if (GetRecordCount() <= 0) {
            // A photo's main row is made with the photo, never by one of its values.
            if (d.DBTableName == kMainTable) rc = DAO_NO_ROW;
            else rc = rs->AddNewRecord();
            added = rc == DAO_OK;
            if (rc == DAO_OK) rc = rs->SetFieldLong(QStringLiteral("PhotoID"), request->PhotoID);
            for (int k = 1; rc == DAO_OK && k <= qBound(0, int(request->KeyCount), 9); ++k)
                rc = rs->SetFieldLong(d.keyColumn(k), request->Keys[k - 1]);
        }
        if (rc == DAO_OK) rc = WriteItemValueColumn(rs, request->ItemID, d.DataType, request->ValueBuffer);
        // A refused value (66: it does not fit the column) leaves no empty row behind.
        if (added && rc != DAO_OK) rs->Delete();
        return rc;
    });
}

int CPhotoDataBase::DeleteItemRow(PhotoItemValueRecord* request, CDaoDatabase* database)
{
    return OnItemRows(request, database, true, [&] { return GetRecordCount() > 0 ? m_recordset->Delete() : DAO_OK; });
}

int CPhotoDataBase::SetPhotoTextFile(qint32 photoId, qint32 subIndex, const QString& fileName)
{
    if (fileName.isNull()) return DAO_NULL_ARGUMENT;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = OpenPhotoTextRow(dbOpenDynaset, dbConsistent, photoId, subIndex);
    if (rc == DAO_OK) {
        if (GetRecordCount() <= 0) rc = AddNewRecord();
        if (rc == DAO_OK) rc = WritePhotoTextRow(photoId, subIndex, fileName);
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::DeletePhotoTextFile(qint32 photoId, qint32 subIndex)
{
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = Execute(QStringLiteral("DELETE FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = ? AND SubIndex = ?;"), dbConsistent, {photoId, subIndex});
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::ReadExplanations(qint32 photoId, QStringList* texts)
{
    if (!texts) return DAO_NULL_ARGUMENT;
    texts->clear();
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    int rc = OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                           QStringLiteral("SELECT * FROM TBL_PHOTO_EXPLANATION WHERE PhotoID = %1 ORDER BY No_101411;").arg(photoId));
    if (rc != DAO_OK) return rc;
    for (int n = GetRecordCount(); n > 0; --n, MoveNext()) {
        QString text;
        rc = m_recordset->GetFieldString(QStringLiteral("ID_1411"), &text);
        if (rc == DAO_VALUE_NULL) rc = DAO_OK;
        if (rc != DAO_OK) break;
        if (!text.isEmpty()) texts->append(text);
    }
    CloseRecordset(0);
    return rc;
}
