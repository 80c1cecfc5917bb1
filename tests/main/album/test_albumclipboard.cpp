// The page and frame holders and the four album clipboard formats: each holder's stream is the
// record streams in member order with array counts between them, byte for byte; the formats
// carry it through a data object and through the real clipboard, and refuse what is not theirs
// (another format, a truncated content) without touching the holder.
#include "clipboardtransfer.h"
#include "layoutrecordfill.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QSet>
#include <QtEndian>
#include <gtest/gtest.h>

#include <functional>

namespace albclip {

// The stream of one record or holder as its own Serialize writes it. The cast is needed because
// Serialize is not const; the archive is opened for storing.
template <class T>
QByteArray bytesOf(const T& value)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    const_cast<T&>(value).Serialize(ar);
    EXPECT_TRUE(ar.ok());
    return buffer.data();
}

// An array count as it stands in the stream: two bytes, low byte first, so 2 becomes 02 00.
QByteArray count(quint16 n)
{
    char raw[2];
    qToLittleEndian(n, raw);
    return QByteArray(raw, 2);
}

// A string as the archive writes it. Exchange takes a reference it could also load into, so it is
// given a copy.
QByteArray text(const QString& s)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    QString copy = s;
    ar.Exchange(copy);
    return buffer.data();
}

// The count followed by the records without anything between them; an empty list is just 00 00.
// The count has 16 bits, so a list must stay below 65536 records.
template <class T>
QByteArray array(const QList<T>& list)
{
    QByteArray b = count(quint16(list.size()));
    for (const T& r : list) b += bytesOf(r);
    return b;
}

using layouttest::filled;

// A layout with at least one record in all its lists but one. The lists of one record type each
// are filled alike, so a list that is skipped or written twice shifts the bytes after it.
CLayoutAllInfo layoutHolder(qint32 code)
{
    CLayoutAllInfo l;
    l.layout = filled<CLayoutInfo>();
    // Set after the fill, which would otherwise overwrite it. The page format compares layouts by
    // this code, so the tests choose it with care.
    l.layout.layoutCode = code;
    l.paper = filled<CSizeInfo>();
    l.frames = {filled<CFrameCrdInfo>(), filled<CFrameCrdInfo>()};
    // Makes the two frames differ, so that exchanging them shows in the bytes.
    l.frames[1].frameCode = 2;
    l.fixedTexts = {filled<CLiteralTextInfo>()};
    l.pictureSlots = {filled<CPictureCrdInfo>()};
    l.textSlots = {filled<CTextCrdInfo>()};
    l.textRows = {filled<CRowCrdInfo>(), filled<CRowCrdInfo>()};
    l.pictureLines = {filled<CPicFrameLineInfo>()};
    l.tableSlots = {filled<CFrameSheetCrdInfo>()};
    l.tableSlotCells = {filled<CFrameCellInfo>()};
    l.headers = {filled<CHeaderSetInfo>()};
    l.headerTables = {filled<CSheetCrdInfo>()};
    l.headerCells = {filled<CCellInfo>(), filled<CCellInfo>()};
    l.headerPictures = {};  // an empty array is its count alone
    l.headerLabels = {filled<CHeaderLiteralInfo>()};
    return l;
}

// The member order is written out here by hand and not taken from the holder's Serialize, so a
// member moved, added or left out there fails the comparison. The bytes inside a record come from
// the record's own Serialize and are not judged here.
QByteArray expectedLayout(const CLayoutAllInfo& l)
{
    return bytesOf(l.layout) + bytesOf(l.paper) + array(l.frames) + array(l.fixedTexts) + array(l.pictureSlots) +
           array(l.textSlots) + array(l.textRows) + array(l.pictureLines) + array(l.tableSlots) +
           array(l.tableSlotCells) + array(l.headers) + array(l.headerTables) + array(l.headerCells) +
           array(l.headerPictures) + array(l.headerLabels);
}

