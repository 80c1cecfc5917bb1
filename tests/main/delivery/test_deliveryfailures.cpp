// What the writer reports and what it leaves: a failure puts nothing in place; a problem is
// reported and the set names only the files it holds; a missing picture left out keeps the
// serials without gaps; the submission flag's default only stands in for a missing value; the
// pictures go where the standard's picture folder says.
#include "jpegdecode.h"
#include "largejpeg.h"
#include "deliveryfixture.h"
#include "cp932.h"
#include "xmldocument.h"
#include "programfolder.h"
#include "strictxml.h"

#include <QBuffer>

using namespace deliverytest;

namespace {

QString photoXml(const QString& out) { return out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML"); }

// The work's set written into out.
DeliveryRunResult writeInto(const DeliveryContext& c, const QString& out)
{
    CDeliveryXmlWriter writer(c);
    writer.OutputFolder = out;
    return writer.Run();
}

QStringList texts(const QString& file, const QString& xpath)
{
    QStringList out;
    CXmlDocument doc;
    if (doc.Load(file) != 0 || doc.SelectNodes(xpath) != 1) return {QStringLiteral("<no document>")};
    while (doc.NextNode() == XmlResult::Ok) {
        QString t;
        doc.GetNodeText(512, &t);
        out << t;
    }
    return out;
}

// Characters only code page 932 has, and characters XML does not allow, in photo and work
// texts: with replacement on the forbidden-character rules replace what they know and the set is
// read by a strict Shift_JIS reader; whatever is left stops the run before anything is put in
// place, naming the photo, the item and the character.
TEST(DeliveryFailures, TextsAStrictShiftJisReaderRefusesStopTheRunOrAreReplaced)
{
    struct Case {
        const char* name;
        bool photo;         // photo 1's title, else the work's name
        QString value;
        int replace;
        QString delivered;  // the element's text; empty: the run fails
        QString refused;    // the message's character line
    } cases[] = {
        {"circled digit replaced", true, QStringLiteral("掘削①"), 1, QStringLiteral("掘削(1)"), {}},
        {"company mark replaced", false, QStringLiteral("㈱市道改良"), 1, QStringLiteral("(株)市道改良"), {}},
        {"wave dash and full-width tilde read", true, QStringLiteral("延長～10m"), 1, QStringLiteral("延長～10m"), {}},
        {"sigma has no rule", true, QStringLiteral("∑合計"), 1, {}, QStringLiteral("文字：「∑」(U+2211)")},
        {"IBM kanji has no rule", false, QStringLiteral("髙橋工事"), 1, {}, QStringLiteral("文字：「髙」(U+9AD9)")},
        {"circled digit without replacement", true, QStringLiteral("掘削①"), 0, {}, QStringLiteral("文字：「①」(U+2460)")},
        {"control character", true, QStringLiteral("掘\x01削"), 1, {}, QStringLiteral("文字：(U+0001)")},
        // Outside the Basic Multilingual Plane: the character and its code point, not a half of it.
        {"emoji", true, QStringLiteral("掘削😀"), 1, {}, QStringLiteral("文字：「😀」(U+1F600)")},
        {"kanji outside the BMP", false, QStringLiteral("𠮷野工事"), 1, {}, QStringLiteral("文字：「𠮷」(U+20BB7)")},
    };
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.setPhoto(0, QStringLiteral("4"), c.photo ? c.value : QStringLiteral("全景"));
        w.setWork(QStringLiteral("1009"), c.photo ? QStringLiteral("市道改良工事") : c.value);
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QString::fromLatin1(c.name).replace(u' ', u'_'));
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = out;
        writer.ReplaceForbiddenText = c.replace;
        const DeliveryRunResult r = writer.Run();
        if (!c.delivered.isEmpty()) {
            ASSERT_EQ(r, DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
            int files = 0;
            EXPECT_EQ(strictxml::setProblems(out, &files), QStringList());
            EXPECT_EQ(files, 2);
            const QString file = c.photo ? photoXml(out) : out + QStringLiteral("/写真納品物_[1]/INDEX_C.XML");
            EXPECT_EQ(texts(file, c.photo ? QStringLiteral("//写真情報[1]//写真タイトル") : QStringLiteral("//工事名称")), QStringList({c.delivered}));
            continue;
        }
        EXPECT_EQ(r, DeliveryRunResult::Failed);
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
        const QString m = messages.texts()[0];
        EXPECT_TRUE(m.contains(c.refused)) << m.toStdString();
        EXPECT_TRUE(m.contains(c.photo ? QStringLiteral("項目：写真タイトル") : QStringLiteral("項目：工事名称"))) << m.toStdString();
        EXPECT_EQ(m.contains(QStringLiteral("写真：")), c.photo) << m.toStdString();
        if (c.photo) EXPECT_TRUE(m.contains(QStringLiteral("写真ID ") + QString::number(w.photoIds[0]))) << m.toStdString();
    }
}

// What the run wrote otherwise than stored is listed for the user: a text cut to its item's
// length, a forbidden string replaced; a text written as stored gives no row.
TEST(DeliveryFailures, WhatTheRunChangedIsListed)
{
    struct Case {
        const char* name;
        bool photo;
        QString value;
        QString content;  // the row's message; empty: no row
    } cases[] = {
        {"title as stored", true, QStringLiteral("掘削状況"), {}},
        {"title longer than its item", true, QString(300, QChar(u'あ')), QStringLiteral("バイトを超える部分を削除して出力しました。")},
        {"title with a replaced character", true, QStringLiteral("掘削①"), QStringLiteral("禁則文字を置換して出力しました。")},
        {"work name with a replaced character", false, QStringLiteral("㈱市道改良"), QStringLiteral("禁則文字を置換して出力しました。")},
    };
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w.setPhoto(0, QStringLiteral("4"), c.photo ? c.value : QStringLiteral("全景"));
        w.setWork(QStringLiteral("1009"), c.photo ? QStringLiteral("市道改良工事") : c.value);
        ScriptedMessages messages;
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = TestEnv::makeFolder(QString::fromLatin1(c.name).replace(u' ', u'_'));
        writer.ReplaceForbiddenText = 1;
        ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
        if (c.content.isEmpty()) {
            EXPECT_TRUE(writer.Changes().isEmpty()) << writer.Changes().first().Content.toStdString();
            continue;
        }
        ASSERT_EQ(writer.Changes().size(), 1);
        const CheckResultRow& row = writer.Changes().first();
        EXPECT_TRUE(row.Content.endsWith(c.content)) << row.Content.toStdString();
        EXPECT_EQ(row.Place, c.photo ? QStringLiteral("写真情報") : QStringLiteral("工事情報"));
        EXPECT_TRUE(row.Item.startsWith(c.photo ? QStringLiteral("[写真タイトル] ") : QStringLiteral("[工事名称] "))) << row.Item.toStdString();
        EXPECT_EQ(row.PhotoId, c.photo ? QString::number(w.photoIds[0]) : QString());
        if (c.photo) EXPECT_TRUE(row.PhotoTitle.contains(QStringLiteral("写真ID "))) << row.PhotoTitle.toStdString();
    }
}

