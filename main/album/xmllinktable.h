#pragma once
// The XML links of the frames' picture slots (album table 77, "XML"), keyed by フレーム№ and
// インデックス№ (a slot may carry more than one row). The page store owns two: one on the table
// and one for its queries. Main thread only.
#include "layoutrecordset.h"
#include "xmllinkinfo.h"

class CXmlLinkTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 77;

    explicit CXmlLinkTable(CAlbumDatabase* database);
    ~CXmlLinkTable() override;

    // The three columns of the current row. 1.
    int ReadRecord(CXmlLinkInfo& record);
    int WriteRecord(const CXmlLinkInfo& record);  // 1
};
