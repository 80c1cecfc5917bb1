/*
 * Keeps the searches as rows of one list table and the photos found by each in a table of its own,
 * the two tied together only by the number that ResultTableName puts into the table's name.
 * AddSearch settles the number, appends the list row and leaves an empty result table;
 * StoreResultIds fills that table afterwards and refuses when it is not there. ReadSearch and
 * WriteSearch work on the current row of the shared m_recordset, so one of the Open methods has to
 * run before them, and a recordset is closed before the next is opened.
 */
#include "findresulttable.h"

#include "treetablesupport.h"


const char* const CFindResultTable::kFileName = "FindResultList.mdb";

namespace {
const QString kFindResultFile = QString::fromLatin1(CFindResultTable::kFileName);
}

QString CFindResultTable::ResultTableName(qint32 no) { return QStringLiteral("TBL_FIND_RESULT_NO%1").arg(no); }

int CFindResultTable::CreateFindResultFile()
{
    using treetable::ColumnSpec;
    const int u = dbUpdatableField;
    return treetable::createSingleTableFile(*this, kFindResultFile, QStringLiteral("TBL_FIND_RESULT_TREE"),
                                            {ColumnSpec{"No", dbLong, 0, u, 2}, ColumnSpec{"FindDate", dbDate, 0, u, 0},
                                             ColumnSpec{"FindSrcData", dbText, 255, u, 0},
                                             ColumnSpec{"FindCounter", dbLong, 0, u, 0},
                                             ColumnSpec{"FindOption", dbLong, 0, u, 0}});
}

int CFindResultTable::OpenSearches(int openType, int options, const QString& sql)
{
    return OpenQuery(kFindResultFile, openType, sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_FIND_RESULT_TREE") : sql, options);
}

int CFindResultTable::OpenSearchesByDate(int openType, int options)
{
    return OpenQuery(kFindResultFile, openType, QStringLiteral("SELECT * FROM TBL_FIND_RESULT_TREE ORDER BY FindDate;"), options);
}

// Columns are read in turn and the first non-zero code ends the reading, so after a failure the
// record may hold some fields of this row and some of its earlier values.
int CFindResultTable::ReadSearch(SearchRecord* record)
{
    if (const int state = CheckRead(record); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;
    using R = CDaoRecordsetEx;
    int rc;
    if ((rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("No"), &record->No))) return rc;
    if ((rc = ReadFieldInto(rs, &R::GetFieldDate, QStringLiteral("FindDate"), &record->FindDate))) return rc;
    if ((rc = ReadFieldInto(rs, &R::GetFieldString, QStringLiteral("FindSrcData"), &record->FindSrcData))) return rc;
    if ((rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("FindCounter"), &record->FindCounter))) return rc;
    return ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("FindOption"), &record->FindOption);
}

// A number given by the caller is used as it stands; only 0 asks for a new one. The new number is
// written to record before the row is stored, so it stays there when a later step fails, and a
// second call with the same record then uses that number again.
int CFindResultTable::AddSearch(SearchRecord* record)
{
    if (!record) return DAO_NULL_ARGUMENT;
    int rc;
    if (record->No == 0) {
        rc = OpenSearches(dbOpenSnapshot, dbReadOnly,
                          QStringLiteral("SELECT MAX( TBL_FIND_RESULT_TREE.[No] ) AS MAX_NO FROM TBL_FIND_RESULT_TREE;"));
        if (rc != DAO_OK) return rc;
        qint32 largest = 0;
        // MAX over an empty list still yields one row, holding Null, which leads to number 1
        // below. With searches 1, 2 and 5 it yields 5 and the new search gets 6; gaps are not
        // filled.
        rc = GetRecordCount() > 0 ? m_recordset->GetFieldLong(QStringLiteral("MAX_NO"), &largest) : DAO_VALUE_NULL;
        // Closed before the code is looked at, so that each way on from here, the early return
        // included, leaves m_recordset free for the dynaset opened next.
        CloseRecordset(0);
        if (rc == DAO_OK) record->No = largest + 1;
        else if (rc == DAO_VALUE_NULL) record->No = 1;
        else return rc;
    }
    rc = OpenSearches(dbOpenDynaset, 0);
    if (rc != DAO_OK) return rc;
    rc = AddNewRecord();
    if (rc == DAO_OK) {
        rc = WriteSearch(*record);
        if (rc != DAO_OK) DeleteRecord();  // leave no half-written search behind
    }
    CloseRecordset(0);
    if (rc != DAO_OK) return rc;
    // A table left by a deleted search of this number is reused, emptied.
    if (TableExists(ResultTableName(record->No)))
        return Execute(QStringLiteral("DELETE * FROM %1;").arg(ResultTableName(record->No)), dbConsistent);
    return CreateResultTable(record->No);
}

