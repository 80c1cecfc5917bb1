// The album content records: their stream form byte for byte, and their table classes on a real
// album database (frame loaders and savers, the frame chain's rows, packed row counts, flags).
#include "albfrmcellinfotable.h"
#include "albfrmsheetinfotable.h"
#include "albpictureexinfotable.h"
#include "albpictureinfotable.h"
#include "albrowinfotable.h"
#include "albtextexinfotable.h"
#include "albtextinfotable.h"
#include "albumarchive.h"
#include "albumdatabase.h"
#include "testenv.h"
#include "tframetable.h"

#include <QBuffer>
#include <QDir>
#include <QStringEncoder>
#include <QtEndian>
#include <gtest/gtest.h>

namespace albrec {

// The expected stream, spelled out from the format: little-endian numbers, texts as a one-byte
// length and their code page 932 bytes.
struct Bytes {
    QByteArray b;
    Bytes& l(qint32 v)
    {
        char raw[4];
        qToLittleEndian(v, raw);
        b.append(raw, 4);
        return *this;
    }
    Bytes& s(qint16 v)
    {
        char raw[2];
        qToLittleEndian(v, raw);
        b.append(raw, 2);
        return *this;
    }
    Bytes& t(const QString& text)
    {
        QStringEncoder cp932("windows-31j");
        const QByteArray bytes = cp932.encode(text);
        b.append(char(bytes.size()));
        b.append(bytes);
        return *this;
    }
};

template <class T>
QByteArray store(T value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    value.Serialize(ar);
    return buffer.data();
}

template <class T>
void expectStream(const T& value, const QByteArray& expected, const char* name)
{
    SCOPED_TRACE(name);
    const QByteArray bytes = store(value);
    EXPECT_EQ(bytes.toHex(' '), expected.toHex(' '));
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Load);
    T loaded;
    loaded.Serialize(ar);
    EXPECT_TRUE(ar.ok());
    EXPECT_TRUE(buffer.atEnd());
    EXPECT_EQ(store(loaded), bytes) << "every field, columns or not, comes back";
}

TEST(AlbumRecordStream, EachRecordWritesItsFieldsInOrderAndReadsThemBack)
{
    TFrame frame;
    frame.frameNo = 7, frame.layoutCode = 101, frame.prevFrame = 3, frame.nextFrame = -1, frame.present = -1;
    frame.xmlLinkNo = 1234;
    expectStream(frame, Bytes().l(7).l(101).l(3).l(-1).l(-1).l(1234).b, "TFrame");

    CAlbPictureInfo picture;
    picture.frameNo = 5, picture.indexNo = 2, picture.fileName = QStringLiteral("P12_2.jpg"), picture.scaleV = 90;
    picture.scaleH = 80, picture.rotation = 270;
    expectStream(picture, Bytes().l(5).l(2).t(QStringLiteral("P12_2.jpg")).l(90).l(80).s(270).b, "CAlbPictureInfo");

    CAlbPictureExInfo extra;
    extra.frameNo = 5, extra.indexNo = 2, extra.fileName = QStringLiteral("図面.ole");
    expectStream(extra, Bytes().l(5).l(2).t(QStringLiteral("図面.ole")).b, "CAlbPictureExInfo");

    CAlbFrmSheetInfo sheet;
    sheet.frameNo = 5, sheet.tableNo = 2, sheet.rowCount = 6;
    expectStream(sheet, Bytes().l(5).s(2).s(6).b, "CAlbFrmSheetInfo");

    CAlbFrmCellInfo cell;
    cell.frameNo = 5, cell.tableNo = 1, cell.cellNo = 3, cell.text = QStringLiteral("測点Ｎｏ．１"), cell.photoId = 77;
    cell.linkFlag = 1, cell.linkedItem = 1017;
    Bytes cellBytes;
    cellBytes.l(5).s(1).s(3).t(QStringLiteral("測点Ｎｏ．１")).l(77).s(1).l(1017);
    for (int k = 0; k < 9; ++k) {
        cell.subIndex[k] = 10 + k;
        cellBytes.l(10 + k);
    }
    expectStream(cell, cellBytes.b, "CAlbFrmCellInfo");

    CAlbTextInfo text;
    text.frameNo = 5, text.indexNo = 101, text.rowCount = 1103;
    expectStream(text, Bytes().l(5).l(101).s(1103).b, "CAlbTextInfo");

    CAlbTextExInfo textEx;
    textEx.frameNo = 5, textEx.indexNo = 101, textEx.topUnderline = -1;
    expectStream(textEx, Bytes().l(5).l(101).l(-1).b, "CAlbTextExInfo");

    CAlbRowInfo row;
    row.frameNo = 5, row.indexNo = 101, row.rowNo = 2, row.text = QStringLiteral("工種");
    row.font.name = QStringLiteral("ＭＳ 明朝"), row.font.size = 11, row.font.bold = -1, row.font.italic = 0;
    row.font.colour = 0x123456, row.font.alignment = 6;
    expectStream(row,
                 Bytes().l(5).l(101).s(2).t(QStringLiteral("工種")).t(QStringLiteral("ＭＳ 明朝")).s(11).l(-1).l(0).l(0x123456).l(6).b,
                 "CAlbRowInfo");
}

