#pragma once
// CConstructionInfoTable: reads and writes one value of one work-information item, named by an
// ItemValueRecord, in "Construction.mdb". The database is the one given (the pool's, usually) or
// the file taken as CConstructionTable describes, let go again before returning.
// Results: 0; 2 no request; the codes of the query and of the typed reads and writes. A read of a
// row that does not exist gives 54 and leaves the buffer alone. User-interface thread.
#include "constructiontable.h"

class CConstructionInfoTable : public CConstructionTable {
public:
    ~CConstructionInfoTable() override;

    // Reads the value from the first row with the request's keys.
    int ReadInfoRecord(ItemValueRecord* request, CDaoDatabase* database = nullptr);
    // Writes the value into the first row with the request's keys; without such a row one is
    // added with the keys in its "No_" columns. A null ValueBuffer stores Null.
    int WriteInfoRecord(ItemValueRecord* request, CDaoDatabase* database = nullptr);
};
