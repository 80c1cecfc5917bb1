// CAlbumPageStore: the store itself and the chain of frame items (table 10).
#include "albumpagestore.h"

#include "albumpageindex.h"
#include "albumdatabase.h"
#include "database.h"
#include "quorlancatalogue.h"

#include <QHash>
#include <QSet>

CAlbumPageStore::CAlbumPageStore(CAlbumDatabase* database)
    : m_frames(database),
      m_sheets(database),
      m_cells(database),
      m_texts(database),
      m_textExs(database),
      m_rows(database),
      m_pictures(database),
      m_pictureExs(database),
      m_xmlLinks(database),
      m_xmlQuery(database),
      m_database(database)
{
}

CAlbumPageStore::~CAlbumPageStore()
{
    CloseTableCells();
    m_frames.Close();
    m_sheets.Close();
    m_cells.Close();
    m_texts.Close();
    m_textExs.Close();
    m_rows.Close();
    m_pictures.Close();
    m_pictureExs.Close();
    m_xmlLinks.Close();
    m_xmlQuery.CloseQuery();
}

int CAlbumPageStore::Open(int loadItems)
{
    // The chain of frames is read now; the frames' contents (a table each, read whole) when
    // something first asks for them. A table the file lacks still fails the opening.
    bool ok = m_frames.Open();
    m_contentsProbe = {};  // the file may be another album's, or lack other tables
    CLayoutRecordset* contents[] = {&m_sheets, &m_cells, &m_texts, &m_textExs, &m_rows, &m_pictures, &m_pictureExs, &m_xmlLinks};
    for (CLayoutRecordset* t : contents) {
        const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(t->tableNo());
        const std::shared_ptr<db::Database> file = schema ? m_database->component()->database(schema->database) : nullptr;
        bool present = false;
        try {
            present = file && !file->findTable(schema->name).isEmpty();
        } catch (const std::exception&) {
        }
        if (present) t->OpenOnFirstUse();
        else ok = t->Open() && ok;
    }
    if (loadItems) LoadItems();
    return ok ? 1 : 0;
}

int CAlbumPageStore::Close(int clearItems)
{
    CloseTableCells();
    CLayoutRecordset* tables[] = {&m_frames, &m_sheets, &m_cells, &m_texts, &m_textExs,
                                  &m_rows,   &m_pictures, &m_pictureExs, &m_xmlLinks};
    for (CLayoutRecordset* t : tables) t->Close();
    m_xmlQuery.CloseQuery();
    if (clearItems) ClearItems();
    return 1;
}

int CAlbumPageStore::LoadItems()
{
    ClearItems();
    QHash<qint32, TFrame> rows;
    qint32 start = 0;
    bool haveStart = false;
    if (m_frames.MoveFirst()) {
        while (!m_frames.IsEOF()) {
            TFrame f;
            m_frames.ReadRecord(f);
            rows.insert(f.frameNo, f);
            if (f.prevFrame == -1) {
                start = f.frameNo;
                haveStart = true;
            }
            if (!m_frames.MoveNext()) break;
        }
    }
    // A broken table (a link to a missing row, or a circle) ends the walk where it breaks.
    QSet<qint32> seen;
    m_positionsValid = false;
    for (qint32 n = start; haveStart && rows.contains(n) && !seen.contains(n);) {
        seen.insert(n);
        CFrameItem item;
        item.frame = rows.value(n);
        m_items.append(item);
        if (item.frame.nextFrame == -1) break;
        n = item.frame.nextFrame;
    }
    return 1;
}

void CAlbumPageStore::ClearItems()
{
    m_items.clear();
    m_positionsValid = false;
    if (m_pageIndex) m_pageIndex->Clear();
}

int CAlbumPageStore::GetItemCount() const { return int(m_items.size()); }

qint32 CAlbumPageStore::GetItem(int position) const
{
    return position >= 0 && position < m_items.size() ? m_items.at(position).frame.frameNo : 0;
}

int CAlbumPageStore::IndexOfItem(qint32 frameNo) const
{
    if (!m_positionsValid) {
        m_positions.clear();
        m_positions.reserve(m_items.size());
        // The first item of a number wins, as a walk from the front finds it.
        for (int i = int(m_items.size()) - 1; i >= 0; --i) m_positions.insert(m_items.at(i).frame.frameNo, i);
        m_positionsValid = true;
    }
    return m_positions.value(frameNo, -1);
}

