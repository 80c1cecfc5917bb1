// The folder import tool killed inside a compaction or a save, and saving onto a full disk: the
// next opening finds the album as at a save, rows and photo files agreeing, and a save that
// failed is reported as a failure with the files it did not keep taken back.
#include "database.h"
#include "daodatabasepool.h"
#include "filelayer.h"
#include "importfixture.h"
#include "importrun.h"
#include "killpoint.h"
#include "recordset.h"

#include <QDirIterator>
#include <QProcess>
#include <QSet>

using namespace importtest;

namespace {

// Folders F0.. of perFolder camera JPEGs named <tag><folder>_<n>.JPG.
QString makeTree(const QString& root, const QString& tag, int folders, int perFolder)
{
    for (int f = 0; f < folders; ++f)
        for (int k = 0; k < perFolder; ++k)
            cameraJpeg(root + QStringLiteral("/F%1/%2%1_%3.JPG").arg(QString::number(f), tag, QString::number(k)), QSize(96, 64),
                       QStringLiteral("2024:06:%1 11:%2:00").arg(f + 1, 2, 10, QLatin1Char('0')).arg(k, 2, 10, QLatin1Char('0')).toStdString());
    return root;
}

struct ToolRun {
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString output;
};

// newAlbum: run with --new-album (a first run); a later run names the album as a user does.
ToolRun runTool(const QString& album, const QString& pictures, const QString& killPoint = {}, bool newAlbum = true)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killPoint.isEmpty()) env.insert(QStringLiteral("RZ_KILL_POINT"), killPoint);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QStringList args{QStringLiteral("--program-folder"), TestEnv::programFolder(), QStringLiteral("--prefetch"), QStringLiteral("0"), album, pictures};
    if (newAlbum) args.prepend(QStringLiteral("--new-album"));
    p.start(QStringLiteral(IMPORTFOLDER_EXE), args);
    ToolRun r;
    if (!p.waitForFinished(120000)) return r;
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}

// What an album holds: the photos by their original names, the classification folders, and
// whether the rows and the stored files and small images name the same photos.
struct AlbumState {
    QSet<QString> photos;
    QSet<QString> folders;  // "FolderNo Name"
    bool filesAgree = false;
    QString disagreement;
};

AlbumState readAlbum(const QString& album)
{
    AlbumState s;
    QSet<QString> rowFiles, rowSmalls, stored, smalls;
    {
        db::Database d;
        d.open(album + QStringLiteral("Photo.mdb"));
        auto rs = d.openRecordset(QStringLiteral("SELECT MasterFileName, PhotoFileName, ThumbnailFileName FROM TBL_PHOTO_MAIN"),
                                  db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) {
            s.photos << rs->value(0).toString();
            rowFiles << rs->value(1).toString();
            rowSmalls << rs->value(2).toString();
        }
    }
    {
        db::Database d;
        d.open(album + QStringLiteral("TreeFrm.mdb"));
        auto rs = d.openRecordset(QStringLiteral("SELECT FolderNo, Name FROM TBL_PHOTO_MNG_TREE_CATEGORY"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) s.folders << rs->value(0).toString() + u' ' + rs->value(1).toString();
    }
    for (const QString& f : QDir(album).entryList({QStringLiteral("P*_*")}, QDir::Files)) stored << f;
    for (const QString& f : QDir(album + QStringLiteral("small")).entryList(QDir::Files)) smalls << f;
    s.filesAgree = stored == rowFiles && smalls == rowSmalls;
    if (!s.filesAgree)
        s.disagreement = QStringLiteral("files %1 rows %2 small images %3 rows %4")
                             .arg(QStringList(stored.values()).join(u','), QStringList(rowFiles.values()).join(u','),
                                  QStringList(smalls.values()).join(u','), QStringList(rowSmalls.values()).join(u','));
    return s;
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    QDir().mkpath(to);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else QFile::copy(src, dst);
    }
}

QSet<QString> names(const QString& tag, int folders, int perFolder)
{
    QSet<QString> out;
    for (int f = 0; f < folders; ++f)
        for (int k = 0; k < perFolder; ++k) out << QStringLiteral("%1%2_%3.JPG").arg(tag, QString::number(f), QString::number(k));
    return out;
}

}  // namespace