// Replacements can be longer than what they replace: the text is replaced first and then cut to
// its item's bytes, and both changes are listed; the set stays valid.
TEST(DeliveryFailures, AReplacedTextIsCutToItsItemAfterwards)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    w.setPhoto(0, QStringLiteral("1042"), QString(100, QChar(u'①')));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    writer.ReplaceForbiddenText = 1;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
    int files = 0;
    EXPECT_EQ(strictxml::setProblems(out, &files), QStringList());
    QString expected;
    for (int i = 0; i < 100; ++i) expected += QStringLiteral("(1)");
    expected = expected.left(254);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//写真情報[1]/請負者説明文")), QStringList({expected}));
    QStringList contents;
    for (const CheckResultRow& row : writer.Changes()) contents << row.Item.left(9) + row.Content;
    EXPECT_EQ(contents, QStringList({QStringLiteral("[請負者説明文] 禁則文字を置換して出力しました。"),
                                     QStringLiteral("[請負者説明文] 254バイトを超える部分を削除して出力しました。")}));
}

// The work-information grids keep empty rows to type into: the set holds the filled rows only,
// and a grid without any filled row keeps its one required occurrence.
TEST(DeliveryFailures, EmptyGridRowsOfTheWorkAreNotDelivered)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    for (int key = 1; key <= 3; ++key)
        for (const char* item : {"1047", "1048", "1049", "1050"}) w.setWork(QString::fromLatin1(item), QString(), key);
    w.setWork(QStringLiteral("1009"), QStringLiteral("市道改良工事"));
    w.setWork(QStringLiteral("1047"), QStringLiteral("道路土工"), 2);
    w.setWork(QStringLiteral("1048"), QStringLiteral("掘削"), 2);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    ASSERT_EQ(writeInto(w.context(), out), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
    const QString index = out + QStringLiteral("/写真納品物_[1]/INDEX_C.XML");
    EXPECT_EQ(texts(index, QStringLiteral("//工種-工法型式/工種")), QStringList({QStringLiteral("道路土工")})) << readAll(index).toStdString();
    EXPECT_EQ(texts(index, QStringLiteral("//住所情報/住所コード")), QStringList({QString()}));
    int files = 0;
    EXPECT_EQ(strictxml::setProblems(out, &files), QStringList());
}

