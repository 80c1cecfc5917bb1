// The layout cache over a real album database: what it loads once and answers from memory,
// mirroring, and the rows it reads and writes directly.
#include "albumdatabase.h"
#include "clsquorlan.h"
#include "layoutcache.h"
#include "layoutrecordfill.h"
#include "testenv.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Gives each test an opened album with its layout tables filled as fill() describes. Records are
// added straight to the cache's own table members, so the tests control what is stored before the
// cache first loads a layout.
struct Cache : ::testing::Test {
    // Declared before the cache so that it is destroyed after it; the cache is built on a pointer
    // to this database.
    CAlbumDatabase db;
    std::unique_ptr<CLayoutCache> cache;

    void SetUp() override
    {
        openAlbum(QStringLiteral("A.pho"));
        fill();
    }
    // Also called by a test to switch to a second album, which then has only the rows the test
    // adds itself, since fill() is run by SetUp alone.
    void openAlbum(const QString& name)
    {
        const QString folder = QDir(TestEnv::root()).filePath(QStringLiteral("Album001"));
        QDir().mkpath(folder);
        ASSERT_TRUE(db.CreateAlbum(folder, name));
        ASSERT_TRUE(db.OpenAlbum(folder, name, 0));
        // Makes a new cache object, so no layout loaded for an earlier album can answer for this
        // one.
        cache = std::make_unique<CLayoutCache>(&db);
        cache->OpenTables();
    }
    void layout(qint32 code, qint16 frames)
    {
        CLayoutInfo l;
        l.layoutCode = code, l.leftRight = 1, l.sizeCode = 1, l.frameCount = frames;
        // The name follows from the code, so layout 101 is called L101.
        l.layoutName = QStringLiteral("L%1").arg(code);
        addRecord(cache->m_layouts, l);
    }
    // The text is the index number written out, so a test can tell from the text which row was
    // found: index 101 holds "101".
    void literal(qint32 code, qint16 index, const CLayoutCorners& c = CLayoutCorners())
    {
        CLiteralTextInfo r;
        r.layoutCode = code, r.leftRight = 1, r.indexNo = index, r.text = QString::number(index), r.corners = c;
        addRecord(cache->m_literals, r);
    }
    // Adds a text row to layout 101 only; area is the text area's number within the frame and link
    // the value that joins neighbouring rows into runs.
    void row(qint16 frame, qint16 area, qint16 rowNo, qint16 link)
    {
        CRowCrdInfo r;
        r.layoutCode = 101, r.leftRight = 1, r.frameCode = frame, r.indexNo = area, r.rowNo = rowNo, r.xmlLink = link;
        addRecord(cache->m_rows, r);
    }
    // Layout 101: two frames on Ａ４縦, one picture area, one text area, a header with a table
    // and a frame table; 102 and 103 without areas; 104 a header line at index 2.
    void fill()
    {
        CSizeInfo a4 = filled<CSizeInfo>();
        // The size code matches the one layout() gives its layouts, and the width of 210 is what
        // frames and header lines are mirrored across.
        a4.sizeCode = 1, a4.width = 210, a4.height = 297, a4.sizeName = QStringLiteral("Ａ４縦");
        addRecord(cache->m_sizes, a4);
        layout(101, 2);
        layout(102, 1);
        layout(103, 1);
        layout(104, 1);
        // Leaves a gap between 104 and 200, so a search for 150 has a following row that it must
        // not return.
        layout(200, 1);
        // The corners are left, top, right, bottom. Both frames are 90 wide, and frame 1's width
        // is what its picture area is mirrored within.
        for (const auto& [frame, c] : {std::pair{1, cornersOf(5, 10, 95, 100)}, std::pair{2, cornersOf(10, 150, 100, 240)}}) {
            CFrameCrdInfo f;
            f.layoutCode = 101, f.leftRight = 1, f.frameCode = qint16(frame), f.corners = c;
            addRecord(cache->m_frames, f);
        }
        CPictureCrdInfo p;
        p.layoutCode = 101, p.leftRight = 1, p.frameCode = 1, p.indexNo = 1, p.corners = cornersOf(5, 5, 40, 60);
        addRecord(cache->m_pictures, p);
        CTextCrdInfo t;
        // The text area has index 101, while the picture area of the same frame has index 1;
        // asking for text area 1 therefore finds nothing.
        t.layoutCode = 101, t.leftRight = 1, t.frameCode = 1, t.indexNo = 101, t.rowCount = 3, t.corners = cornersOf(45, 5, 90, 60);
        addRecord(cache->m_texts, t);
        CHeaderSetInfo h = filled<CHeaderSetInfo>();
        h.layoutCode = 101, h.headerNo = 1, h.corners = cornersOf(20, 5, 190, 30);
        addRecord(cache->m_headers, h);
        // The two passes store table numbers 1 and 8, because the number is the style plus one.
        // The tests ask for tables 1 and 2 and expect 2 to answer with style 7, so that argument
        // goes by position and not by the stored number.
        for (const qint32 style : {0, 7}) {
            CSheetCrdInfo s = filled<CSheetCrdInfo>();
            s.layoutCode = 101, s.headerNo = 1, s.tableNo = qint16(style + 1), s.borderLineStyle = style;
            addRecord(cache->m_headerTables, s);
            CFrameSheetCrdInfo f = filled<CFrameSheetCrdInfo>();
            f.layoutCode = 101, f.frameCode = 1, f.tableNo = qint16(style + 1), f.borderLineStyle = style, f.rowCount = 4;
            addRecord(cache->m_frameTables, f);
        }
        // Indexes 1 to 3 are the header line at its three positions, and 101 is the first user
        // fixed text. Layout 101 has both kinds and 104 only a header line.
        literal(101, 3, cornersOf(30, 2, 180, 8));
        literal(101, 101);
        literal(103, 1);
        literal(103, 101);
        literal(104, 2);
        // Text rows: area 1 links 0, 4, 4, 5 and area 2 link 5, in both frames.
        for (const qint16 frame : {1, 2}) {
            row(frame, 1, 1, 0);
            row(frame, 1, 2, 4);
            row(frame, 1, 3, 4);
            row(frame, 1, 4, 5);
            row(frame, 2, 1, 5);
        }
        CFrameCellInfo cell = filled<CFrameCellInfo>();
        // Only cell 2 exists, so a request for cell 1 has a near neighbour that must not be
        // returned.
        cell.layoutCode = 101, cell.frameCode = 1, cell.tableNo = 1, cell.cellNo = 2;
        addRecord(cache->m_frameCells, cell);
    }
};

}  // namespace