// An album with a saved import; a second import killed at a point; the next run (the next
// opening) imports one more photo. Every row names the photos and folders it must.
TEST(ImportFolderKills, TheNextOpeningFindsTheLastSave)
{
    TestEnv::seedProgramFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    const QString first = makeTree(pictures + QStringLiteral("first"), QStringLiteral("A"), 1, 3);
    const QString second = makeTree(pictures + QStringLiteral("second"), QStringLiteral("B"), 3, 3);
    const QString last = makeTree(pictures + QStringLiteral("last"), QStringLiteral("C"), 1, 1);
    const QString saved = TestEnv::makeFolder(QStringLiteral("saved"));
    const ToolRun a = runTool(saved, first);
    ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
    const AlbumState before = readAlbum(saved);
    ASSERT_EQ(before.photos, names(QStringLiteral("A"), 1, 3));
    // An opening compacts only a file with pages to give back: the saved album's files get some
    // (a table filled and dropped), so the killed run's opening compacts them.
    for (const char* file : {"Photo.mdb", "TreeFrm.mdb"}) {
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {saved + QLatin1String(file),
                                                 QStringLiteral("CREATE TABLE pad(x); INSERT INTO pad VALUES(zeroblob(65536)); DROP TABLE pad;")});
        ASSERT_TRUE(sqlite.waitForFinished(30000) && sqlite.exitCode() == 0) << file;
    }

    struct Case {
        const char* point;
        int savedFolders;  // folders of the killed import that were saved
    };
    // The second import saves after its top folder (1), after F0 (2), F1 (3), F2 (4), at the end (5).
    const Case cases[] = {
        {"compaction-after-copy:Photo.mdb", 0},
        {"compaction-after-move-aside:Photo.mdb", 0},
        {"compaction-after-rename:Photo.mdb", 0},
        {"compaction-after-move-aside:TreeFrm.mdb", 0},
        {"save-before-commit@3", 1},
        {"save-after-commit@2", 1},
        {"save-after-commit@3", 2},
        {"save-after-commit@4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        const QString album = TestEnv::makeFolder(QStringLiteral("album-%1").arg(int(&c - cases)));
        copyTree(saved, album);
        const ToolRun killed = runTool(album, second, QString::fromLatin1(c.point));
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();

        // The next run names the album without --new-album: the album must be found again.
        const ToolRun next = runTool(album, last, {}, false);
        ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
        const AlbumState after = readAlbum(album);
        QSet<QString> expected = before.photos + names(QStringLiteral("C"), 1, 1);
        for (int f = 0; f < c.savedFolders; ++f)
            for (int k = 0; k < 3; ++k) expected << QStringLiteral("B%1_%2.JPG").arg(f).arg(k);
        EXPECT_EQ(after.photos, expected);
        EXPECT_TRUE(after.filesAgree) << after.disagreement.toStdString();
        EXPECT_TRUE(after.folders.contains(before.folders)) << "saved folders were lost";
        EXPECT_FALSE(QFileInfo::exists(album.chopped(1) + QStringLiteral("$BA$")));
    }
}

// The disk fills at the final save: the run says the save failed and that the disk is full,
// ends non-zero, and takes back the copied files that nothing holds.
TEST(ImportFolderSaves, AFailedFinalSaveIsAFailureAndKeepsNothingHalf)
{
    TestEnv::seedProgramFolder();
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    const QString first = makeTree(pictures + QStringLiteral("first"), QStringLiteral("A"), 1, 2);
    const QString second = makeTree(pictures + QStringLiteral("second"), QStringLiteral("B"), 2, 3);
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));
    ASSERT_EQ(runTool(album, first).exitCode, 0);
    const AlbumState before = readAlbum(album);

    // The final save's first write to a database file finds the disk full.
    bool full = false;
    db::testing::setWriteFault([&](db::testing::FileEvent e, const char*) {
        if (!full || e != db::testing::FileEvent::WriteDatabase) return false;
        full = false;
        return true;
    });
    db::testing::setKillPoint(QStringLiteral("save-before-commit"), [&] { full = true; });
    struct Unset {
        ~Unset()
        {
            db::testing::setWriteFault({});
            db::testing::setKillPoint({});
        }
    } unset;
    ImportRunOptions o;
    o.albumFolder = album;
    o.pictureFolder = second;
    o.prefetch = 0;
    o.saveEveryFolder = false;
    QString text;
    QTextStream out(&text);
    const ImportRunResult r = RunFolderImport(o, out);

    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.imported, 0) << text.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("the save failed: the disk of ") + album + QStringLiteral(" is full"))) << r.error.toStdString();
    EXPECT_TRUE(r.error.contains(QStringLiteral("6 imported photos were not kept"))) << r.error.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("フォルダの取り込みが完了しました。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("save failed: "))) << text.toStdString();
    const AlbumState after = readAlbum(album);
    EXPECT_EQ(after.photos, before.photos);
    EXPECT_TRUE(after.filesAgree) << after.disagreement.toStdString();
    EXPECT_FALSE(QFileInfo::exists(album.chopped(1) + QStringLiteral("$BA$")));
}