// One frame with its tables, texts and pictures. Numbers and file names follow from frameNo: frame
// 5 has the neighbours 4 and 6, the link 4005 and the picture P5_1.jpg, so two frames never stream
// alike.
CFrameFrameInfo frameHolder(qint32 frameNo, bool withTexts)
{
    CFrameFrameInfo f;
    f.frame.frameNo = frameNo, f.frame.layoutCode = 101, f.frame.prevFrame = frameNo - 1;
    f.frame.nextFrame = frameNo + 1, f.frame.present = -1, f.frame.xmlLinkNo = 4000 + frameNo;
    CAlbFrmSheetInfo sheet;
    sheet.frameNo = frameNo, sheet.tableNo = 1, sheet.rowCount = 3;
    f.sheets = {sheet};
    CAlbFrmCellInfo cell;
    cell.frameNo = frameNo, cell.tableNo = 1, cell.cellNo = 2, cell.text = QStringLiteral("測点Ｎｏ．５"), cell.photoId = 9;
    f.cells = {cell, cell};
    f.cells[1].cellNo = 3;
    // Without texts, four lists stay empty: texts, rows, extras and text files. The stream then
    // has their bare counts between filled lists, which a reader must step over correctly.
    if (withTexts) {
        CAlbTextInfo t;
        t.frameNo = frameNo, t.indexNo = 101, t.rowCount = 1102;
        f.texts = {t};
        CAlbRowInfo r;
        r.frameNo = frameNo, r.indexNo = 101, r.rowNo = 1, r.text = QStringLiteral("工種　舗装工"), r.font = layouttest::font();
        f.rows = {r, r};
        f.rows[1].rowNo = 2;
        CAlbTextExInfo x;
        x.frameNo = frameNo, x.indexNo = 101, x.topUnderline = -1;
        f.textExtras = {x};
        f.textFiles = {QStringLiteral("T%1_101.txt").arg(frameNo)};
    }
    CAlbPictureInfo p;
    p.frameNo = frameNo, p.indexNo = 1, p.fileName = QStringLiteral("P%1_1.jpg").arg(frameNo), p.scaleV = 90, p.rotation = 90;
    f.pictures = {p};
    CAlbPictureExInfo px;
    px.frameNo = frameNo, px.indexNo = 1, px.fileName = QStringLiteral("図面.ole");
    f.pictureExtras = {px};
    f.pictureFiles = {QStringLiteral("/albums/工事 1/P%1_1.jpg").arg(frameNo)};
    return f;
}

// A list of names has the same form as a list of records: the count, then the strings.
QByteArray strings(const QStringList& list)
{
    QByteArray b = count(quint16(list.size()));
    for (const QString& s : list) b += text(s);
    return b;
}

// The two lists of file names come last, after all records, although the holder is filled in
// another order above.
QByteArray expectedFrame(const CFrameFrameInfo& f)
{
    return bytesOf(f.frame) + array(f.sheets) + array(f.cells) + array(f.texts) + array(f.rows) +
           array(f.textExtras) + array(f.pictures) + array(f.pictureExtras) + strings(f.textFiles) +
           strings(f.pictureFiles);
}

// Two frames in a row, the first with texts and the second without. A page uses up two frame
// numbers, which is why callers with several pages go on in steps of two: 1, 3, 5.
CFrameAllInfo pageHolder(qint32 layoutCode, qint32 firstFrame)
{
    CFrameAllInfo page;
    page.layout = layoutHolder(layoutCode);
    page.frames = {frameHolder(firstFrame, true), frameHolder(firstFrame + 1, false)};
    return page;
}

// Layout, frame count, frames. The frame format uses this as it is; the page format puts a page
// count in front.
QByteArray expectedPage(const CFrameAllInfo& page)
{
    QByteArray b = expectedLayout(page.layout) + count(quint16(page.frames.size()));
    for (const CFrameFrameInfo& f : page.frames) b += expectedFrame(f);
    return b;
}

CFrameTextInfo textHolder()
{
    CFrameTextInfo t;
    t.text.frameNo = 7, t.text.indexNo = 102, t.text.rowCount = 2;
    CAlbRowInfo r;
    r.frameNo = 7, r.indexNo = 102, r.rowNo = 1, r.text = QStringLiteral("撮影箇所"), r.font = layouttest::font();
    t.rows = {r};
    t.extra.frameNo = 7, t.extra.indexNo = 102, t.extra.topUnderline = -1;
    t.file = QStringLiteral("/albums/工事 1/T7_102.txt ");  // a trailing blank belongs to the name
    return t;
}