TEST_F(Cache, ALayoutIsLoadedOnceAndAnAbsentCodeAnswersNone)
{
    const CLayoutCacheEntry* e = cache->Find(101);
    ASSERT_NE(e, nullptr);
    // The same pointer shows that the second call found the entry already held.
    EXPECT_EQ(cache->Find(101), e);
    // Removes the stored row behind the cache's back, so the frame count that follows can only
    // come from memory. The key is the layout code and leftRight.
    ASSERT_TRUE(cache->m_layouts.SeekEqual({qint32(101), qint16(1)}));
    ASSERT_TRUE(cache->m_layouts.Delete());
    EXPECT_EQ(cache->GetFrameCount(101), 2) << "answered from memory";
    QString name;
    cache->GetLayoutName(101, name);
    EXPECT_EQ(name, QStringLiteral("L101"));
    QString paper;
    cache->GetPaperSizeName(101, paper);
    EXPECT_EQ(paper, QStringLiteral("Ａ４縦"));
    EXPECT_EQ(cache->GetFrameCrdCount(101), 2);

    // 999 lies past the last code, 150 between 104 and 200, and 0 before the first, so a search
    // that settles for the nearest row fails on at least one of them.
    for (const qint32 absent : {999, 150, 0}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(cache->Find(absent), nullptr);
        EXPECT_EQ(cache->GetFrameCount(absent), 0);
        // The preset -1 shows that an absent layout leaves the outputs alone. A layout that exists
        // but lacks its paper size gives 0 instead.
        int w = -1, h = -1;
        cache->GetPaperSize(absent, w, h);
        EXPECT_EQ(w, -1);
        double l = -1, t = -1, r = -1, b = -1;
        EXPECT_EQ(cache->GetFrameBounds(absent, 1, l, t, r, b, false), 0);
        EXPECT_EQ(l, -1);
    }

    // Another album: the same code loads again from its tables.
    cache->CloseTables();
    ASSERT_TRUE(db.CloseAlbum(true));
    openAlbum(QStringLiteral("B.pho"));
    // Six frames instead of two, so an answer kept from the first album would be noticed.
    layout(101, 6);
    EXPECT_EQ(cache->GetFrameCount(101), 6);
}

