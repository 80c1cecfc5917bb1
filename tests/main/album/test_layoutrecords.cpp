// The layout record classes as values: their stream form and their equality.
#include "albumarchive.h"
#include "layoutrecordfill.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace {
using namespace layouttest;

// The record comes in by value because Serialize is one call for both directions and needs an
// object it may change; the caller's record stays as it was.
template <class T>
QByteArray store(T value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    value.Serialize(ar);
    EXPECT_TRUE(ar.ok());
    return buffer.data();
}

// The bytes are copied first because QBuffer works on an array it can take a non-const pointer to.
// Both out parameters may be left out. `left` is the number of bytes the record did not read, so 0
// means that load consumed the whole stream.
template <class T>
T load(const QByteArray& bytes, bool* ok = nullptr, qint64* left = nullptr)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Load);
    T value;
    value.Serialize(ar);
    if (ok) *ok = ar.ok();
    if (left) *left = buffer.size() - buffer.pos();
    return value;
}

// The stream length of a default record: numbers, one prefix byte per empty text.
template <class T>
int defaultLength();
// The primary template above has no body, so a kind added to RecordKinds without its own length
// here does not build. The 19 bytes of a font (one prefix byte for the empty name, 18 of numbers)
// come back as the 19 in the records that hold a font.
template <> int defaultLength<TFontInfo>() { return 1 + 2 + 16; }
template <> int defaultLength<CSizeInfo>() { return 2 + 1 + 7 * 4; }
template <> int defaultLength<CLayoutInfo>() { return 4 + 2 + 2 + 2 + 1 + 2 + 16; }
// The 64 is a set of corners: four points of two doubles, 4 * 2 * 8. A default frame record is
// therefore 4 + 2 + 2 + 64 = 72 bytes.
template <> int defaultLength<CFrameCrdInfo>() { return 4 + 2 + 2 + 64; }
template <> int defaultLength<CPictureCrdInfo>() { return 4 + 3 * 2 + 64; }
template <> int defaultLength<CPicFrameLineInfo>() { return 4 + 3 * 2 + 4; }
template <> int defaultLength<CLiteralTextInfo>() { return 4 + 2 * 2 + 1 + 1 + 19 + 64; }
template <> int defaultLength<CTextCrdInfo>() { return 4 + 4 * 2 + 64; }
template <> int defaultLength<CRowCrdInfo>() { return 4 + 4 * 2 + 4 * 8 + 2; }
template <> int defaultLength<CHeaderSetInfo>() { return 4 + 2 * 2 + 1 + 64; }
template <> int defaultLength<CHeaderLiteralInfo>() { return 4 + 3 * 2 + 1 + 19 + 64; }
template <> int defaultLength<CCellInfo>() { return 4 + 4 * 2 + 1 + 1 + 8 + 2; }
template <> int defaultLength<CFrameCellInfo>() { return 4 + 4 * 2 + 1 + 1 + 8 + 2; }
template <> int defaultLength<CSheetCrdInfo>() { return 4 + 3 * 2 + 8 + 2 + 4 + 19 + 64 + 2 + 4 + 4; }
template <> int defaultLength<CFrameSheetCrdInfo>() { return 4 + 3 * 2 + 8 + 2 + 4 + 19 + 64 + 2 + 4 + 4; }
template <> int defaultLength<CStaticPicInfo>() { return 4 + 3 * 2 + 1 + 64; }

template <class T>
class RecordStream : public ::testing::Test {};
using RecordKinds = ::testing::Types<TFontInfo, CSizeInfo, CLayoutInfo, CFrameCrdInfo, CPictureCrdInfo, CPicFrameLineInfo,
                                     CLiteralTextInfo, CTextCrdInfo, CRowCrdInfo, CHeaderSetInfo, CHeaderLiteralInfo,
                                     CCellInfo, CFrameCellInfo, CSheetCrdInfo, CFrameSheetCrdInfo, CStaticPicInfo>;
// The fixture holds nothing; it only lets the typed test below run once for each kind in the list.
TYPED_TEST_SUITE(RecordStream, RecordKinds);

}  // namespace