qint32 CAlbumPageStore::GetNextItem(qint32 frameNo) const
{
    const CFrameItem* item = FindItemObject(frameNo);
    return item ? item->frame.nextFrame : 0;
}

qint32 CAlbumPageStore::GetPrevItem(qint32 frameNo) const
{
    const CFrameItem* item = FindItemObject(frameNo);
    return item ? item->frame.prevFrame : 0;
}

qint32 CAlbumPageStore::GetItemLayout(qint32 frameNo) const
{
    const CFrameItem* item = FindItemObject(frameNo);
    return item ? item->frame.layoutCode : 0;
}

CFrameItem* CAlbumPageStore::FindItemObject(qint32 frameNo)
{
    if (frameNo == -1) return nullptr;
    const int at = IndexOfItem(frameNo);
    return at >= 0 ? &m_items[at] : nullptr;
}

const CFrameItem* CAlbumPageStore::FindItemObject(qint32 frameNo) const
{
    return const_cast<CAlbumPageStore*>(this)->FindItemObject(frameNo);
}

CFrameItem* CAlbumPageStore::GetItemObject(int position)
{
    return position >= 0 && position < m_items.size() ? &m_items[position] : nullptr;
}

qint32 CAlbumPageStore::frameAt(qint32 frameOrPosition, int byPosition) const
{
    return byPosition ? GetItem(frameOrPosition) : frameOrPosition;
}

int CAlbumPageStore::SetItemLinks(qint32 a, qint32 b)
{
    int result = 1;
    if (a != -1) {
        if (CFrameItem* item = FindItemObject(a)) item->frame.nextFrame = b;
        else result = 0;
    }
    if (b != -1) {
        if (CFrameItem* item = FindItemObject(b)) item->frame.prevFrame = a;
        else result = 0;
    }
    return result;
}

int CAlbumPageStore::LinkItemFromTable(qint32 frameNo)
{
    if (FindItemObject(frameNo) || !m_frames.SeekFrame(frameNo)) return 0;
    CFrameItem item;
    m_frames.ReadRecord(item.frame);
    int at = int(m_items.size());
    if (item.frame.prevFrame == -1) {
        at = 0;
    } else {
        const int prev = IndexOfItem(item.frame.prevFrame);
        if (prev >= 0) at = prev + 1;
    }
    m_items.insert(at, item);
    // A frame added at the end moves no other: the map of positions stays good (a run of new
    // frames would otherwise build it again for each of them).
    if (m_positionsValid && at == int(m_items.size()) - 1) m_positions.insert(frameNo, at);
    else m_positionsValid = false;
    SetItemLinks(item.frame.prevFrame, frameNo);
    SetItemLinks(frameNo, item.frame.nextFrame);
    return 1;
}

void CAlbumPageStore::removeItem(qint32 frameNo)
{
    const int at = IndexOfItem(frameNo);
    if (at >= 0) {
        m_items.removeAt(at);
        m_positionsValid = false;
    }
}

qint32 CAlbumPageStore::createFrameRow(qint32 layoutCode, qint32 prevFrame, qint32 nextFrame)
{
    if (!m_frames.AddFrameRow()) return 0;
    m_frames.SetLong(QStringLiteral("レイアウトコード"), layoutCode);
    if (prevFrame != -1) m_frames.SetLong(QStringLiteral("前ポインタ"), prevFrame);
    if (nextFrame != -1) m_frames.SetLong(QStringLiteral("次ポインタ"), nextFrame);
    m_frames.SetFlag(QStringLiteral("有無フラグ"), 0);
    if (!m_frames.Update()) return 0;
    const qint32 frameNo = m_frames.GetLastFrameNo();
    // The number may have been a deleted frame's: an album saved while deletions left the
    // contents behind still holds its rows, which the new frame would show as its own.
    if (frameNo > 0 && frameHasContents(frameNo)) deleteFrameContents(frameNo);
    return frameNo;
}