TEST_F(Cache, RectanglesAndTheirMirrors)
{
    struct Case {
        const char* what;
        // Wraps each getter with its arguments, so functions with different parameters can share
        // one table and one set of checks.
        std::function<int(double&, double&, double&, double&)> get;
        int result;
        double l, t, r, b;
    };
    // Mirroring turns left and right into width - right and width - left and keeps top and bottom.
    // Frame 2 gives 210 - 100 = 110 and 210 - 10 = 200; the picture area gives 90 - 40 = 50 and 90
    // - 5 = 85. The header line from 30 to 180 is centred on the paper, so it stays where it is.
    const Case cases[] = {
        {"frame 2", [&](double& l, double& t, double& r, double& b) { return cache->GetFrameBounds(101, 2, l, t, r, b, false); }, 1, 10, 150, 100, 240},
        {"frame 2 mirrored across the paper", [&](double& l, double& t, double& r, double& b) { return cache->GetFrameBounds(101, 2, l, t, r, b, true); }, 1, 110, 150, 200, 240},
        {"frame 3 of two", [&](double& l, double& t, double& r, double& b) { return cache->GetFrameBounds(101, 3, l, t, r, b, false); }, 0, -1, -1, -1, -1},
        {"picture area", [&](double& l, double& t, double& r, double& b) { return cache->GetPictureSlotRect(101, 1, l, t, r, b, false); }, 1, 5, 5, 40, 60},
        {"picture area mirrored within the 90 mm frame", [&](double& l, double& t, double& r, double& b) { return cache->GetPictureSlotRect(101, 1, l, t, r, b, true); }, 1, 50, 5, 85, 60},
        {"text area by its index", [&](double& l, double& t, double& r, double& b) { return cache->GetTextSlotRect(101, 101, l, t, r, b, false); }, 1, 45, 5, 90, 60},
        {"no such text area", [&](double& l, double& t, double& r, double& b) { return cache->GetTextSlotRect(101, 1, l, t, r, b, false); }, 0, -1, -1, -1, -1},
        {"a layout without text areas", [&](double& l, double& t, double& r, double& b) { return cache->GetTextSlotRect(102, 101, l, t, r, b, false); }, 0, -1, -1, -1, -1},
        {"header area", [&](double& l, double& t, double& r, double& b) { return cache->GetHeaderAreaRect(101, l, t, r, b, false); }, 1, 20, 5, 190, 30},
        {"no header: 0 and zeros", [&](double& l, double& t, double& r, double& b) { return cache->GetHeaderAreaRect(102, l, t, r, b, false); }, 0, 0, 0, 0, 0},
        {"header line mirrored", [&](double& l, double& t, double& r, double& b) { return cache->GetHeaderTextRect(101, l, t, r, b, true); }, 1, 30, 2, 180, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A getter that finds nothing leaves these at -1, except the header area, which sets all
        // four to 0.
        double l = -1, t = -1, r = -1, b = -1;
        EXPECT_EQ(c.get(l, t, r, b), c.result);
        EXPECT_DOUBLE_EQ(l, c.l);
        EXPECT_DOUBLE_EQ(t, c.t);
        EXPECT_DOUBLE_EQ(r, c.r);
        EXPECT_DOUBLE_EQ(b, c.b);
    }
    EXPECT_EQ(cache->GetTextSlotCount(101), 1);
    // Position 0 in the list of text areas gives the stored index 101, which is the number the
    // other text area calls take.
    EXPECT_EQ(cache->GetTextSlotIndexAt(101, 0), 101);
    EXPECT_EQ(cache->GetTextSlotRowCount(101, 101), 3);
    EXPECT_EQ(cache->GetTextSlotCount(102), 0);
    EXPECT_EQ(cache->GetPictureSlotCount(101), 1);
    EXPECT_EQ(cache->GetTableSlotCount(101), 2);
    EXPECT_EQ(cache->GetTableSlotRowCount(101, 1), 4);
    EXPECT_EQ(cache->GetTableSlotRowCount(101, 3), 0);
}

TEST_F(Cache, HeaderTableLineStylesBecomePenStylesFrameTablesStayAsStored)
{
    struct Case {
        int table;
        qint32 header, frame;
    };
    // For header tables the stored style 0 is answered as 5 and the stored 7 as 0; the frame
    // tables hold the same two styles and return them unchanged.
    for (const Case c : {Case{1, 5, 0}, Case{2, 0, 7}}) {
        SCOPED_TRACE(c.table);
        CTableBorderInfo border;
        EXPECT_EQ(cache->GetHeaderTableBorder(101, c.table, border), 1);
        EXPECT_EQ(border.lineStyle, c.header);
        EXPECT_EQ(cache->GetTableSlotBorder(101, c.table, border), 1);
        EXPECT_EQ(border.lineStyle, c.frame);
    }
    EXPECT_EQ(cache->GetHeaderTableCount(101), 2);
}

TEST_F(Cache, HeaderAndFooterLinesAndUserFixedTexts)
{
    qint16 position = -1;
    EXPECT_EQ(cache->GetHeaderAlignment(101, position, false), 1);
    // The position is the stored index less one, so index 3 gives 2. Mirrored it becomes 2 - 2 =
    // 0.
    EXPECT_EQ(position, 2);
    EXPECT_EQ(cache->GetHeaderAlignment(101, position, true), 1);
    EXPECT_EQ(position, 0);
    // Index 2 gives the middle position 1, which mirroring does not move.
    for (const bool mirror : {false, true}) {
        EXPECT_EQ(cache->GetHeaderAlignment(104, position, mirror), 1);
        EXPECT_EQ(position, 1);
    }
    // Positions run from 0 to 2, so 3 is refused and the row stays as it was.
    EXPECT_EQ(cache->SetHeaderAlignment(101, 3), 0);
    EXPECT_EQ(cache->GetHeaderAlignment(101, position, false), 1);
    EXPECT_EQ(position, 2) << "nothing written";
    EXPECT_EQ(cache->SetHeaderAlignment(101, 0), 1);
    EXPECT_EQ(cache->GetHeaderAlignment(101, position, false), 1);
    EXPECT_EQ(position, 0);

    QString text, edit;
    // Layout 103 has a row at index 101, but that one counts as a user fixed text and is not taken
    // for a footer.
    EXPECT_EQ(cache->GetFooterText(103, text, edit), 0);
    EXPECT_EQ(cache->GetUserFixedTextCount(103), 1);
    // User fixed texts are counted from 1, so number 1 is the row stored at index 101.
    EXPECT_EQ(cache->GetUserFixedText(103, 1, text, edit), 1);
    EXPECT_EQ(text, QStringLiteral("101"));
    EXPECT_EQ(cache->SetHeaderText(103, QStringLiteral("工事写真帳"), QStringLiteral("%工事名%")), 1);
    EXPECT_EQ(cache->GetHeaderText(103, text, edit), 1);
    EXPECT_EQ(text, QStringLiteral("工事写真帳"));
    EXPECT_EQ(edit, QStringLiteral("%工事名%"));
    // Setting a text changes an existing row and does not add one: 103 has a header line but no
    // footer.
    EXPECT_EQ(cache->SetFooterText(103, QStringLiteral("x"), QString()), 0);
}

TEST_F(Cache, TextRowRunsLinkSettingsAndCells)
{
    // The list starts with one entry, so a final size of 3 also shows that the old content was
    // replaced.
    QList<CRowSpan> spans{CRowSpan()};
    EXPECT_EQ(cache->GetRowRecords(101, spans), 1);
    ASSERT_EQ(spans.size(), 3);
    struct Run {
        qint16 area, first;
        qint32 last;
        const char* label;
    };
    // Row 1 of area 1 has link 0 and belongs to no run. Rows 2 and 3 share link 4 and form one,
    // row 4 with link 5 stands alone, and area 2 starts a new run although its link is also 5.
    // Frame 2 holds the same rows but adds no runs.
    const Run runs[] = {{1, 2, 3, "4"}, {1, 4, 4, "5"}, {2, 1, 1, "5"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(spans[i].textIndex, runs[i].area);
        EXPECT_EQ(spans[i].firstRow, runs[i].first);
        EXPECT_EQ(spans[i].lastRow, runs[i].last);
        EXPECT_EQ(spans[i].label, QString::fromUtf8(runs[i].label));
    }

    QList<CRowXmlLink> rows;
    EXPECT_EQ(cache->GetXmlLinkedRows(101, rows), 1);
    ASSERT_EQ(rows.size(), 5) << "frame 1's rows only";
    EXPECT_EQ(rows[0].caption, QStringLiteral("説明文 1"));
    EXPECT_EQ(rows[3].xmlLink, 5);
    // The new links depend on the row number alone: 1001 to 1004 in area 1 and 1001 in area 2.
    for (CRowXmlLink& r : rows) r.xmlLink = qint16(1000 + r.rowNo);
    EXPECT_EQ(cache->SetRowXmlLink(101, rows), 1);
    // Frame 2's rows got frame 1's settings.
    QList<CRowCrdInfo> all;
    // Reads the table itself, past the cache, to see what was stored. The ten rows are five for
    // each frame, though the list passed in had only frame 1's five.
    ASSERT_EQ(cache->m_rows.LoadByLayout(101, all), 1);
    ASSERT_EQ(all.size(), 10);
    for (const CRowCrdInfo& r : all) EXPECT_EQ(r.xmlLink, 1000 + r.rowNo) << r.frameCode << "/" << r.indexNo << "/" << r.rowNo;

    CTableCellData cell;
    EXPECT_EQ(cache->GetCellData(101, 1, 1, 2, cell), 1);
    // Relies on filled() giving the same title on every call.
    EXPECT_EQ(cell.title, filled<CFrameCellInfo>().title);
    CTableCellData untouched;
    untouched.title = QStringLiteral("x");
    EXPECT_EQ(cache->GetCellData(101, 1, 1, 1, untouched), 0) << "only the exact cell";
    EXPECT_EQ(untouched.title, QStringLiteral("x"));

    CPageCellText text;
    text.page = 2, text.headerNo = 1, text.tableNo = 1, text.cellNo = 3;
    // The row has to exist first, because setting a cell's text does not create one, as the last
    // check with page 3 shows.
    addRecord(cache->m_pageCellTexts, text);
    EXPECT_EQ(cache->SetPageHeaderCellText(2, 1, 3, QStringLiteral("第1工区")), 1);
    QString body;
    EXPECT_EQ(cache->GetPageHeaderCellText(2, 1, 3, body), 1);
    EXPECT_EQ(body, QStringLiteral("第1工区"));
    EXPECT_EQ(cache->SetPageHeaderCellText(3, 1, 3, QStringLiteral("y")), 0) << "another page's row is not written";
}

TEST_F(Cache, TheAlbumSettingsRowIsMadeOnce)
{
    // SetUp has already opened the tables once, so after these passes they have been opened three
    // times and a row added on every opening would give three.
    for (int pass = 0; pass < 2; ++pass) {
        cache->CloseTables();
        cache->OpenTables();
    }
    CAlbumInfoTable info(&db);
    ASSERT_TRUE(info.Open());
    ASSERT_TRUE(info.MoveFirst());
    QString font, version;
    EXPECT_TRUE(info.GetString(QStringLiteral("フォント名"), font));
    EXPECT_EQ(font, QStringLiteral("ＭＳゴシック"));
    EXPECT_TRUE(info.GetString(QStringLiteral("作成バージョン"), version));
    EXPECT_EQ(version, QStringLiteral("Ver5"));
    // Stepping past the last row still returns true; the end shows only in IsEOF().
    EXPECT_TRUE(info.MoveNext());
    EXPECT_TRUE(info.IsEOF()) << "one row";
}

TEST_F(Cache, APaperSizeTheAlbumLacksIsNotTakenFromTheNextSize)
{
    CSizeInfo b4 = filled<CSizeInfo>();
    b4.sizeCode = 4, b4.width = 257, b4.height = 364;
    addRecord(cache->m_sizes, b4);
    CLayoutInfo l;
    // Size 2 falls between the stored sizes 1 and 4, so a search that takes the next higher code
    // would return 257 by 364.
    l.layoutCode = 300, l.leftRight = 1, l.sizeCode = 2, l.frameCount = 1;
    addRecord(cache->m_layouts, l);
    int w = -1, h = -1;
    cache->GetPaperSize(300, w, h);
    EXPECT_EQ(w, 0) << "size 2 is not in the album; size 4 is not its paper";
    EXPECT_EQ(h, 0);
    CLayoutAllInfo all;
    // A missing paper size does not make the load fail; the paper part is simply left at zero.
    ASSERT_EQ(cache->LoadLayoutAllInfo(300, all), 1);
    EXPECT_EQ(all.paper.width, 0);
}

TEST_F(Cache, WritesOnAMissingRowTouchNoOtherLayoutPageOrCell)
{
    // 102 has no fixed texts, so the next rows in key order are 103's; page 3 has no cell rows.
    CPageCellText text;
    // Page 4 directly follows the missing page 3, with the same header, table and cell numbers
    // that the write below uses, so a write landing on the next row would replace this text.
    text.page = 4, text.headerNo = 1, text.tableNo = 1, text.cellNo = 1, text.text = QStringLiteral("第4頁");
    addRecord(cache->m_pageCellTexts, text);
    TFontInfo font;
    font.name = QStringLiteral("ＭＳ 明朝");
    // Five entries, as many as frame 1 of layout 101 has rows. Layout 100 does not exist and 101
    // comes next, so a write that slipped forward would have a list that fits.
    QList<CRowXmlLink> links(5);
    struct Case {
        const char* what;
        std::function<int()> write;
    };
    const Case cases[] = {
        {"header text", [&] { return cache->SetHeaderText(102, QStringLiteral("x"), QStringLiteral("x")); }},
        {"footer text", [&] { return cache->SetFooterText(102, QStringLiteral("x"), QStringLiteral("x")); }},
        {"header font", [&] { return cache->SetHeaderFont(102, font); }},
        {"footer font", [&] { return cache->SetFooterFont(102, font); }},
        {"header alignment", [&] { return cache->SetHeaderAlignment(102, 2); }},
        {"footer alignment", [&] { return cache->SetFooterAlignment(102, 2); }},
        {"row links", [&] { return cache->SetRowXmlLink(100, links); }},
        {"page header cell", [&] { return cache->SetPageHeaderCellText(3, 1, 1, QStringLiteral("x")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.write(), 0);
    }
    QList<CLiteralTextInfo> texts;
    // Read from the table and not through the cache, so a changed row could not be hidden by
    // values held in memory.
    cache->m_literals.LoadByLayout(103, texts);
    ASSERT_EQ(texts.size(), 2);
    EXPECT_EQ(texts[0].indexNo, 1);
    EXPECT_EQ(texts[0].text, QStringLiteral("1"));
    EXPECT_NE(texts[0].font.name, font.name);
    QList<CRowXmlLink> rows;
    cache->GetXmlLinkedRows(101, rows);
    EXPECT_EQ(rows[1].xmlLink, 4) << "layout 101's rows keep their links";
    QString body;
    EXPECT_EQ(cache->GetPageHeaderCellText(4, 1, 1, body), 1);
    EXPECT_EQ(body, QStringLiteral("第4頁"));
}

TEST_F(Cache, LoadLayoutAllInfoGathersEveryRowOfTheCode)
{
    CLayoutAllInfo all;
    // This leftover frame must be gone after the next successful load, which expects exactly two
    // frames.
    all.frames.append(CFrameCrdInfo());
    EXPECT_EQ(cache->LoadLayoutAllInfo(150, all), 0) << "no layout row 150";
    ASSERT_EQ(cache->LoadLayoutAllInfo(101, all), 1);
    EXPECT_EQ(all.layout.layoutCode, 101);
    EXPECT_EQ(all.paper.sizeName, QStringLiteral("Ａ４縦"));
    EXPECT_EQ(all.frames.size(), 2);
    EXPECT_EQ(all.pictureSlots.size(), 1);
    EXPECT_EQ(all.textSlots.size(), 1);
    // Unlike GetXmlLinkedRows(), which gives the five rows of frame 1, this collects the rows of
    // both frames.
    EXPECT_EQ(all.textRows.size(), 10) << "the rows of every frame";
    EXPECT_EQ(all.headers.size(), 1);
    EXPECT_EQ(all.headerTables.size(), 2);
    EXPECT_EQ(all.tableSlots.size(), 2);
    EXPECT_EQ(all.tableSlotCells.size(), 1);
    EXPECT_EQ(all.fixedTexts.size(), 2);
    EXPECT_TRUE(all.headerPictures.isEmpty());
    // Loads into the same object again, so lists for which layout 102 has no rows must come back
    // empty and not keep those of 101.
    ASSERT_EQ(cache->LoadLayoutAllInfo(102, all), 1);
    EXPECT_TRUE(all.frames.isEmpty()) << "the lists are replaced";
    EXPECT_TRUE(all.textRows.isEmpty());
}
