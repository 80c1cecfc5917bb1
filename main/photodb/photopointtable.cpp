/*
 * Reads and writes the location rows, mostly through the one record set inherited from CDaoTable.
 * OpenPoints and OpenPointsSorted leave it open for ReadPoint, and the caller closes it.
 * OpenPoint, FindByName, AddPoint and ApplyViewOrder open it, do their work and close it again
 * themselves. DeletePoints and RenamePoint run statements directly and need the database to be
 * open already.
 */
#include "photopointtable.h"

#include "treetablesupport.h"



const char* const CPhotoPointTable::kFileName = "PhotoPoint.mdb";

namespace {
const QString kPhotoPointFile = QString::fromLatin1(CPhotoPointTable::kFileName);
}

int CPhotoPointTable::CreatePhotoPointFile()
{
    using treetable::ColumnSpec;
    return treetable::createSingleTableFile(*this, kPhotoPointFile, QStringLiteral("TBL_MNG_PHOTO_POINT"),
                                            {ColumnSpec{"PhotoPointID", dbLong, 0, dbAutoIncrField, 2},
                                             ColumnSpec{"PhotoPointName", dbText, 255, dbUpdatableField, 0},
                                             ColumnSpec{"ViewOder", dbLong, 0, dbUpdatableField, 1}});
}

int CPhotoPointTable::OpenPoints(int openType, int options, const QString& sql)
{
    return OpenQuery(kPhotoPointFile, openType, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_MNG_PHOTO_POINT") : sql, options);
}

int CPhotoPointTable::OpenPointsSorted(int openType, int options)
{
    return OpenQuery(kPhotoPointFile, openType, QStringLiteral("SELECT * FROM TBL_MNG_PHOTO_POINT ORDER BY ViewOder"), options);
}

int CPhotoPointTable::ReadPoint(CategoryNodeRecord* record)
{
    if (const int state = CheckRead(record); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;
    using R = CDaoRecordsetEx;
    int rc;
    // Reading stops at the first failing column, so the columns before it have already been
    // written to the record.
    if ((rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("PhotoPointID"), &record->FolderNo))) return rc;
    if ((rc = ReadFieldInto(rs, &R::GetFieldString, QStringLiteral("PhotoPointName"), &record->Name))) return rc;
    return ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("ViewOder"), &record->ViewOder);
}

int CPhotoPointTable::OpenPoint(CategoryNodeRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    int rc = OpenPoints(dbOpenSnapshot, dbReadOnly,
                        QStringLiteral("SELECT * FROM TBL_MNG_PHOTO_POINT WHERE PhotoPointID = %1;").arg(record->FolderNo));
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() != 1) {
        rc = DAO_NO_ROW;
    } else {
        // The row is read into a local record first, so a failure halfway leaves the caller's
        // record as it was.
        CategoryNodeRecord row;
        rc = ReadPoint(&row);
        if (rc == DAO_OK && row.FolderNo == record->FolderNo) *record = row;
    }
    CloseRecordset(0);
    return rc;
}

int CPhotoPointTable::FindByName(const QString& name, qint32* id)
{
    if (!id) return DAO_NULL_ARGUMENT;
    // Jet's = operator ignores case in text; StrComp with 0 compares binary, so "Gate" does not
    // find "gate".
    int rc = OpenPoints(dbOpenSnapshot, dbReadOnly,
                        QStringLiteral("SELECT * FROM TBL_MNG_PHOTO_POINT WHERE StrComp( [PhotoPointName], %1, 0) = 0;")
                            .arg(MakeSqlString(name)));
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() < 1) {
        rc = DAO_FAILED;
    } else {
        // When several locations share the name, the first row delivered wins, and the query sets
        // no order among them.
        qint32 found = 0;
        rc = m_recordset->GetFieldLong(QStringLiteral("PhotoPointID"), &found);
        if (rc == DAO_OK) *id = found;
    }
    CloseRecordset(0);
    return rc;
}

int CPhotoPointTable::AddPoint(CategoryNodeRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    // The sort is what lets MoveLast below land on the highest ViewOder.
    int rc = OpenPointsSorted(dbOpenDynaset, 0);
    if (rc != DAO_OK) return rc;
    // With a last ViewOder of 7 the new row gets 8; in an empty table last stays 0 and the row
    // gets 1. A given ViewOder of 1 or more is kept without looking for another row that has it.
    // The computed number stays in the record even if a later step fails.
    if (record->ViewOder < 1) {
        qint32 last = 0;
        if (GetRecordCount() > 0 && MoveLast() == DAO_OK) m_recordset->GetFieldLong(QStringLiteral("ViewOder"), &last);
        record->ViewOder = last + 1;
    }
    rc = AddNewRecord();
    // Remembered apart from rc, which the next steps overwrite: only a row that was really added
    // may be deleted on failure.
    const bool added = rc == DAO_OK;
    qint32 id = 0;
    CDaoRecordsetEx& rs = *m_recordset;
    if (rc == DAO_OK) rc = rs.GetFieldLong(QStringLiteral("PhotoPointID"), &id);
    if (rc == DAO_OK) rc = rs.SetFieldString(QStringLiteral("PhotoPointName"), record->Name);
    if (rc == DAO_OK) rc = rs.SetFieldLong(QStringLiteral("ViewOder"), record->ViewOder);
    // The caller learns the new id only after the name and the order are both written.
    if (rc == DAO_OK) record->FolderNo = id;
    else if (added) DeleteRecord();  // leave no half-written location behind
    CloseRecordset(0);
    return rc;
}

int CPhotoPointTable::DeletePoints(const QList<qint32>& ids)
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    return treetable::runBatched(*this, QStringLiteral("DELETE * FROM TBL_MNG_PHOTO_POINT WHERE %1"),
                                 treetable::batchedConditions(ids, QStringLiteral("PhotoPointID=%1")));
}

int CPhotoPointTable::RenamePoint(qint32 id, const QString& name)
{
    // Only a null QString is refused; an empty but non-null name passes and goes into the
    // statement.
    if (name.isNull()) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    // The values bind by position, name first and id second, so quotes in a name need no escaping.
    return Execute(QStringLiteral("UPDATE TBL_MNG_PHOTO_POINT SET PhotoPointName=? WHERE PhotoPointID=?"), dbConsistent,
                   {name, id});
}

int CPhotoPointTable::ApplyViewOrder(const ViewOrderList& orders)
{
    // A dynaset is needed because the rows are edited in place; a snapshot could not be updated.
    int rc = OpenPoints(dbOpenDynaset, 0);
    if (rc != DAO_OK) return rc;
    rc = treetable::writeViewOrders(*this, QStringLiteral("PhotoPointID"), orders, DAO_OK);
    CloseRecordset(0);
    return rc;
}
