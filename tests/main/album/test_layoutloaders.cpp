// The layout table readers on a small album database: positioning, the rows they take and the
// values a Null column leaves.
#include "albumdatabase.h"
#include "clsquorlan.h"
#include "layoutrecordfill.h"
#include "librarytable.h"
#include "testenv.h"

#include <QDir>
#include <functional>
#include <gtest/gtest.h>

using namespace layouttest;

namespace {

// Each test opens the tables it needs as locals of its body, so they are gone before db, which is
// a member of the fixture.
struct Album : ::testing::Test {
    CAlbumDatabase db;
    void SetUp() override
    {
        const QString folder = QDir(TestEnv::root()).filePath(QStringLiteral("Album001"));
        QDir().mkpath(folder);
        ASSERT_TRUE(db.CreateAlbum(folder, QStringLiteral("A.pho")));
        ASSERT_TRUE(db.OpenAlbum(folder, QStringLiteral("A.pho"), 0));
    }
};

// Adds rows to an open table, each written by the setter calls of `fill`.
template <class Table>
void addRow(Table& t, const std::function<void(Table&)>& fill)
{
    // A column that fill does not set stays Null, which is how the tests below make their
    // incomplete rows. A failed ASSERT leaves only this helper; the test body goes on.
    ASSERT_TRUE(t.AddNew());
    fill(t);
    ASSERT_TRUE(t.Update());
}

// Writes whole records through the table's own WriteRecord, so what a loader reads back also
// checks that writer.
template <class Table, class Record>
void addRecords(Table& t, const QList<Record>& records)
{
    for (const Record& r : records) {
        ASSERT_TRUE(t.AddNew());
        t.WriteRecord(r);
        ASSERT_TRUE(t.Update());
    }
}

// The corners are made from the index, so a test can tell from them which slot it was given.
CPictureCrdInfo slot(qint32 code, qint16 frame, qint16 index)
{
    CPictureCrdInfo r;
    r.layoutCode = code, r.leftRight = 1, r.frameCode = frame, r.indexNo = index, r.corners = corners(index);
    return r;
}

// The text is the index in digits, so the text at the position a seek found names the row.
CLiteralTextInfo literal(qint32 code, qint16 index)
{
    CLiteralTextInfo r;
    r.layoutCode = code, r.leftRight = 1, r.indexNo = index, r.text = QString::number(index);
    return r;
}

}  // namespace

TEST_F(Album, LayoutLoadersTakeOnlyTheirCodeAndTellWhetherAnyRowFollows)
{
    CPictureCrdInfoTable t(&db);
    ASSERT_TRUE(t.Open());
    // Index 2 is added before index 1, so the order checked further down comes from the key and
    // not from the order of adding.
    addRecords(t, QList<CPictureCrdInfo>{slot(200, 1, 2), slot(200, 1, 1), slot(200, 2, 1), slot(300, 1, 1)});
    struct Case {
        qint32 code;
        int result;
        int rows;
    };
    // The result 1 does not mean that rows were found. 150 has none but 200 follows, so it gives 1
    // with an empty list; 301 lies beyond the last row and gives 0.
    for (const Case c : {Case{150, 1, 0}, Case{200, 1, 3}, Case{300, 1, 1}, Case{301, 0, 0}}) {
        SCOPED_TRACE(c.code);
        QList<CPictureCrdInfo> rows{CPictureCrdInfo()};
        EXPECT_EQ(t.LoadByLayout(c.code, rows), c.result);
        EXPECT_EQ(rows.size(), c.rows) << "the list is replaced";
    }

    // Frame 1's slots only, in index order, appended to what the list holds.
    QList<CPictureAreaInfo> areas{CPictureAreaInfo()};
    EXPECT_EQ(t.LoadFrameOneAreas(200, areas), 1);
    ASSERT_EQ(areas.size(), 3);
    EXPECT_EQ(areas[1].indexNo, 1);
    EXPECT_EQ(areas[2].indexNo, 2);
    EXPECT_EQ(areas[2].corners, corners(2));
    // Unlike LoadByLayout, this loader answers 1 even beyond the last row, and it leaves the list
    // as it was.
    EXPECT_EQ(t.LoadFrameOneAreas(999, areas), 1);
    EXPECT_EQ(areas.size(), 3);

    CFrameCrdInfoTable frames(&db);
    ASSERT_TRUE(frames.Open());
    QList<CFrameCrdInfo> none;
    EXPECT_EQ(frames.LoadByLayout(500, none), 1) << "the frame loader answers 1 in any case";
}

