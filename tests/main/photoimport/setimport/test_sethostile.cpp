// A delivered set is outside input. A set whose DOCTYPE names a path, whose picture names lead
// out of the set (by "..", an absolute path or a link), that declares entities (outside files, an
// expansion bomb) or whose XML is cut short is refused with a message, and the work it was read
// into (one that holds photos already) is left exactly as it was: rows and files.
#include "deliveredsetimporter.h"
#include "killpoint.h"
#include "picturetestutil.h"
#include "pipesentry.h"
#include "setimportfixture.h"

#include <QProcess>
#include <memory>
#include <sys/stat.h>

using namespace setimporttest;

namespace {

// Edition of both the set and the work in these tests. Several cases replace the text PHOTO05.DTD,
// so sets of this edition must name that DTD; a replace that finds nothing would leave the set
// unspoilt.
const QString kEdition = QStringLiteral("令和5年3月");

// The prolog as an XML reader reads it: the declaration and the DOCTYPE on one line, the name
// in single quotes, comments holding markup, an internal subset of any length. A refusal says
// what was refused.
TEST(SetHostile, DtdNameIsAPlainFileName)
{
    // One file is rewritten for every case. Its name matters, because the refusal of an unreadable
    // byte quotes PHOTO.XML.
    const QString file = TestEnv::makeFolder(QStringLiteral("dtd")) + QStringLiteral("PHOTO.XML");
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>";
    // Past the first 64 KB of the file.
    const QByteArray longComment = "<!-- " + QByteArray(70 * 1024, 'c') + " -->";
    // A result of 1 goes with the DTD's name and no reason; 0 goes with an empty name and a reason
    // that must contain why.
    struct Case {
        const char* name;
        QByteArray head;
        int result;
        QString dtd;
        QString why;
    };
    // The byte case counts from one: the newline, the comment opening, the space and "ab" take 8
    // bytes after the declaration, so 0x81 is byte decl.size() + 9. It begins a two-byte character
    // in code page 932, and the space after it cannot complete one.
    const Case cases[] = {
        {"plain", decl + "\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 1, QStringLiteral("PHOTO05.DTD"), {}},
        {"one line", decl + "<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 1, QStringLiteral("PHOTO05.DTD"), {}},
        {"single quotes", decl + "\n<!DOCTYPE photodata SYSTEM 'PHOTO05.DTD'>", 1, QStringLiteral("PHOTO05.DTD"), {}},
        {"public and system", decl + "\n<!DOCTYPE photodata PUBLIC \"-//x//y\" \"PHOTO05.DTD\">", 1, QStringLiteral("PHOTO05.DTD"), {}},
        {"comment with markup", decl + "\n<!-- <a> \"x\" -->\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 1, QStringLiteral("PHOTO05.DTD"), {}},
        {"code page 932 comment", decl + "\n<!-- " + cp932::encode(QStringLiteral("①髙～")) + " -->\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 1,
         QStringLiteral("PHOTO05.DTD"), {}},
        {"parent path", decl + "\n<!DOCTYPE photodata SYSTEM \"../x.DTD\">", 0, {}, QStringLiteral("パス\"../x.DTD\"")},
        {"absolute path", decl + "\n<!DOCTYPE photodata SYSTEM \"/etc/x.DTD\">", 0, {}, QStringLiteral("パス\"/etc/x.DTD\"")},
        {"backslash path", decl + "\n<!DOCTYPE photodata SYSTEM \"sub\\\\x.DTD\">", 0, {}, QStringLiteral("パス")},
        {"dot dot", decl + "\n<!DOCTYPE photodata SYSTEM \"..\">", 0, {}, QStringLiteral("パス")},
        {"no system name", decl + "\n<!DOCTYPE photodata>", 0, {}, QStringLiteral("DOCTYPE宣言がありません")},
        {"no doctype", decl, 0, {}, QStringLiteral("DOCTYPE宣言がありません")},
        {"external entity", decl + "\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\" [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>", 0, {},
         QStringLiteral("エンティティを宣言")},
        {"entity after a comment with <a", decl + "\n<!-- <a -->\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\" [<!ENTITY x \"y\">]>", 0, {},
         QStringLiteral("エンティティを宣言")},
        {"entity past 64 KB", decl + "\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\" [" + longComment + "<!ENTITY % p \"y\">]>", 0, {},
         QStringLiteral("エンティティを宣言")},
        {"prolog cut short", decl + "\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\" [<!ELEMENT", 0, {}, QStringLiteral("読込めません")},
        // The byte is named by its place, not taken for a prolog that cannot be read.
        {"byte that is no code page 932 text", decl + "\n<!-- ab\x81\x20 -->\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">", 0, {},
         QStringLiteral("PHOTO.XML の %1 バイト目に Shift_JIS の文字として読めないバイトがあります").arg(decl.size() + 9)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The case cut short gets nothing appended, so the file really ends inside a declaration.
        // The others get a root element, which leaves the prolog as the only thing to judge.
        f.write(c.head + (c.head.endsWith("<!ELEMENT") ? QByteArray() : QByteArray("\n<photodata/>\n")));
        // Closed before the call, because ReadDtdName opens the file by its path and buffered
        // bytes would not be there yet.
        f.close();
        // Declared anew in each round, so a name or reason left from the case before cannot
        // satisfy the checks.
        QString name, why;
        EXPECT_EQ(CDeliveredSetImporter::ReadDtdName(file, &name, &why), c.result);
        EXPECT_EQ(name, c.dtd);
        if (c.result == 1) EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        else EXPECT_TRUE(why.contains(c.why)) << why.toStdString();
    }
}

// LocateInsideRoot answers 1 for a regular file within the root, 3 for a path that leads out of it
// and 5 where there is no regular file. The table holds these apart, since leaving the set and
// lacking a file are reported differently.
TEST(SetHostile, PathsFromTheSetStayInsideIt)
{
    const QString root = TestEnv::makeFolder(QStringLiteral("root"));
    // B.JPG exists here, beside the root, so that "../outside/B.JPG" reaches a real file. The
    // expected 3 therefore comes from where the file lies, not from a failed search.
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside"));
    QDir().mkpath(root + QStringLiteral("PHOTO/PIC"));
    for (const QString& f : {root + QStringLiteral("PHOTO/PIC/A.JPG"), outside + QStringLiteral("B.JPG")}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }
    // By its name L.JPG lies in the picture folder; only following the link shows that it ends
    // outside. Comparing the path's text with the root would not be enough.
    ASSERT_TRUE(QFile::link(outside + QStringLiteral("B.JPG"), root + QStringLiteral("PHOTO/PIC/L.JPG")));
    struct Case {
        QString relative;
        int result;
    };
    // Backslashes count as separators, and ".." alone is no ground for refusal: PIC/../PIC comes
    // back to the same folder and gives 1, while PHOTO/../.. climbs above the root and gives 3.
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
    // Made before the loop, which only asks about the name. If the lookup opened the pipe, this
    // test would block, as nothing ever writes to it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("PHOTO/PIC/FIFO.JPG")).constData(), 0600), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative.toStdString());
        QString path;
        EXPECT_EQ(CDeliveredSetImporter::LocateInsideRoot(root, c.relative, &path), c.result);
        // The path is filled in for result 1 alone, so a caller that overlooks the result has no
        // path to open.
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
    // Run as a process of its own so that a hang can be ended after 60 seconds; the same hang
    // inside the test program would stop every test after it.
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(IMPORTSET_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder(), album} + set);
    const bool ended = p.waitForFinished(60000);
    if (!ended) {
        p.kill();
        // Waits again after the kill, so that the process is gone and its output complete before
        // it is read and the QProcess is destroyed.
        p.waitForFinished();
    }
    const QString output = QString::fromUtf8(p.readAll());
    ASSERT_TRUE(ended) << "the import hangs on the pipe\n" << output.toStdString();
    // A pipe in place of a picture is a finding and not an error: the tool ends with 0, and the
    // count of 3 includes the photo that came without its file.
    EXPECT_EQ(p.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("写真ファイルが通常のファイルではありません。"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("photos 3,"))) << output.toStdString();
}

// The set's pictures put aside for a link out of the set or a pipe after the import looked at
// them and before they are copied: nothing of the outside file reaches the work, no pipe is
// opened, and the findings say why each photo came without its file.
TEST(SetHostile, APictureSwappedBeforeItsCopyIsNeverFollowedOrWaitedOn)
{
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("B.JPG");
    picturetest::makeJpeg(outside, QSize(40, 30), {});
    // Kept to compare with each file of the album afterwards, byte for byte, so a copy would be
    // noticed under whatever name it was stored.
    const QByteArray outsideBytes = readAll(outside);
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    for (const bool pipes : {false, true}) {
        SCOPED_TRACE(pipes ? "pipes" : "links");
        // Each round needs a fresh copy, because the swap destroys the pictures of the set it
        // works on.
        const QStringList swapped = copySet(set, pipes ? QStringLiteral("piped") : QStringLiteral("linked"));
        const QString album = TestEnv::makeFolder(pipes ? QStringLiteral("work-piped") : QStringLiteral("work-linked"));
        std::vector<std::unique_ptr<PipeSentry>> sentries;
        // The import calls this when it reaches the named point, which puts the swap between its
        // look at the pictures and their copying. A swap made before the run would be met by the
        // earlier check and leave the copy step untested.
        db::testing::setKillPoint(QStringLiteral("setimport-photo-copy"), [&] {
            for (const QString& name : QDir(swapped[0] + QStringLiteral("/PHOTO/PIC/")).entryList(QDir::Files)) {
                const QString path = swapped[0] + QStringLiteral("/PHOTO/PIC/") + name;
                QFile::remove(path);
                // The sentries are kept in the vector outside the callback so that they outlive
                // the import and can be asked afterwards whether their pipe was opened.
                if (pipes) sentries.push_back(std::make_unique<PipeSentry>(path));
                else QFile::link(outside, path);
            }
        });
        QString log;
        // The result is left unchecked on purpose: the log must name the cause and the album must
        // hold none of the outside bytes, however the run ends.
        importSet(album, swapped, kEdition, &log);
        // Cleared before the round ends, since the callback holds references to locals of this
        // loop and would otherwise be left with dangling ones for the next import.
        db::testing::setKillPoint({});
        // Named as the door names it (or, where the import looked at the name again, as leading out).
        EXPECT_TRUE(log.contains(pipes ? QStringLiteral("通常のファイルではありません") : QStringLiteral("フォルダの外にあるファイルへのリンクです")) ||
                    log.contains(QStringLiteral("納品データの外を指しています")))
            << log.toStdString();
        for (const auto& sentry : sentries) EXPECT_FALSE(sentry->opened());
        for (const QString& rel : filesBelow(album)) EXPECT_NE(readAll(album + rel), outsideBytes) << rel.toStdString();
    }
}

// A PHOTO.XML that is a pipe or a link to nothing is named as what it is when chosen, not taken
// for no choice at all; the pipe is never opened.
TEST(SetHostile, APhotoXmlThatIsNoFileIsNamedWhenChosen)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    for (const bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "pipe" : "dangling link");
        const QStringList spoilt = copySet(set, pipe ? QStringLiteral("piped") : QStringLiteral("dangling"));
        const QString xml = spoilt[0] + QStringLiteral("/PHOTO/PHOTO.XML");
        ASSERT_TRUE(QFile::remove(xml));
        // Declared outside the branch so that the pipe's sentry lasts until the check at the end
        // of the round; in the link round it stays null and that check is skipped.
        std::unique_ptr<PipeSentry> sentry;
        if (pipe) sentry = std::make_unique<PipeSentry>(xml);
        else ASSERT_TRUE(QFile::link(spoilt[0] + QStringLiteral("/PHOTO/GONE.XML"), xml));
        QString log;
        const ImportSetRunResult r = importSet(TestEnv::makeFolder(pipe ? QStringLiteral("work-piped") : QStringLiteral("work-dangling")), spoilt,
                                               kEdition, &log);
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(log.contains(pipe ? QStringLiteral("選択された PHOTO.XML は通常のファイルではありません。")
                                      : QStringLiteral("選択された PHOTO.XML はリンク先のないリンクです。")))
            << log.toStdString();
        if (sentry) EXPECT_FALSE(sentry->opened());
    }
}

// A photo file name with folders of its own that still stays inside the set (here the set's own
// construction index) brings in no file: the photo keeps its values and the findings name it.
TEST(SetHostile, APhotoNameWithFoldersBringsInNoFile)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    // Two steps up from PHOTO/PIC end at the volume folder, where INDEX_C.XML does exist. The name
    // stays within the set, so the run goes on and only this file is left out;
    // PictureNameLeavesTheSet takes a third step and is refused.
    photoXml(set[0], [](QString& t) { t.replace(QStringLiteral("P0000003.JPG"), QStringLiteral("../../INDEX_C.XML")); });
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    QString log;
    const ImportSetRunResult r = importSet(album, set, kEdition, &log);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_EQ(r.photos, 3);
    EXPECT_TRUE(r.findingTexts.contains(QStringLiteral("写真情報|../../INDEX_C.XML||写真ファイル名にフォルダが含まれています（ファイル名だけが使えます）。写真ファイルは取り込みません。")))
        << log.toStdString();
    // A stored picture keeps the extension it had in the set, so an index taken for the third
    // picture would show up here as an XML file.
    EXPECT_TRUE(QDir(album).entryList({QStringLiteral("*.XML"), QStringLiteral("*.xml")}, QDir::Files).isEmpty()) << log.toStdString();
}

// One way to spoil a set and the refusal it must bring. The message is compared with the start of
// the run's error and the cause is looked for anywhere in it, so a refusal for some other reason
// does not pass.
struct Hostile {
    const char* name;
    std::function<void(const QString& volume)> spoil;
    QString message;  // how the last message shown starts
    QString cause;    // what it must say of the cause
};

// Shows the case by name in googletest's output instead of the bytes of the struct.
void PrintTo(const Hostile& c, std::ostream* os) { *os << c.name; }

class SetHostileRuns : public ::testing::TestWithParam<Hostile> {};

TEST_P(SetHostileRuns, RefusedWithAMessageAndTheWorkUnchanged)
{
    const QStringList set = smallSet(kEdition, QStringLiteral("set"));
    const QString album = TestEnv::makeFolder(QStringLiteral("work"));
    // The unspoilt set goes in first, so the work has rows and files to lose. It also shows that
    // the set is accepted as written, which leaves the spoiling as the only cause of the later
    // refusal.
    ASSERT_TRUE(importSet(album, set, kEdition).ok);
    const QStringList before = workState(album, kEdition);
    // Guards the comparison at the end: two nearly empty states would be equal without proving
    // anything.
    ASSERT_GT(before.size(), 10);

    // A file beside the album that a DOCTYPE naming "../victim.DTD" would reach.
    const QString victim = QDir(album + QStringLiteral("..")).absolutePath() + QStringLiteral("/victim.DTD");
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is a usable DTD, so the path in DoctypePath leads to something that could be
        // read. The refusal then has to come from the path itself.
        f.write("<!ELEMENT photodata ANY>");
    }
    const QStringList spoilt = copySet(set, QStringLiteral("spoilt"));
    GetParam().spoil(spoilt[0]);
    QString log;
    const ImportSetRunResult r = importSet(album, spoilt, kEdition, &log);
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.startsWith(GetParam().message)) << r.error.toStdString() << "\n" << log.toStdString();
    EXPECT_TRUE(r.error.contains(GetParam().cause)) << r.error.toStdString() << "\n" << log.toStdString();
    // The state covers the row count of each table and the hash of each file outside the
    // databases, so a photo row left behind or a stray picture copy fails here even though the run
    // reported its error.
    EXPECT_EQ(workState(album, kEdition), before) << log.toStdString();
    EXPECT_TRUE(QFileInfo::exists(victim));
}