TYPED_TEST(RecordStream, EveryFieldSurvivesAStoreAndLoadInTheDocumentedLength)
{
    // Only a default record has a fixed length, since filled texts add their own bytes. A field
    // stored with another width shows up here even if load and store agree with each other.
    EXPECT_EQ(store(TypeParam()).size(), defaultLength<TypeParam>()) << "field widths of the stream";
    const TypeParam original = filled<TypeParam>();
    const QByteArray bytes = store(original);
    bool ok = false;
    qint64 left = -1;
    const TypeParam copy = load<TypeParam>(bytes, &ok, &left);
    EXPECT_TRUE(ok);
    EXPECT_EQ(left, 0) << "loading reads exactly what storing wrote";
    // Storing the copy again compares the two records byte by byte. Operator== would not do,
    // because it passes over codes and names and gives corners a tolerance.
    EXPECT_EQ(store(copy), bytes) << "every field came back";
    // Guards the test itself: if the filled record equalled a default one, a field that was never
    // stored would go unnoticed.
    EXPECT_NE(bytes, store(TypeParam()));

    // A stream cut short leaves the archive bad instead of inventing values.
    load<TypeParam>(bytes.left(bytes.size() - 1), &ok);
    EXPECT_FALSE(ok);
}

TEST(RecordStreams, HeaderAndFrameTwinsStreamAlike)
{
    // The twins differ only in the name of one field: headerNo of the header cell is frameCode in
    // the frame cell. Both take 4 + 4 * 2 + 1 + 1 + 8 + 2 = 24 bytes when empty, so a stream of
    // one can be loaded as the other.
    CCellInfo header = filled<CCellInfo>();
    CFrameCellInfo frame;
    frame.layoutCode = header.layoutCode, frame.leftRight = header.leftRight, frame.frameCode = header.headerNo;
    frame.tableNo = header.tableNo, frame.cellNo = header.cellNo, frame.title = header.title;
    frame.shownTitle = header.shownTitle, frame.rowHeight = header.rowHeight, frame.shared = header.shared;
    EXPECT_EQ(store(frame), store(header));
    EXPECT_EQ(load<CFrameCellInfo>(store(header)).frameCode, header.headerNo);
}

TEST(RecordStreams, ArraysCarryTheirCountAndRejectACountBeyondTheData)
{
    QList<CPictureCrdInfo> list{filled<CPictureCrdInfo>(), CPictureCrdInfo(), filled<CPictureCrdInfo>()};
    // Makes the third element differ from the first, so the check after loading also proves the
    // order.
    list[2].indexNo = 9;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CAlbumArchive w(&out, CAlbumArchive::Store);
    SerializeArray(w, list);
    QByteArray bytes = out.data();
    // An array count has no one-byte form: 3 is stored as 03 00, low byte first.
    EXPECT_EQ(bytes.left(2), QByteArray("\x03\x00", 2));

    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    CAlbumArchive r(&in, CAlbumArchive::Load);
    // The list starts with one element, so the size of 3 below shows that loading replaces the
    // content and does not append to it.
    QList<CPictureCrdInfo> back{CPictureCrdInfo()};
    SerializeArray(r, back);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(back.size(), 3);
    EXPECT_EQ(back[2].indexNo, 9);
    EXPECT_EQ(back[0], list[0]);

    QByteArray huge("\xFF\xFF\xFF\xFF\xFF\x7F", 6);  // 0x7FFFFFFF elements in six bytes
    QBuffer bad(&huge);
    bad.open(QIODevice::ReadOnly);
    CAlbumArchive rb(&bad, CAlbumArchive::Load);
    // `back` still holds the three records read before; a rejected count has to empty it, not
    // leave the old ones.
    SerializeArray(rb, back);
    EXPECT_FALSE(rb.ok());
    EXPECT_TRUE(back.isEmpty());
}