// A real full disk (a small tmpfs in a mount namespace of its own): the copies that find no room
// say so, with the folder; the tool's own messages are not empty.
TEST(ImportFolderSaves, AFullDiskSaysWhereItIsFull)
{
    TestEnv::seedProgramFolder();
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const QString pictures = makeTree(TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("big"), QStringLiteral("D"), 1, 1);
    // A photo file too big for what is left once the databases are made.
    QByteArray noise(4 << 20, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i) noise[i] = char((i * 2654435761u) >> 13);
    picturetest::writeFile(pictures + QStringLiteral("/F0/D0_1.JPG"), noise);
    const QString disk = TestEnv::makeFolder(QStringLiteral("disk"));
    const QString script = QStringLiteral("mount -t tmpfs -o size=3m tmpfs \"$1\" || exit 99; shift; exec \"$@\"");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
                                        QStringLiteral(IMPORTFOLDER_EXE), QStringLiteral("--new-album"), QStringLiteral("--program-folder"), TestEnv::programFolder(),
                                        QStringLiteral("--prefetch"), QStringLiteral("0"), disk + QStringLiteral("album"), pictures});
    ASSERT_TRUE(p.waitForFinished(120000));
    const QString output = QString::fromUtf8(p.readAll());
    if (p.exitCode() == 99) GTEST_SKIP() << "cannot mount a tmpfs here: " << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("message:  "))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("message: \n"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("disk full: ") + disk + QStringLiteral("album/ has "))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("D0_1.JPG: refused"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("D0_0.JPG: imported"))) << output.toStdString();
}

// Disks of several sizes that fill at different steps of the run (the databases, a copy, a small
// image, a row, a save): every failure line names the full disk, and no raw engine text is shown.
TEST(ImportFolderSaves, EveryFailureOnAFullDiskSaysTheDiskIsFull)
{
    TestEnv::seedProgramFolder();
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("many");
    for (int f = 0; f < 3; ++f)
        for (int k = 0; k < 6; ++k)
            cameraJpeg(pictures + QStringLiteral("/F%1/E%1_%2.JPG").arg(QString::number(f), QString::number(k)), QSize(900 + 40 * k, 700),
                       "2024:06:01 11:00:00");
    // The lines that report a failure: a refused file, a failed save, the run's own error, and
    // the messages of a failed step.
    const auto isFailure = [](const QString& line) {
        return line.contains(QStringLiteral(": refused: ")) || line.startsWith(QStringLiteral("save failed")) ||
               line.startsWith(QStringLiteral("importfolder: ")) || (line.startsWith(QStringLiteral("message: ")) && line.contains(QStringLiteral("失敗")));
    };
    QStringList seen;
    for (const char* size : {"400k", "550k", "700k", "800k", "900k", "1000k", "1100k"}) {
        SCOPED_TRACE(size);
        const QString disk = TestEnv::makeFolder(QStringLiteral("disk-%1").arg(QLatin1String(size)));
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 99; shift; exec \"$@\"").arg(QLatin1String(size));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
                                            QStringLiteral(IMPORTFOLDER_EXE), QStringLiteral("--new-album"), QStringLiteral("--program-folder"),
                                            TestEnv::programFolder(), QStringLiteral("--prefetch"), QStringLiteral("0"), disk + QStringLiteral("album"), pictures});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (p.exitCode() == 99) GTEST_SKIP() << "cannot mount a tmpfs here: " << output.toStdString();
        seen << QStringLiteral("== %1 (exit %2)\n").arg(QLatin1String(size), QString::number(p.exitCode())) + output;
        EXPECT_FALSE(output.contains(QStringLiteral("no transaction is active"))) << output.toStdString();
        const QStringList lines = output.split(u'\n');
        for (int i = 0; i < lines.size(); ++i) {
            if (!isFailure(lines[i])) continue;
            // The line names the full disk, or the tool's own line after it does.
            const bool named = lines[i].contains(QStringLiteral("空き容量が不足")) || lines[i].contains(QStringLiteral(" is full")) ||
                               lines.value(i + 1).startsWith(QStringLiteral("disk full: "));
            EXPECT_TRUE(named) << "a failure that does not name the full disk: " << lines[i].toStdString();
        }
    }
    RecordProperty("runs", seen.join(u'\n').toStdString());
}

