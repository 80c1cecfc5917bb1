// A delivered set is outside input. A set whose DOCTYPE names a path, whose picture names lead
// out of the set (by "..", an absolute path or a link), that declares entities (outside files, an
// expansion bomb) or whose XML is cut short is refused with a message, and the work it was read
// into (one that holds photos already) is left exactly as it was: rows and files.
#include "deliveredsetimporter.h"
#include "picturetestutil.h"
#include "setimportfixture.h"

#include <QProcess>
#include <sys/stat.h>

using namespace setimporttest;

namespace {

const QString kEdition = QStringLiteral("令和5年3月");

TEST(SetHostile, DtdNameIsAPlainFileName)
{
    const QString file = TestEnv::makeFolder(QStringLiteral("dtd")) + QStringLiteral("PHOTO.XML");
    struct Case {
        const char* line;
        int result;
        QString name;
    };
    const Case cases[] = {
        {"<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 1, QStringLiteral("PHOTO05.DTD")},
        {"<!DOCTYPE photodata SYSTEM \"../x.DTD\">", 0, {}},
        {"<!DOCTYPE photodata SYSTEM \"/etc/x.DTD\">", 0, {}},
        {"<!DOCTYPE photodata SYSTEM \"sub\\\\x.DTD\">", 0, {}},
        {"<!DOCTYPE photodata SYSTEM \"..\">", 0, {}},
        {"<!DOCTYPE photodata>", 0, {}},
        {"<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\" [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n") + c.line + "\n<photodata/>\n");
        f.close();
        QString name;
        EXPECT_EQ(CDeliveredSetImporter::ReadDtdName(file, &name), c.result);
        EXPECT_EQ(name, c.name);
    }
}

TEST(SetHostile, PathsFromTheSetStayInsideIt)
{
    const QString root = TestEnv::makeFolder(QStringLiteral("root"));
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QDir().mkpath(root + QStringLiteral("PHOTO/PIC"));
    for (const QString& f : {root + QStringLiteral("PHOTO/PIC/A.JPG"), outside + QStringLiteral("B.JPG")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("B.JPG"), root + QStringLiteral("PHOTO/PIC/L.JPG")));
    struct Case {
        QString relative;
        int result;
    };
    const Case cases[] = {
        {QStringLiteral("PHOTO/PIC/A.JPG"), 1},
        {QStringLiteral("PHOTO\\PIC\\A.JPG"), 1},
        {QStringLiteral("PHOTO/PIC/../PIC/A.JPG"), 1},
        {QStringLiteral("PHOTO/PIC/NONE.JPG"), 5},
        {QStringLiteral("../outside/B.JPG"), 3},
        {QStringLiteral("PHOTO/../../outside/B.JPG"), 3},
        {outside + QStringLiteral("B.JPG"), 3},
        {QStringLiteral("PHOTO/PIC/L.JPG"), 3},
        // Only regular files: opening a pipe waits for a writer for good.
        {QStringLiteral("PHOTO/PIC/FIFO.JPG"), 5},
        {QStringLiteral("PHOTO/PIC"), 5},
    };
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("PHOTO/PIC/FIFO.JPG")).constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        QString path;
        EXPECT_EQ(CDeliveredSetImporter::LocateInsideRoot(root, c.relative, &path), c.result);
        EXPECT_EQ(path.isEmpty(), c.result != 1);
    }
}

// A picture of the set that is a pipe: the tool as a user runs it ends, imports the other photos
// and names the pipe in its findings.
TEST(SetHostile, APipeInPlaceOfAPictureNeverHangsTheImport)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString picture = set[0] + QStringLiteral("/PHOTO/PIC/P0000003.JPG");
    ASSERT_TRUE(QFile::remove(picture));
    ASSERT_EQ(::mkfifo(QFile::encodeName(picture).constData(), 0600), 0);
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(IMPORTSET_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder(), album} + set);
    const bool ended = p.waitForFinished(60000);
    if (!ended) {
        p.kill();
        p.waitForFinished();
    }
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_TRUE(ended) << "the import hangs on the pipe\n" << output.toStdString();
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("写真ファイルが通常のファイルではありません。"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("photos 3,"))) << output.toStdString();
}

struct Hostile {
    const char* name;
    std::function<void(const QString& volume)> spoil;
    QString message;  // the last message shown
};

void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class SetHostileRuns : public ::testing::TestWithParam<Hostile> {};

