// The album settings file ("Velmora.pex", ".zaz"): sections ZAZ1-ZAZ8 byte for byte, and what a
// file cut at each field boundary, a bad tag or a missing file does to the values.
#include "albumsettingsfile.h"
#include "cp932.h"
#include "qstringprint.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QtEndian>

#include <csignal>
#include <sys/resource.h>

namespace {

// Builds the four little-endian bytes of one integer field whatever the host's byte order, so 150
// gives 96 00 00 00.
QByteArray zazInt(qint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    // The length is passed because small values hold zero bytes; without it the array would end at
    // the first of them.
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

// Builds a text field as a length prefix followed by the CP932 bytes. The prefix counts encoded
// bytes, not characters: 取込 is two characters but four bytes, so its prefix is 04.
QByteArray zazText(const QString& s)
{
    const QByteArray bytes = cp932::encode(s);
    QByteArray out;
    if (bytes.size() < 255) {
        out.append(char(bytes.size()));
    } else {
        // From 255 bytes on, the single length byte is FF and the real length follows as 16 bits.
        // A text of 306 bytes therefore starts FF 32 01, because 306 is 0x0132.
        out.append(char(0xFF));
        uchar b[2];
        qToLittleEndian(quint16(bytes.size()), b);
        out.append(reinterpret_cast<const char*>(b), 2);
    }
    return out + bytes;
}

// Works for one digit only, since the number is added to the character '0'.
QByteArray zazTag(int n) { return QByteArray("ZAZ") + char('0' + n); }

// Every member with a value of its own (none the default).
AlbumSettings everySetting()
{
    AlbumSettings s;
    s.photoCentring = 1, s.currentPage = 7, s.zoomPercent = 150, s.pageColumns = 2, s.pageRows = 3;
    s.partialZoomRatio[0] = 4, s.partialZoomRatio[1] = 5, s.partialZoomRatioFixed = 1, s.printFirstPageOffset = 9;
    s.printTotalPages = 40, s.autoTrim = 1, s.viewOption32860 = 1;
    s.printDrawingsAsImages = 1;
    // The 300 letters push this text past 254 bytes, so the long length form gets written and
    // read. In CP932 it is 306 bytes: two for each kanji, three slashes and the letters.
    s.lastImportFolder = QStringLiteral("/写真/") + QString(300, QLatin1Char('a'));
    // Gives 10, 20, 30, 40 for the first rectangle and 50, 60, 70, 80 for the second, so swapped
    // rectangles or edges show in the bytes.
    for (int k = 0; k < 4; ++k) s.filePickerRect[k] = 10 * (k + 1), s.checkListRect[k] = 50 + 10 * k;
    s.keptValue1 = 11, s.standardId = 2, s.changeFileDate = 1, s.preferenceSheetValue = 12, s.keptValue2 = 13;
    s.albumCreated = 1, s.viewKind = 4, s.picJapFileName = 1;
    for (int k = 0; k < 4; ++k) s.treeDisplayOptions[k] = 21 + k;
    s.lastTreeMode = 2, s.upperTreeMode = 1, s.lowerTreeMode = 3, s.activePane = 1, s.paneRows = 2;
    s.importFolderText = QStringLiteral("取込");
    s.photoListSetting = 14, s.workTypeSetChosen = 1, s.photoTitleLinked = 1, s.photoTitleItem = 2;
    s.drawingTitleLinked = 1, s.omitCategory = 1;
    s.outputD1 = 31, s.outputT1 = QStringLiteral("T1"), s.outputD2 = 32, s.outputD3 = 33, s.outputD4 = 34;
    s.outputT2 = QStringLiteral("第二");
    s.outputPicCompress = 1, s.outputPixelSelect = QStringLiteral("1280x960"), s.outputFileSizeSelect = QStringLiteral("1MB");
    s.outputD5 = 35, s.importDateSource = 2;
    s.outputD6 = 36;
    s.thumbnailText = 1018, s.photoMoveMode = 1, s.albumDisplayMode = 2;
    s.outputD7 = 37, s.outputD8 = 38, s.outputD9 = 39, s.outputD10 = 40, s.outputD11 = 41;
    s.checkHash = 1, s.checkResult = 1, s.outputD12 = 42, s.imageDrawOption = 1;
    s.autoSaveEnabled = 1, s.autoSaveConfirm = 1, s.autoSaveMinutes = 15;
    return s;
}

// The file of everySetting(), field by field as the format lays it out: {section, bytes}; a tag is
// its own piece (section 0 marks a tag).
struct ZazPiece {
    int section;  // 0 for a tag
    QByteArray bytes;
};
// The numbers are spelled out here instead of being taken from CAlbumSettingsFile::Write, which
// keeps the expected bytes independent of the writer. A value changed in everySetting() has to be
// changed here too, in file order.
QList<ZazPiece> zazLayout()
{
    const AlbumSettings s = everySetting();
    QList<ZazPiece> p;
    const auto ints = [&p](int section, std::initializer_list<qint32> values) {
        // Each integer becomes a piece of its own, so the test that cuts the file after every
        // piece also stops between two integers of one section.
        for (qint32 v : values) p.append({section, zazInt(v)});
    };
    p.append({0, zazTag(1)});
    ints(1, {1, 7, 150, 2, 3});
    p.append({0, zazTag(2)});
    ints(2, {4, 5, 1, 9, 40, 1, 1});
    p.append({0, zazTag(3)});
    ints(3, {1});
    p.append({0, zazTag(4)});
    p.append({4, zazText(s.lastImportFolder)});
    // The four edges form one 16-byte piece, so a cut between pieces never falls inside a
    // rectangle; the case table in the cut test does that separately.
    p.append({4, zazInt(10) + zazInt(20) + zazInt(30) + zazInt(40)});
    p.append({4, zazInt(50) + zazInt(60) + zazInt(70) + zazInt(80)});
    ints(4, {11, 2, 1, 12, 13, 1, 4, 1, 21, 22, 23, 24, 2, 1, 3, 1, 2});
    p.append({4, zazText(QStringLiteral("取込"))});
    // The 0 before 31 belongs to no value that everySetting() assigns, yet it takes four bytes in
    // the file. The 0 between 35 and 2 further down is the same.
    ints(4, {14, 1, 1, 2, 1, 1, 0, 31});
    p.append({4, zazText(QStringLiteral("T1"))});
    ints(4, {32, 33, 34});
    p.append({4, zazText(QStringLiteral("第二"))});
    ints(4, {1});
    p.append({4, zazText(QStringLiteral("1280x960"))});
    p.append({4, zazText(QStringLiteral("1MB"))});
    ints(4, {35, 0, 2});
    p.append({0, zazTag(5)});
    ints(5, {36});
    p.append({0, zazTag(6)});
    ints(6, {1018, 1, 2, 37, 38, 39, 40, 41});
    p.append({0, zazTag(7)});
    ints(7, {1, 1, 42, 1});
    p.append({0, zazTag(8)});
    ints(8, {1, 1, 15});
    return p;
}

// Joins the first count pieces. A count of 0 gives an empty file, and count must not exceed the
// number of pieces.
QByteArray zazJoined(const QList<ZazPiece>& pieces, qsizetype count)
{
    QByteArray out;
    for (qsizetype k = 0; k < count; ++k) out += pieces[k].bytes;
    return out;
}

CAlbumSettingsFile::Result zazRead(const QByteArray& bytes, AlbumSettings* s)
{
    QBuffer b;
    // The data has to be set before the buffer is opened, because QBuffer ignores setData() while
    // it is open.
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    return CAlbumSettingsFile::Read(&b, s);
}

// Every member compared, the zoom left out (it is not restored).
void expectSameSettings(const AlbumSettings& a, const AlbumSettings& b)
{
    // Compares two settings by writing both and comparing the bytes, so a difference shows only in
    // members that Write puts in the file. Copies are used because the zoom is overwritten.
    AlbumSettings x = a, y = b;
    // Without this, a value read back (zoom 100) could not match everySetting() (zoom 150).
    x.zoomPercent = y.zoomPercent = 0;
    QBuffer bx, by;
    bx.open(QIODevice::WriteOnly);
    by.open(QIODevice::WriteOnly);
    CAlbumSettingsFile::Write(&bx, x);
    CAlbumSettingsFile::Write(&by, y);
    EXPECT_EQ(bx.data().toHex(' '), by.data().toHex(' '));
}

}  // namespace

TEST(AlbumSettingsFile, WritesEachSectionByteForByteAndReadsItBack)
{
    // Stored little-endian, 0x315A415A is the bytes 5A 41 5A 31, which read as ZAZ1.
    EXPECT_EQ(CAlbumSettingsFile::Tag(1), 0x315A415A) << "the zazTag spells ZAZ1";
    const QList<ZazPiece> pieces = zazLayout();
    QBuffer b;
    b.open(QIODevice::WriteOnly);
    ASSERT_EQ(CAlbumSettingsFile::Write(&b, everySetting()), CAlbumSettingsFile::Ok);
    EXPECT_EQ(b.data().toHex(' '), zazJoined(pieces, pieces.size()).toHex(' '));

    AlbumSettings back;
    ASSERT_EQ(zazRead(b.data() + "trailing bytes are never read", &back), CAlbumSettingsFile::Ok);
    EXPECT_EQ(back.zoomPercent, 100) << "the zoom is read and not used";
    expectSameSettings(back, everySetting());

    // Through a file, and a missing file changes nothing.
    const QString path = TestEnv::makeFolder(QStringLiteral("album")) + QStringLiteral("Velmora.pex");
    ASSERT_EQ(CAlbumSettingsFile::WriteFile(path, everySetting()), CAlbumSettingsFile::Ok);
    AlbumSettings fromFile;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(path, &fromFile), CAlbumSettingsFile::Ok);
    expectSameSettings(fromFile, everySetting());
    // Starts from values that differ from the defaults, so a failed open that reset the settings
    // would be noticed.
    AlbumSettings untouched = everySetting();
    EXPECT_EQ(CAlbumSettingsFile::ReadFile(path + QStringLiteral(".gone"), &untouched), CAlbumSettingsFile::CannotOpen);
    expectSameSettings(untouched, everySetting());
}

