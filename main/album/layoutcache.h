#pragma once
// The album's page layouts, by layout code: the paper, frames and areas of each layout, answered
// from memory after the first request of a code, and the texts, cells and row settings kept with
// the layouts in the album database, read and written directly.
//
// Lengths are millimetres on the paper, X to the right and Y down. Rectangles come out as left,
// top, right, bottom; with mirror set they are mirrored horizontally, across the paper (frames,
// header items, header and footer lines) or within frame 1 (picture areas, text areas, frame
// tables). Positions n are 1-based except GetTextSlotIndexAt's.
//
// A code that table 20 does not hold is absent: getters answer 0 (or an empty list) and leave
// their outs untouched. The direct reads and writes work only on the exact row they name and
// answer 0 when it is missing. No operation shows a message.
//
// Lifecycle: OpenTables after the album database opened, CloseTables before it closes (this
// forgets every cached layout); while closed, nothing new is loaded. Layouts are cached until
// then: a layout's rows are written only when it enters the album under a new code. The table
// accessors are public for the layout copy and the page index. Main thread only.
#include "albuminfotable.h"
#include "cellinfotable.h"
#include "framecellinfotable.h"
#include "framecrdinfotable.h"
#include "framesheetcrdinfotable.h"
#include "headerliteralinfotable.h"
#include "headersetinfotable.h"
#include "layoutallinfo.h"
#include "layoutcacheentry.h"
#include "layoutinfotable.h"
#include "literaltextinfotable.h"
#include "pagecelltexttable.h"
#include "pagetableinfotable.h"
#include "picframelineinfotable.h"
#include "picturecrdinfotable.h"
#include "punchtable.h"
#include "rowcrdinfotable.h"
#include "rowspan.h"
#include "rowxmllink.h"
#include "sheetcrdinfotable.h"
#include "sizeinfotable.h"
#include "staticpicinfotable.h"
#include "tableborderinfo.h"
#include "tablecelldata.h"
#include "textcrdinfotable.h"
#include "tfontinfo.h"

#include <QList>
#include <QString>
#include <memory>
#include <unordered_map>

class CAlbumDatabase;
class CVidavuDoc;

class CLayoutCache {
public:
    explicit CLayoutCache(CAlbumDatabase* database);
    virtual ~CLayoutCache();
    CLayoutCache(const CLayoutCache&) = delete;
    CLayoutCache& operator=(const CLayoutCache&) = delete;

    CAlbumDatabase* database() const { return m_database; }

    // Opens every table (the settings row is made when missing). 1.
    int OpenTables();
    // Closes every table and forgets every layout. 1.
    int CloseTables();
    void RemoveAllEntries();
    // The layout's entry, loaded on the first request; null for an absent code (nothing is
    // remembered, so a later request tries again).
    const CLayoutCacheEntry* Find(qint32 layoutCode);