TEST_P(SetHostileRuns, RefusedWithAMessageAndTheWorkUnchanged)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    ASSERT_TRUE(importSet(album, set, kEdition).ok);
    const QStringList before = workState(album, kEdition);
    ASSERT_GT(before.size(), 10);

    // A file beside the album that a DOCTYPE naming "../victim.DTD" would reach.
    const QString victim = QDir(album + QStringLiteral("..")).absolutePath() + QStringLiteral("/victim.DTD");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<!ELEMENT photodata ANY>");
    }
    const QStringList spoilt = copySet(set, QStringLiteral("spoilt"));
    GetParam().spoil(spoilt[0]);
    QString log;
    const ImportSetRunResult r = importSet(album, spoilt, kEdition, &log);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.error.toStdString(), GetParam().message.toStdString()) << log.toStdString();
    EXPECT_EQ(workState(album, kEdition), before) << log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(victim));
}

// A picture outside the set, where the spoilt sets point.
QString outsidePicture()
{
    const QString f = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("B.JPG");
    if (!QFileInfo::exists(f)) picturetest::makeJpeg(f, QSize(32, 24), {});
    return f;
}

const QString kRunError = QStringLiteral("納品データ読込み処理中にエラーが発生しました。 処理を中断します。");
const QString kUnknownStandard = QStringLiteral("選択納品データ読込みに使用する要領・基準が判別できません。 納品データ読込み処理を中断します。");

INSTANTIATE_TEST_SUITE_P(
    Sets, SetHostileRuns,
    ::testing::Values(
        Hostile{"DoctypePath",
                [](const QString& v) { photoXml(v, [](QString& t) { t.replace(QStringLiteral("\"PHOTO05.DTD\""), QStringLiteral("\"../victim.DTD\"")); }); },
                kRunError},
        Hostile{"PictureFolderLeavesTheSet",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    photoXml(v, [&](QString& t) {
                        t.replace(QStringLiteral("<写真フォルダ名>PHOTO/PIC</写真フォルダ名>"),
                                  QStringLiteral("<写真フォルダ名>PHOTO/../../../outside</写真フォルダ名>"));
                        t.replace(QStringLiteral("P0000002.JPG"), QFileInfo(out).fileName());
                    });
                },
                kRunError},
        Hostile{"PictureNameLeavesTheSet",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    photoXml(v, [&](QString& t) { t.replace(QStringLiteral("P0000003.JPG"), QStringLiteral("../../../outside/B.JPG")); });
                },
                kRunError},
        Hostile{"PictureIsALinkOut",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    QFile::remove(v + QStringLiteral("/PHOTO/PIC/P0000003.JPG"));
                    QFile::link(out, v + QStringLiteral("/PHOTO/PIC/P0000003.JPG"));
                },
                kRunError},
        Hostile{"DrawingIsALinkOut",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    QFile::remove(v + QStringLiteral("/PHOTO/DRA/D0000002.JPG"));
                    QFile::link(out, v + QStringLiteral("/PHOTO/DRA/D0000002.JPG"));
                },
                kRunError},
        Hostile{"ExternalEntity",
                [](const QString& v) {
                    photoXml(v, [](QString& t) {
                        t.replace(QStringLiteral("\"PHOTO05.DTD\">"),
                                  QStringLiteral("\"PHOTO05.DTD\" [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>"));
                        t.replace(QStringLiteral("<写真タイトル>完成</写真タイトル>"), QStringLiteral("<写真タイトル>&x;</写真タイトル>"));
                    });
                },
                kRunError},
        Hostile{"EntityBomb",
                [](const QString& v) {
                    photoXml(v, [](QString& t) {
                        QString decl = QStringLiteral("\n<!ENTITY a0 \"lol\">");
                        for (int i = 1; i < 12; ++i)
                            decl += QStringLiteral("\n<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1);
                        t.replace(QStringLiteral("\"PHOTO05.DTD\">"), QStringLiteral("\"PHOTO05.DTD\" [") + decl + QStringLiteral("\n]>"));
                        t.replace(QStringLiteral("<写真タイトル>完成</写真タイトル>"), QStringLiteral("<写真タイトル>&a11;</写真タイトル>"));
                    });
                },
                kRunError},
        Hostile{"TruncatedXml",
                [](const QString& v) {
                    const QString f = v + QStringLiteral("/PHOTO/PHOTO.XML");
                    const QByteArray all = readAll(f);
                    QFile out(f);
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    out.write(all.left(all.size() / 2));
                },
                kUnknownStandard}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

}  // namespace