// A file that only bears a picture's name is no photo to deliver: the run stops, names it, and
// puts nothing in place. So does a drawing that is no picture.
static void expectNoPictureStopsTheRun(bool drawing)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    const QString name = drawing ? QStringLiteral("メモ.jpg") : w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(w.photoIds[1])).toString();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(picturetest::writeFile(w.folder + name, "メモ: 明日は雨"));
    if (drawing) w.addDrawing(1, name, false);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("内容が画像ではない"))) << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(DeliveryFailures, APhotoFileThatIsNoPictureStopsTheRun) { expectNoPictureStopsTheRun(false); }

// A phone's HEIC under a photo's ".JPG" name is a picture of a kind no road reads: the run stops
// and names it by its kind, not as no picture.
TEST(DeliveryFailures, AHeicPhotoUnderAJpegNameStopsTheRunNamedByItsKind)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    const QString name = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(w.photoIds[1])).toString();
    ASSERT_FALSE(name.isEmpty());
    ASSERT_TRUE(picturetest::writeFile(w.folder + name, QByteArray("\x00\x00\x00\x18" "ftypheic" "\x00\x00\x00\x00" "mif1heic" "\x00\x00\x00\x0c" "meta\x00\x00\x00\x00", 36)));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("（読み込めない種類の画像です（HEIC））"))) << messages.texts()[0].toStdString();
    EXPECT_FALSE(messages.texts()[0].contains(QStringLiteral("内容が画像ではない"))) << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(DeliveryFailures, ADrawingThatIsNoPictureStopsTheRun) { expectNoPictureStopsTheRun(true); }

// Drawings by their content: one that cannot be drawn (entities that expand without end) is named
// and stops the run, never delivered as the icon its small image is; one under a picture's name
// goes out drawn from its own text, with none of the outside picture it names.
TEST(DeliveryFailures, DrawingsAreDeliveredByTheirContent)
{
    const QByteArray bomb = "<?xml version='1.0'?><!DOCTYPE svg [<!ENTITY a 'aaaaaaaaaa'><!ENTITY b '&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;'>"
                            "<!ENTITY c '&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;'><!ENTITY d '&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;'>"
                            "<!ENTITY e '&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;'>]>"
                            "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='80'><text>&e;&e;&e;&e;</text></svg>";
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage red(40, 40, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(elsewhere + QStringLiteral("/secret.png")));
    const QByteArray inner = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='80'>"
                             "<image width='100' height='80' xlink:href='" + QFile::encodeName(elsewhere + QStringLiteral("/secret.png")) + "'/></svg>";
    const QByteArray disguised = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='80'>"
                                 "<rect width='100' height='80' fill='#0000ff'/><image width='100' height='80' xlink:href='data:image/svg+xml;base64,"
                                 + inner.toBase64() + "'/></svg>";
    struct Case {
        const char* name;
        QByteArray content;
        bool stops;
    } cases[] = {
        {"bomb.svg", bomb, true},
        {"図面.JPG", disguised, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryWork w(QStringLiteral("令和5年3月"), 1);
        const QString name = QString::fromUtf8(c.name);
        ASSERT_TRUE(picturetest::writeFile(w.folder + name, c.content));
        w.addDrawing(0, name, false);
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QStringLiteral("out"));
        const DeliveryRunResult result = writeInto(w.context(), out);
        if (c.stops) {
            EXPECT_EQ(result, DeliveryRunResult::Failed);
            ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
            EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("参考図ファイルを図面として読み込めない"))) << messages.texts()[0].toStdString();
            EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
            EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
            continue;
        }
        EXPECT_EQ(result, DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
        const QStringList names = texts(photoXml(out), QStringLiteral("//参考図ファイル名"));
        ASSERT_EQ(names.size(), 1);
        const QImage delivered(out + QStringLiteral("/写真納品物_[1]/PHOTO/DRA/") + names[0]);
        ASSERT_FALSE(delivered.isNull()) << names[0].toStdString();
        EXPECT_FALSE(readAll(out + QStringLiteral("/写真納品物_[1]/PHOTO/DRA/") + names[0]).contains("<svg"));
        int redPixels = 0, bluePixels = 0;
        for (int y = 0; y < delivered.height(); ++y)
            for (int x = 0; x < delivered.width(); ++x) {
                const QRgb p = delivered.pixel(x, y);
                redPixels += qRed(p) > 200 && qGreen(p) < 80 && qBlue(p) < 80;
                bluePixels += qBlue(p) > 200 && qRed(p) < 80 && qGreen(p) < 80;
            }
        EXPECT_EQ(redPixels, 0);
        EXPECT_GT(bluePixels, 0);
    }
}