TEST(AlbumArchive, TextAndCountPrefixesTakeTheirThreeForms)
{
    struct Case {
        int length;
        QByteArray prefix;
    };
    // Up to 254 the length is one byte. From 255 an FF comes first and two bytes follow, so 255 is
    // FF, FF 00. From 0xFFFE a further FF FF leads to four bytes, because FF FE FF is the mark of
    // a UTF-16 text and cannot also stand for a length.
    const Case cases[] = {
        {0, QByteArray("\x00", 1)},
        {254, QByteArray("\xFE", 1)},
        {255, QByteArray("\xFF\xFF\x00", 3)},
        {0xFFFD, QByteArray("\xFF\xFD\xFF", 3)},
        {0xFFFE, QByteArray("\xFF\xFF\xFF\xFE\xFF\x00\x00", 7)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        QString text(c.length, QLatin1Char('a'));
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        CAlbumArchive w(&out, CAlbumArchive::Store);
        w.Exchange(text);
        QByteArray bytes = out.data();
        EXPECT_EQ(bytes.left(c.prefix.size()), c.prefix);
        // One byte per character holds here because the text is plain 'a'; the kanji below take
        // two each.
        EXPECT_EQ(bytes.size(), c.prefix.size() + c.length);
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        CAlbumArchive r(&in, CAlbumArchive::Load);
        QString back;
        r.Exchange(back);
        EXPECT_TRUE(r.ok());
        EXPECT_EQ(back, text);
    }

    // Shift-JIS bytes are counted, not characters; a UTF-16 text is read too.
    QString kanji = QStringLiteral("写真");
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    CAlbumArchive w(&out, CAlbumArchive::Store);
    w.Exchange(kanji);
    // Counts written alone start with two bytes, unlike text lengths. 0xFFFE still fits as FE FF,
    // while 0xFFFF is the escape itself and becomes FF FF, FF FF 00 00. With the text's 1 + 4
    // bytes that gives 5 + 2 + 6 = 13.
    w.WriteCount(0xFFFE);
    w.WriteCount(0xFFFF);
    EXPECT_EQ(out.data(), QByteArray("\x04\x8E\xCA\x90\x5E\xFE\xFF\xFF\xFF\xFF\xFF\x00\x00", 13));

    // After the mark FF FE FF comes a length of 2, counted in UTF-16 units, then 5199 and 771F
    // with the low byte first.
    QByteArray wide("\xFF\xFE\xFF\x02\x99\x51\x1F\x77", 8);
    QBuffer in(&wide);
    in.open(QIODevice::ReadOnly);
    CAlbumArchive r(&in, CAlbumArchive::Load);
    QString back;
    r.Exchange(back);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(back, QStringLiteral("写真"));

    // A length beyond the data is a damaged stream, not a huge allocation.
    QByteArray cut("\xFF\xFF\xFF\xFF\xFF\xFF\x7F" "abc", 10);
    // The prefix announces 0x7FFFFFFF bytes and three follow. `back` holds the kanji from the read
    // before, so the last check shows that a failed read clears the text.
    QBuffer in2(&cut);
    in2.open(QIODevice::ReadOnly);
    CAlbumArchive r2(&in2, CAlbumArchive::Load);
    r2.Exchange(back);
    EXPECT_FALSE(r2.ok());
    EXPECT_TRUE(back.isEmpty());
}

TEST(RecordEquality, CodesAreIgnoredAndCornersHaveATolerance)
{
    CLayoutInfo a = filled<CLayoutInfo>(), b = a;
    b.layoutCode = 999, b.layoutName = QStringLiteral("別名");
    EXPECT_EQ(a, b) << "name and code are not compared";
    b.frameCount = 4;
    EXPECT_NE(a, b);

    CTextCrdInfo t = filled<CTextCrdInfo>(), u = t;
    u.layoutCode = 7;
    EXPECT_EQ(t, u);

    CHeaderSetInfo h = filled<CHeaderSetInfo>(), g = h;
    g.corners.lowerRight.X += 5e-7;
    EXPECT_EQ(h, g);
    // The shifts add up to 2.5e-6 on this corner: 5e-7 still counts as equal, 2.5e-6 no longer
    // does.
    g.corners.lowerRight.X += 2e-6;
    EXPECT_NE(h, g);

    CCellInfo c = filled<CCellInfo>(), d = c;
    d.rowHeight += 1e-9;
    EXPECT_NE(c, d) << "row heights compare exactly";

    CSheetCrdInfo s = filled<CSheetCrdInfo>(), s2 = s;
    // The same 1e-9 passes on a corner and fails on the title width, so the tolerance belongs to
    // corners and not to doubles in general.
    s2.corners.upperLeft.Y += 1e-9;
    EXPECT_EQ(s, s2);
    s2.titleWidth += 1e-9;
    EXPECT_NE(s, s2);
    // Starts again from an equal record; the changed title width would otherwise make the font
    // check pass by itself.
    s2 = s;
    s2.font.alignment = 0;
    EXPECT_NE(s, s2) << "fonts differing only in alignment differ";

    CStaticPicInfo p = filled<CStaticPicInfo>(), q = p;
    q.fileName = p.fileName.toUpper();
    EXPECT_NE(p, q) << "file names compare with their case";

    CLiteralTextInfo l = filled<CLiteralTextInfo>(), m = l;
    m.editText.clear();
    EXPECT_NE(l, m);
    CPictureCrdInfo pa = filled<CPictureCrdInfo>(), pb = pa;
    pb.indexNo = 1;
    EXPECT_NE(pa, pb);
}
