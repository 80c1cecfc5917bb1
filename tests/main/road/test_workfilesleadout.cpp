// Every file and folder of a work as the outside world can leave it: a pipe at the name of one of
// its notes or of a frame text, a link leading out of the work, another work's file copied in, a
// file damaged in place with its time put back, the work folder itself re-pointed while the work
// is open. No step waits on a pipe, nothing outside the work reaches an output or is written
// through, and no safety copy is overwritten by a file the work did not leave.
#include "workfilesfixture.h"

#include "daodatabasepool.h"
#include "database.h"
#include "pipesentry.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>
#include <fcntl.h>

using namespace road;

namespace {

// Every entry below a folder (links not followed) with its kind, size, inode and times: a
// folder nothing wrote into looks the same afterwards.
QStringList snapshot(const QString& top)
{
    QStringList entries;
    for (QDirIterator it(top, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories); it.hasNext();) {
        const QString path = it.next();
        struct stat st;
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0) continue;
        entries << QStringLiteral("%1 %2 %3 %4 %5.%6")
                       .arg(path.mid(top.size()), QString::number(st.st_mode), QString::number(qint64(st.st_size)), QString::number(quint64(st.st_ino)),
                            QString::number(qint64(st.st_mtim.tv_sec)), QString::number(qint64(st.st_mtim.tv_nsec)));
    }
    entries.sort();
    return entries;
}

// The photo rows of a database file; -1 when it cannot be read.
int photoRowsOf(const QString& path)
{
    try {
        db::Database d;
        d.open(path, db::Database::Shared);
        return d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
    } catch (...) {
        return -1;
    }
}

// A copy of the work's folder beside it: another work, as a user's copy of one makes it.
QString copyOfTheWork(const QString& work, const QString& name)
{
    const QString other = TestEnv::makeFolder(name);
    QProcess cp;
    cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), QDir::cleanPath(work) + QStringLiteral("/."), other});
    if (!cp.waitForFinished(60000) || cp.exitCode() != 0) return {};
    // The running program's own workspace anchors are no file of a work.
    for (const QString& anchor : QDir(other).entryList({QStringLiteral(".rzws-*")}, QDir::Files | QDir::Hidden)) QFile::remove(other + anchor);
    return other;
}

class WorkFilesLeadOut : public WorkFilesFixture {
protected:
    // tools/printalbum on the work's folder, its first page to a PDF; the page's text (empty
    // without poppler's pdftotext).
    QString printFirstPage(const QString& work, QString* output)
    {
        const QString pdf = TestEnv::root() + QStringLiteral("/printed.pdf");
        QFile::remove(pdf);
        watchdog.arm(QStringLiteral("printalbum"), 150);
        const bool ended = RunTool(QStringLiteral(PRINTALBUM_EXE),
                                   {QStringLiteral("--to"), QStringLiteral("1"), QStringLiteral("--dpi"), QStringLiteral("60"), work, pdf}, output);
        watchdog.disarm();
        EXPECT_TRUE(ended) << output->toStdString();
        EXPECT_GT(QFileInfo(pdf).size(), 0) << output->toStdString();
        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (pdftotext.isEmpty()) return {};
        QString text;
        RunTool(pdftotext, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")}, &text);
        return text;
    }
    // The text file of the first frame of the first page.
    QString firstFrameText() const
    {
        const qint32 first = doc()->GetPageIndex()->GetPageItem(1, 0);
        return first > 0 ? doc()->GetPageStore()->GetTextFilePath(first, 1).text() : QString();
    }
};

}  // namespace

// A pipe at the name of the album list or of a note of the work's Backup: the start goes on past
// each, never opening it.
TEST_F(WorkFilesLeadOut, APipeAtTheNameOfANoteOfTheWorkNeverStopsTheStart)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(QFileInfo(work + QStringLiteral("Backup/LEFTWHOLE.TXT")).isFile()) << "the clean close noted no file";
    std::vector<std::unique_ptr<PipeSentry>> pipes;
    for (const QString& name : {QStringLiteral("Changer.dat"), QStringLiteral("Backup/REPLACED.TXT"), QStringLiteral("Backup/LEFTWHOLE.TXT")}) {
        QFile::remove(work + name);
        pipes.push_back(std::make_unique<PipeSentry>(work + name));
        ASSERT_TRUE(pipes.back()->made()) << name.toStdString();
    }
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_GT(photoRows(), 0);
    const char* names[] = {"Changer.dat", "REPLACED.TXT", "LEFTWHOLE.TXT"};
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        pipes[i]->stop();
        EXPECT_FALSE(pipes[i]->opened()) << names[i] << " was opened";
    }
}