TEST_F(Album, NullColumnsKeepDefaultsAndFlagsStayYesOrNo)
{
    CTextCrdInfoTable texts(&db);
    ASSERT_TRUE(texts.Open());
    addRow<CTextCrdInfoTable>(texts, [](CTextCrdInfoTable& t) {
        // The complete row has index 1 and so is read before the incomplete one with index 2. A
        // reader that used one record for both rows would carry the 8 over into the second.
        CTextCrdInfo r = filled<CTextCrdInfo>();
        r.layoutCode = 200, r.frameCode = 1, r.indexNo = 1;
        t.WriteRecord(r);
    });
    addRow<CTextCrdInfoTable>(texts, [](CTextCrdInfoTable& t) {
        // Only the key columns are set; the row count and the corners stay Null.
        t.SetLong(QStringLiteral("レイアウトコード"), 200);
        t.SetShort(QStringLiteral("左右タイプ"), 1);
        t.SetShort(QStringLiteral("フレームコード"), 1);
        t.SetShort(QStringLiteral("インデックス№"), 2);
    });
    QList<CTextCrdInfo> rows;
    ASSERT_EQ(texts.LoadByLayout(200, rows), 1);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].rowCount, 8);
    EXPECT_EQ(rows[1].rowCount, 0) << "a Null column never takes the row before's value";
    EXPECT_EQ(rows[1].corners, CLayoutCorners());

    CLiteralTextInfoTable literals(&db);
    ASSERT_TRUE(literals.Open());
    addRow<CLiteralTextInfoTable>(literals, [](CLiteralTextInfoTable& t) {
        t.SetLong(QStringLiteral("レイアウトコード"), 200);
        t.SetShort(QStringLiteral("左右タイプ"), 1);
        t.SetShort(QStringLiteral("インデックス№"), 1);
    });
    // The record is filled beforehand to show what reading a Null does to it: the text is emptied,
    // while a number keeps the value it had.
    CLiteralTextInfo text = filled<CLiteralTextInfo>();
    ASSERT_TRUE(literals.SeekEqual({qint32(200), qint16(1), qint16(1)}));
    literals.ReadRecord(text);
    EXPECT_TRUE(text.text.isEmpty()) << "a Null text reads as empty";
    EXPECT_EQ(text.font.size, filled<CLiteralTextInfo>().font.size) << "a Null number keeps the field";

    CPicFrameLineInfoTable borders(&db);
    ASSERT_TRUE(borders.Open());
    // The codes come from the flags: 256 gives 556, -1 gives 299 and 1 gives 301. The low byte of
    // 256 is zero, so a reader that cut the value to one byte would take it for No.
    for (const qint32 flag : {256, -1, 1}) {
        CPicFrameLineInfo r;
        r.layoutCode = 300 + flag, r.leftRight = 1, r.frameCode = 1, r.indexNo = 1, r.border = flag;
        addRecords(borders, QList<CPicFrameLineInfo>{r});
    }
    struct Case {
        qint32 code;
        qint32 border;
    };
    // Whatever value other than zero was put in, the flag is -1 when read back.
    for (const Case c : {Case{556, -1}, Case{299, -1}, Case{301, -1}}) {
        SCOPED_TRACE(c.code);
        QList<CPicFrameLineInfo> rows2;
        ASSERT_EQ(borders.LoadByLayout(c.code, rows2), 1);
        ASSERT_EQ(rows2.size(), 1);
        EXPECT_EQ(rows2[0].border, c.border);
    }
}