CFrameSheetInfo sheetHolder()
{
    CFrameSheetInfo s;
    s.sheet.frameNo = 7, s.sheet.tableNo = 2, s.sheet.rowCount = 4;
    CAlbFrmCellInfo c;
    c.frameNo = 7, c.tableNo = 2, c.cellNo = 1, c.text = QStringLiteral("延長"), c.linkFlag = 1, c.linkedItem = 1017;
    // Nine different values, 1 to 9, so that an index lost or out of place can be seen.
    for (int k = 0; k < 9; ++k) c.subIndex[k] = k + 1;
    s.cells = {c, c, c};
    s.cells[1].cellNo = 2, s.cells[2].cellNo = 3;
    return s;
}

// One format under test: its MIME type, a holder put into a data object and the expected bytes,
// and a reader that says whether Get accepted the data and what the holder then streams as.
struct FormatCase {
    const char* name;
    QString mimeType;
    // Puts the sample holder into the data object; the tests expect 1 as the result.
    std::function<int(QMimeData*)> put;
    QByteArray expected;
    // Gets into a holder that holds `before` content; returns the result and the holder's bytes.
    std::function<std::pair<bool, QByteArray>(const QMimeData*)> get;
};

// Each reader starts from a holder that already has other content. This lets one function serve
// both kinds of test: after success the old content must be gone, after a refusal it must still be
// there.
QList<FormatCase> formatCases()
{
    QList<FormatCase> cases;
    {
        // The layout codes differ on purpose. With equal codes the second page would be written
        // without its layout, and the plain sum of two whole pages below would be wrong.
        const QList<CFrameAllInfo> pages = {pageHolder(101, 1), pageHolder(102, 3)};
        cases.append({"page", CPageClipboardFormat().MimeType(),
                      [pages](QMimeData* d) { return CPageClipboardFormat().Put(pages, d); },
                      count(2) + expectedPage(pages[0]) + expectedPage(pages[1]),
                      [](const QMimeData* d) {
                          // One page beforehand, two in the data: pages appended to the old list
                          // instead of replacing it would give a count of 3.
                          QList<CFrameAllInfo> got = {pageHolder(150, 40)};
                          const bool ok = CPageClipboardFormat().Get(got, d);
                          // A list has no Serialize of its own, so its bytes are put together here
                          // from the count and the pages.
                          QByteArray b = count(quint16(got.size()));
                          for (const auto& p : got) b += expectedPage(p);
                          return std::make_pair(ok, b);
                      }});
    }
    {
        // The same holder type as a page, but a single one, and so without a page count in front.
        const CFrameAllInfo frames = pageHolder(103, 5);
        cases.append({"frame", CFrameClipboardFormat().MimeType(),
                      [frames](QMimeData* d) { return CFrameClipboardFormat().Put(frames, d); }, expectedPage(frames),
                      [](const QMimeData* d) {
                          CFrameAllInfo got = pageHolder(150, 40);
                          const bool ok = CFrameClipboardFormat().Get(got, d);
                          return std::make_pair(ok, bytesOf(got));
                      }});
    }
    {
        const CFrameTextInfo t = textHolder();
        cases.append({"frame text", CFrameTextClipboardFormat().MimeType(),
                      [](QMimeData* d) { return CFrameTextClipboardFormat().Put(textHolder(), d); },
                      bytesOf(t.text) + array(t.rows) + bytesOf(t.extra) + text(t.file.text()),
                      [](const QMimeData* d) {
                          CFrameTextInfo got;
                          // The file name marks the old content; the rest of the holder is as
                          // constructed.
                          got.file = QStringLiteral("before.txt");
                          const bool ok = CFrameTextClipboardFormat().Get(got, d);
                          return std::make_pair(ok, bytesOf(got));
                      }});
    }
    {
        const CFrameSheetInfo s = sheetHolder();
        cases.append({"frame sheet", CFrameSheetClipboardFormat().MimeType(),
                      [](QMimeData* d) { return CFrameSheetClipboardFormat().Put(sheetHolder(), d); },
                      bytesOf(s.sheet) + array(s.cells),
                      [](const QMimeData* d) {
                          CFrameSheetInfo got;
                          got.sheet.tableNo = 99;
                          const bool ok = CFrameSheetClipboardFormat().Get(got, d);
                          return std::make_pair(ok, bytesOf(got));
                      }});
    }
    return cases;
}