// A photo whose first bytes are a JPEG's but which is cut short does not decode whole: the run
// stops, names it, and puts nothing in place.
TEST(DeliveryFailures, APhotoCutShortStopsTheRun)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    const QString name = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(w.photoIds[1])).toString();
    const QByteArray whole = readAll(w.folder + name);
    ASSERT_GT(whole.size(), 600);
    ASSERT_TRUE(picturetest::writeFile(w.folder + name, whole.left(whole.size() / 3)));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("写真ファイルが途中で切れているか壊れている"))) << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A valid progressive JPEG whose decode would pass the memory budget: the import refuses it, and
// so does the delivery, naming it with the import's words (its bytes never go out as a photo).
TEST(DeliveryFailures, APhotoTooLargeToReadStopsTheRunWithTheImportsWords)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    const QString name = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(w.photoIds[1])).toString();
    ASSERT_TRUE(picturetest::writeFile(w.folder + name, progressiveJpegDeclaring(20000)));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(JpegTooLargeText(QSize(20000, 20000)))) << messages.texts()[0].toStdString();
    EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A 16-bit CMYK TIFF, as a prepress or scanner program writes it: one strip, uncompressed, little
// endian. Its header reads; its pixels are of a sort the picture readers do not decode.
static QByteArray cmyk16Tiff(int width, int height)
{
    QByteArray out("II*\0", 4);
    const auto u16 = [&out](quint16 v) { out.append(char(v & 0xff)).append(char(v >> 8)); };
    const auto u32 = [&](quint32 v) { u16(quint16(v & 0xffff)); u16(quint16(v >> 16)); };
    const quint16 entries = 11;
    const quint32 bitsAt = 8 + 2 + entries * 12 + 4, dataAt = bitsAt + 8, dataBytes = quint32(width * height * 8);
    u32(8);
    u16(entries);
    const auto tag = [&](quint16 id, quint16 type, quint32 count, quint32 value) {
        u16(id), u16(type), u32(count);
        type == 3 && count == 1 ? (u16(quint16(value)), u16(0)) : u32(value);
    };
    tag(256, 3, 1, quint32(width));
    tag(257, 3, 1, quint32(height));
    tag(258, 3, 4, bitsAt);  // BitsPerSample 16 each
    tag(259, 3, 1, 1);       // no compression
    tag(262, 3, 1, 5);       // separated (CMYK)
    tag(273, 4, 1, dataAt);
    tag(277, 3, 1, 4);
    tag(278, 3, 1, quint32(height));
    tag(279, 4, 1, dataBytes);
    tag(284, 3, 1, 1);
    tag(332, 3, 1, 1);  // ink set CMYK
    u32(0);
    for (int i = 0; i < 4; ++i) u16(16);
    for (int i = 0; i < width * height; ++i) u16(0), u16(0xffff), u16(0), u16(0);
    return out;
}

