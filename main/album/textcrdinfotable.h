#pragma once
// The text areas of the layouts, keyed by レイアウトコード, 左右タイプ, フレームコード and
// インデックス№.
// Album table 17; the layout libraries hold it as table 6 (user) and 58 (templates), reached
// through CLibraryTable. The owner opens and closes it; main thread only.
#include "layoutrecordset.h"
#include "textareainfo.h"
#include "textcrdinfo.h"

#include <QList>

class CTextCrdInfoTable : public CLayoutRecordset {
public:
    static constexpr int kAlbumTable = 17;
    static constexpr int kUserTable = 6;
    static constexpr int kTemplateTable = 58;

    explicit CTextCrdInfoTable(CAlbumDatabase* database);
    ~CTextCrdInfoTable() override;

    // The current row into the record: a Null or unreadable number keeps its field, such a
    // text reads as empty. 1.
    int ReadRecord(CTextCrdInfo& record);
    // The record into the current row; AddNew or Edit before and Update after are the caller's.
    // Flags are written as yes/no (any non-zero value is true). 1.
    int WriteRecord(const CTextCrdInfo& record);
    // The rows of one layout, in key order, replacing the list's content; positioned at (code, 1).
    // 1 when a row at or after the key exists (the list may stay empty), else 0.
    int LoadByLayout(qint32 code, QList<CTextCrdInfo>& records);
    // The text areas of frame code 1 of the layout, replacing the list's content (every frame
    // has the same areas, relative to the frame). 0 only when no row at or after the key exists.
    int LoadFrameOneAreas(qint32 code, QList<CTextAreaInfo>& areas);
    // The caption of a text area: "説明文 n" up to 100, "写真タイトル" for 101, "参考図nタイトル"
    // (n = index - 101) above.
    static void GetTextAreaCaption(int indexNo, QString& caption);
};