TEST_F(Album, HeaderFooterAndNumberedFixedTextsAreFoundByTheirIndexRange)
{
    CLiteralTextInfoTable t(&db);
    ASSERT_TRUE(t.Open());
    // Layout 300 has one text in each range: 3 is found as the header, 12 as the footer and 101 as
    // user text 1, so user text n has the index 100 + n. Layout 400 has only a header text.
    addRecords(t, QList<CLiteralTextInfo>{literal(300, 12), literal(300, 3), literal(300, 101), literal(400, 1)});
    QString text;
    struct Case {
        const char* what;
        std::function<int()> seek;
        int result;
        const char* text;
    };
    // The cases with 0 separate two situations. For 350, and for user text 2 of 300, a row of
    // layout 400 follows and must not be taken; for the last two no row follows at all.
    const Case cases[] = {
        {"header", [&] { return t.SeekHeaderText(300); }, 1, "3"},
        {"footer", [&] { return t.SeekFooterText(300); }, 1, "12"},
        {"user text 1", [&] { return t.SeekNumberedText(300, 1); }, 1, "101"},
        {"user text 2", [&] { return t.SeekNumberedText(300, 2); }, 0, ""},
        {"a layout without texts, the next has some", [&] { return t.SeekHeaderText(350); }, 0, ""},
        {"footer of a layout with a header only", [&] { return t.SeekFooterText(400); }, 0, ""},
        {"user text beyond the last layout", [&] { return t.SeekNumberedText(400, 1); }, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.seek(), c.result);
        // A seek leaves the table on the row it found, so the text is read only after a hit.
        if (c.result) {
            EXPECT_TRUE(t.GetString(QStringLiteral("文字列"), text));
            EXPECT_EQ(text, QString::fromUtf8(c.text));
        }
    }
}

TEST_F(Album, SizesAndLayoutsAreLookedUpByTheirKeys)
{
    CSizeInfoTable sizes(&db);
    ASSERT_TRUE(sizes.Open());
    CSizeInfo a4 = filled<CSizeInfo>();
    a4.sizeCode = 5;
    addRecords(sizes, QList<CSizeInfo>{a4});
    CSizeInfo out;
    EXPECT_EQ(sizes.FindSize(2, out), 1) << "a missing code gives the next greater one";
    EXPECT_EQ(out.sizeCode, 5);
    // The name is a mark that shows whether a failed lookup writes to the record.
    CSizeInfo untouched;
    untouched.sizeName = QStringLiteral("x");
    EXPECT_EQ(sizes.FindSize(6, untouched), 0);
    EXPECT_EQ(untouched.sizeName, QStringLiteral("x"));

    CLayoutInfoTable layouts(&db);
    ASSERT_TRUE(layouts.Open());
    CLayoutInfo l = filled<CLayoutInfo>();
    l.layoutCode = 120;
    addRecords(layouts, QList<CLayoutInfo>{l});
    CLayoutInfo found;
    // The next layout is 120. FindSize would have answered with such a greater code; FindLayout
    // must not, and it leaves the record at its defaults.
    EXPECT_EQ(layouts.FindLayout(110, found), 0) << "a greater code is not the layout asked for";
    EXPECT_EQ(found.frameCount, 0);
    EXPECT_EQ(layouts.FindLayout(120, found), 1);
    EXPECT_EQ(found, l);
    EXPECT_EQ(found.layoutName, l.layoutName);
}

