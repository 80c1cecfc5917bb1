// The folder import through the developers' tool's run: a tree of camera JPEGs and bad files
// becomes classification folders with one line per file, and a run killed in the middle leaves
// the work as at its last save, files and rows agreeing.
#include "cp932.h"
#include "folderimporter.h"
#include "importfixture.h"
#include "importrun.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "pipesentry.h"
#include "xmldocument.h"

#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryFile>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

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
    // empty, the drawing, the hidden folder, the folder below 細別 and the photo in it
    EXPECT_EQ(r.skipped, 5) << text.toStdString();
    // The tool's word for what became of each, and why in the user's words.
    EXPECT_TRUE(text.contains(QStringLiteral("truncated.jpg: imported: 写真 "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("画像が途中で切れています"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("empty.jpg: skipped: 空のファイル（0 バイト）のため、取り込みません。")));
    EXPECT_TRUE(text.contains(QStringLiteral("drawing.svg: skipped: 図面（.svg）はフォルダ取込では取り込みません。"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("too-deep: skipped: 細別より下の階層のフォルダは仕分けできないため"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("too-deep/d.jpg: skipped: 細別より下の階層のフォルダにあるため"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral(".hidden: skipped: 隠しフォルダのため、取り込みません。"))) << text.toStdString();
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

    // Again: every photo is a duplicate now and is skipped, those without an EXIF date (the
    // same file again) too.
    text.clear();
    const ImportRunResult again = RunFolderImport(o, out);
    EXPECT_TRUE(again.ok) << again.error.toStdString() << text.toStdString();
    EXPECT_EQ(again.imported, 0) << text.toStdString();
    for (const char* name : {"b.jpg", "text.jpg", "plain.png"})
        EXPECT_TRUE(text.contains(QString::fromLatin1(name) + QStringLiteral(": skipped: 写真 "))) << name << text.toStdString();
    expectFilesAndRowsAgree(album, &rows);
    EXPECT_EQ(rows, 6);
}

TEST(FolderImport, KilledRunLeavesTheLastSave)
{
    TestEnv::seedProgramFolder();
    const QString root = makeTree(TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("tree"), 8, 6);
    const QString album = TestEnv::makeFolder(QStringLiteral("album"));

    QProcess child;
    child.setProgram(QStringLiteral(IMPORTFOLDER_EXE));
    child.setArguments({QStringLiteral("--new-album"), QStringLiteral("--program-folder"), TestEnv::programFolder(), album, root});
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
            if (line.contains(": imported: ")) ++seen;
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

// Folder names become classification names: the forbidden strings of the user's and the
// shipped list are replaced, file-name characters made full-width, and the result is cut to
// the level's byte limit without splitting a character.
TEST(FolderImport, FolderNamesLoseForbiddenStringsAndAreCut)
{
    ImportAlbum album;
    {
        QFile user(CInputChecker::UserListPath());
        ASSERT_TRUE(user.open(QIODevice::WriteOnly));
        user.write(cp932::encode(QStringLiteral("現場,ゲンバ\r\n")));
    }
    CFolderImporter importer(album.store.get(), album.settings(), 0);
    const int limit = importer.levelLimit[1];
    ASSERT_GT(limit, 4);
    struct Case {
        const char* name;
        int level;
        QString folder;
        QString expected;
        bool replaced;
        bool truncated;
    } cases[] = {
        {"plain", 1, QStringLiteral("区分1"), QStringLiteral("区分1"), false, false},
        {"shipped list", 1, QStringLiteral("工区①"), QStringLiteral("工区(1)"), true, false},
        {"user list", 1, QStringLiteral("現場A"), QStringLiteral("ゲンバA"), true, false},
        {"file-name character", 1, QStringLiteral("工:種"), QStringLiteral("工：種"), true, false},
        {"control characters", 1, QStringLiteral("\u001b[1m工\u0001種"), QStringLiteral("[1m工種"), true, false},
        // An odd limit stops before the double-byte character it would split.
        {"cut", 1, QString(limit, u'a') + QStringLiteral("b"), QString(limit, u'a'), false, true},
        {"cut whole characters", 1, QStringLiteral("a") + QString(limit, u'あ'), QStringLiteral("a") + QString((limit - 1) / 2, u'あ'), false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        importer.namesReplaced = importer.namesTruncated = false;
        QString name = c.folder;
        EXPECT_TRUE(importer.AdjustFolderName(name, c.level));
        EXPECT_EQ(name, c.expected);
        EXPECT_EQ(importer.namesReplaced, c.replaced);
        EXPECT_EQ(importer.namesTruncated, c.truncated);
    }

    // Through a run: the rows hold the corrected names and the closing message says so.
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場①");
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48));
    cameraJpeg(root + QStringLiteral("/区分②/b.jpg"), QSize(64, 48), "2024:01:02 03:04:05");
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    ASSERT_TRUE(importer.Import(root, CategoryFolderValues{-1, {}}, false));
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    const QString closing = MessageBoxScript::shown().last().text;
    MessageBoxScript::clear();
    EXPECT_TRUE(closing.contains(QStringLiteral("一部のフォルダ名の禁則文字を置換しました。"))) << closing.toStdString();
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN WHERE MasterFileName = 'b.jpg'")).toString(), QStringLiteral("ゲンバ(1)"));
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_18 FROM TBL_PHOTO_MAIN WHERE MasterFileName = 'b.jpg'")).toString(), QStringLiteral("区分(2)"));
}

// A folder name that looks like a placeholder is shown in the question and stored as typed.
TEST(FolderImport, PlaceholderLikeFolderNamesAreShownAndStoredAsTyped)
{
    ImportAlbum album;
    CFolderImporter importer(album.store.get(), album.settings(), 0);
    const QString pictures = TestEnv::makeFolder(QStringLiteral("placeholders"));
    int n = 0;
    for (const char* text : {"%1", "%2", "%3", "%%", "100%3", "A%3B"}) {
        SCOPED_TRACE(text);
        const QString name = QString::fromUtf8(text);
        const QString file = QStringLiteral("p%1.jpg").arg(n++);
        cameraJpeg(pictures + name + QLatin1Char('/') + file, QSize(64, 48));
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        ASSERT_TRUE(importer.Import(pictures + name, CategoryFolderValues{-1, {}}, false));
        ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
        const QString question = MessageBoxScript::shown().first().text;
        MessageBoxScript::clear();
        EXPECT_TRUE(question.startsWith(QStringLiteral("フォルダ「%1」を「写真-大分類」として、\n1 階層分").arg(name))) << question.toStdString();
        EXPECT_TRUE(question.endsWith(QStringLiteral("フォルダ数 : 1        写真枚数 : 1"))) << question.toStdString();
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_19 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {file}).toString(), name);
    }
}

// A photo the user chose to overwrite whose copy fails ends the walk like a failed
// registration: the message of the copy, no closing message, no later file (only its line),
// the old file kept.
TEST(FolderImport, FailedReplacementEndsTheRun)
{
    ImportAlbum album;
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48));
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    {
        CFolderImporter first(album.store.get(), album.settings(), 0);
        ASSERT_TRUE(first.Import(root, CategoryFolderValues{-1, {}}, false));
    }
    const QString stored = album.folder + album.storedFiles().first();
    const QByteArray before = picturetest::readFile(stored);
    // The copy is written beside the stored file first; a folder in that place makes it fail.
    ASSERT_TRUE(QDir().mkpath(stored + QStringLiteral(".part")));
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(80, 60));  // same name and date: a duplicate
    cameraJpeg(root + QStringLiteral("/b.jpg"), QSize(64, 48), "2024:01:02 03:04:05");

    CFolderImporter second(album.store.get(), album.settings(), 0);
    second.Registrar().askDuplicate = [](const DuplicateQuestion&, int*) { return 0; };  // overwrite
    QStringList lines;
    second.onFile = [&](const QString& path, CFolderImporter::Outcome outcome, const QString& why) {
        lines << QFileInfo(path).fileName() + u' ' + CFolderImporter::OutcomeWord(outcome) + QStringLiteral(": ") + why;
    };
    MessageBoxScript::clearShown();
    EXPECT_FALSE(second.Import(root, CategoryFolderValues{-1, {}}, false));
    QStringList texts;
    for (const ShownMessage& m : MessageBoxScript::shown()) texts << m.text;
    MessageBoxScript::clear();
    EXPECT_TRUE(texts.contains(QStringLiteral("ファイルのコピーに失敗しました。"))) << texts.join(u'|').toStdString();
    EXPECT_FALSE(texts.last().startsWith(QStringLiteral("フォルダの取り込み"))) << texts.join(u'|').toStdString();
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("a.jpg refused"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral("写真 1 を置き換えられませんでした。"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("b.jpg skipped: 取り込みが途中で終わったため、このファイルは取り込んでいません。"));
    EXPECT_EQ(album.photoCount(), 1);
    EXPECT_EQ(picturetest::readFile(stored), before);
}