TEST(AlbumRecordStream, DefaultsAreThoseOfAFreshRecord)
{
    EXPECT_EQ(store(TFrame()), Bytes().l(0).l(0).l(-1).l(-1).l(0).l(0).b) << "an unlinked frame";
    EXPECT_EQ(store(CAlbPictureInfo()), Bytes().l(0).l(0).t(QString()).l(0).l(0).s(0).b) << "scales 0, not 100";
}

struct AlbumTables : ::testing::Test {
    CAlbumDatabase db;
    void SetUp() override
    {
        const QString folder = QDir(TestEnv::root()).filePath(QStringLiteral("Album001"));
        QDir().mkpath(folder);
        ASSERT_TRUE(db.CreateAlbum(folder, QStringLiteral("A.pho")));
        ASSERT_TRUE(db.OpenAlbum(folder, QStringLiteral("A.pho"), 0));
    }
    void TearDown() override { db.CloseAlbum(false); }
};

template <class Table, class Record>
void add(Table& t, const Record& r)
{
    ASSERT_TRUE(t.AddNew());
    t.WriteRecord(r);
    ASSERT_TRUE(t.Update());
}

CAlbPictureInfo picture(qint32 frame, qint32 index, const QString& file)
{
    CAlbPictureInfo p;
    p.frameNo = frame, p.indexNo = index, p.fileName = file, p.scaleV = 50, p.scaleH = 60, p.rotation = 90;
    return p;
}

TEST_F(AlbumTables, FrameRowsAreNumberedAfterTheLastRowAndLinkedSideBySide)
{
    TFrameTable frames(&db);
    ASSERT_TRUE(frames.Open());
    EXPECT_EQ(frames.GetLastFrameNo(), 0);
    ASSERT_EQ(frames.AddFrameRow(), 1);
    ASSERT_TRUE(frames.Update());
    EXPECT_EQ(frames.GetLastFrameNo(), 1) << "the first frame of an empty album";

    for (const qint32 n : {2, 7}) {
        TFrame f;
        f.frameNo = n, f.layoutCode = 101, f.prevFrame = n - 1, f.nextFrame = 40 + n;
        add(frames, f);
    }
    ASSERT_EQ(frames.AddFrameRow(), 1);
    ASSERT_TRUE(frames.Update());
    EXPECT_EQ(frames.GetLastFrameNo(), 8) << "the last row plus one, not the count plus one";

    ASSERT_EQ(frames.LinkFrames(-1, 7), 1);
    ASSERT_EQ(frames.LinkFrames(2, -1), 1);
    ASSERT_EQ(frames.LinkFrames(99, 8), 1) << "a side without a row is skipped";
    TFrame r2, r7, r8;
    r2.xmlLinkNo = 55;
    ASSERT_TRUE(frames.SeekFrame(2));
    frames.ReadRecord(r2);
    ASSERT_TRUE(frames.SeekFrame(7));
    frames.ReadRecord(r7);
    ASSERT_TRUE(frames.SeekFrame(8));
    frames.ReadRecord(r8);
    EXPECT_EQ(r2.prevFrame, 1);
    EXPECT_EQ(r2.nextFrame, -1);
    EXPECT_EQ(r7.prevFrame, -1);
    EXPECT_EQ(r7.nextFrame, 47) << "only the side asked for changes";
    EXPECT_EQ(r8.prevFrame, 99);
    EXPECT_EQ(r2.xmlLinkNo, 55) << "the XML link number is no column";
    EXPECT_EQ(frames.SeekFrame(3), 0);
}

