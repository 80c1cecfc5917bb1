/*
 * Supplies the Jet SQL for the standards catalogue and copies its rows into StandardRecord.
 * OpenWithPublishers and OpenOrdered just choose a statement; OpenQuery does the opening, first
 * the database if none is open, then the recordset that ReadStandard reads from. One table object
 * holds one query at a time in m_recordset, so a caller must close a query before opening the
 * next. FindDeliverFileNames goes through the whole cycle of open, read and close by itself.
 */
#include "standardlisttable.h"

#include "daorecordsetex.h"

namespace {
// OpenWithPublishers and FindDeliverFileNames both put this first after WHERE. A standard whose
// class or publisher id has no matching row drops out of the result. The class column is
// PublishClassifiedID in the standards table but PublisherClassifiedID in the class table.
const QString kPublisherJoins = QStringLiteral(
    "TBL_STANDARD_ID_SELECT.PublishClassifiedID = TBL_STANDARD_ID_PUBLISHER_CLASSIFIED.PublisherClassifiedID AND "
    "TBL_STANDARD_ID_SELECT.PublisherID = TBL_STANDARD_ID_PUBLISHER.PublisherID");
}  // namespace

int CStandardListTable::OpenQuery(int openType, int options, const QString& sql)
{
    const QString query = sql.isEmpty() ? QStringLiteral("SELECT * FROM TBL_STANDARD_ID_SELECT, TBL_STANDARD_ID_DELIVER, "
                                                         "TBL_STANDARD_ID_PUBLISHER_CLASSIFIED, TBL_STANDARD_ID_PUBLISHER")
                                        : sql;
    // Tested before the database is touched, so a refused call leaves the open query and its
    // current row as they are.
    if (m_recordset) return DAO_RECORDSET_EXISTS;
    // The catalogue is only read, and lies in the program folder, which an installed copy cannot
    // write: it is opened read-only on a connection of its own, never through the work's pool
    // (which would take copies beside it and write it).
    bool openedHere = false;
    if (!IsDatabaseOpen()) {
        // Folder and file name are joined with nothing between them, so m_folder has to end in a
        // separator.
        if (const int rc = OpenDatabase(m_folder + fileName(), false, true); rc != DAO_OK) return rc;
        openedHere = true;
    }
    return OpenRecordsetOnDatabase(openType, query, options, openedHere);
}

// SELECT * brings in PublisherID from two tables, which is why ReadStandard asks for it by its
// table-qualified name first. There is no ORDER BY, so callers must not rely on classes or
// publishers being grouped.
int CStandardListTable::OpenWithPublishers(int openType, int options)
{
    return OpenQuery(openType, options,
                     QStringLiteral("SELECT * FROM TBL_STANDARD_ID_SELECT, TBL_STANDARD_ID_PUBLISHER_CLASSIFIED, "
                                    "TBL_STANDARD_ID_PUBLISHER WHERE ") +
                         kPublisherJoins);
}

// The sort keeps the rows of one publisher class together, and within it those of one publisher,
// so a tree can be built in a single pass. PublisherID comes from the standards table alone here
// and is read under its plain name. Order is bracketed because it is an SQL keyword; Jet ignores
// letter case in table names.
int CStandardListTable::OpenOrdered(int openType, int options)
{
    return OpenQuery(openType, options,
                     QStringLiteral("SELECT TBL_STANDARD_ID_SELECT.*, TBL_STANDARD_ID_PUBLISHER_CLASSIFIED.PublisherClassifiedName, "
                                    "TBL_StANDARD_ID_PUBLISHER.PublisherName FROM TBL_STANDARD_ID_SELECT, "
                                    "TBL_STANDARD_ID_PUBLISHER_CLASSIFIED,TBL_STANDARD_ID_PUBLISHER "
                                    "WHERE TBL_STANDARD_ID_SELECT.PublishClassifiedID = "
                                    "TBL_STANDARD_ID_PUBLISHER_CLASSIFIED.PublisherClassifiedID and "
                                    "TBL_STANDARD_ID_SELECT.PublisherID = TBL_STANDARD_ID_PUBLISHER.PublisherID ORDER BY "
                                    "TBL_STANDARD_ID_SELECT.PublishClassifiedID, TBL_STANDARD_ID_SELECT.PublisherID, "
                                    "Classified, [Order], MakeFormat;"));
}