// A frame text that is a pipe: the album view draws its page and printalbum prints it without
// waiting on it. One that is a link to a text outside the work: its text is on no printed page,
// where the same file put in the work is.
TEST_F(WorkFilesLeadOut, AFrameTextThatIsAPipeOrALinkOutIsNeitherWaitedOnNorPrinted)
{
    const QString text = firstFrameText();
    ASSERT_TRUE(QFileInfo(text).isFile()) << text.toStdString();
    const QString work = folder();
    ASSERT_TRUE(QFile::remove(text));
    {
        PipeSentry pipe(text);
        ASSERT_TRUE(pipe.made());
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        watchdog.arm(QStringLiteral("album view drawn"), 60);
        const QImage shown = albumView()->grab().toImage();
        watchdog.disarm();
        EXPECT_FALSE(shown.isNull());
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        QString output;
        printFirstPage(work, &output);
        pipe.stop();
        EXPECT_FALSE(pipe.opened()) << "the frame text's pipe was opened";
    }

    // A text of its own, outside the work: printed when it is the work's file, not through a link.
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("secret.RTF");
    {
        QFile f(outside);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 OUTSIDESECRET\\par}");
    }
    QString output;
    QFile::remove(text);
    ASSERT_TRUE(QFile::copy(outside, text));
    const QString inside = printFirstPage(work, &output);
    if (inside.isEmpty()) GTEST_SKIP() << "poppler-utils missing";
    ASSERT_TRUE(inside.contains(QStringLiteral("OUTSIDESECRET"))) << "the frame text is not printed at all";
    ASSERT_TRUE(QFile::remove(text));
    ASSERT_TRUE(QFile::link(outside, text));
    EXPECT_FALSE(printFirstPage(work, &output).contains(QStringLiteral("OUTSIDESECRET"))) << output.toStdString();
}