// Needs a row made ready for writing, as AddSearch does with AddNewRecord. After the first failure
// the remaining columns are not written and that code is returned, on which AddSearch removes the
// row.
int CFindResultTable::WriteSearch(SearchRecord record)
{
    if (!m_recordset) return DAO_NO_RECORDSET;
    CDaoRecordsetEx& rs = *m_recordset;
    int rc = rs.SetFieldLong(QStringLiteral("No"), record.No);
    if (rc == DAO_OK) rc = rs.SetFieldDate(QStringLiteral("FindDate"), record.FindDate);
    if (rc == DAO_OK) rc = rs.SetFieldString(QStringLiteral("FindSrcData"), record.FindSrcData);
    if (rc == DAO_OK) rc = rs.SetFieldLong(QStringLiteral("FindCounter"), record.FindCounter);
    if (rc == DAO_OK) rc = rs.SetFieldLong(QStringLiteral("FindOption"), record.FindOption);
    return rc;
}

// The table comes into being only with AppendTableDef, so a failed CreateField leaves none behind.
// CloseTableDef runs on both outcomes, for the definition must not stay open for the next
// creation.
int CFindResultTable::CreateResultTable(qint32 no)
{
    int rc = CreateTableDef(ResultTableName(no));
    if (rc != DAO_OK) return rc;
    rc = CreateField(QStringLiteral("PhotoID"), dbLong, 0, dbUpdatableField);
    if (rc == DAO_OK) rc = AppendTableDef();
    CloseTableDef();
    return rc;
}

// The old rows go first, so storing 4 and 9 twice leaves two rows, not four, and an empty list
// leaves the table empty. An id given twice is stored twice. When an insert fails the rest is not
// tried, and the rows before it are not taken back here. FindCounter in the list row is not
// touched.
int CFindResultTable::StoreResultIds(qint32 no, const QList<qint32>* ids)
{
    if (!ids) return DAO_NULL_ARGUMENT;
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    const QString table = ResultTableName(no);
    if (!TableExists(table)) return DAO_TABLE_NOT_FOUND;
    int rc = Execute(QStringLiteral("DELETE * FROM %1;").arg(table), dbConsistent);
    if (rc != DAO_OK) return rc;
    // Plain inserts: the same rows as appending to a dynaset, without reading the table back.
    const QString insert = QStringLiteral("INSERT INTO %1 (PhotoID) VALUES (?)").arg(table);
    for (qint32 id : *ids)
        if ((rc = Execute(insert, dbConsistent, {id})) != DAO_OK) return rc;
    return DAO_OK;
}

// After the highest number is deleted it is given out again: with searches 1 to 5, deleting 5
// makes the next AddSearch choose 5 and meet the result table left behind, which is why it empties
// an existing one.
int CFindResultTable::DeleteSearches(const QList<qint32>& numbers)
{
    if (!IsDatabaseOpen()) return DAO_NO_DATABASE;
    return treetable::runBatched(*this, QStringLiteral("DELETE * FROM TBL_FIND_RESULT_TREE WHERE %1;"),
                                 treetable::batchedConditions(numbers, QStringLiteral("[No]=%1")));
}