// Reads column by column and returns at the first failure, so after an error the record may be
// partly filled. Pass a fresh record for each row: a reused one would carry the previous row's
// value over wherever a column is Null.
int CStandardListTable::ReadStandard(StandardRecord* r)
{
    if (const int state = CheckRead(r); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;

    using R = CDaoRecordsetEx;
    int rc;
// Needs rc, rs and r in scope, and returns from ReadStandard itself when a column fails.
#define RZ_READ(reader, column, field) \
    if ((rc = ReadFieldInto(rs, &R::reader, QStringLiteral(column), &r->field)) != DAO_OK) return rc
    RZ_READ(GetFieldLong, "StandardID", StandardID);
    RZ_READ(GetFieldString, "StandardName", StandardName);
    RZ_READ(GetFieldString, "IssueYear", IssueYear);
    RZ_READ(GetFieldShort, "PublishClassifiedID", PublishClassifiedID);
    RZ_READ(GetFieldString, "PublisherClassifiedName", PublisherClassifiedName);
    // A query over both tables that have PublisherID names it by table; a query that selects it
    // once names it plainly.
    rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("TBL_STANDARD_ID_SELECT.PublisherID"), &r->PublisherID);
    // Just a failed read leads to the second name; any other error code is returned as it is.
    if (rc == DAO_READ_FAILED) rc = ReadFieldInto(rs, &R::GetFieldLong, QStringLiteral("PublisherID"), &r->PublisherID);
    if (rc != DAO_OK) return rc;
    RZ_READ(GetFieldString, "PublisherName", PublisherName);
    RZ_READ(GetFieldShort, "Classified", Classified);
    RZ_READ(GetFieldShort, "MakeFormat", MakeFormat);
    RZ_READ(GetFieldString, "DateDataFormat", DateDataFormat);
    RZ_READ(GetFieldShort, "ConstructionInfoDispTab", ConstructionInfoDispTab);
    RZ_READ(GetFieldShort, "ReferenceDataKind", ReferenceDataKind);
    RZ_READ(GetFieldLong, "Order", Order);
#undef RZ_READ
    return DAO_OK;
}

// Finding no standard and finding one with Null columns both return 0. A caller that needs to
// notice either has to clear the outputs first and look at them afterwards.
int CStandardListTable::FindDeliverFileNames(const QString& classifiedName, const QString& publisherName,
                                             const QString& standardName, const QString& issueYear, QString* dateFormat,
                                             QString* constructionXml, QString* photoXml)
{
    if (!dateFormat || !constructionXml || !photoXml) return DAO_NULL_ARGUMENT;
    // The names come from a delivered data set: each is put in as a Jet string expression, so
    // nothing in a name can change the statement.
    const QString condition =
        kPublisherJoins + QStringLiteral(" AND TBL_STANDARD_ID_SELECT.StandardID = TBL_STANDARD_ID_DELIVER.StandardID") +
        QStringLiteral(" AND TBL_STANDARD_ID_PUBLISHER_CLASSIFIED.PublisherClassifiedName = ") + MakeSqlString(classifiedName) +
        QStringLiteral(" AND TBL_STANDARD_ID_PUBLISHER.PublisherName = ") + MakeSqlString(publisherName) +
        QStringLiteral(" AND TBL_STANDARD_ID_SELECT.StandardName = ") + MakeSqlString(standardName) +
        QStringLiteral(" AND TBL_STANDARD_ID_SELECT.IssueYear = ") + MakeSqlString(issueYear);
    // Has to be asked before OpenQuery, because after a successful open the answer would be true
    // in either case.
    const bool hadDatabase = IsDatabaseOpen();
    int rc = OpenQuery(dbOpenSnapshot, dbReadOnly,
                       QStringLiteral("SELECT TBL_STANDARD_ID_SELECT.[DateDataFormat], "
                                      "TBL_STANDARD_ID_DELIVER.[ConstructionXMLFileName], "
                                      "TBL_STANDARD_ID_DELIVER.[QuistalFileName] FROM TBL_STANDARD_ID_SELECT, "
                                      "TBL_STANDARD_ID_DELIVER, TBL_STANDARD_ID_PUBLISHER_CLASSIFIED, "
                                      "TBL_STANDARD_ID_PUBLISHER WHERE %1;")
                           .arg(condition));
    // Returns without closing: with DAO_RECORDSET_EXISTS the open recordset belongs to an earlier
    // query, which must stay usable.
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() > 0) {
        using R = CDaoRecordsetEx;
        const CDaoRecordsetEx& rs = *m_recordset;
        rc = ReadFieldInto(rs, &R::GetFieldString, QStringLiteral("DateDataFormat"), dateFormat);
        // Each read runs only if the one before it succeeded, so the first error code survives;
        // outputs assigned before it keep their new values.
        if (rc == DAO_OK) rc = ReadFieldInto(rs, &R::GetFieldString, QStringLiteral("ConstructionXMLFileName"), constructionXml);
        if (rc == DAO_OK) rc = ReadFieldInto(rs, &R::GetFieldString, QStringLiteral("QuistalFileName"), photoXml);
    }
    // A catalogue opened for this lookup is closed again; an attached one stays.
    CloseRecordset(hadDatabase ? 0 : 1);
    return rc;
}