// Links leading out of the work, put there while the program is shut: its Backup, its small
// images' folder, its album file, its photo database and its settings copy each a link to
// another work's. The start
// names each; the Backup and small folder are made anew, the files come back from their backup;
// nothing is read from the other work and a save writes nothing into it.
TEST_F(WorkFilesLeadOut, ALinkOutOfTheWorkIsNamedAtTheStartAndNothingIsWrittenThroughIt)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    const QString album = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    const QString settings = QFileInfo(QDir::cleanPath(work)).fileName() + QStringLiteral(".pex");
    ASSERT_TRUE(QFileInfo(work + settings).isFile());
    struct Case {
        QString name;
        QString said;
    };
    const Case cases[] = {
        {QStringLiteral("Backup"), QStringLiteral("フォルダ「Backup」は、この工事のフォルダではなく、ほかの場所へのリンクです。")},
        {QStringLiteral("small"), QStringLiteral("フォルダ「small」は、この工事のフォルダではなく、ほかの場所へのリンクです。")},
        {album, QStringLiteral("「%1」を読み込めません。フォルダの外にあるファイルへのリンクです。").arg(album)},
        {QStringLiteral("Photo.mdb"), QStringLiteral("「Photo.mdb」を読み込めません。フォルダの外にあるファイルへのリンクです。")},
        // Read as no list (the master album opens) and replaced by the work's own at the save.
        {QStringLiteral("Changer.dat"), {}},
        // The album's settings copy, which a save that changes nothing does not write again.
        {settings, QStringLiteral("「%1」は、この工事のファイルではなく、ほかの場所へのリンクです。").arg(settings)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        const QString other = copyOfTheWork(work, QStringLiteral("other-") + c.name);
        ASSERT_FALSE(other.isEmpty());
        // The other work's own, told from this one's.
        if (c.name == QStringLiteral("Photo.mdb")) {
            db::Database d;
            d.open(other + c.name);
            d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
            d.close();
        }
        const QStringList before = snapshot(other);
        const QString path = work + c.name;
        ASSERT_TRUE(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        ASSERT_TRUE(QFile::link(other + c.name, path));

        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        if (!c.said.isEmpty()) EXPECT_EQ(messages.filter(c.said).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows);
        // The small images made anew from the photos may be told of meanwhile.
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_TRUE(messages.filter(QStringLiteral("失敗")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(snapshot(other), before) << "the other work was written";
        EXPECT_FALSE(QFileInfo(path).isSymLink()) << "the link is still at the name";
        // Set aside under its own name, not followed for good.
        for (const QString& aside : QDir(work).entryList({c.name + QStringLiteral(".*")}, QDir::AllEntries | QDir::System))
            QFile::remove(work + aside);
    }
}

// The work's folder moved away while the program has it open and another work's folder linked
// at its name: 画像取込, 保存 and 保存しない each name it and write nothing into the other work.
TEST_F(WorkFilesLeadOut, TheWorkFolderPointedAtAnotherWorkWhileOpenTakesNothingThere)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString work = QDir::cleanPath(folder());
    const QString other = copyOfTheWork(work, QStringLiteral("otherwork"));
    ASSERT_FALSE(other.isEmpty());
    const QStringList before = snapshot(other);
    const QString moved = work + QStringLiteral(".moved");
    ASSERT_TRUE(QDir().rename(work, moved));
    ASSERT_TRUE(QFile::link(QDir::cleanPath(other), work));
    const QString said = QStringLiteral("この工事のフォルダ「%1」は、開いたときのフォルダではありません。").arg(QDir::toNativeSeparators(work));

    const QString camera = TestEnv::makeFolder(QStringLiteral("camera"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(camera + QStringLiteral("IMG_0001.JPG"), "JPG"));
    dialogs.handler = [&](QDialog* d) {
        auto* fd = qobject_cast<QFileDialog*>(d);
        if (!fd) return false;
        fd->setDirectory(camera);
        fd->selectFile(QStringLiteral("IMG_0001.JPG"));
        QMetaObject::invokeMethod(fd, "accept");
        return true;
    };
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
    dialogs.handler = {};
    EXPECT_EQ(messages.filter(said).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "画像取込 wrote into the other work";

    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(messages.filter(said).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "保存 wrote into the other work";

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_FALSE(messages.filter(said).isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "the other work was written";

    // The work put back where it was opens as it was last saved.
    ASSERT_TRUE(QFile::remove(work));
    ASSERT_TRUE(QDir().rename(moved, work));
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
}

// The work's small folder and then its Backup re-pointed at another work's while the work is
// open: the small images' remake, 画像取込 and 保存 each name the link as the start names it, and
// nothing is written into the other work.
TEST_F(WorkFilesLeadOut, ASubfolderLinkedOutWhileOpenIsNamedWhereTheUserMeetsIt)
{
    const QString work = folder();
    const QString other = copyOfTheWork(work, QStringLiteral("otherwork"));
    ASSERT_FALSE(other.isEmpty());
    // One small image the other work lacks: read through the link, it is one to remake.
    const QStringList smalls = QDir(other + QStringLiteral("small")).entryList({QStringLiteral("S_*")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(smalls.isEmpty());
    ASSERT_TRUE(QFile::remove(other + QStringLiteral("small/") + smalls.first()));
    const QStringList before = snapshot(other);
    const auto linkOut = [&](const QString& name) {
        ASSERT_TRUE(QDir().rename(work + name, work + name + QStringLiteral(".own")));
        ASSERT_TRUE(QFile::link(other + name, work + name));
    };
    const auto putBack = [&](const QString& name) {
        ASSERT_TRUE(QFile::remove(work + name));
        ASSERT_TRUE(QDir().rename(work + name + QStringLiteral(".own"), work + name));
    };
    const auto said = [](const QString& name) { return QStringLiteral("フォルダ「%1」は、この工事のフォルダではなく、ほかの場所へのリンクです。").arg(name); };

    ASSERT_NO_FATAL_FAILURE(linkOut(QStringLiteral("small")));
    // The list's small images read nothing through the link and none is remade there.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    // Another thumbnail size: every row's small image is read again.
    ASSERT_NO_FATAL_FAILURE(runCommand(doc()->GetThumbnailSizeIndex() == 2 ? ID_THUMB_MEDIUM : ID_THUMB_LARGE, 60));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    watchdog.arm(QStringLiteral("the list's small images"), 60);
    for (int r = 0; r < list->count(); ++r) {
        list->scrollToItem(list->item(r));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->GetRowBitmap(r) != 0; }, 5000)) << "row " << r << " is not drawn";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.filter(said(QStringLiteral("small"))).isEmpty(); }, 30000));
    watchdog.disarm();
    EXPECT_EQ(messages.filter(said(QStringLiteral("small"))).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "a small image was remade in the other work";
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    EXPECT_EQ(messages.filter(said(QStringLiteral("small"))).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "画像取込 wrote into the other work";
    ASSERT_NO_FATAL_FAILURE(putBack(QStringLiteral("small")));

    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(linkOut(QStringLiteral("Backup")));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(messages.filter(said(QStringLiteral("Backup"))).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(snapshot(other), before) << "保存 wrote into the other work";
    ASSERT_NO_FATAL_FAILURE(putBack(QStringLiteral("Backup")));
}

// The tools run on the work while the program is shut after a clean close: the next start takes
// what they wrote as the work's own (no file named as not the one left, no backup offered) and
// opens with the photos importfolder brought.
TEST_F(WorkFilesLeadOut, WhatAToolWroteIntoTheShutWorkIsTheWorksOwnAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures"));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    const QString out = TestEnv::makeFolder(QStringLiteral("delivered"));
    const QString program = TestEnv::programFolder();
    struct Case {
        const char* name;
        QString exe;
        QStringList args;
        int rowsAfter;
    };
    const Case cases[] = {
        {"importfolder", QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), program, work, pictures}, rows + 1},
        {"deliver", QStringLiteral(DELIVER_EXE), {QStringLiteral("--program-folder"), program, work, out}, rows + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        ASSERT_TRUE(QFileInfo(work + QStringLiteral("Backup/LEFTWHOLE.TXT")).isFile()) << "the clean close noted no file";
        QString output;
        watchdog.arm(QString::fromLatin1(c.name), 150);
        ASSERT_TRUE(RunTool(c.exe, c.args, &output)) << output.toStdString();
        watchdog.disarm();
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("前回この工事を閉じたときのファイルではありません")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("バックアップ（")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), c.rowsAfter) << output.toStdString();
    }
}

// After a clean close, Photo.mdb replaced by another work's copy, or damaged in place with its
// time put back: the start names it (the copy as not the file the work left, the damaged one
// as damaged) with its backup, and taken, the work opens with its own photos; the safety copy
// still holds the work's rows, never the file that stood there.
TEST_F(WorkFilesLeadOut, AFileTheWorkDidNotLeaveIsNamedAndNeverCopiedOverItsSafetyCopy)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    const QString opening = work + QStringLiteral("Backup/OP_Photo.mdb");
    // Another work's Photo.mdb: this one's with no photos.
    const QString foreign = TestEnv::makeFolder(QStringLiteral("foreign")) + QStringLiteral("Photo.mdb");
    ASSERT_TRUE(QFile::copy(path, foreign));
    {
        db::Database d;
        d.open(foreign);
        d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
    }
    struct Case {
        const char* name;
        QString said;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"another work's copied over it", QStringLiteral("前回この工事を閉じたときのファイルではありません"), [&] {
             QProcess cp;
             cp.start(QStringLiteral("cp"), {foreign, path});
             ASSERT_TRUE(cp.waitForFinished(60000));
         }},
        {"written in place, its time put back", QStringLiteral("ファイルが壊れています"), [&] {
             struct stat st;
             ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_GT(f.size(), 8192);
             f.seek(4096);
             ASSERT_EQ(f.write(QByteArray(2048, '\x5a')), 2048);
             f.close();
             const struct timespec times[2] = {st.st_atim, st.st_mtim};
             ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        ASSERT_EQ(photoRowsOf(opening), rows);
        ASSERT_NO_FATAL_FAILURE(c.change());
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        const QStringList named = naming(QStringLiteral("Photo.mdb"), c.said);
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("バックアップ（"))) << named[0].toStdString();
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(photoRowsOf(opening), rows) << "the safety copy was overwritten";
        for (const QString& damaged : QDir(work).entryList({QStringLiteral("*.damaged*")}, QDir::Files)) QFile::remove(work + damaged);
    }
}

// What users and their tools do to a shut work's folder while every byte of it stays: the group
// given write (chmod -R g+w) or another group (chgrp -R), every file touched, a hard-link snapshot
// (cp -al), an archive that puts the read times back, a kept copy put back over the folder
// (cp -r: new times) or in its place (cp -a: new file numbers, as a stick plugged in again). The
// next start asks nothing and opens the work with its saved rows; the files it replaces keep the
// group's mode and group.
TEST_F(WorkFilesLeadOut, WhatUsersDoToAShutWorksFilesLeavesItOpeningSilently)
{
    ASSERT_NO_FATAL_FAILURE(importPictures(2));
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    const QString kept = TestEnv::root() + QStringLiteral("/kept");
    const QString aside = TestEnv::root() + QStringLiteral("/snapshot");
    struct Case {
        const char* name;
        QString command;
        bool groupWrites = false;
        gid_t group = gid_t(-1);
    };
    const Case cases[] = {
        {"chmod -R g+w", QStringLiteral("chmod -R g+w %1").arg(inQuotes(work)), true},
        {"chgrp -R", QStringLiteral("chgrp -R 100 %1").arg(inQuotes(work)), false, 100},
        {"touch", QStringLiteral("find %1 -type f -exec touch {} +").arg(inQuotes(work))},
        {"cp -al", QStringLiteral("rm -rf %2 && cp -al %1 %2").arg(inQuotes(work), inQuotes(aside))},
        {"tar --atime-preserve=replace", QStringLiteral("tar --atime-preserve=replace -cf %2.tar -C %1 .").arg(inQuotes(work), inQuotes(aside))},
        {"cp -r of a kept copy back over it", QStringLiteral("cp -r %2/. %1/").arg(inQuotes(work), inQuotes(kept))},
        {"cp -a of a kept copy in its place",
         QStringLiteral("rm -rf %1.old && mv %1 %1.old && cp -a %2 %1 && rm -rf %1.old").arg(inQuotes(work), inQuotes(kept))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        if (!QFileInfo::exists(kept)) ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(work), inQuotes(kept))), QString());
        ASSERT_EQ(userCommand(c.command), QString());
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(work + QStringLiteral("Photo.mdb")).constData(), &st), 0);
        if (c.groupWrites) EXPECT_TRUE(st.st_mode & S_IWGRP) << "the group's write was taken away";
        if (c.group != gid_t(-1)) EXPECT_EQ(st.st_gid, c.group);
    }
}