bool CAlbumPageStore::frameHasContents(qint32 frameNo)
{
    // One statement over the tables of the album file instead of a seek in each: a new frame's
    // number seldom has rows left behind. Any doubt answers yes (the seeks then decide).
    if (m_contentsProbe.sql.isEmpty()) {
        const CLayoutRecordset* contents[] = {&m_sheets, &m_cells, &m_texts, &m_textExs, &m_rows, &m_pictures, &m_pictureExs, &m_xmlLinks};
        QStringList probes;
        int file = -1;
        for (const CLayoutRecordset* t : contents) {
            const quorlan::TableSchema* schema = quorlan::QuorlanCatalogue::table(t->tableNo());
            if (!schema || schema->key.isEmpty() || (file >= 0 && schema->database != file)) return true;
            file = schema->database;
            const std::shared_ptr<db::Database> own = m_database->component()->database(file);
            try {
                if (!own) return true;
                if (own->findTable(schema->name).isEmpty()) continue;  // an older album lacks it
            } catch (const std::exception&) {
                return true;
            }
            probes << QStringLiteral("SELECT 1 FROM [") + schema->name + QStringLiteral("] WHERE [") + schema->key.first() + QStringLiteral("] = ?");
        }
        if (probes.isEmpty()) return true;
        m_contentsProbe.database = file;
        m_contentsProbe.keys = int(probes.size());
        m_contentsProbe.sql = QStringLiteral("SELECT COUNT(*) FROM (") + probes.join(QStringLiteral(" UNION ALL ")) + QLatin1Char(')');
    }
    const std::shared_ptr<db::Database> file = m_database->component()->database(m_contentsProbe.database);
    if (!file) return true;
    try {
        const QVariant rows = file->scalar(m_contentsProbe.sql, QVariantList(m_contentsProbe.keys, frameNo));
        return rows.isNull() || rows.toLongLong() > 0;
    } catch (const std::exception&) {
        return true;
    }
}

int CAlbumPageStore::deleteFrameContents(qint32 frameNo)
{
    CLayoutRecordset* contents[] = {&m_sheets, &m_cells, &m_texts, &m_textExs, &m_rows, &m_pictures, &m_pictureExs, &m_xmlLinks};
    int result = 1;
    for (CLayoutRecordset* t : contents) {
        while (t->SeekEqual({int(frameNo)})) {
            if (!t->Delete()) {
                result = 0;
                break;
            }
        }
    }
    return result;
}

int CAlbumPageStore::paginate(int registerPhotos, int argument)
{
    return m_pageIndex ? m_pageIndex->Paginate(registerPhotos, argument) : 1;
}

int CAlbumPageStore::AddFirstItem(qint32 layoutCode, int registerPhotos)
{
    if (!m_items.isEmpty()) return 0;
    const qint32 frameNo = createFrameRow(layoutCode);
    if (!frameNo || !LinkItemFromTable(frameNo)) return 0;
    InitFrameContents(layoutCode, frameNo, registerPhotos);
    return paginate(registerPhotos, 1);
}

int CAlbumPageStore::InsertItems(qint32 anchor, qint32 layoutCode, int before, int count, int registerPhotos, int repaginate,
                                 int paginationArg)
{
    if (!FindItemObject(anchor)) return 0;
    int result = 1;
    for (int i = 0; i < count; ++i) {
        // The anchor as it is now: each new frame has updated its links.
        const TFrame a = FindItemObject(anchor)->frame;
        const qint32 prev = before ? a.prevFrame : anchor, next = before ? anchor : a.nextFrame;
        const qint32 frameNo = createFrameRow(layoutCode, prev, next);
        if (!frameNo) {
            result = 0;
            break;
        }
        // Its own links came with its row; the neighbours now point at it.
        m_frames.SetNextFrame(prev, frameNo);
        m_frames.SetPrevFrame(next, frameNo);
        InitFrameContents(layoutCode, frameNo, registerPhotos);
        LinkItemFromTable(frameNo);
    }
    if (repaginate) paginate(registerPhotos, paginationArg);
    return result;
}

int CAlbumPageStore::ReplaceItemLayout(qint32 frameNo, qint32 layoutCode)
{
    const CFrameItem* old = FindItemObject(frameNo);
    if (!old) return 0;
    const TFrame f = old->frame;
    const qint32 newFrame = createFrameRow(layoutCode);
    if (!newFrame) return 0;
    m_frames.LinkFrames(f.prevFrame, newFrame);
    m_frames.LinkFrames(newFrame, f.nextFrame);
    removeItem(frameNo);
    InitFrameContents(layoutCode, newFrame, 1);
    LinkItemFromTable(newFrame);
    return paginate(1, 1);
}