TEST(AlbumClipboard, EachFormatWritesTheRecordStreamsAndReadsThemBackEqual)
{
    for (const FormatCase& c : formatCases()) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        // The result is 1 for the list of two pages too, so it tells success and not the number of
        // pages.
        ASSERT_EQ(c.put(&data), 1);
        EXPECT_EQ(data.formats(), QStringList{c.mimeType}) << "exactly one format";
        // Compared as hex with blanks between the bytes, so that a failure message shows where the
        // streams part.
        EXPECT_EQ(data.data(c.mimeType).toHex(' '), c.expected.toHex(' '));
        const auto [ok, bytes] = c.get(&data);
        EXPECT_TRUE(ok);
        EXPECT_EQ(bytes.toHex(' '), c.expected.toHex(' ')) << "read back equal";
    }
}

TEST(AlbumClipboard, FormatsHaveDistinctAsciiMimeTypesAndTheirOwnNames)
{
    const QStringList types = {CPageClipboardFormat().MimeType(), CFrameClipboardFormat().MimeType(),
                               CFrameTextClipboardFormat().MimeType(), CFrameSheetClipboardFormat().MimeType()};
    EXPECT_EQ(QSet<QString>(types.begin(), types.end()).size(), 4);
    // A character outside Latin-1 would be lost on the way there and back, and the strings would
    // differ.
    for (const QString& t : types) EXPECT_EQ(QString::fromLatin1(t.toLatin1()), t);
    EXPECT_EQ(CPageClipboardFormat().FormatName(), QStringLiteral("ペルシモページ形式"));
    EXPECT_EQ(CFrameClipboardFormat().FormatName(), QStringLiteral("ペルシモフレーム形式"));
    EXPECT_EQ(CFrameTextClipboardFormat().FormatName(), QStringLiteral("ペルシモフレームテキスト形式"));
    EXPECT_EQ(CFrameSheetClipboardFormat().FormatName(), QStringLiteral("ペルシモフレーム表形式"));
}

// Another format's data, any truncation of the content and a content of another format under
// this format's name are all refused, and the holder keeps what it had. Bytes after the holder
// are not the reader's business (a memory block may be longer than what was written).
TEST(AlbumClipboard, ForeignOrTruncatedContentIsRefusedAndLeavesTheHolderAsItWas)
{
    const QList<FormatCase> cases = formatCases();
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData empty;
        // Nothing can be read from an empty data object, so these are the bytes of the reader's
        // untouched holder. Each call of get builds that holder anew and alike, which makes them
        // the measure for all refusals below.
        const auto [okEmpty, before] = c.get(&empty);
        EXPECT_FALSE(okEmpty) << "nothing there";

        for (const FormatCase& other : cases) {
            if (other.mimeType == c.mimeType) continue;
            QMimeData data;
            ASSERT_EQ(other.put(&data), 1);
            const auto [ok, bytes] = c.get(&data);
            EXPECT_FALSE(ok) << "data of the " << other.name << " format";
            EXPECT_EQ(bytes, before);
        }
        // Tries each length from 0 to one byte short of the whole. Some cuts fall exactly between
        // two records or inside a count, where the part read so far looks complete.
        for (qsizetype n = 0; n < c.expected.size(); ++n) {
            QMimeData data;
            data.setData(c.mimeType, c.expected.left(n));
            const auto [ok, bytes] = c.get(&data);
            EXPECT_FALSE(ok) << "cut to " << n << " bytes";
            EXPECT_EQ(bytes, before) << "cut to " << n << " bytes";
            // One accepted cut is enough to report; going on could repeat the failure for the many
            // lengths that follow.
            if (ok) break;
        }
        QMimeData longer;
        // Fills up to the next multiple of 4096: 5000 bytes get 3192 more and become 8192. Content
        // that is already a multiple gets a whole 4096, so there is always something behind the
        // holder. The filler is not zero, so reading it as a count or a record would be noticed.
        longer.setData(c.mimeType, c.expected + QByteArray(4096 - c.expected.size() % 4096, '\xCD'));
        const auto [ok, bytes] = c.get(&longer);
        EXPECT_TRUE(ok) << "bytes after the holder";
        EXPECT_EQ(bytes, c.expected);
    }
}