// A picture that does not decode is named by what is wrong with it: a whole picture of a kind
// that cannot be read is called so, as the import called it; a cut one (a PNG short of its end) is
// cut.
TEST(DeliveryFailures, AnUndecodablePhotoIsNamedByWhatIsWrong)
{
    QByteArray png;
    {
        QImage image(40, 30, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgb(x * 6, y * 8, (x * y) & 0xff));
        QBuffer buffer(&png);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && image.save(&buffer, "PNG"));
    }
    const struct {
        const char* extension;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {".TIF", cmyk16Tiff(8, 6), "写真ファイルを画像として読み込めないため、納品物を作成できませんでした（画像を読み込めません）"},
        {".PNG", png.left(png.size() / 2), "写真ファイルが途中で切れているか壊れている"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        for (const char* folder : {"album", "pictures", "out"}) QDir(TestEnv::root() + QLatin1Char('/') + QLatin1String(folder)).removeRecursively();
        DeliveryWork w(QStringLiteral("令和5年3月"), 1);
        const QString stored = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = %1").arg(w.photoIds[0])).toString();
        const QString name = QFileInfo(stored).completeBaseName() + QLatin1String(c.extension);
        ASSERT_TRUE(QFile::remove(w.folder + stored)) << (w.folder + stored).toStdString();
        ASSERT_TRUE(picturetest::writeFile(w.folder + name, c.bytes));
        CDaoDatabase* photo = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
        ASSERT_TRUE(photo);
        photo->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = ? WHERE PhotoID = ?"), {name, w.photoIds[0]});
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QStringLiteral("out"));
        EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
        ASSERT_EQ(messages.texts().size(), 1) << messages.texts().join(u'|').toStdString();
        EXPECT_TRUE(messages.texts()[0].startsWith(QString::fromUtf8(c.said))) << messages.texts()[0].toStdString();
        EXPECT_TRUE(messages.texts()[0].contains(w.folder + name)) << messages.texts()[0].toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

// A work without work information still gets its volume number and count; work information that
// cannot be read stops the run.
TEST(DeliveryFailures, WorkInformationMissingOrUnreadable)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    {
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QStringLiteral("empty-work"));
        ASSERT_EQ(writeInto(w.context(), out), DeliveryRunResult::Completed) << messages.texts().join(u'|').toStdString();
        const QString index = out + QStringLiteral("/写真納品物_[1]/INDEX_C.XML");
        EXPECT_EQ(texts(index, QStringLiteral("//メディア番号")), QStringList({QStringLiteral("1")}));
        EXPECT_EQ(texts(index, QStringLiteral("//メディア総枚数")), QStringList({QStringLiteral("1")}));
        EXPECT_EQ(strictxml::setProblems(out), QStringList());
    }
    const struct {
        const char* name;
        QByteArray content;  // of Construction.mdb; null: the file is removed
    } cases[] = {{"missing", QByteArray()}, {"damaged", QByteArray("this is no database file at all, only text")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        w.release();
        const QString file = w.folder + QStringLiteral("Construction.mdb");
        QFile::remove(file);
        if (!c.content.isNull()) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.content);
        }
        w.pool = std::make_unique<CDaoDatabasePool>();
        ASSERT_EQ(w.pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(w.pool.get());
        w.store = std::make_unique<CWorkPhotoStore>();
        w.store->SetStandardFolder(TestEnv::shippedStandardFolder(w.edition));
        w.store->SetStandardKey(kStandardName + w.edition);
        ASSERT_EQ(w.store->LoadDefinitions(), 0);
        w.store->SetDataFolder(w.folder);
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QString::fromLatin1(c.name));
        EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts().last().startsWith(QStringLiteral("工事情報を読み込めませんでした。"))) << messages.texts().join(u'|').toStdString();
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST(DeliveryFailures, MissingPictureIgnoredOrAborted)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    const QString second = w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID=%1").arg(w.photoIds[1])).toString();
    ASSERT_TRUE(QFile::remove(second));
    {
        ScriptedMessages messages([](const ShownMessage& m) { return m.buttons() == MB_ABORTRETRYIGNORE ? IDIGNORE : IDOK; });
        const QString out = TestEnv::makeFolder(QStringLiteral("ignored"));
        EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Completed);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("画像 '"))) << messages.texts()[0].toStdString();
        EXPECT_EQ(texts(photoXml(out), QStringLiteral("//写真ファイル名")), QStringList({QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")}));
        EXPECT_EQ(texts(photoXml(out), QStringLiteral("//シリアル番号")), QStringList({QStringLiteral("1"), QStringLiteral("2")}));
        CXmlDocument doc;
        EXPECT_EQ(doc.Load(photoXml(out)), 0) << doc.LastErrorText().toStdString();
    }
    {
        // Abort stops the output: nothing is put in place, an earlier set stays as it was.
        ScriptedMessages messages([](const ShownMessage& m) { return m.buttons() == MB_ABORTRETRYIGNORE ? IDABORT : IDOK; });
        const QString out = TestEnv::makeFolder(QStringLiteral("aborted"));
        QDir().mkpath(out + QStringLiteral("/写真納品物_[1]"));
        QFile keep(out + QStringLiteral("/写真納品物_[1]/earlier.txt"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.close();
        EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
        EXPECT_EQ(filesBelow(out), QStringList({QStringLiteral("写真納品物_[1]/earlier.txt")}));
    }
}

// A refused run leaves no set's folder it made itself (an empty "写真納品物_[...]" would look like
// an output); a folder that stood before stays.
TEST(DeliveryFailures, ARefusedRunTakesAwayTheFolderItMade)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    ASSERT_TRUE(QFile::remove(w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN")).toString()));
    ScriptedMessages messages([](const ShownMessage& m) { return m.buttons() == MB_ABORTRETRYIGNORE ? IDIGNORE : IDOK; });
    const QString parent = TestEnv::makeFolder(QStringLiteral("destination"));
    const QString out = parent + QStringLiteral("/写真納品物_[市道改良工事]");
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    EXPECT_FALSE(QFileInfo::exists(out));
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// Every photo left out: a photo XML without a photo element is refused by the standard's DTD,
// so no set is put in place.
TEST(DeliveryFailures, SetTheDtdRefusesIsNotPutInPlace)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    ASSERT_TRUE(QFile::remove(w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN")).toString()));
    ScriptedMessages messages([](const ShownMessage& m) { return m.buttons() == MB_ABORTRETRYIGNORE ? IDIGNORE : IDOK; });
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
    ASSERT_EQ(messages.texts().size(), 2);
    EXPECT_TRUE(messages.texts()[1].startsWith(QStringLiteral("作成したXMLファイルがDTDに適合しません。")));
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST(DeliveryFailures, MissingDrawingIsReportedAndNotNamed)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    w.addDrawing(0, QStringLiteral("gone.jpg"), false);
    w.addDrawing(0, QStringLiteral("here.jpg"));
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("消えた図"), 1);
    w.setPhoto(0, QStringLiteral("9"), QStringLiteral("ある図"), 2);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::CompletedWithProblems);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("gone.jpg")));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図ファイル名")), QStringList({QStringLiteral("D0000001.JPG")}));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図タイトル")), QStringList({QStringLiteral("ある図")}));
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/写真納品物_[1]/PHOTO/DRA/D0000001.JPG")));
}

