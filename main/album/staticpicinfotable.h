#pragma once
// The fixed pictures of the layouts' headers, keyed by レイアウトコード, 左右タイプ, ヘッダー№ and
// インデックス№.
// Album table 27; the layout libraries hold it as table 38 (user) and 64 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "staticpicinfo.h"

#include <QList>

class CStaticPicInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 27;
    static constexpr int kUserTable = 38;
    static constexpr int kTemplateTable = 64;

    explicit CStaticPicInfoTable(CAlbumDatabase* database);
    ~CStaticPicInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CStaticPicInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CStaticPicInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CStaticPicInfo>& records);
    // Appends the fixed pictures of every header of the layout, positioned at (code, 1, 1); the
    // seek's result.
    int LoadHeaderOnePictures(qint32 code, QList<CStaticPicInfo>& pictures);
};
