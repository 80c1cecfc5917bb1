#pragma once
// The album's settings row (album table 9): one row, made with the defaults when the album's
// layouts are first opened. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"

class CAlbumInfoTable : public CLayoutRecordset {
public:
    explicit CAlbumInfoTable(CAlbumDatabase* database);
    ~CAlbumInfoTable() override;

    // Opens the table and, when it has no row, adds the row of defaults. 0 only when the table
    // cannot be opened; an existing row is left as it is.
    int EnsureDefaultRow();
};