// A picture outside the set, where the spoilt sets point.
QString outsidePicture()
{
    const QString f = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("B.JPG");
    // Cases call this from their spoil functions, while the test runs; a second call within a test
    // finds the picture and returns the same path.
    if (!QFileInfo::exists(f)) picturetest::makeJpeg(f, QSize(32, 24), {});
    return f;
}

const QString kRunError = QStringLiteral("納品データ読込み処理中にエラーが発生しました。 処理を中断します。");
// The start expected by NestedTooDeep and TruncatedXml, whose XML cannot be read through to its
// end. The other cases expect kRunError.
const QString kUnknownStandard = QStringLiteral("選択納品データ読込みに使用する要領・基準が判別できません。 納品データ読込み処理を中断します。");

INSTANTIATE_TEST_SUITE_P(
    Sets, SetHostileRuns,
    ::testing::Values(
        Hostile{"DoctypePath",
                [](const QString& v) { photoXml(v, [](QString& t) { t.replace(QStringLiteral("\"PHOTO05.DTD\""), QStringLiteral("\"../victim.DTD\"")); }); },
                kRunError, QStringLiteral("DTDをファイル名でなくパス\"../victim.DTD\"で指定しています")},
        Hostile{"DoctypeBesideTheDeclarationWithAnEntity",
                [](const QString& v) {
                    // Comment, DOCTYPE and entity are put on the declaration's own line, with a
                    // "<a" in the comment that could be taken for the first element. The replaced
                    // text includes the line break, so it depends on how the writer lays out the
                    // prolog.
                    photoXml(v, [](QString& t) {
                        t.replace(QStringLiteral("?>\n<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">"),
                                  QStringLiteral("?><!-- <a --><!DOCTYPE photodata SYSTEM 'PHOTO05.DTD' [<!ENTITY x \"y\">]>"));
                    });
                },
                kRunError, QStringLiteral("PHOTO.XML がエンティティを宣言しています")},
        Hostile{"MediumNumberIsNoNumber",
                [](const QString& v) {
                    // 一 means one to a human reader but is no digit, so the value must be reported
                    // and not read as 0 or 1.
                    photoXml(v, [](QString& t) { t.replace(QStringLiteral("<メディア番号>1</メディア番号>"), QStringLiteral("<メディア番号>一</メディア番号>")); });
                },
                kRunError, QStringLiteral("メディア番号\"一\"が数値ではありません")},
        Hostile{"XmlLargerThanTheBound",
                [](const QString& v) {
                    // Sparse: the size alone is refused, before anything is read.
                    QFile f(v + QStringLiteral("/PHOTO/PHOTO.XML"));
                    // One byte over the bound is enough, and the message then gives 129 MB against
                    // 128 MB, so the size shown is rounded up to whole megabytes.
                    ASSERT_TRUE(f.resize(CDeliveredSetImporter::kMaxSetXmlBytes + 1));
                },
                kRunError, QStringLiteral("PHOTO.XML の大きさ（129 MB）が読込める上限（128 MB）を超えています")},
        Hostile{"PictureFolderLeavesTheSet",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    // From the volume folder, PHOTO/.. comes back to it, the next .. reaches
                    // "spoilt" and the last one the folder that holds "outside". Photo 2 is then
                    // renamed to the picture lying there, so each name looks plain and only the
                    // two joined lead out.
                    photoXml(v, [&](QString& t) {
                        t.replace(QStringLiteral("<写真フォルダ名>PHOTO/PIC</写真フォルダ名>"),
                                  QStringLiteral("<写真フォルダ名>PHOTO/../../../outside</写真フォルダ名>"));
                        t.replace(QStringLiteral("P0000002.JPG"), QFileInfo(out).fileName());
                    });
                },
                kRunError, QStringLiteral("写真ファイルが納品データの外を指しています。")},
        Hostile{"PictureNameLeavesTheSet",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    photoXml(v, [&](QString& t) { t.replace(QStringLiteral("P0000003.JPG"), QStringLiteral("../../../outside/B.JPG")); });
                },
                kRunError, QStringLiteral("写真ファイルが納品データの外を指しています。")},
        Hostile{"PictureIsALinkOut",
                [](const QString& v) {
                    const QString out = outsidePicture();
                    // The picture has to go first, because QFile::link does not replace an
                    // existing file. Folder and name in the XML stay as written; only the link's
                    // target lies outside.
                    QFile::remove(v + QStringLiteral("/PHOTO/PIC/P0000003.JPG"));
                    QFile::link(out, v + QStringLiteral("/PHOTO/PIC/P0000003.JPG"));
                },
                kRunError, QStringLiteral("写真ファイルが納品データの外を指しています。")},
        Hostile{"DrawingIsALinkOut",
                [](const QString& v) {
                    // A drawing that leads out of the set ends the whole run, just as a picture
                    // does. A drawing that is absent or has an unusable name is only listed as a
                    // finding and the photo is still imported.
                    const QString out = outsidePicture();
                    QFile::remove(v + QStringLiteral("/PHOTO/DRA/D0000002.JPG"));
                    QFile::link(out, v + QStringLiteral("/PHOTO/DRA/D0000002.JPG"));
                },
                kRunError, QStringLiteral("参考図ファイル\"D0000002.JPG\"が納品データの外を指しています。")},
        Hostile{"ExternalEntity",
                [](const QString& v) {
                    photoXml(v, [](QString& t) {
                        t.replace(QStringLiteral("\"PHOTO05.DTD\">"),
                                  QStringLiteral("\"PHOTO05.DTD\" [\n<!ENTITY x SYSTEM \"file:///etc/hostname\">\n]>"));
                        // The entity is also used in photo 2's title, so a reader that expanded it
                        // would store the outside file's text as a value. The run is refused for
                        // the declaration alone.
                        t.replace(QStringLiteral("<写真タイトル>完成</写真タイトル>"), QStringLiteral("<写真タイトル>&x;</写真タイトル>"));
                    });
                },
                kRunError, QStringLiteral("エンティティを宣言しています")},
        Hostile{"EntityBomb",
                [](const QString& v) {
                    photoXml(v, [](QString& t) {
                        QString decl = QStringLiteral("\n<!ENTITY a0 \"lol\">");
                        // Each level repeats the one below ten times. From the three letters of
                        // a0, a11 would grow to 3 x 10^11 characters, so the refusal must come
                        // before anything is expanded.
                        for (int i = 1; i < 12; ++i)
                            decl += QStringLiteral("\n<!ENTITY a%1 \"&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;&a%2;\">").arg(i).arg(i - 1);
                        t.replace(QStringLiteral("\"PHOTO05.DTD\">"), QStringLiteral("\"PHOTO05.DTD\" [") + decl + QStringLiteral("\n]>"));
                        t.replace(QStringLiteral("<写真タイトル>完成</写真タイトル>"), QStringLiteral("<写真タイトル>&a11;</写真タイトル>"));
                    });
                },
                kRunError, QStringLiteral("エンティティを宣言しています")},
        Hostile{"IndexIsAPipe",
                [](const QString& v) {
                    // The index gives the work information and not a photo, so a pipe here stops
                    // the run, where a pipe in place of a picture is only a finding.
                    ASSERT_TRUE(QFile::remove(v + QStringLiteral("/INDEX_C.XML")));
                    ASSERT_EQ(::mkfifo(QFile::encodeName(v + QStringLiteral("/INDEX_C.XML")).constData(), 0600), 0);
                },
                kRunError, QStringLiteral("INDEX_C.XML が通常のファイルではありません。工事情報を読込めません。")},
        Hostile{"IndexIsALinkOut",
                [](const QString& v) {
                    const QString out = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("INDEX_C.XML");
                    // The index is moved out and linked back under its old name. Its content is
                    // still good, which leaves its place as the only reason to refuse it.
                    ASSERT_TRUE(QFile::rename(v + QStringLiteral("/INDEX_C.XML"), out));
                    ASSERT_TRUE(QFile::link(out, v + QStringLiteral("/INDEX_C.XML")));
                },
                kRunError, QStringLiteral("INDEX_C.XML が納品データの外を指しています。工事情報を読込めません。")},
        Hostile{"IndexIsADanglingLink",
                [](const QString& v) {
                    ASSERT_TRUE(QFile::remove(v + QStringLiteral("/INDEX_C.XML")));
                    // GONE.XML is never created. The expected text speaks of a link without a
                    // target, so this case is told apart from an index that leads out of the set.
                    ASSERT_TRUE(QFile::link(v + QStringLiteral("/GONE.XML"), v + QStringLiteral("/INDEX_C.XML")));
                },
                kRunError, QStringLiteral("INDEX_C.XML がリンク先のないリンクです。工事情報を読込めません。")},
        Hostile{"NestedTooDeep",
                [](const QString& v) {
                    photoXml(v, [](QString& t) {
                        QString deep;
                        // 300 elements are opened and then all closed again, so the XML stays well
                        // formed and the depth is the one thing wrong with it.
                        for (int i = 0; i < 300; ++i) deep += QStringLiteral("<a>");
                        for (int i = 0; i < 300; ++i) deep += QStringLiteral("</a>");
                        t.replace(QStringLiteral("<写真タイトル>完成</写真タイトル>"), QStringLiteral("<写真タイトル>完成</写真タイトル>") + deep);
                    });
                },
                kUnknownStandard, QStringLiteral("PHOTO.XML の要素の入れ子が深すぎるため読込めません。")},
        Hostile{"TruncatedXml",
                [](const QString& v) {
                    const QString f = v + QStringLiteral("/PHOTO/PHOTO.XML");
                    // Read in full before the file is opened for writing, since Truncate empties
                    // it at once. Half of the bytes go back, so the elements still open at the cut
                    // are never closed.
                    const QByteArray all = readAll(f);
                    QFile out(f);
                    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
                    out.write(all.left(all.size() / 2));
                },
                kUnknownStandard, QStringLiteral("PHOTO.XML")}),
    [](const ::testing::TestParamInfo<Hostile>& i) { return std::string(i.param.name); });

}  // namespace