TEST(DeliveryFailures, PhotoWithoutDrawingsHasNoDrawingElement)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    w.addDrawing(1, QStringLiteral("zu.jpg"));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    ASSERT_EQ(writeInto(w.context(), out), DeliveryRunResult::Completed);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//写真情報[1]/付加情報")).size(), 0);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//写真情報[2]/付加情報/参考図ファイル名")), QStringList({QStringLiteral("D0000001.JPG")}));
}

TEST(DeliveryFailures, TemplateProblemsPutNothingInPlace)
{
    struct Case {
        const char* name;
        std::function<void(const QString& photoTemplate)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"photo element twice",
         [](const QString& t) {
             QByteArray b = readAll(t);
             const int start = int(b.indexOf("\t<\x8e\xca\x90\x5e\x8f\xee\x95\xf1>"));  // 写真情報 in code page 932
             const int end = int(b.indexOf("</\x8e\xca\x90\x5e\x8f\xee\x95\xf1>")) + 11;
             ASSERT_GT(start, 0);
             b.insert(end, "\n" + b.mid(start, end - start));
             QFile f(t);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(b);
         },
         "1つではありません"},
        {"template missing", [](const QString& t) { ASSERT_TRUE(QFile::remove(t)); }, "テンプレートファイルを読み込めませんでした"},
        {"template not valid", [](const QString& t) {
             QFile f(t);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("<extra/>");
         }, "テンプレートファイルを読み込めませんでした"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeliveryWork w(QStringLiteral("令和5年3月"), 3);
        c.spoil(standardXmlFolder(w.edition) + QStringLiteral("/PHOTO/PHOTO.XML"));
        ScriptedMessages messages;
        const QString out = TestEnv::makeFolder(QStringLiteral("out"));
        EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::Failed);
        ASSERT_EQ(messages.texts().size(), 1);
        EXPECT_TRUE(messages.texts()[0].contains(QString::fromUtf8(c.message))) << messages.texts()[0].toStdString();
        EXPECT_EQ(filesBelow(out), QStringList());
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}