TEST_F(Album, TextAreasTablesAndPicturesOfFrameOneAndOfTheHeaders)
{
    CTextCrdInfoTable texts(&db);
    ASSERT_TRUE(texts.Open());
    CTextCrdInfo area = filled<CTextCrdInfo>();
    area.layoutCode = 200, area.frameCode = 2, area.indexNo = 1;
    addRecords(texts, QList<CTextCrdInfo>{area});
    // The entry put in beforehand is gone afterwards, so this loader replaces the list, whereas
    // the one for photo slots appends to it.
    QList<CTextAreaInfo> areas{CTextAreaInfo()};
    EXPECT_EQ(texts.LoadFrameOneAreas(200, areas), 1) << "frame 1 has none, frame 2's rows follow";
    EXPECT_TRUE(areas.isEmpty());
    // No row follows 201, so the answer is 0; the photo slot loader of the same name gives 1 in
    // that place.
    EXPECT_EQ(texts.LoadFrameOneAreas(201, areas), 0);

    CFrameSheetCrdInfoTable sheets(&db);
    ASSERT_TRUE(sheets.Open());
    QList<CFrameSheetCrdInfo> frameTables;
    for (const auto& [frame, table] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{2, 1}}) {
        CFrameSheetCrdInfo r = filled<CFrameSheetCrdInfo>();
        // The row count encodes the place: frame 1, table 2 gives 12, and frame 2, table 1 would
        // give 21, so a table from the wrong frame shows at once.
        r.layoutCode = 200, r.frameCode = qint16(frame), r.tableNo = qint16(table), r.rowCount = qint16(10 * frame + table);
        frameTables << r;
    }
    addRecords(sheets, frameTables);
    QList<CTableLayoutInfo> tables;
    EXPECT_EQ(sheets.LoadFrameOneSheets(200, tables), 1);
    ASSERT_EQ(tables.size(), 2);
    EXPECT_EQ(tables[1].rowCount, 12);
    EXPECT_EQ(tables[1].border.titleWidth, frameTables[1].titleWidth);
    EXPECT_EQ(tables[1].border.lineStyle, frameTables[1].borderLineStyle);
    EXPECT_EQ(tables[1].font, frameTables[1].font);

    CSheetCrdInfoTable headerTables(&db);
    ASSERT_TRUE(headerTables.Open());
    tables.clear();
    // The table of header tables has no rows at all, and the loader still answers 1.
    EXPECT_EQ(headerTables.LoadTableLayouts(200, tables), 1);
    EXPECT_TRUE(tables.isEmpty());

    CStaticPicInfoTable pictures(&db);
    ASSERT_TRUE(pictures.Open());
    CStaticPicInfo pic = filled<CStaticPicInfo>();
    pic.layoutCode = 200;
    addRecords(pictures, QList<CStaticPicInfo>{pic});
    QList<CStaticPicInfo> pics{CStaticPicInfo()};
    EXPECT_EQ(pictures.LoadHeaderOnePictures(200, pics), 1);
    EXPECT_EQ(pics.size(), 2) << "appended";
    // Here the end of the table does give 0, as it does for the text areas above.
    EXPECT_EQ(pictures.LoadHeaderOnePictures(201, pics), 0);

    CHeaderSetInfoTable headers(&db);
    ASSERT_TRUE(headers.Open());
    CHeaderSetInfo h = filled<CHeaderSetInfo>();
    h.layoutCode = 200;
    addRecords(headers, QList<CHeaderSetInfo>{h});
    QList<CHeaderSetInfo> byCode, byType;
    // The overload with the extra 1 has to give the same single row as the one that takes the code
    // alone.
    EXPECT_EQ(headers.LoadByLayout(200, byCode), 1);
    EXPECT_EQ(headers.LoadByLayout(200, 1, byType), 1);
    EXPECT_EQ(byCode, byType);
    EXPECT_EQ(byCode.size(), 1);
}

// Up to 100 the caption carries the index itself; 101, 102 and 103 have fixed titles. The function
// is static and needs no album, so this is a plain TEST without the fixture.
TEST(TextAreaCaption, NamesTheAreaByItsIndex)
{
    struct Case {
        int index;
        const char* caption;
    };
    for (const Case c : {Case{1, "説明文 1"}, Case{3, "説明文 3"}, Case{100, "説明文 100"}, Case{101, "写真タイトル"},
                         Case{102, "参考図1タイトル"}, Case{103, "参考図2タイトル"}}) {
        QString caption;
        CTextCrdInfoTable::GetTextAreaCaption(c.index, caption);
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
    }
}
