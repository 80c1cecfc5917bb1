#pragma once
// CFindResultTable: the stored photo searches of a work, "FindResultList.mdb": the list
// TBL_FIND_RESULT_TREE (No unique, FindDate, FindSrcData, FindCounter, FindOption) and one table
// "TBL_FIND_RESULT_NO<No>" per search with the PhotoID of every photo found.
//
// Deleting a search removes its list row only; its result table stays and is reused (emptied)
// when a search of that number is added again.
//
// Results are the codes of daoresult.h; queries follow CDaoTable's pattern. UI thread only.
#include "daotable.h"
#include "treenoderecords.h"

class CFindResultTable : public CDaoTable {
public:
    ~CFindResultTable() override = default;

    static const char* const kFileName;  // "FindResultList.mdb"
    static QString ResultTableName(qint32 no);

    // 0; 21 exists; 1 other failure (file deleted; 27 when that fails).
    int CreateFindResultFile();
    int OpenSearches(int openType, int options, const QString& sql = QString());
    int OpenSearchesByDate(int openType, int options);
    int ReadSearch(SearchRecord* record);  // 2; 52; 53; Null columns skipped
    // Stores a search (No 0: the largest No + 1, written back) and makes its result table empty.
    int AddSearch(SearchRecord* record);
    int WriteSearch(SearchRecord record);  // into the current row; first failure ends it
    int CreateResultTable(qint32 no);      // 26; 31 exists; the definition's codes
    // Replaces the search's result rows with ids in order. 2 null ids; 34 no result table.
    int StoreResultIds(qint32 no, const QList<qint32>* ids);
    // At most 50 terms per statement; an empty list runs an empty condition (29). 26 no database.
    int DeleteSearches(const QList<qint32>& numbers);
};