TEST(DeliveryFailures, SubmissionDefaultOnlyWhereThePhotoHasNoValue)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3, [] {
        execOn(TestEnv::shippedStandardFolder(QStringLiteral("令和5年3月")) + QStringLiteral("/デジタル写真管理情報基準令和5年3月.MDB"),
               QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET DefaultValue='1' WHERE ItemID=1412"));
    });
    w.setPhoto(0, QStringLiteral("1412"), QStringLiteral("0"));
    w.setPhoto(1, QStringLiteral("1412"), QStringLiteral("1"));
    w.setPhoto(2, QStringLiteral("1412"), QString());
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    ASSERT_EQ(writeInto(w.context(), out), DeliveryRunResult::Completed);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//提出頻度写真")), QStringList({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST(DeliveryFailures, PicturesFollowThePictureFolderSetting)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1, [] {
        execOn(ProgramFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"),
               QStringLiteral("UPDATE TBL_STANDARD_ID_DELIVER SET PicFolderName='PHOTO/IMG' WHERE StandardID=2"));
    });
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    CDeliveryXmlWriter writer(w.context());
    writer.OutputFolder = out;
    ASSERT_EQ(writer.Run(), DeliveryRunResult::Completed);
    EXPECT_TRUE(QFile::exists(out + QStringLiteral("/写真納品物_[1]/PHOTO/IMG/P0000001.JPG")));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//写真フォルダ名")), QStringList({QStringLiteral("PHOTO/IMG")}));
    EXPECT_EQ(QDir::cleanPath(writer.PhotoXmlFolder(1)), QDir::cleanPath(out + QStringLiteral("/写真納品物_[1]/PHOTO")));
}

// A drawing whose picture cannot be decoded though it is one of its kind (a cut PNG) is
// reported and delivered as it is; one that is no picture at all stops the run (above).
TEST(DeliveryFailures, UnreadableDrawingIsReportedAndDeliveredAsItIs)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    const QByteArray cut("\x89PNG\r\n\x1A\n not the rest of a picture");
    ASSERT_TRUE(picturetest::writeFile(w.folder + QStringLiteral("bad.png"), cut));
    w.addDrawing(0, QStringLiteral("bad.png"), false);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::CompletedWithProblems);
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_TRUE(messages.texts()[0].contains(QStringLiteral("bad.png")));
    EXPECT_EQ(readAll(out + QStringLiteral("/写真納品物_[1]/PHOTO/DRA/D0000001.PNG")), cut);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図ファイル名")), QStringList({QStringLiteral("D0000001.PNG")}));
}

// A numbered drawing element (参考図1 to 参考図3, one per delivered drawing) of a standard that
// names its drawings so: the numbers left over after the delivered drawings are removed, also
// those of rows whose drawing was not delivered.
TEST(DeliveryFailures, NumberedDrawingElementsClearFromTheFirstUnused)
{
    const QString edition = QStringLiteral("令和5年3月");
    DeliveryWork w(edition, 1, [&] {
        execOn(TestEnv::shippedStandardFolder(edition) + QStringLiteral("/デジタル写真管理情報基準令和5年3月.MDB"),
               QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET DeliverCategoryParentID=12600, DeliverCategoryName='参考図%d', "
                              "DeliverCategoryRepetCount=3, Necessary=1, Level=0, SubIndex1Item=0 WHERE ItemID=1127"));
        auto rewrite = [](const QString& file, const QString& from, const QString& to) {
            QString text = cp932::decode(readAll(file));
            ASSERT_TRUE(text.contains(from)) << file.toStdString();
            text.replace(from, to);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(cp932::encode(text));
        };
        const QString photo = standardXmlFolder(edition) + QStringLiteral("/PHOTO/");
        rewrite(photo + QStringLiteral("PHOTO.XML"), QStringLiteral("</付加情報>"),
                QStringLiteral("</付加情報>\n\t\t<参考図1></参考図1>\n\t\t<参考図2></参考図2>\n\t\t<参考図3></参考図3>"));
        rewrite(photo + QStringLiteral("PHOTO05.DTD"), QStringLiteral("付加情報*,"), QStringLiteral("付加情報*,参考図1?,参考図2?,参考図3?,"));
        rewrite(photo + QStringLiteral("PHOTO05.DTD"), QStringLiteral("<!-- 撮影情報 -->"),
                QStringLiteral("<!ELEMENT 参考図1 (#PCDATA)>\n<!ELEMENT 参考図2 (#PCDATA)>\n<!ELEMENT 参考図3 (#PCDATA)>\n<!-- 撮影情報 -->"));
    });
    w.addDrawing(0, QStringLiteral("one.jpg"));
    w.addDrawing(0, QStringLiteral("gone.jpg"), false);
    w.addDrawing(0, QStringLiteral("three.jpg"));
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::CompletedWithProblems);
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図1")), QStringList({QStringLiteral("D0000001.JPG")}));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図2")), QStringList({QStringLiteral("D0000002.JPG")}));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図3")), QStringList());
}