// Every file and folder the walk passes over has a line saying why, in the tool's lines and in
// the message after the closing one; a name the album cannot keep refuses that file or folder
// alone and the walk goes on.
TEST(FolderImport, PassedOverFilesAndFoldersEachGetALine)
{
    ImportAlbum album;
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    const QString root = pictures + QStringLiteral("現場");
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48), "2024:01:02 03:04:01");
    cameraJpeg(root + QStringLiteral("/what?.jpg"), QSize(64, 48), "2024:01:02 03:04:02");
    cameraJpeg(root + QStringLiteral("/smile😀.jpg"), QSize(64, 48), "2024:01:02 03:04:03");
    cameraJpeg(root + QStringLiteral("/한글.jpg"), QSize(64, 48), "2024:01:02 03:04:04");
    cameraJpeg(root + QStringLiteral("/z.jpg"), QSize(64, 48), "2024:01:02 03:04:05");
    picturetest::writeFile(root + QStringLiteral("/anim.gif"), QByteArray("GIF89a"));
    picturetest::writeFile(root + QStringLiteral("/photo.HEIC"), QByteArray("ftypheic"));
    picturetest::writeFile(root + QStringLiteral("/notes"), QByteArray("text"));
    cameraJpeg(pictures + QStringLiteral("elsewhere/x.jpg"), QSize(64, 48), "2024:01:02 03:04:06");
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("elsewhere"), root + QStringLiteral("/linked")));
    cameraJpeg(root + QStringLiteral("/locked/b.jpg"), QSize(64, 48), "2024:01:02 03:04:07");
    cameraJpeg(root + QStringLiteral("/区分?/c.jpg"), QSize(64, 48), "2024:01:02 03:04:08");
    cameraJpeg(root + QStringLiteral("/区分/工種/種別/細別/e.jpg"), QSize(64, 48), "2024:01:02 03:04:09");
    cameraJpeg(root + QStringLiteral("/区分/工種/種別/細別/深い/d.jpg"), QSize(64, 48), "2024:01:02 03:04:10");
    const QString locked = root + QStringLiteral("/locked");
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::Permissions()));
    // A file link leading out of the chosen folder, one staying inside it, and a name written in
    // code page 932 ("写真.jpg"), as an archive made on another system unpacks here.
    ASSERT_TRUE(QFile::link(pictures + QStringLiteral("elsewhere/x.jpg"), root + QStringLiteral("/passwd.jpg")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.jpg"), root + QStringLiteral("/inner.jpg")));
    // The test folder's removal cannot name that file: it goes by its bytes, whatever the end.
    struct RawFile {
        QByteArray path;
        ~RawFile() { ::unlink(path.constData()); }
    } const raw{QFile::encodeName(root) + QByteArray("/\x8e\xca\x90\x5e.jpg")};
    {
        const int fd = ::open(raw.path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }

    CFolderImporter importer(album.store.get(), album.settings(), 0);
    // Root reads a mode-000 folder: the seam fails its listing as it fails for anyone else.
    importer.listFails = [&](const QString& folder) { return ::geteuid() == 0 && folder == locked; };
    QMap<QString, QString> lines;
    QMap<QString, CFolderImporter::Outcome> kinds;
    importer.onFile = [&](const QString& path, CFolderImporter::Outcome outcome, const QString& why) {
        lines.insert(path.mid(root.size() + 1), why);
        kinds.insert(path.mid(root.size() + 1), outcome);
    };
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    const bool ok = importer.Import(root, CategoryFolderValues{-1, {}}, false);
    QStringList texts;
    for (const ShownMessage& m : MessageBoxScript::shown()) texts << m.text;
    MessageBoxScript::clear();
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_TRUE(ok) << texts.join(u'|').toStdString();

    using O = CFolderImporter::Outcome;
    const QString notThere = QStringLiteral("ファイルパスに環境依存文字が含まれている為、取り込めません。");
    struct Expected {
        QString path;
        O kind;
        QString outcome;  // why, as the summary says it
    } expected[] = {
        {QStringLiteral("a.jpg"), O::Imported, QStringLiteral("として取り込みました。")},
        {QStringLiteral("inner.jpg"), O::Imported, QStringLiteral("として取り込みました。")},
        {QStringLiteral("passwd.jpg"), O::Skipped, QStringLiteral("選んだフォルダの外にあるファイルへのリンクのため、取り込みません。")},
        {QStringLiteral("写真.jpg"), O::Skipped, QStringLiteral("名前がShift_JISで書かれているため開けません。名前を付け直してください。")},
        {QStringLiteral("z.jpg"), O::Imported, QStringLiteral("として取り込みました。")},
        {QStringLiteral("区分/工種/種別/細別/e.jpg"), O::Imported, QStringLiteral("として取り込みました。")},
        {QStringLiteral("what?.jpg"), O::Refused, notThere},
        {QStringLiteral("smile😀.jpg"), O::Refused, notThere},
        {QStringLiteral("한글.jpg"), O::Refused, notThere},
        {QStringLiteral("区分?"), O::Refused, QStringLiteral("フォルダパスに環境依存文字が含まれている為、取り込めません。")},
        {QStringLiteral("anim.gif"), O::Skipped, QStringLiteral("写真ファイル（.jpg .jpeg .tif .tiff .bmp .png）ではないため、取り込みません（.gif）。")},
        {QStringLiteral("photo.HEIC"), O::Skipped, QStringLiteral("写真ファイル（.jpg .jpeg .tif .tiff .bmp .png）ではないため、取り込みません（.heic）。")},
        {QStringLiteral("notes"), O::Skipped, QStringLiteral("拡張子がなく、写真ファイルではないため、取り込みません。")},
        {QStringLiteral("linked"), O::Skipped, QStringLiteral("フォルダへのリンクのため、その先は取り込みません。")},
        {QStringLiteral("locked"), O::Skipped, QStringLiteral("フォルダを読み込めないため、取り込みません。")},
        {QStringLiteral("区分/工種/種別/細別/深い"), O::Skipped, QStringLiteral("細別より下の階層のフォルダは仕分けできないため、取り込みません。")},
        {QStringLiteral("区分/工種/種別/細別/深い/d.jpg"), O::Skipped, QStringLiteral("細別より下の階層のフォルダにあるため、取り込みません。")},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.path.toStdString());
        ASSERT_TRUE(lines.contains(e.path)) << lines.keys().join(u'|').toStdString();
        // An imported photo's line names its photo number first.
        if (e.kind == O::Imported) EXPECT_TRUE(lines[e.path].endsWith(e.outcome)) << lines[e.path].toStdString();
        else EXPECT_EQ(lines[e.path], e.outcome);
        EXPECT_EQ(kinds[e.path], e.kind);
    }
    EXPECT_EQ(lines.size(), int(std::size(expected))) << lines.keys().join(u'|').toStdString();
    EXPECT_EQ(album.photoCount(), 4);

    // The run completed, and the message after the closing one names what it left out.
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts[texts.size() - 2], QStringLiteral("フォルダの取り込みが完了しました。\n"));
    const QString summary = texts.last();
    EXPECT_TRUE(summary.startsWith(QStringLiteral("取り込まなかったファイル・フォルダがあります。"))) << summary.toStdString();
    for (const Expected& e : expected)
        if (e.kind != O::Imported)
            EXPECT_TRUE(summary.contains(QStringLiteral("現場/") + e.path + QStringLiteral(": ") + e.outcome)) << e.path.toStdString();
}

