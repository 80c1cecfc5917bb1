// Camera memos: reading through the library loaded from the program folder (maker check, empty
// names, a reader that reports more than its buffers hold), and the list file the camera's list
// editor reads, byte for byte.
#include "cameramemolibrary.h"
#include "cp932.h"
#include "imagecomments.h"
#include "picturesource.h"
#include "picturetestutil.h"
#include "programfolder.h"
#include "registrysettings.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <functional>
#include <memory>

namespace {

void installReader(const QString& from)
{
    const QString target = CCameraMemoLibrary::LibraryPath();
    QFile::remove(target);
    if (!from.isEmpty()) ASSERT_TRUE(QFile::copy(from, target));
}

QString memoPhoto(const QString& name, const std::string& maker)
{
    return picturetest::makeJpeg(TestEnv::makeFolder(QStringLiteral("camera")) + u'/' + name, QSize(16, 16), {{"Exif.Image.Make", maker}});
}

// Bytes this thread has read from files so far.
qint64 bytesReadByThisThread()
{
    QFile io(QStringLiteral("/proc/thread-self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

}  // namespace

TEST(CameraMemo, ReadsMemosOfTheMakersCamerasOnly)
{
    installReader(QStringLiteral(FAKE_VSXMETA));
    const QStringList before{QStringLiteral("kept")};
    struct Case {
        const char* file;
        std::string maker;
        bool read;
        QStringList names, values;
    } cases[] = {
        // The empty name drops its value; the later pairs stay matched.
        {"memo.jpg", "vessik ", true, {"大分類", "Measure", "Note"}, {"工種A", "12.5", ""}},
        {"memo2.jpg", "VESSIK", true, {"大分類", "Measure", "Note"}, {"工種A", "12.5", ""}},
        {"other.jpg", "OTHERCAM", false, before, before},
        {"fail_memo.jpg", "VESSIK", false, before, before},
        // A count far past what the buffers hold: nothing is read past them.
        {"overflow_memo.jpg", "VESSIK", true, {}, {}},
    };
    {
        CCameraMemoLibrary library;
        ASSERT_TRUE(library.IsLoaded());
        for (const Case& c : cases) {
            SCOPED_TRACE(c.file);
            QStringList names = before, values = before;
            EXPECT_EQ(library.ReadCameraMemo(memoPhoto(QString::fromLatin1(c.file), c.maker), names, values), c.read);
            EXPECT_EQ(names, c.names);
            EXPECT_EQ(values, c.values);
        }
    }
    // Without a library, and with ours (the memo form is not public: it reads none).
    for (const QString& from : {QString(), QDir(qEnvironmentVariable("RZ_SHIPPED_PROGRAM_DIR")).filePath(QStringLiteral("vsxmeta32.dll"))}) {
        installReader(from);
        CCameraMemoLibrary other;
        QStringList names = before, values = before;
        EXPECT_FALSE(other.ReadCameraMemo(memoPhoto(QStringLiteral("memo.jpg"), "VESSIK"), names, values)) << from.toStdString();
        EXPECT_EQ(names, before);
    }
}

// 画像取込 holds one opening of each photo for all its readers: the memo reader reads the photo's
// header only, wherever the duplicate look (or any reader before it) left the file's position.
TEST(CameraMemo, AHeldPhotoIsReadOnlyToItsPictureHeaderWhereverAnEarlierReaderLeftIt)
{
    installReader(QStringLiteral(FAKE_VSXMETA));
    // Noise: picture data of some MB behind a header of a few KB.
    QImage noise(1400, 1400, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) noise.setPixel(x, y, random.generate() | 0xFF000000u);
    const QString path = TestEnv::makeFolder(QStringLiteral("camera")) + QStringLiteral("/held.jpg");
    ASSERT_TRUE(picturetest::saveJpeg(noise, path));
    picturetest::tagExif(path, {{"Exif.Image.Make", "VESSIK"}});
    const qint64 size = QFileInfo(path).size();
    ASSERT_GT(size, 2 << 20);
    const std::unique_ptr<QFile> held = OpenPictureFile(path);
    ASSERT_TRUE(held);
    CCameraMemoLibrary library;
    ASSERT_TRUE(library.IsLoaded());
    ASSERT_GE(bytesReadByThisThread(), 0);
    const std::pair<const char*, std::function<void()>> before[] = {
        {"fresh", [] {}},
        {"after the duplicate look's read", [&] { ASSERT_FALSE(MetadataBytesOf(*held).isEmpty()); }},
        {"halfway", [&] { held->seek(size / 2); }},
        {"at the end", [&] { held->readAll(); }},
    };
    for (const auto& [name, earlier] : before) {
        SCOPED_TRACE(name);
        earlier();
        QStringList names, values;
        const qint64 start = bytesReadByThisThread();
        EXPECT_TRUE(library.ReadCameraMemo(path, names, values, held.get()));
        EXPECT_LT(bytesReadByThisThread() - start, 256 * 1024) << "of " << size;
        EXPECT_EQ(names, QStringList({"大分類", "Measure", "Note"}));
    }
}

TEST(CameraMemo, ListFileHoldsTheFirstFiftyNamesCutAtWholeCharacters)
{
    QStringList titles;
    GetCameraMemoCategoryTitles(titles);
    ASSERT_EQ(titles, QStringList({"大分類", "区分", "工種", "種別", "細別"}));
    QStringList many;
    for (int i = 1; i <= 60; ++i) many << QStringLiteral("N%1").arg(i);
    const QStringList cut{QString(40, u'a'), QStringLiteral("a") + QString(20, QChar(0x5DE5)), QString(20, QChar(0x5DE5))};
    const QStringList one{QStringLiteral("x")};
    const QString path = TestEnv::makeFolder(QStringLiteral("tmp")) + QStringLiteral("/CamMemList.mta");
    // Four titles only: four categories, whatever the fifth list holds.
    const QStringList four = titles.mid(0, 4);
    ASSERT_TRUE(WriteCameraMemoList(path, &four, {&many, &cut, &one, &one, &one}));
    QByteArray expected = "//**0 S-JIS\r\n//**1 " + cp932::encode(QStringLiteral("大分類")) + "\r\n";
    for (int i = 1; i <= 50; ++i) expected += "N" + QByteArray::number(i) + "\r\n";
    expected += "//**2 " + cp932::encode(QStringLiteral("区分")) + "\r\n";
    expected += QByteArray(32, 'a') + "\r\n";
    expected += "a" + cp932::encode(QString(15, QChar(0x5DE5))) + "\r\n";  // 31 bytes: the 16th 工 would be split
    expected += cp932::encode(QString(16, QChar(0x5DE5))) + "\r\n";
    expected += "//**3 " + cp932::encode(QStringLiteral("工種")) + "\r\nx\r\n";
    expected += "//**4 " + cp932::encode(QStringLiteral("種別")) + "\r\nx\r\n";
    EXPECT_EQ(picturetest::readFile(path), expected);
    // A missing list ends the file; no titles, no file.
    ASSERT_TRUE(WriteCameraMemoList(path, &titles, {&one, nullptr, &one, &one, &one}));
    EXPECT_EQ(picturetest::readFile(path), "//**0 S-JIS\r\n//**1 " + cp932::encode(QStringLiteral("大分類")) + "\r\nx\r\n");
    EXPECT_FALSE(WriteCameraMemoList(path + QStringLiteral("2"), nullptr, {&one, &one, &one, &one, &one}));
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral("2")));
}

TEST(CameraMemo, EditorIsFoundOnlyWhereTheToolIsRegisteredAndInstalled)
{
    const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VsxCameraMemo.exe\\Path");
    EXPECT_FALSE(FindCameraMemoEditor(nullptr));
    const QString tool = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("tool")));
    ASSERT_TRUE(WriteRegistryPathValue(key, tool));
    EXPECT_FALSE(FindCameraMemoEditor(nullptr)) << "registered but the editor is missing";
    picturetest::writeFile(tool + QStringLiteral("/VsxMemoListEditor.exe"), "editor");
    QString found;
    EXPECT_TRUE(FindCameraMemoEditor(&found));
    EXPECT_EQ(found, tool + QStringLiteral("/VsxMemoListEditor.exe"));
}