// Photo.mdb put back on purpose from an older kept copy: the start names it and offers the copy
// of the last save (not a copy by its file time); いいえ opens the work with the file put back,
// はい with the last save's rows.
TEST_F(WorkFilesLeadOut, AnOlderFilePutBackOnPurposeIsUsedOrTheLastSaveTakenAsTheUserSays)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString path = work + QStringLiteral("Photo.mdb");
    const QString older = TestEnv::root() + QStringLiteral("/Photo.mdb.kept");
    const int olderRows = photoRows();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_EQ(userCommand(QStringLiteral("cp -a %1 %2").arg(inQuotes(path), inQuotes(older))), QString());
    ASSERT_TRUE(startOnTheWork());
    ASSERT_NO_FATAL_FAILURE(importPictures(2));
    ASSERT_NO_FATAL_FAILURE(save());
    const int savedRows = photoRows();
    ASSERT_GT(savedRows, olderRows);
    for (const int answer : {IDYES, IDNO}) {
        SCOPED_TRACE(answer == IDNO ? "いいえ" : "はい");
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        // The opening's copy (of the older state) made newer by its file time than the save's.
        ASSERT_EQ(userCommand(QStringLiteral("cp %1 %2 && touch %3/Backup/OP_Photo.mdb").arg(inQuotes(older), inQuotes(path), inQuotes(work))), QString());
        backupAnswer = answer;
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("前回この工事を閉じたときのファイルではありません")).size(), 1)
            << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), answer == IDNO ? olderRows : savedRows);
    }
}