// A file that only bears a picture's name is imported with the icon as its small image, and the
// run says which files those are.
TEST(FolderImport, FilesThatAreNoPicturesAreNamed)
{
    ImportAlbum album;
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    cameraJpeg(root + QStringLiteral("/a.jpg"), QSize(64, 48), "2024:01:02 03:04:01");
    picturetest::writeFile(root + QStringLiteral("/メモ.jpg"), QByteArray("明日は雨"));
    CFolderImporter importer(album.store.get(), album.settings(), 0);
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    const bool ok = importer.Import(root, CategoryFolderValues{-1, {}}, false);
    QStringList texts;
    for (const ShownMessage& m : MessageBoxScript::shown()) texts << m.text;
    MessageBoxScript::clear();
    ASSERT_TRUE(ok) << texts.join(u'|').toStdString();
    EXPECT_EQ(album.photoCount(), 2);
    // The question before the run, the closing message, then the files that are no pictures.
    ASSERT_EQ(texts.size(), 3) << texts.join(u'|').toStdString();
    EXPECT_EQ(texts[1], QStringLiteral("フォルダの取り込みが完了しました。\n"));
    EXPECT_EQ(texts[2], QStringLiteral("画像として読み込めなかった為、アイコンを縮小画像としたファイルがあります。\nメモ.jpg: 画像ではありません"));
}