// A flag is a yes/no value: one whose low byte is 0 must not arrive as "no".
TEST_F(AlbumTables, FlagsWithAZeroLowByteStayTrue)
{
    TFrameTable frames(&db);
    CAlbTextExInfoTable extras(&db);
    ASSERT_TRUE(frames.Open());
    ASSERT_TRUE(extras.Open());
    TFrame f;
    f.frameNo = 1, f.present = 256;
    add(frames, f);
    CAlbTextExInfo ex;
    ex.frameNo = 1, ex.indexNo = 1, ex.topUnderline = 256;
    add(extras, ex);

    TFrame back;
    ASSERT_TRUE(frames.SeekFrame(1));
    frames.ReadRecord(back);
    EXPECT_EQ(back.present, -1);
    QList<CAlbTextExInfo> extrasBack;
    extras.LoadByFrame(1, extrasBack);
    ASSERT_EQ(extrasBack.size(), 1);
    EXPECT_EQ(extrasBack[0].topUnderline, -1);
}

TEST_F(AlbumTables, FrameLoadersTakeOnlyTheirFrameAndAppendWhereTheyShould)
{
    CAlbPictureInfoTable pictures(&db);
    CAlbPictureExInfoTable extras(&db);
    CAlbFrmSheetInfoTable sheets(&db);
    CAlbRowInfoTable rows(&db);
    ASSERT_TRUE(pictures.Open() && extras.Open() && sheets.Open() && rows.Open());
    add(pictures, picture(4, 1, QStringLiteral("a.jpg")));
    add(pictures, picture(4, 2, QStringLiteral("b.jpg")));
    CAlbPictureExInfo ex;
    ex.frameNo = 4, ex.indexNo = 1;
    add(extras, ex);
    CAlbFrmSheetInfo sheet;
    sheet.frameNo = 4, sheet.tableNo = 1, sheet.rowCount = 3;
    add(sheets, sheet);
    for (const qint32 index : {1, 2}) {
        CAlbRowInfo line;
        line.frameNo = 4, line.indexNo = index, line.rowNo = 1, line.text = QString::number(index);
        add(rows, line);
    }

    // Frame 3 has no rows, frame 4 follows it: nothing of frame 4 comes with frame 3.
    QList<CAlbPictureInfo> pictureList{picture(9, 9, QStringLiteral("kept"))};
    EXPECT_EQ(pictures.LoadByFrame(3, pictureList), 1);
    EXPECT_EQ(pictureList.size(), 1);
    QList<CAlbFrmSheetInfo> sheetList;
    sheets.LoadByFrame(3, sheetList);
    EXPECT_TRUE(sheetList.isEmpty());
    EXPECT_EQ(pictures.LoadByFrame(5, pictureList), 0) << "no row at or after the frame";

    pictures.LoadByFrame(4, pictureList);
    ASSERT_EQ(pictureList.size(), 3) << "pictures append";
    EXPECT_EQ(pictureList[0].fileName, QStringLiteral("kept"));
    EXPECT_EQ(pictureList[2].fileName, QStringLiteral("b.jpg"));
    QList<CAlbPictureExInfo> extraList{ex, ex};
    extras.LoadByFrame(4, extraList);
    EXPECT_EQ(extraList.size(), 1) << "picture extras empty their list first";

    QList<CAlbRowInfo> lines{CAlbRowInfo()};
    rows.LoadByFrame(4, lines);
    EXPECT_EQ(lines.size(), 3) << "text lines append";
    QList<CAlbRowInfo> slotLines;
    rows.LoadByFrameIndex(4, 2, slotLines);
    ASSERT_EQ(slotLines.size(), 1);
    EXPECT_EQ(slotLines[0].text, QStringLiteral("2"));
}