    // --- From the entry ---
    void GetLayoutName(qint32 layoutCode, QString& name);
    qint16 GetFrameCount(qint32 layoutCode);  // frames one page of the layout holds
    void GetPaperSize(qint32 layoutCode, int& width, int& height);
    int GetPaperOrientation(qint32 layoutCode);
    void GetPaperSizeName(qint32 layoutCode, QString& name);
    // Number of frame coordinate records of the layout.
    int GetFrameCrdCount(qint32 layoutCode);
    int GetFrameBounds(qint32 layoutCode, int frame, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetTextSlotCount(qint32 layoutCode);
    qint16 GetTextSlotIndexAt(qint32 layoutCode, int position);
    int GetTextSlotRect(qint32 layoutCode, int indexNo, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetTextSlotRowCount(qint32 layoutCode, int indexNo);
    int GetPictureSlotCount(qint32 layoutCode);
    int GetPictureSlotRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetTableSlotCount(qint32 layoutCode);
    int GetTableSlotRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetTableSlotRowCount(qint32 layoutCode, int n);
    int GetTableSlotFont(qint32 layoutCode, int n, TFontInfo& font);
    // The border as stored.
    int GetTableSlotBorder(qint32 layoutCode, int n, CTableBorderInfo& border);
    // The first header's area; 0 with all four outs 0 when the layout has no header.
    int GetHeaderAreaRect(qint32 layoutCode, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetHeaderTableCount(qint32 layoutCode);
    int GetHeaderCellCount(qint32 layoutCode, int n);
    int GetHeaderTableRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetHeaderTableFont(qint32 layoutCode, int n, TFontInfo& font);
    // The border with its line style turned into a drawing pen style (stored 0, no line, gives
    // the invisible pen 5).
    int GetHeaderTableBorder(qint32 layoutCode, int n, CTableBorderInfo& border);
    int GetHeaderLabelCount(qint32 layoutCode);
    int GetHeaderLabelRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetHeaderLabelText(qint32 layoutCode, int n, QString& text);
    int GetHeaderLabelFont(qint32 layoutCode, int n, TFontInfo& font);
    int GetHeaderPictureCount(qint32 layoutCode);
    int GetHeaderPictureRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetHeaderPictureFile(qint32 layoutCode, int n, QString& file);

    // --- Directly in the tables ---
    // The page's header line (fixed text 1-10) and footer line (11-99); the alignment position
    // 0-2 is the index's last digit less one (mirror exchanges 0 and 2).
    int GetHeaderText(qint32 layoutCode, QString& text, QString& editText);
    int GetFooterText(qint32 layoutCode, QString& text, QString& editText);
    int SetHeaderText(qint32 layoutCode, const QString& text, const QString& editText);
    int SetFooterText(qint32 layoutCode, const QString& text, const QString& editText);
    int GetHeaderFont(qint32 layoutCode, TFontInfo& font);
    int GetFooterFont(qint32 layoutCode, TFontInfo& font);
    int SetHeaderFont(qint32 layoutCode, const TFontInfo& font);
    int SetFooterFont(qint32 layoutCode, const TFontInfo& font);
    int GetHeaderTextRect(qint32 layoutCode, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetFooterTextRect(qint32 layoutCode, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetHeaderAlignment(qint32 layoutCode, qint16& position, bool mirror);
    int GetFooterAlignment(qint32 layoutCode, qint16& position, bool mirror);
    // Only 0, 1 and 2; anything else writes nothing and gives 0.
    int SetHeaderAlignment(qint32 layoutCode, int position);
    int SetFooterAlignment(qint32 layoutCode, int position);
    // The layout's user fixed texts (index 100 + n).
    int GetUserFixedTextCount(qint32 layoutCode);
    int GetUserFixedTextRect(qint32 layoutCode, int n, double& left, double& top, double& right, double& bottom, bool mirror);
    int GetUserFixedText(qint32 layoutCode, int n, QString& text, QString& editText);
    int GetUserFixedTextFont(qint32 layoutCode, int n, TFontInfo& font);
    int GetPictureSlotBorder(qint32 layoutCode, int indexNo, qint32& border);
    int GetHeaderName(qint32 layoutCode, QString& name);
    // A cell of header table `tableNo` (the header number is always taken as 1).
    int GetHeaderCellData(qint32 layoutCode, int headerNo, int tableNo, int cellNo, CTableCellData& cell);
    // A cell of frame table `tableNo` of frame `frameCode`; 0 when there is none.
    int GetCellData(qint32 layoutCode, int frameCode, int tableNo, int cellNo, CTableCellData& cell);
    int GetPageHeaderCellText(int page, int tableNo, int cellNo, QString& text);
    int SetPageHeaderCellText(int page, int tableNo, int cellNo, const QString& text);
    // As SetPageHeaderCellText, but a page without its row (a page made by placing photos or by
    // the album's creation, not by the page insertion) gets one. 1 when written.
    int StorePageHeaderCellText(int page, int tableNo, int cellNo, const QString& text);
    // The text rows of frame 1: the list is emptied, then one element per row (caption of its
    // text area, 行№, ＸＭＬ連携, 0). 0 when the layout has no text rows.
    int GetXmlLinkedRows(qint32 layoutCode, QList<CRowXmlLink>& rows);
    // Writes frame 1's settings (in frame 1's row order) into the same rows of every frame; rows
    // beyond the list are left as they are.
    int SetRowXmlLink(qint32 layoutCode, const QList<CRowXmlLink>& rows);
    // The runs of XML-linked rows of frame 1 (the list is emptied first): consecutive rows of one
    // text area with one non-zero link value form a run; runs never cross text areas, and an
    // unlinked row ends a run (callers fill every row of a run with the linked item).
    int GetRowRecords(qint32 layoutCode, QList<CRowSpan>& spans);

    // --- Whole layouts ---
    // Every row of the layout from the tables (not from the cache) into the holder, replacing
    // its lists: 0 when table 20 has no row (code, 1), else 1.
    int LoadLayoutAllInfo(qint32 layoutCode, CLayoutAllInfo& info);
    // Copies a layout of the layout library into the album and checks it against page 1 (see
    // CLayoutInserter::InsertFromLibrary): the album code to use, 2 declined, -1 refused or
    // failed. -1 also while no document is set.
    int InsertLayout(qint32 libraryCode, int& asked);
    // The document whose album the cache serves (its folder, pages and file store for
    // InsertLayout); not owned. The document sets it when it makes the cache.
    void SetDocument(CVidavuDoc* document) { m_document = document; }
    CVidavuDoc* document() const { return m_document; }
    // Deletes every row of the layout code from the album's layout tables (not the paper,
    // which layouts share); the cache forgets the code. 1 when every row went.
    int RemoveLayoutRows(qint32 layoutCode);

    // The accessors, in the order they are opened.
    CLayoutInfoTable m_layouts;                // 20
    CSizeInfoTable m_sizes;                    // 13
    CHeaderSetInfoTable m_headers;             // 24
    CSheetCrdInfoTable m_headerTables;         // 25
    CCellInfoTable m_headerCells;              // 26
    CStaticPicInfoTable m_headerPictures;      // 27
    CLiteralTextInfoTable m_literals;          // 16
    CPunchTable m_punches;                     // 15
    CFrameCrdInfoTable m_frames;               // 14
    CPictureCrdInfoTable m_pictures;           // 18
    CPicFrameLineInfoTable m_pictureLines;     // 34
    CTextCrdInfoTable m_texts;                 // 17
    CRowCrdInfoTable m_rows;                   // 19
    CFrameSheetCrdInfoTable m_frameTables;     // 28
    CFrameCellInfoTable m_frameCells;          // 29
    CPageCellTextTable m_pageCellTexts;        // 31
    CPageTableInfoTable m_pageTables;          // 30
    CAlbumInfoTable m_albumInfo;               // 9
    CHeaderLiteralInfoTable m_headerLiterals;  // 51

private:
    QList<CLayoutRecordset*> tablesInOrder();
    // Mirrors left and right across a width.
    static void mirrorX(double width, double& left, double& right);
    double frameOneWidth(const CLayoutCacheEntry& entry) const;
    int lineRow(qint32 layoutCode, bool footer);
    int lineRect(qint32 layoutCode, bool footer, double& left, double& top, double& right, double& bottom, bool mirror);
    static void cornersOut(const CLayoutCorners& c, bool bottomFromRight, double& left, double& top, double& right, double& bottom);

    CAlbumDatabase* m_database;  // not owned
    CVidavuDoc* m_document = nullptr;  // not owned
    std::unordered_map<qint32, std::unique_ptr<CLayoutCacheEntry>> m_entries;
    bool m_open = false;
};