// Where the walk ends early (a failed registration), the files and folders it never looked at
// are named, and the message says so although no closing message comes.
TEST(FolderImport, AnEarlyEndNamesWhatWasNeverLookedAt)
{
    ImportAlbum album;
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    for (int k = 1; k <= 3; ++k)
        cameraJpeg(root + QStringLiteral("/%1.jpg").arg(k), QSize(64, 48), QStringLiteral("2024:01:02 03:04:0%1").arg(k).toStdString());
    cameraJpeg(root + QStringLiteral("/sub/4.jpg"), QSize(64, 48), "2024:01:02 03:04:09");

    CFolderImporter importer(album.store.get(), album.settings(), 0);
    int smalls = 0;
    importer.Registrar().failAt = [&](CPhotoRegistrar::Step step) { return step == CPhotoRegistrar::kStepSmall && ++smalls == 2; };
    QStringList lines;
    importer.onFile = [&](const QString& path, CFolderImporter::Outcome outcome, const QString& why) {
        lines << path.mid(root.size() + 1) + QStringLiteral(": ") + CFolderImporter::OutcomeWord(outcome) + QStringLiteral(": ") + why;
    };
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    EXPECT_FALSE(importer.Import(root, CategoryFolderValues{-1, {}}, false));
    QStringList texts;
    for (const ShownMessage& m : MessageBoxScript::shown()) texts << m.text;
    MessageBoxScript::clear();

    ASSERT_EQ(lines.size(), 4) << lines.join(u'|').toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("1.jpg: imported"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("2.jpg: refused"))) << lines[1].toStdString();
    EXPECT_EQ(lines[1], QStringLiteral("2.jpg: refused: 縮小版写真（SMALLファイル）を作成できませんでした。"));
    EXPECT_EQ(lines[2], QStringLiteral("3.jpg: skipped: 取り込みが途中で終わったため、このファイルは取り込んでいません。"));
    EXPECT_EQ(lines[3], QStringLiteral("sub: skipped: 取り込みが途中で終わったため、このフォルダは取り込んでいません。"));
    EXPECT_EQ(album.photoCount(), 1);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_FALSE(texts.contains(QStringLiteral("フォルダの取り込みが完了しました。\n")));
    EXPECT_TRUE(texts.last().contains(QStringLiteral("現場/2.jpg: 縮小版写真（SMALLファイル）を作成できませんでした。"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("現場/3.jpg: 取り込みが途中で終わったため"))) << texts.join(u'|').toStdString();
    EXPECT_TRUE(texts.last().contains(QStringLiteral("現場/sub: 取り込みが途中で終わったため"))) << texts.join(u'|').toStdString();
}

