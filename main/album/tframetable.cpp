/*
 * Moves TFrame values in and out of the frame rows and keeps the chain that the two pointer
 * columns form. ReadRecord and WriteRecord act on whatever row is current, so the caller positions
 * or opens a row first. The seek and link methods move the current row themselves, so a caller has
 * to seek again before it goes on with its own row.
 */
#include "tframetable.h"

TFrameTable::TFrameTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = kAlbumTable; }

TFrameTable::~TFrameTable() = default;

int TFrameTable::ReadRecord(TFrame& record)
{
    GetLong(QStringLiteral("フレーム№"), record.frameNo);
    GetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    GetLong(QStringLiteral("前ポインタ"), record.prevFrame);
    GetLong(QStringLiteral("次ポインタ"), record.nextFrame);
    GetFlag(QStringLiteral("有無フラグ"), record.present);
    return 1;
}

int TFrameTable::WriteRecord(const TFrame& record)
{
    SetLong(QStringLiteral("フレーム№"), record.frameNo);
    SetLong(QStringLiteral("レイアウトコード"), record.layoutCode);
    SetLong(QStringLiteral("前ポインタ"), record.prevFrame);
    SetLong(QStringLiteral("次ポインタ"), record.nextFrame);
    SetFlag(QStringLiteral("有無フラグ"), record.present);
    return 1;
}

qint32 TFrameTable::GetLastFrameNo()
{
    qint32 frameNo = 0;
    if (MoveLast() && !IsBOF() && !IsEOF()) GetLong(QStringLiteral("フレーム№"), frameNo);
    return frameNo;
}

int TFrameTable::AddFrameRow()
{
    // Taken before AddNew because GetLastFrameNo moves to the last row to read it. A last frame 7
    // gives 8; an empty table gives 1.
    const qint32 frameNo = GetLastFrameNo() + 1;
    if (!AddNew()) return 0;
    SetLong(QStringLiteral("フレーム№"), frameNo);
    SetShort(QStringLiteral("左右タイプ"), 1);
    SetShort(QStringLiteral("フレームコード"), 1);
    SetLong(QStringLiteral("前ポインタ"), -1);
    SetLong(QStringLiteral("次ポインタ"), -1);
    return 1;
}

// The seek may stop on a later key, hence the second test: with rows 3 and 5, asking for 4 gives
// 0.
int TFrameTable::SeekFrame(qint32 frameNo) { return SeekNotLess({int(frameNo)}) && IsFrameNo(frameNo) ? 1 : 0; }

int TFrameTable::LinkFrames(qint32 a, qint32 b)
{
    // The result is kept so that b's side is written even when a's side failed.
    const int next = SetNextFrame(a, b);
    return SetPrevFrame(b, a) && next ? 1 : 0;
}

int TFrameTable::SetNextFrame(qint32 a, qint32 b)
{
    if (a != -1 && SeekFrame(a)) {
        if (!(Edit() && SetLong(QStringLiteral("次ポインタ"), b) && Update())) return 0;
    }
    return 1;
}

int TFrameTable::SetPrevFrame(qint32 b, qint32 a)
{
    if (b != -1 && SeekFrame(b)) {
        if (!(Edit() && SetLong(QStringLiteral("前ポインタ"), a) && Update())) return 0;
    }
    return 1;
}
