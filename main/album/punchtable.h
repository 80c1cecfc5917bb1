#pragma once
// The punch holes of the layouts (album table 15; user library 4, templates 56). Its rows are
// only opened, closed and copied with the other layout tables.
#include "layoutrecordset.h"

class CPunchTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 15;
    static constexpr int kUserTable = 4;
    static constexpr int kTemplateTable = 56;

    explicit CPunchTable(CAlbumDatabase* database);
    ~CPunchTable() override;
};