// ZAZ1 to ZAZ3 must each be complete once begun, while from ZAZ4 on the file may end after any
// field. The loop tries every boundary between pieces; the table adds cuts inside a field, wrong
// tags and a check of which values were taken over.
TEST(AlbumSettingsFile, AFileCutAtAFieldLoadsFromZaz4OnAndFailsBeforeIt)
{
    const QList<ZazPiece> pieces = zazLayout();
    for (qsizetype k = 0; k <= pieces.size(); ++k) {
        // Where the cut falls: after a zazTag or a field of section n; a cut right after a whole
        // section (before the next zazTag) always loads.
        const bool afterTag = k > 0 && pieces[k - 1].section == 0;
        // A tag piece has section 0, so its number comes from its last character. With k = 1 the
        // last piece is the first tag, whose final '1' gives section 1.
        const int section = k == 0 ? 0 : afterTag ? pieces[k - 1].bytes.back() - '0' : pieces[k - 1].section;
        // The size test comes first because pieces[k] does not exist when nothing has been cut
        // off.
        const bool sectionEnds = k == pieces.size() || pieces[k].section == 0;
        // For example, k = 6 ends after the fifth integer of ZAZ1 with a tag next, so it loads; k
        // = 7 ends right after the ZAZ2 tag and fails. Right after the ZAZ4 tag it loads, since
        // the section is 4.
        const bool loads = k == 0 || section >= 4 || (!afterTag && sectionEnds);
        SCOPED_TRACE(testing::Message() << "cut after piece " << k << " in section " << section);
        AlbumSettings s;
        s.standardId = -5;
        const auto rc = zazRead(zazJoined(pieces, k), &s);
        EXPECT_EQ(rc, loads ? CAlbumSettingsFile::Ok : CAlbumSettingsFile::EndOfFile);
        // The file holds 7 for this field, so finding 1 after a cut in ZAZ2 shows that the ZAZ1
        // values already read were not handed over.
        if (!loads) EXPECT_EQ(s.currentPage, 1) << "a failed read changes nothing";
    }

    struct Case {
        const char* name;
        QByteArray bytes;
        CAlbumSettingsFile::Result result;
        // These members show how far a read got: currentPage lies in ZAZ1, the next three in ZAZ4
        // with picJapFileName directly after viewKind, and autoSaveMinutes ends ZAZ8.
        qint32 currentPage, standardId, viewKind, picJapFileName, autoSaveMinutes;
    };
    const QByteArray all = zazJoined(pieces, pieces.size());
    const qsizetype zaz4 = all.indexOf("ZAZ4");
    const QByteArray upToZaz3 = all.left(zaz4);
    const qsizetype folderText = zazText(everySetting().lastImportFolder).size();
    // With this data ZAZ4 starts at 64 and the folder text takes 309 bytes, so the offset is 64 +
    // 4 + 309 + 32 + 28 = 437. Two bytes more falls in the middle of picJapFileName.
    const qsizetype afterViewKind = zaz4 + 4 + folderText + 32 + 4 * 7;  // zazText, rects, fields 4-10
    // Expected values of -1 and -5 mean the member kept its preset. In the last row, FF FE FF
    // announces UTF-16 and 03 counts characters, so six bytes follow; the file then ends at a
    // field boundary, which ZAZ4 allows.
    const Case cases[] = {
        {"an empty file keeps every value", QByteArray(), CAlbumSettingsFile::Ok, -1, -5, -1, -1, -1},
        {"an older file stops after ZAZ3", upToZaz3, CAlbumSettingsFile::Ok, 7, -5, -1, -1, -1},
        {"a cut inside the ZAZ4 zazTag ends quietly", all.left(zaz4 + 2), CAlbumSettingsFile::Ok, 7, -5, -1, -1, -1},
        {"ZAZ4 ends after field 10", all.left(afterViewKind), CAlbumSettingsFile::Ok, 7, 2, 4, -1, -1},
        {"a cut inside an int of ZAZ4", all.left(afterViewKind + 2), CAlbumSettingsFile::EndOfFile, -1, -5, -1, -1, -1},
        {"a cut inside a zazText", all.left(zaz4 + 4 + 100), CAlbumSettingsFile::EndOfFile, -1, -5, -1, -1, -1},
        {"a cut inside a rectangle", all.left(zaz4 + 4 + folderText + 8), CAlbumSettingsFile::EndOfFile,
         -1, -5, -1, -1, -1},
        {"a cut inside a ZAZ1 int", all.left(10), CAlbumSettingsFile::EndOfFile, -1, -5, -1, -1, -1},
        {"a first zazTag cut short", all.left(2), CAlbumSettingsFile::EndOfFile, -1, -5, -1, -1, -1},
        {"the zazTag's value as bytes is not ZAZ1", zazInt(0x314D4150) + all.mid(4), CAlbumSettingsFile::BadIndex, -1, -5, -1,
         -1, -1},
        {"ZAZ3 straight after ZAZ1", all.left(24) + all.mid(all.indexOf("ZAZ3")), CAlbumSettingsFile::BadIndex, -1, -5,
         -1, -1, -1},
        {"a whole file", all, CAlbumSettingsFile::Ok, 7, 2, 4, 1, 15},
        {"a UTF-16 text in ZAZ4", upToZaz3 + "ZAZ4" + QByteArray::fromHex("fffeff03") + QByteArray("/\0x\0\xe5\x5d", 6),
         CAlbumSettingsFile::Ok, 7, -5, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlbumSettings s;
        // Neither -1 nor the -5 set next occurs as a field value in the file, so a member that was
        // left alone can be told from one that was read.
        s.currentPage = s.standardId = s.viewKind = s.picJapFileName = s.autoSaveMinutes = -1;
        s.standardId = -5;
        EXPECT_EQ(zazRead(c.bytes, &s), c.result);
        EXPECT_EQ(s.currentPage, c.currentPage);
        EXPECT_EQ(s.standardId, c.standardId);
        EXPECT_EQ(s.viewKind, c.viewKind);
        EXPECT_EQ(s.picJapFileName, c.picJapFileName);
        EXPECT_EQ(s.autoSaveMinutes, c.autoSaveMinutes);
        // Only the UTF-16 case ends in these two bytes, the little-endian form of 工 (U+5DE5).
        if (c.bytes.endsWith(QByteArray("\xe5\x5d", 2))) EXPECT_EQ(s.lastImportFolder, QStringLiteral("/x工"));
    }
}

// The values checked from ZAZ1 to ZAZ3 go back to their defaults, while those from ZAZ4 and ZAZ8
// keep what everySetting() gave them.
TEST(AlbumSettingsFile, ResetGivesTheViewDefaultsOnly)
{
    AlbumSettings s = everySetting();
    s.ResetViewValues();
    EXPECT_EQ(s.currentPage, 1);
    EXPECT_EQ(s.pageColumns, 1);
    EXPECT_EQ(s.printTotalPages, -1);
    EXPECT_EQ(s.photoCentring, 0);
    EXPECT_EQ(s.printDrawingsAsImages, 0);
    EXPECT_EQ(s.standardId, 2) << "the work's values stay";
    EXPECT_EQ(s.autoSaveMinutes, 15);
}

TEST(AlbumSettingsFile, AWriteCutShortByAFullDiskKeepsTheEarlierFile)
{
    const QString path = TestEnv::makeFolder(QStringLiteral("album")) + QStringLiteral("Velmora.pex");
    AlbumSettings first;
    first.standardId = 1;
    // Keeps the first file short: the folder text of everySetting() alone needs 309 bytes, far
    // beyond the 8 spare bytes allowed below.
    first.lastImportFolder.clear();
    ASSERT_EQ(CAlbumSettingsFile::WriteFile(path, first), CAlbumSettingsFile::Ok);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    // The file size limit stands for a disk that fills up part way through the longer file.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that WriteFile can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit is lowered; the hard limit stays as it was, so the old value can be put
    // back without special rights.
    rlimit limited = old;
    limited.rlim_cur = rlim_t(before.size() + 8);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto rc = CAlbumSettingsFile::WriteFile(path, everySetting());
    // The limit and the handler are restored before anything is checked, because a failing ASSERT
    // leaves the function and later writes in this process would still be limited.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // A write that fails part way gives the same result code as a file that cannot be opened.
    EXPECT_EQ(rc, CAlbumSettingsFile::CannotOpen);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}