TEST_F(AlbumTables, SaveByFrameEditsOrAddsTheRowsNamedAndLeavesTheOthers)
{
    CAlbPictureInfoTable pictures(&db);
    ASSERT_TRUE(pictures.Open());
    add(pictures, picture(6, 1, QStringLiteral("old1.jpg")));
    add(pictures, picture(6, 2, QStringLiteral("old2.jpg")));

    // Slot 3 gets a new row: the table's default row (100/100) first, then the record's values;
    // the records carry another frame number, the call's wins.
    CAlbPictureInfo three = picture(99, 3, QStringLiteral("new3.jpg"));
    three.scaleV = 0;
    EXPECT_EQ(pictures.SaveByFrame(6, {picture(99, 1, QStringLiteral("new1.jpg")), three}), 1);
    QList<CAlbPictureInfo> back;
    pictures.LoadByFrame(6, back);
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[0].fileName, QStringLiteral("new1.jpg"));
    EXPECT_EQ(back[1].fileName, QStringLiteral("old2.jpg"));
    EXPECT_EQ(back[2].fileName, QStringLiteral("new3.jpg"));
    EXPECT_EQ(back[2].frameNo, 6);
    EXPECT_EQ(back[2].scaleV, 0);

    ASSERT_EQ(pictures.AddDefaultRow(), 1);
    pictures.SetLong(QStringLiteral("フレーム№"), 7);
    pictures.SetLong(QStringLiteral("インデックス№"), 1);
    ASSERT_TRUE(pictures.Update());
    QList<CAlbPictureInfo> fresh;
    pictures.LoadByFrame(7, fresh);
    ASSERT_EQ(fresh.size(), 1);
    EXPECT_EQ(fresh[0].scaleV, 100);
    EXPECT_EQ(fresh[0].scaleH, 100);

    EXPECT_EQ(pictures.SaveByFrame(6, {}), 1) << "nothing to write is no failure";
}

// A save whose rows could not be written says so, and so does a default row that was not added.
TEST_F(AlbumTables, WritesThatFailAreReportedAsFailures)
{
    CAlbPictureInfoTable pictures(&db);
    CAlbTextInfoTable texts(&db);
    CAlbRowInfoTable rows(&db);
    ASSERT_TRUE(pictures.Open() && texts.Open() && rows.Open());
    ASSERT_TRUE(db.CloseAlbum(false));
    EXPECT_EQ(pictures.AddDefaultRow(), 0);
    EXPECT_EQ(rows.AddDefaultRow(), 0);
    EXPECT_EQ(pictures.SaveByFrame(1, {picture(1, 1, QStringLiteral("a.jpg"))}), 0);
    CAlbTextInfo text;
    text.indexNo = 1;
    EXPECT_EQ(texts.SaveByFrame(1, {text}), 0);
}

TEST_F(AlbumTables, TextRowCountsCarryTwoFlags)
{
    struct Case {
        qint16 stored;
        int rows, flagA, flagB;
    } cases[] = {{1103, 3, 0, 1}, {5, 5, 1, 0}, {105, 5, 0, 0}, {1005, 5, 1, 1}, {0, 0, 1, 0}};
    CAlbTextInfoTable texts(&db);
    ASSERT_TRUE(texts.Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(texts.AddNew());
        texts.SetLong(QStringLiteral("フレーム№"), 1);
        texts.SetLong(QStringLiteral("インデックス№"), c.stored);
        texts.SetRowCountFlags(c.rows, c.flagA, c.flagB);
        ASSERT_TRUE(texts.Update());
        ASSERT_TRUE(texts.SeekEqual({1, int(c.stored)}));
        qint16 raw = -1;
        texts.GetShort(QStringLiteral("行数"), raw);
        EXPECT_EQ(raw, c.stored);
        int rows = -1, a = -1, b = -1;
        texts.GetRowCountFlags(rows, a, b);
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(a, c.flagA);
        EXPECT_EQ(b, c.flagB);
    }
}

TEST_F(AlbumTables, ANewTextLineTakesItsOwnFontAndEveryLineTheCallsFrame)
{
    CAlbRowInfoTable rows(&db);
    CAlbTextInfoTable texts(&db);
    ASSERT_TRUE(rows.Open() && texts.Open());
    CAlbRowInfo line;
    line.frameNo = 42, line.indexNo = 1, line.rowNo = 1, line.text = QStringLiteral("一行目");
    line.font.name = QStringLiteral("ＭＳ 明朝"), line.font.size = 9, line.font.bold = -1, line.font.alignment = 2;
    ASSERT_EQ(rows.SaveByFrame(3, {line}), 1);
    QList<CAlbRowInfo> back;
    rows.LoadByFrame(3, back);
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].font, line.font) << "not the default font of a new row";
    EXPECT_EQ(back[0].text, line.text);

    CAlbTextInfo a, b;
    a.frameNo = 8, a.indexNo = 1, a.rowCount = 2;
    b.frameNo = 9, b.indexNo = 2, b.rowCount = 3;
    ASSERT_EQ(texts.SaveByFrame(3, {a, b}), 1);
    QList<CAlbTextInfo> saved;
    texts.LoadByFrame(3, saved);
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].frameNo, 3);
    EXPECT_EQ(saved[1].frameNo, 3);
}

}  // namespace albrec
