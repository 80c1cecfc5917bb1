#pragma once
// The catalogue of delivery standards, "StandardList.mdb" in the data folder (SetFolder: the
// program's XML/Tree/Template folder). Read only.
//
// Open a query (callers pass 4, 4: snapshot, read-only), walk it with GetRecordCount/MoveNext,
// read each row with ReadStandard, end with CloseRecordset(1).
// Result codes of CDaoTable: 0 success; 2 no record; 24 the catalogue is missing; 25 it cannot
// be opened; 51 a query is already open; 52 no query; 53 not open; 55 the query was refused;
// 68 a column could not be read; 69 passes as "left unchanged". Nothing is shown.
// User-interface thread.
#include "daotable.h"
#include "standardrecord.h"

#include <QString>

class CStandardListTable : public CDaoTable {
public:
    ~CStandardListTable() override = default;

    // sql empty: every standard joined with its delivery row and publishers (no caller uses it).
    int OpenQuery(int openType, int options, const QString& sql = QString());
    // All standards with their publisher and class names, in the catalogue's order.
    int OpenWithPublishers(int openType, int options);
    // All standards ordered by publisher class, publisher, Classified, Order and MakeFormat.
    int OpenOrdered(int openType, int options);
    // Fills the record from the current row; does not move. A Null column leaves its field.
    int ReadStandard(StandardRecord* record);

    // The date format and the construction and photo XML file names of the standard given by
    // its names. The names are bound as values. Outputs are assigned only from non-Null columns
    // of the first matching row; no row: 0 and the outputs untouched.
    int FindDeliverFileNames(const QString& classifiedName, const QString& publisherName, const QString& standardName,
                             const QString& issueYear, QString* dateFormat, QString* constructionXml, QString* photoXml);

    static QString fileName() { return QStringLiteral("StandardList.mdb"); }
};