// The tool never makes an album nobody asked for: an empty argument would make it in the
// current folder, and a folder without an album gets one only with --new-album.
TEST(ImportFolderArguments, NoAlbumIsMadeUnasked)
{
    TestEnv::seedProgramFolder();
    const QString pictures = makeTree(TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("args"), QStringLiteral("A"), 1, 1);
    const QString cwd = TestEnv::makeFolder(QStringLiteral("cwd"));
    const QString bare = TestEnv::makeFolder(QStringLiteral("bare"));
    struct Case {
        const char* name;
        QStringList args;
        int exitCode;
        const char* says;
        QString madeAt;  // where no Photo.mdb may appear
    } cases[] = {
        {"empty album argument", {QString(), pictures}, 2, "must not be empty", cwd},
        {"blank album argument", {QStringLiteral("  "), pictures}, 2, "must not be empty", cwd},
        {"folder without an album", {bare, pictures}, 1, "holds no album", bare},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess p;
        p.setWorkingDirectory(cwd);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(IMPORTFOLDER_EXE),
                QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder(), QStringLiteral("--prefetch"), QStringLiteral("0")} + c.args);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), c.exitCode) << output.toStdString();
        EXPECT_TRUE(output.contains(QLatin1String(c.says))) << output.toStdString();
        EXPECT_FALSE(QFile::exists(c.madeAt + QStringLiteral("/Photo.mdb")));
        EXPECT_TRUE(QDir(cwd).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
    }
    // Asked for, the album is made and the picture imported.
    const ToolRun made = [&] {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--new-album"), QStringLiteral("--program-folder"), TestEnv::programFolder(),
                                                    QStringLiteral("--prefetch"), QStringLiteral("0"), bare, pictures});
        ToolRun r;
        if (p.waitForFinished(120000)) r.exitCode = p.exitCode();
        r.output = QString::fromUtf8(p.readAll());
        return r;
    }();
    EXPECT_EQ(made.exitCode, 0) << made.output.toStdString();
    EXPECT_TRUE(QFile::exists(bare + QStringLiteral("/Photo.mdb")));
}

// A user's older Photo.mdb kept beside the album as "Photo.mdb.ORG", and a "Photo.mdb.NEW": the
// tool neither deletes them nor puts them over the album's file; it keeps them aside, names
// them, and imports into the album's own rows.
TEST(ImportFolderSaves, AUsersFilesNamedLikeACompactionsLeftoversAreKeptAsideAndNamed)
{
    TestEnv::seedProgramFolder();
    const QString pictures = makeTree(TestEnv::makeFolder(QStringLiteral("pictures")), QStringLiteral("A"), 1, 2);
    const QString more = makeTree(TestEnv::makeFolder(QStringLiteral("more")), QStringLiteral("B"), 1, 1);
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));
    ASSERT_EQ(runTool(album, pictures).exitCode, 0);
    const QString photos = album + QStringLiteral("Photo.mdb");
    ASSERT_EQ(readAlbum(album).photos.size(), 2);
    const QString older = TestEnv::makeFolder(QStringLiteral("older")) + QStringLiteral("Photo.mdb");
    ASSERT_TRUE(QFile::copy(photos, older));
    {
        db::Database d;
        d.open(older);
        d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
    }
    ASSERT_TRUE(QFile::copy(older, photos + QStringLiteral(".ORG")));
    ASSERT_TRUE(QFile::copy(older, photos + QStringLiteral(".NEW")));
    const ToolRun run = runTool(album, more, {}, false);
    ASSERT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QStringLiteral("Photo.mdb.ORG → Photo.mdb.ORG.stray"))) << run.output.toStdString();
    EXPECT_EQ(readAlbum(album).photos.size(), 3);
    for (const char* kept : {".ORG.stray", ".NEW.stray"}) {
        QFile a(photos + QString::fromLatin1(kept)), b(older);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << kept;
        EXPECT_EQ(a.readAll(), b.readAll()) << kept;
    }
}
