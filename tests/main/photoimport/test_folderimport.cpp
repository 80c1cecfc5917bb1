// The folder import through the developers' tool's run: a tree of camera JPEGs and bad files
// becomes classification folders with one line per file, and a run killed in the middle leaves
// the work as at its last save, files and rows agreeing.
#include "importfixture.h"
#include "importrun.h"
#include "photosaveasidestore.h"

#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <csignal>

using namespace importtest;

namespace {

QString makeTree(const QString& root, int folders, int perFolder)
{
    for (int f = 0; f < folders; ++f)
        for (int k = 0; k < perFolder; ++k)
            cameraJpeg(root + QStringLiteral("/F%1/IMG_%2.JPG").arg(f).arg(k, 3, 10, QLatin1Char('0')), QSize(320, 240),
                       QStringLiteral("2024:05:%1 10:%2:00").arg(f + 1, 2, 10, QLatin1Char('0')).arg(k % 60, 2, 10, QLatin1Char('0')).toStdString());
    return root;
}

// Rows, stored files and small images of an album must name the same photos.
void expectFilesAndRowsAgree(const QString& album, int* rows)
{
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    QSet<QString> stored, smalls, rowFiles, rowSmalls;
    {
        CDaoDatabase* d = pool.GetDatabase(album + QStringLiteral("Photo.mdb"));
        ASSERT_NE(d, nullptr);
        auto rs = d->openRecordset(QStringLiteral("SELECT PhotoFileName, ThumbnailFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) {
            rowFiles << rs->value(0).toString();
            rowSmalls << rs->value(1).toString();
        }
    }
    SetApplicationDatabasePool(nullptr);
    for (const QString& f : QDir(album).entryList({QStringLiteral("P*_*")}, QDir::Files)) stored << f;
    for (const QString& f : QDir(album + QStringLiteral("small")).entryList(QDir::Files)) smalls << f;
    EXPECT_EQ(stored, rowFiles);
    EXPECT_EQ(smalls, rowSmalls);
    *rows = int(rowFiles.size());
}

}  // namespace

TEST(FolderImport, TreeBecomesClassificationFoldersWithALinePerFile)
{
    TestEnv::seedProgramFolder();
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場A");
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(640, 480));
    cameraJpeg(root + QStringLiteral("/区分1/b.jpg"), QSize(640, 480), "2024:01:02 03:04:05");
    QByteArray good = picturetest::readFile(root + QStringLiteral("/a.jpg"));
    picturetest::writeFile(root + QStringLiteral("/区分1/truncated.jpg"), good.left(good.size() / 3));
    picturetest::writeFile(root + QStringLiteral("/区分1/empty.jpg"), QByteArray());
    picturetest::writeFile(root + QStringLiteral("/区分1/text.jpg"), QByteArray("no picture"));
    picturetest::writeFile(root + QStringLiteral("/区分1/drawing.svg"), QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"));
    QImage(50, 40, QImage::Format_RGB32).save(root + QStringLiteral("/区分1/plain.png"));
    cameraJpeg(root + QStringLiteral("/区分1/工:種/c.jpg"), QSize(64, 48), "2024:01:02 03:04:06");
    cameraJpeg(root + QStringLiteral("/区分1/工:種/種/細/too-deep/d.jpg"), QSize(64, 48), "2024:01:02 03:04:07");
    cameraJpeg(root + QStringLiteral("/.hidden/e.jpg"), QSize(64, 48));

    const QString album = TestEnv::makeFolder(QStringLiteral("album"));
    ImportRunOptions o;
    o.albumFolder = album;
    o.pictureFolder = root;
    QString text;
    QTextStream out(&text);
    const ImportRunResult r = RunFolderImport(o, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(r.imported, 6) << text.toStdString();  // a, b, truncated, text, plain, c
    EXPECT_EQ(r.skipped, 1) << text.toStdString();   // empty
    EXPECT_TRUE(text.contains(QStringLiteral("truncated.jpg: imported as photo"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("picture cut off before its end"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("empty.jpg: skipped: empty file")));
    EXPECT_FALSE(text.contains(QStringLiteral("drawing.svg")));
    EXPECT_FALSE(text.contains(QStringLiteral("/d.jpg")));
    EXPECT_FALSE(text.contains(QStringLiteral("e.jpg")));
    EXPECT_TRUE(text.contains(QStringLiteral("一部のフォルダ名の禁則文字を置換しました。"))) << text.toStdString();

    int rows = 0;
    expectFilesAndRowsAgree(album, &rows);
    EXPECT_EQ(rows, 6);
    {
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    CDaoDatabase* d = pool.GetDatabase(album + QStringLiteral("Photo.mdb"));
    auto value = [&](const QString& master, const char* column) {
        return d->scalar(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?").arg(QLatin1String(column)), {master}).toString();
    };
    EXPECT_EQ(value(QStringLiteral("a.jpg"), "ID_19"), QStringLiteral("現場A"));
    EXPECT_EQ(value(QStringLiteral("a.jpg"), "ID_18"), QString());
    EXPECT_EQ(value(QStringLiteral("b.jpg"), "ID_18"), QStringLiteral("区分1"));
    EXPECT_EQ(value(QStringLiteral("c.jpg"), "ID_1"), QStringLiteral("工：種"));
    EXPECT_NE(value(QStringLiteral("a.jpg"), "FolderIDAssort"), value(QStringLiteral("b.jpg"), "FolderIDAssort"));
    EXPECT_GT(value(QStringLiteral("b.jpg"), "FolderIDAssort").toInt(), 0);
    SetApplicationDatabasePool(nullptr);
    }

    // Again: every photo is a duplicate now and is skipped.
    text.clear();
    const ImportRunResult again = RunFolderImport(o, out);
    EXPECT_TRUE(again.ok) << again.error.toStdString() << text.toStdString();
    EXPECT_EQ(again.imported, 2) << text.toStdString();  // text.jpg and plain.png: without an EXIF date never duplicates
    EXPECT_TRUE(text.contains(QStringLiteral("b.jpg: skipped: duplicate of photo"))) << text.toStdString();
}

TEST(FolderImport, KilledRunLeavesTheLastSave)
{
    TestEnv::seedProgramFolder();
    const QString root = makeTree(TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("tree"), 8, 6);
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));

    QProcess child;
    child.setProgram(QStringLiteral(IMPORTFOLDER_EXE));
    child.setArguments({QStringLiteral("--program-folder"), TestEnv::programFolder(), album, root});
    child.start();
    ASSERT_TRUE(child.waitForStarted());
    // Kill it in the middle of the fourth folder.
    int seen = 0;
    QByteArray lines;
    while (seen < 3 * 6 + 3 && child.state() == QProcess::Running) {
        if (!child.canReadLine() && !child.waitForReadyRead(30000)) break;
        while (child.canReadLine()) {
            const QByteArray line = child.readLine();
            lines += line;
            if (line.contains("imported as photo")) ++seen;
        }
    }
    ASSERT_EQ(child.state(), QProcess::Running) << lines.toStdString();
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // Reopening puts the album folder back to the last save.
    CPhotoSaveAsideStore files;
    ASSERT_EQ(files.CreateBackup(CFilePath(album.chopped(1))), 1);
    files.ReleaseBackup();
    int rows = 0;
    expectFilesAndRowsAgree(album, &rows);
    EXPECT_GE(rows, 3 * 6);
    EXPECT_EQ(rows % 6, 0) << "whole folders are saved";
    EXPECT_LT(rows, 8 * 6);

    // And a new run finishes the tree: the saved photos are duplicates, the rest come in.
    ImportRunOptions o;
    o.albumFolder = album;
    o.pictureFolder = root;
    o.quiet = true;
    QString text;
    QTextStream out(&text);
    const ImportRunResult r = RunFolderImport(o, out);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.imported, 8 * 6 - rows);
    expectFilesAndRowsAgree(album, &rows);
    EXPECT_EQ(rows, 8 * 6);
}