// A picture put aside for a link out of the chosen folder or a pipe after the walk listed it:
// at the size look the pipe is named as what it is; at the copy neither is followed or opened,
// that file alone is refused with the reason and the walk goes on.
TEST(FolderImport, AFileSwappedAfterTheListingIsNeverFollowedOrWaitedOn)
{
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("x.jpg");
    cameraJpeg(outside, QSize(64, 48), "2024:01:02 03:04:09");
    const QByteArray outsideBytes = picturetest::readFile(outside);
    enum When { AtTheCopy, AtTheSizeLook };
    // Swapped at the copy: the file opened before it was checked is the one copied. Swapped
    // before it is looked at: named and passed over.
    struct Case {
        const char* name;
        When when;
        bool pipe;
        QString line;
    } const cases[] = {
        {"link at the copy", AtTheCopy, false, QStringLiteral("imported")},
        {"pipe at the copy", AtTheCopy, true, QStringLiteral("imported")},
        {"pipe at the size look", AtTheSizeLook, true, QStringLiteral("通常のファイルではないため、取り込みません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportAlbum album;
        const QString root = TestEnv::makeFolder(QStringLiteral("pictures-%1").arg(int(&c - cases))) + QStringLiteral("現場");
        for (int k = 1; k <= 3; ++k)
            cameraJpeg(root + QStringLiteral("/%1.jpg").arg(k), QSize(64, 48), QStringLiteral("2024:01:02 03:04:0%1").arg(k).toStdString());
        const QString second = root + QStringLiteral("/2.jpg");
        const QByteArray secondBytes = picturetest::readFile(second);
        std::unique_ptr<PipeSentry> sentry;
        auto swap = [&] {
            QFile::remove(second);
            if (c.pipe) sentry = std::make_unique<PipeSentry>(second);
            else QFile::link(outside, second);
        };
        CFolderImporter importer(album.store.get(), album.settings(), 0);
        int copies = 0;
        importer.Registrar().failAt = [&](CPhotoRegistrar::Step step) {
            if (c.when == AtTheCopy && step == CPhotoRegistrar::kStepCopy && ++copies == 2) swap();
            return false;
        };
        QMap<QString, QString> lines;
        importer.onFile = [&](const QString& path, CFolderImporter::Outcome outcome, const QString& why) {
            lines.insert(QFileInfo(path).fileName(), CFolderImporter::OutcomeWord(outcome) + QStringLiteral(": ") + why);
            if (c.when == AtTheSizeLook && path.endsWith(QLatin1String("/1.jpg"))) swap();
        };
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        const bool ok = importer.Import(root, CategoryFolderValues{-1, {}}, false);
        MessageBoxScript::clear();
        EXPECT_TRUE(ok);
        EXPECT_TRUE(lines.value(QStringLiteral("2.jpg")).contains(c.line)) << lines.value(QStringLiteral("2.jpg")).toStdString();
        EXPECT_TRUE(lines.value(QStringLiteral("3.jpg")).startsWith(QStringLiteral("imported"))) << lines.value(QStringLiteral("3.jpg")).toStdString();
        EXPECT_EQ(album.photoCount(), c.when == AtTheCopy ? 3 : 2);
        if (c.when == AtTheCopy) {
            QStringList stored;
            for (const QString& f : QDir(album.folder).entryList(QDir::Files)) stored << f;
            bool kept = false;
            for (const QString& f : stored) kept = kept || picturetest::readFile(album.folder + f) == secondBytes;
            EXPECT_TRUE(kept) << stored.join(u' ').toStdString();
        }
        if (sentry) EXPECT_FALSE(sentry->opened());
        for (const QString& f : QDir(album.folder).entryList(QDir::Files)) EXPECT_NE(picturetest::readFile(album.folder + f), outsideBytes) << f.toStdString();
    }
}

// Camera files named on another system with control characters: such a title would make the
// delivery refuse the whole set at its end. The title takes the name without them, the file's
// own name is kept as it is, and the run names each file where it is imported. A right-to-left
// override is no character of the album's code page: the file is refused and named.
TEST(FolderImport, ControlCharactersOfAFileNameAreTakenOutOfItsTitleAndNamed)
{
    TestEnv::seedProgramFolder();
    const QString root = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("現場");
    struct Case {
        QString file;
        QString title;  // empty: not imported
        QString line;   // what the tool's line for it says
    } const cases[] = {
        {QStringLiteral("a\u0001b.jpg"), QStringLiteral("ab"), QStringLiteral("写真タイトルから納品データに出力できない文字(U+0001)を取り除きました。")},
        {QStringLiteral("esc\u001b[31m赤.jpg"), QStringLiteral("esc[31m赤"), QStringLiteral("文字(U+001B)を取り除きました。")},
        {QStringLiteral("plain.jpg"), QStringLiteral("plain"), QStringLiteral("として取り込みました。")},
        // The delivery replaces it by its forbidden strings' list: the title keeps it.
        {QStringLiteral("工区①.jpg"), QStringLiteral("工区①"), QStringLiteral("として取り込みました。")},
        {QStringLiteral("rlo\u202egpj.jpg"), QString(), QStringLiteral("refused: ファイルパスに環境依存文字が含まれている為、取り込めません。")},
    };
    int day = 0;
    for (const Case& c : cases) cameraJpeg(root + u'/' + c.file, QSize(64, 48), QStringLiteral("2024:05:0%1 10:00:00").arg(++day).toStdString());

    const QString album = TestEnv::makeFolder(QStringLiteral("album"));
    ImportRunOptions o;
    o.albumFolder = album;
    o.pictureFolder = root;
    QString text;
    QTextStream out(&text);
    const ImportRunResult r = RunFolderImport(o, out);
    ASSERT_TRUE(r.ok) << r.error.toStdString() << "\n" << text.toStdString();
    EXPECT_EQ(r.imported, 4) << text.toStdString();
    const QStringList lines = text.split(u'\n');
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    SetApplicationDatabasePool(&pool);
    CDaoDatabase* d = pool.GetDatabase(album + QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(d);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QStringList mine = lines.filter(root + u'/' + c.file + QStringLiteral(": "));
        ASSERT_EQ(mine.size(), 1) << text.toStdString();
        EXPECT_TRUE(mine.first().contains(c.line)) << mine.first().toStdString();
        const QVariant title = d->scalar(QStringLiteral("SELECT ID_1017 FROM TBL_PHOTO_MAIN WHERE MasterFileName = ?"), {c.file});
        if (c.title.isEmpty()) EXPECT_FALSE(title.isValid() && !title.isNull()) << title.toString().toStdString();
        else EXPECT_EQ(title.toString(), c.title);
        QString delivered = title.toString();
        CInputChecker().ReplaceForbiddenCharsInPlace(&delivered);
        EXPECT_EQ(FirstUndeliverableChar(delivered), 0u);
    }
    SetApplicationDatabasePool(nullptr);
    // The closing summary names them too, by the title they took.
    const QStringList summary = lines.filter(QStringLiteral("message: ファイル名に納品データに出力できない文字が含まれていた為"));
    ASSERT_EQ(summary.size(), 1) << text.toStdString();
    EXPECT_TRUE(summary.first().contains(QStringLiteral("a(U+0001)b.jpg: (U+0001)"))) << summary.first().toStdString();
    EXPECT_TRUE(summary.first().contains(QStringLiteral("esc(U+001B)[31m赤.jpg: (U+001B)"))) << summary.first().toStdString();
    for (const char* kept : {"plain", "工区"}) EXPECT_FALSE(summary.first().contains(QString::fromUtf8(kept))) << summary.first().toStdString();
}
