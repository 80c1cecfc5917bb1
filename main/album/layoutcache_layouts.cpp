// The layout cache's operations on whole layouts: gathering one into a holder, inserting one
// from the layout library and taking one out of the album again.
#include "layoutcache.h"

#include "layoutinsert.h"
#include "layoutrowloader.h"

int CLayoutCache::LoadLayoutAllInfo(qint32 code, CLayoutAllInfo& info)
{
    if (!m_open || !m_layouts.SeekEqual({code, qint16(1)})) return 0;
    m_layouts.ReadRecord(info.layout);
    // The paper only when the album holds the layout's own size.
    CSizeInfo paper;
    info.paper = CSizeInfo();
    if (m_sizes.FindSize(info.layout.sizeCode, paper) && paper.sizeCode == info.layout.sizeCode) info.paper = paper;
    LoadLayoutRows(m_texts, code, {code}, info.textSlots);
    LoadLayoutRows(m_pictures, code, {code}, info.pictureSlots);
    LoadLayoutRows(m_headers, code, {code}, info.headers);
    LoadLayoutRows(m_headerTables, code, {code}, info.headerTables);
    LoadLayoutRows(m_frameTables, code, {code}, info.tableSlots);
    LoadLayoutRows(m_headerLiterals, code, {code}, info.headerLabels);
    LoadLayoutRows(m_headerPictures, code, {code}, info.headerPictures);
    LoadLayoutRows(m_frames, code, {code}, info.frames);
    LoadLayoutRows(m_literals, code, {code}, info.fixedTexts);
    LoadLayoutRows(m_pictureLines, code, {code}, info.pictureLines);
    LoadLayoutRows(m_frameCells, code, {code}, info.tableSlotCells);
    LoadLayoutRows(m_headerCells, code, {code}, info.headerCells);
    LoadLayoutRows(m_rows, code, {code}, info.textRows);
    return 1;
}

int CLayoutCache::InsertLayout(qint32 libraryCode, int& asked)
{
    if (!m_document) return -1;
    CLayoutInserter inserter(*m_document);
    return inserter.InsertFromLibrary(libraryCode, asked);
}

int CLayoutCache::RemoveLayoutRows(qint32 code)
{
    m_entries.erase(code);
    if (!m_open) return 0;
    int result = 1;
    for (CLayoutRecordset* t : QList<CLayoutRecordset*>{&m_layouts, &m_frames, &m_literals, &m_texts, &m_pictures, &m_rows,
                                                        &m_headers, &m_headerTables, &m_headerCells, &m_headerPictures,
                                                        &m_frameTables, &m_frameCells, &m_pictureLines, &m_headerLiterals}) {
        // Seek again after every delete: the rows of the code are the first at or after it.
        while (t->SeekNotLess({code}) && t->IsLayoutCode(code)) {
            if (!t->Delete()) {
                result = 0;
                break;
            }
        }
    }
    return result;
}