TEST(DeliveryFailures, DatabaseNamesStayInsideTheAlbumFolder)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    // A drawing named outside the album folder is never read from there.
    const QString outside = TestEnv::makeFolder(QStringLiteral("elsewhere")) + QStringLiteral("secret.jpg");
    QImage(8, 8, QImage::Format_RGB32).save(outside);
    w.addDrawing(0, QStringLiteral("../elsewhere/secret.jpg"), false);
    ScriptedMessages messages;
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    EXPECT_EQ(writeInto(w.context(), out), DeliveryRunResult::CompletedWithProblems);
    EXPECT_FALSE(QFile::exists(out + QStringLiteral("/写真納品物_[1]/PHOTO/DRA/D0000001.JPG")));
    EXPECT_EQ(texts(photoXml(out), QStringLiteral("//参考図ファイル名")), QStringList());
}

}  // namespace

// The standard's output row is read from the catalogue beside the work's pool, which never takes
// it; a standard the catalogue lacks is a failure that puts nothing in place (the set had no XML).
TEST(DeliveryFailures, TheCatalogueRowIsReadApartAndItsAbsenceFails)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    {
        const QString out = TestEnv::makeFolder(QStringLiteral("catalogue-read"));
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = out;
        EXPECT_EQ(writer.Run(), DeliveryRunResult::Completed);
        EXPECT_FALSE(w.pool->HoldsDatabase(ProgramFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb")));
    }
    ScriptedMessages messages([](const ShownMessage&) { return IDOK; });
    const QString out = TestEnv::makeFolder(QStringLiteral("catalogue-lacks"));
    DeliveryContext c = w.context();
    c.standardId = 9999;
    EXPECT_EQ(writeInto(c, out), DeliveryRunResult::Failed);
    EXPECT_EQ(filesBelow(out), QStringList());
    ASSERT_EQ(messages.texts().size(), 1);
    EXPECT_EQ(messages.texts()[0], QStringLiteral("納品基準の出力設定を読み込めませんでした。"));
}

// With the authenticity check on, every delivered main picture is checked and the result list
// is written once beside the pictures of the first volume (the shipped library cannot verify:
// "対象外").
TEST(DeliveryFailures, AuthenticityListOfTheDeliveredPictures)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    const QString library = QDir(ProgramFolder()).filePath(QStringLiteral("JACIC_CheckHash.dll"));
    QFile::remove(library);
    ASSERT_TRUE(QFile::copy(QDir(qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR")).filePath(QStringLiteral("JACIC_CheckHash.dll")), library));
    const QString out = TestEnv::makeFolder(QStringLiteral("authenticity"));
    {
        ScriptedMessages messages([](const ShownMessage&) { return IDOK; });
        CDeliveryXmlWriter writer(w.context());
        writer.OutputFolder = out;
        writer.WriteAuthenticityCsv = 1;
        EXPECT_EQ(writer.Run(), DeliveryRunResult::Completed);
        EXPECT_TRUE(messages.texts().isEmpty()) << messages.texts().join(u'|').toStdString();
    }
    const QStringList lists = QDir(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList({QStringLiteral("信憑性確認結果-*.csv")}, QDir::Files);
    ASSERT_EQ(lists.size(), 1) << filesBelow(out).join(u' ').toStdString();
    QFile f(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC/") + lists[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = cp932::decode(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 7) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"チェック日時\",")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"工事名称\",")));
    EXPECT_EQ(lines[4], QStringLiteral("\"No.\",\"ファイル名\",\"チェック結果\""));
    EXPECT_EQ(lines[5], QStringLiteral("\"1\",\"P0000001.JPG\",\"対象外\""));
    EXPECT_EQ(lines[6], QStringLiteral("\"2\",\"P0000002.JPG\",\"対象外\""));
}