// Pages that share a layout carry it once: the following entries hold an empty layout of code
// -1, and the reader gives them the layout of the entry before again.
TEST(AlbumClipboard, PagesSharingALayoutCarryItOnceAndGetItBack)
{
    // The third page is the telling one: the entry before it is itself written without a layout,
    // yet both sides must still carry the 101 of the first page on to it. The fourth has another
    // code and is written whole.
    const QList<CFrameAllInfo> pages = {pageHolder(101, 1), pageHolder(101, 3), pageHolder(101, 5), pageHolder(104, 7)};
    QMimeData data;
    ASSERT_EQ(CPageClipboardFormat().Put(pages, &data), 1);

    // What stands in for a shared layout: a default layout with all lists empty, only the code set
    // to -1. The frames of such a page are still written in full.
    CLayoutAllInfo none;
    none.layout.layoutCode = -1;
    QByteArray expected = count(4) + expectedPage(pages[0]);
    for (int i : {1, 2}) {
        expected += expectedLayout(none) + count(quint16(pages[i].frames.size()));
        for (const CFrameFrameInfo& f : pages[i].frames) expected += expectedFrame(f);
    }
    expected += expectedPage(pages[3]);
    EXPECT_EQ(data.data(CPageClipboardFormat().MimeType()).toHex(' '), expected.toHex(' '));

    QList<CFrameAllInfo> got;
    ASSERT_TRUE(CPageClipboardFormat().Get(got, &data));
    ASSERT_EQ(got.size(), 4);
    // Pages 2 and 3 are compared with their full originals, so the layout must be back in them and
    // the -1 gone.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bytesOf(got[i]), bytesOf(pages[i])) << "page " << i + 1;
}

// Code -1 means "as the entry before", and the first entry has none before it.
TEST(AlbumClipboard, APageListWhoseFirstEntryHasNoLayoutIsRefused)
{
    CFrameAllInfo first = pageHolder(101, 1);
    first.layout = CLayoutAllInfo();
    first.layout.layout.layoutCode = -1;
    QMimeData data;
    // The stream is well formed, with a page count of 1 and a whole page, so only the missing
    // layout can be the reason to refuse it.
    data.setData(CPageClipboardFormat().MimeType(), count(1) + bytesOf(first));
    QList<CFrameAllInfo> got = {pageHolder(150, 40)};
    const QByteArray before = bytesOf(got[0]);
    EXPECT_FALSE(CPageClipboardFormat().Get(got, &data));
    // Neither emptied nor added to: the one page from before is still there, byte for byte.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(bytesOf(got[0]), before);
}

// Copy and paste through the system clipboard: a put replaces whatever the clipboard held, so
// the format put before it is no longer there.
TEST(AlbumClipboard, CopyAndPasteThroughTheSystemClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    // Put there first so that the check of the formats below shows the text gone and not merely
    // the frames added.
    clipboard->setText(QStringLiteral("something else"));

    const CFrameAllInfo frames = pageHolder(103, 5);
    // Without a data object, Put and Get work on the system clipboard.
    ASSERT_EQ(CFrameClipboardFormat().Put(frames), 1);
    ASSERT_NE(clipboard->mimeData(), nullptr);
    EXPECT_EQ(clipboard->mimeData()->formats(), QStringList{CFrameClipboardFormat().MimeType()});

    CFrameAllInfo pasted;
    ASSERT_TRUE(CFrameClipboardFormat().Get(pasted));
    EXPECT_EQ(bytesOf(pasted), bytesOf(frames));
    QList<CFrameAllInfo> pages;
    EXPECT_FALSE(CPageClipboardFormat().Get(pages)) << "only the frame format is there";

    // A second put with another format. Since it takes the place of the first, reading frames must
    // now fail although they were there a moment ago.
    ASSERT_EQ(CFrameSheetClipboardFormat().Put(sheetHolder()), 1);
    CFrameAllInfo again;
    EXPECT_FALSE(CFrameClipboardFormat().Get(again)) << "the sheet replaced the frames";
    CFrameSheetInfo sheet;
    ASSERT_TRUE(CFrameSheetClipboardFormat().Get(sheet));
    EXPECT_EQ(bytesOf(sheet), bytesOf(sheetHolder()));
    // Leaves no album data behind on a clipboard that is shared with other tests and programs.
    clipboard->clear();
}

}  // namespace albclip