int CAlbumPageStore::MoveItemBefore(qint32 frameNo, qint32 beforeFrameNo)
{
    const CFrameItem* a = FindItemObject(frameNo);
    const CFrameItem* b = FindItemObject(beforeFrameNo);
    // Either would make a frame its own neighbour.
    if (!a || !b || frameNo == beforeFrameNo || a->frame.nextFrame == beforeFrameNo) return 0;
    const qint32 c = a->frame.prevFrame, d = a->frame.nextFrame, e = b->frame.prevFrame;
    const int r1 = m_frames.LinkFrames(c, d);
    const int r2 = m_frames.LinkFrames(e, frameNo);
    const int r3 = m_frames.LinkFrames(frameNo, beforeFrameNo);
    Reload();
    paginate(1, 1);
    return r1 == 1 && r2 == 1 && r3 == 1 ? 1 : 0;
}

int CAlbumPageStore::UnlinkItemRow(qint32 frameNo)
{
    QString file;
    GetPictureFile(frameNo, 1, file);
    if (file.isEmpty() && m_photoStore) {
        qint32 xmlId = 0;
        GetXmlId(frameNo, xmlId);
        // A frame without a photo of its own deletes none.
        if (xmlId > 0) m_photoStore->DeletePhoto(QString::number(xmlId));
    }
    if (!m_frames.SeekFrame(frameNo)) return 0;
    TFrame row;
    m_frames.ReadRecord(row);
    if (!m_frames.Delete()) return 0;
    // The contents go with the row (in the album's open transaction, like the row): a later
    // frame can be given this number again. Rows that stay behind are cleared then.
    deleteFrameContents(frameNo);
    return m_frames.LinkFrames(row.prevFrame, row.nextFrame);
}

int CAlbumPageStore::DeleteItem(qint32 frameNo, int notify, int repaginate)
{
    const CFrameItem* item = FindItemObject(frameNo);
    if (!item) return 0;
    const TFrame f = item->frame;
    QString file;
    GetPictureFile(frameNo, 1, file);
    if (file.isEmpty()) {
        // A file left behind would be lost to the album: the frame stays with it.
        if (!DeleteFrameFiles(frameNo)) return 0;
    } else if (notify) {
        QString xmlId;
        GetXmlIdText(frameNo, xmlId);
        if (m_photoStore) m_photoStore->SetAlbumAttached(xmlId, 0);
        AddPending(4, xmlId);
    }
    UnlinkItemRow(frameNo);
    SetItemLinks(f.prevFrame, f.nextFrame);
    removeItem(frameNo);
    if (repaginate) paginate(1, 1);
    return 1;
}

int CAlbumPageStore::DeleteSelectedItems(const QList<qint32>& frames)
{
    if (frames.isEmpty()) return 0;
    const qint32 firstLayout = GetItemLayout(frames.first());
    int result = 0;
    for (qsizetype i = frames.size() - 1; i >= 0; --i) {
        const CFrameItem* item = FindItemObject(frames.at(i));
        if (!item) continue;
        const TFrame f = item->frame;
        QString file;
        GetPictureFile(f.frameNo, 1, file);
        if (!file.isEmpty()) {
            QString xmlId;
            GetXmlIdText(f.frameNo, xmlId);
            if (m_photoStore) m_photoStore->SetAlbumAttached(xmlId, 0);
            AddPending(4, xmlId);
            result = 1;
        } else {
            result = DeleteFrameFiles(f.frameNo);
        }
        if (result) {
            UnlinkItemRow(f.frameNo);
            SetItemLinks(f.prevFrame, f.nextFrame);
            removeItem(f.frameNo);
        }
    }
    if (m_items.isEmpty() && firstLayout) AddFirstItem(firstLayout, 1);
    paginate(1, 1);
    return result;
}

int CAlbumPageStore::SetItemLinksInTable(qint32 frameNo, qint32 prev, qint32 next)
{
    if (!m_frames.SeekFrame(frameNo) || !m_frames.Edit()) return 0;
    m_frames.SetLong(QStringLiteral("前ポインタ"), prev);
    m_frames.SetLong(QStringLiteral("次ポインタ"), next);
    return m_frames.Update() ? 1 : 0;
}

int CAlbumPageStore::SetItemPresent(qint32 frameNo, int present)
{
    CFrameItem* item = FindItemObject(frameNo);
    if (!item) return 0;
    item->frame.present = present;
    if (!m_frames.SeekFrame(frameNo) || !m_frames.Edit()) return 0;
    m_frames.SetFlag(QStringLiteral("有無フラグ"), present);
    return m_frames.Update() ? 1 : 0;
}
