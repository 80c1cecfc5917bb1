// The work's own files as the outside world leaves them while the program works on them: held by
// another program (its lock kept through the step), removed, replaced by a folder, a link to
// nothing or a pipe, the album folder removed while the work is open. Every step names what it
// met, replaces nothing under another program, and never reports as saved what it did not write.
#include "workfilesfixture.h"

#include "camerapicture.h"
#include "daodatabasepool.h"
#include "database.h"
#include "dbholder.h"
#include "compaction.h"
#include "killpoint.h"
#include "pipesentry.h"
#include "qstringprint.h"
#include "recordset.h"
#include "regularfile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTreeWidgetItemIterator>

#include <sqlite3.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

using namespace road;

namespace {

const QString kHeld = QStringLiteral("ほかのプログラムが使用しています");

quint64 inodeOf(const QString& path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? quint64(st.st_ino) : 0;
}

class HeldWorkFiles : public WorkFilesFixture {
protected:
    // The name the photo whose small image is "S_<its file's name>.jpg" came with (IMG_0004.JPG),
    // as the user knows it, and the file the work keeps it in (as saved).
    std::pair<QString, QString> photoOfSmall(const QString& smallName)
    {
        const QString base = QFileInfo(smallName).completeBaseName().mid(2);
        db::Database d;
        d.open(folder() + QStringLiteral("Photo.mdb"), db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT MasterFileName, PhotoFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext())
            if (QFileInfo(rs->value(1).toString()).completeBaseName() == base) return {rs->value(0).toString(), rs->value(1).toString()};
        return {QStringLiteral("<no photo for %1>").arg(smallName), QString()};
    }
    // The title typed for the photo of a small image (写真タイトル) and its file's Japanese name.
    std::pair<QString, QString> titlesOfSmall(const QString& smallName)
    {
        const QString base = QFileInfo(smallName).completeBaseName().mid(2);
        db::Database d;
        d.open(folder() + QStringLiteral("Photo.mdb"), db::Database::ReadOnly);
        auto rs = d.openRecordset(QStringLiteral("SELECT ID_4, ID_1017, PhotoFileName FROM TBL_PHOTO_MAIN"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext())
            if (QFileInfo(rs->value(2).toString()).completeBaseName() == base) return {rs->value(0).toString(), rs->value(1).toString()};
        return {};
    }
    // ファイル > 電子納品 > 基準変更 with the other shipped edition chosen.
    void changeStandard()
    {
        dialogs.handler = [&](QDialog* d) {
            auto* chooser = qobject_cast<CStandardSelectDlg*>(d);
            if (!chooser) return false;
            for (QTreeWidgetItemIterator it(chooser->tree()); *it; ++it)
                if ((*it)->childCount() == 0 && (*it)->text(0).contains(QStringLiteral("平成28年3月"))) {
                    chooser->tree()->setCurrentItem(*it);
                    chooser->OnSelect();
                    return true;
                }
            return false;
        };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_CHANGE_STANDARD, 180));
        dialogs.handler = {};
    }
};

}  // namespace

// 基準変更 while another program holds a file the change would replace: named as the start names
// it, the standard stays, and the holder's file is still its own (its next statement works).
TEST_F(HeldWorkFiles, StandardChangeNamesAHeldFileAndReplacesNothingUnderIt)
{
    struct Case {
        QString file;
        QString hold, last;
    };
    const Case cases[] = {{QStringLiteral("Photo.mdb"), DbHolder::writerLock(), QStringLiteral("ROLLBACK")},
                          {QStringLiteral("Construction.mdb"), DbHolder::openWrite(), QStringLiteral("ROLLBACK")}};
    const QString standard = doc()->GetStandardDbName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString path = folder() + c.file;
        ASSERT_TRUE(QFileInfo(path).isFile());
        const quint64 inode = inodeOf(path);
        DbHolder holder;
        ASSERT_TRUE(holder.start(path, c.hold, c.last));
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(changeStandard());
        EXPECT_EQ(naming(c.file, kHeld).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetStandardDbName(), standard);
        EXPECT_EQ(inodeOf(path), inode) << "the held file was replaced";
        EXPECT_EQ(holder.finish(), QStringLiteral("end 0 ok"));
    }
    // Let go, the change goes through.
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(changeStandard());
    EXPECT_NE(doc()->GetStandardDbName(), standard) << messages.join(u'|').toStdString();
}

// A database of the work gone, or something else in its place: the start names it and offers its
// backup; taken, the work opens with every photo it had (never as an empty work), and what stood
// there is kept beside it. A pipe is never opened.
TEST_F(HeldWorkFiles, AWorkDatabaseGoneOrNoFileIsNamedAtTheStartWithItsBackup)
{
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QString work = folder();
    struct Case {
        const char* name;
        QString file;
        QString reason;
        std::function<void(const QString&)> replace;
        bool pipe = false;
    };
    const Case cases[] = {
        {"removed", QStringLiteral("Photo.mdb"), QStringLiteral("ファイルがありません。"), [](const QString&) {}},
        {"a folder", QStringLiteral("Photo.mdb"), QStringLiteral("フォルダがあります"), [](const QString& p) { QDir().mkpath(p); }},
        {"a link to nothing", QStringLiteral("Photo.mdb"), QStringLiteral("リンク先のファイルがありません。"),
         [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); }},
        {"a pipe", QStringLiteral("Photo.mdb"), QStringLiteral("通常のファイルではありません。"), {}, true},
        {"a pipe", QStringLiteral("Construction.mdb"), QStringLiteral("通常のファイルではありません。"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " for " + c.file.toStdString());
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        const QString path = work + c.file;
        ASSERT_TRUE(QFile::remove(path));
        std::unique_ptr<PipeSentry> sentry;
        if (c.pipe) {
            sentry = std::make_unique<PipeSentry>(path);
            ASSERT_TRUE(sentry->made());
        } else {
            c.replace(path);
        }
        watchdog.arm(QStringLiteral("start"), 60);
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        watchdog.disarm();
        const QStringList named = naming(c.file, c.reason);
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("バックアップ（"))) << named[0].toStdString();
        if (sentry) {
            sentry->stop();
            EXPECT_FALSE(sentry->opened()) << "the pipe was opened";
        }
        EXPECT_TRUE(QFileInfo(path).isFile());
        EXPECT_EQ(photoRows(), rows);
        // What stood there is kept under another name.
        if (c.reason != QStringLiteral("ファイルがありません。"))
            EXPECT_TRUE(QFileInfo::exists(path + QStringLiteral(".damaged")) || QFileInfo(path + QStringLiteral(".damaged")).isSymLink());
        for (const QString& damaged : QDir(work).entryList({QStringLiteral("*.damaged*")}, QDir::AllEntries | QDir::System))
            QFile::remove(work + damaged), QDir(work + damaged).removeRecursively();
    }
}

// Photo.mdb removed while the work is open: 保存 says so instead of writing where nobody finds it.
TEST_F(HeldWorkFiles, ASaveAfterItsDatabaseWasRemovedSaysSo)
{
    ASSERT_TRUE(QFile::remove(folder() + QStringLiteral("Photo.mdb")));
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("見つかりません")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("アルバムの保存に失敗しました。"))) << messages[0].toStdString();
}

// Another program that read Photo.mdb and keeps its read for good (locking_mode=EXCLUSIVE): 保存
// of an import names it, and saves once it let go; the start names it too.
TEST_F(HeldWorkFiles, SaveAndStartNameAFileAnotherProgramReadsForGood)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const int rows = photoRows();
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_EQ(photoRows(), rows + 1) << messages.join(u'|').toStdString();
    const QString photos = folder() + QStringLiteral("Photo.mdb");
    {
        DbHolder reader;
        ASSERT_TRUE(reader.start(photos, DbHolder::readForGood()));
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_EQ(naming(QStringLiteral("Photo.mdb"), kHeld).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_EQ(reader.finish(), QStringLiteral("end 0 ok"));
    }
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());

    DbHolder reader;
    ASSERT_TRUE(reader.start(photos, DbHolder::readForGood()));
    EXPECT_FALSE(startOnTheWork());
    EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), kHeld).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(reader.finish(), QStringLiteral("end 0 ok"));
}

// 画像取込 while another program keeps Photo.mdb's write lock: the message names the file and the
// holder, and how many pictures came in.
TEST_F(HeldWorkFiles, AnImportIntoAHeldPhotoDatabaseNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    DbHolder writer;
    ASSERT_TRUE(writer.start(folder() + QStringLiteral("Photo.mdb"), DbHolder::writerLock(), QStringLiteral("ROLLBACK")));
    ASSERT_NO_FATAL_FAILURE(importPictures(2));
    const QStringList named = naming(QStringLiteral("Photo.mdb"), kHeld);
    ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(named[0].startsWith(QStringLiteral("ファイルの取り込みに失敗しました。"))) << named[0].toStdString();
    EXPECT_TRUE(named[0].contains(QStringLiteral("2 枚のうち 0 枚を取り込みました。"))) << named[0].toStdString();
    EXPECT_EQ(writer.finish(), QStringLiteral("end 0 ok"));
}

// The album folder removed while the work is open: 画像取込, 保存 and 保存しない say the folder is
// gone; the next start says so and opens nothing in its place, with no conversion offered.
TEST_F(HeldWorkFiles, ARemovedAlbumFolderIsNamedAtEachStepAndAtTheNextStart)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString work = QDir::cleanPath(folder());
    const QString gone = QStringLiteral("この工事のフォルダ「%1」が見つかりません。").arg(QDir::toNativeSeparators(work));
    ASSERT_TRUE(QDir(work).removeRecursively());

    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().contains(gone)) << messages.join(u'|').toStdString();

    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("アルバムの保存に失敗しました。"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(gone)) << messages[0].toStdString();

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_FALSE(messages.filter(gone).isEmpty()) << messages.join(u'|').toStdString();
    CVidavuDoc::SetFolderWaitForTesting(1, 0);

    EXPECT_FALSE(startOnTheWork());
    EXPECT_EQ(messages.filter(work).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("コンバート")).isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_FALSE(QFileInfo(work).isDir()) << "an empty work was made in its place";
    CVidavuDoc::SetFolderWaitForTesting(50, 500);
}

// The work's safety copies after its first save: every database of the folder has its opening
// and saved copy, and the album list its saved copy, as the folder holds it.
TEST_F(HeldWorkFiles, TheFirstSaveLeavesACopyOfEveryDatabaseAndTheAlbumList)
{
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QString backup = folder() + QStringLiteral("Backup/");
    const QStringList databases = QDir(folder()).entryList({QStringLiteral("*.mdb")}, QDir::Files);
    ASSERT_TRUE(databases.contains(QStringLiteral("Construction.mdb"))) << databases.join(u' ').toStdString();
    for (const QString& name : databases) {
        EXPECT_TRUE(QFileInfo(backup + QStringLiteral("OP_") + name).isFile()) << name.toStdString();
        EXPECT_TRUE(QFileInfo(backup + QStringLiteral("SV_") + name).isFile()) << name.toStdString();
    }
    QFile list(folder() + QStringLiteral("Changer.dat")), copy(backup + QStringLiteral("SV_Changer.dat"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << "no saved copy of the album list";
    EXPECT_EQ(copy.readAll(), list.readAll());
}

// The open album's file held by another program (a written transaction kept open): 保存 names it
// at once, before its question, and the album mode says why it shows no album and stays off.
// Once the holder let go, both work.
TEST_F(HeldWorkFiles, AHeldAlbumFileIsNamedAtTheSaveAndTheAlbumMode)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    const QString name = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    ASSERT_TRUE(QFileInfo(folder() + name).isFile()) << name.toStdString();
    QAction* albumMode = menuItem(ID_VIEW_ALBUM_MODE);
    ASSERT_TRUE(albumMode);
    {
        DbHolder holder;
        ASSERT_TRUE(holder.start(folder() + name, DbHolder::openWrite(), QStringLiteral("ROLLBACK")));
        const int dialogsBefore = int(dialogs.shown.size());
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_EQ(int(dialogs.shown.size()), dialogsBefore) << "the save question came first";
        ASSERT_EQ(naming(name, kHeld).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("アルバムの保存に失敗しました。"))) << messages[0].toStdString();

        messages.clear();
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
        EXPECT_EQ(naming(name, kHeld).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_FALSE(albumMode->isChecked()) << "the album button stays pressed with no album";
        EXPECT_EQ(holder.finish(), QStringLiteral("end 0 ok"));
    }
    messages.clear();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(albumMode->isChecked());
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Small images that are cut, empty or random bytes: named once the list has drawn its rows, and
// made again from their photos (which are whole), so the list shows them.
TEST_F(HeldWorkFiles, DamagedSmallImagesAreNamedAndMadeAgainFromThePhoto)
{
    const QString album = folder();
    const QString small = album + QStringLiteral("small/");
    QStringList names = QDir(small).entryList({QStringLiteral("S_*")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 3);
    names = names.mid(0, 3);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const std::function<QByteArray(const QByteArray&)> damages[] = {
        [](const QByteArray& whole) { return whole.left(120); },
        [](const QByteArray&) { return QByteArray(); },
        [](const QByteArray& whole) {
            QByteArray noise(whole.size(), '\0');
            for (int i = 0; i < noise.size(); ++i) noise[i] = char((i * 131 + 7) % 251);
            return noise;
        },
    };
    for (int i = 0; i < 3; ++i) {
        QFile f(small + names[i]);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        const QByteArray damaged = damages[i](f.readAll());
        ASSERT_TRUE(f.resize(0));
        f.seek(0);
        ASSERT_EQ(f.write(damaged), damaged.size());
    }
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    // Every photo's row shown at once: the list's rows are drawn as they come on screen.
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    watchdog.arm(QStringLiteral("the list's pictures"), 60);
    for (int r = 0; r < list->count(); ++r) {
        list->scrollToItem(list->item(r));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->GetRowBitmap(r) != 0; }, 5000)) << "row " << r << " is not drawn";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.filter(QStringLiteral("縮小版写真")).isEmpty(); }, 5000));
    watchdog.disarm();
    const QStringList said = messages.filter(QStringLiteral("写真から作り直しました"));
    ASSERT_EQ(said.size(), 1) << messages.join(u'|').toStdString();
    // Each named by its photo, as the user knows it (the name it came with and its title), not
    // by its small file.
    EXPECT_FALSE(said[0].contains(QLatin1String("S_"))) << said[0].toStdString();
    for (const QString& name : names) {
        const auto [known, kept] = photoOfSmall(name);
        const auto [title, fileTitle] = titlesOfSmall(name);
        ASSERT_FALSE(title.isEmpty());
        EXPECT_TRUE(known.startsWith(QLatin1String("IMG_")) && said[0].contains(known + QStringLiteral("「%1」").arg(title)))
            << name.toStdString() << "\n" << said[0].toStdString();
        EXPECT_FALSE(said[0].contains(QStringLiteral("「%1」").arg(fileTitle))) << said[0].toStdString();
        EXPECT_TRUE(kept.isEmpty() || !said[0].contains(kept)) << kept.toStdString() << "\n" << said[0].toStdString();
        EXPECT_FALSE(QImage(small + name).isNull()) << name.toStdString();
    }

    // A repair, not a change of the session: 保存しない keeps the remade images, and the next
    // start draws them whole without a word about them.
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    for (const QString& name : names) EXPECT_FALSE(QImage(small + name).isNull()) << "put back damaged: " << name.toStdString();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    list = frame()->photoList(0);
    ASSERT_TRUE(list);
    watchdog.arm(QStringLiteral("the list's pictures again"), 60);
    int drawn = 0;
    for (int r = 0; r < list->count(); ++r) {
        if (!names.contains(QFileInfo(list->GetRowText(r, 3)).fileName())) continue;
        list->scrollToItem(list->item(r));
        (void)QTest::qWaitFor([&] { return list->GetRowBitmap(r) != 0; }, 5000);
        EXPECT_EQ(list->GetRowBitmap(r), 1) << "not drawn whole: " << list->GetRowText(r, 3).toStdString();
        ++drawn;
    }
    watchdog.disarm();
    EXPECT_EQ(drawn, names.size());
    EXPECT_TRUE(messages.filter(QStringLiteral("縮小版写真")).isEmpty()) << messages.join(u'|').toStdString();
}

// A photo kept as a TIFF (or a drawing, a WebP) has its text file beside it under the same name,
// ".RTF" sorting before ".TIF": its damaged small image is made again from the photo its row
// names, not taken for one whose photo does not read; one whose photo is a link out of the work
// says why it was not.
TEST_F(HeldWorkFiles, ADamagedSmallImageBesideATextFileIsMadeFromThePhoto)
{
    const QString album = folder();
    const QString small = album + QStringLiteral("small/");
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // Two photos kept as JPEG files, by the names their rows give.
    QStringList jpegs;
    {
        db::Database d;
        d.open(album + QStringLiteral("Photo.mdb"));
        auto rs = d.openRecordset(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN ORDER BY PhotoID"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF() && jpegs.size() < 2; rs->moveNext()) {
            const QString name = rs->value(0).toString();
            if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && QFileInfo(album + name).isFile()) jpegs << name;
        }
    }
    ASSERT_EQ(jpegs.size(), 2);
    const QString tiffBase = QFileInfo(jpegs[0]).completeBaseName(), linkedBase = QFileInfo(jpegs[1]).completeBaseName();
    const QString outside = TestEnv::makeFolder(QStringLiteral("outside")) + QStringLiteral("x.jpg");
    ASSERT_TRUE(QFile::copy(album + jpegs[1], outside));
    {
        // The first photo becomes a TIFF with its text file; the second a link out of the work.
        ASSERT_TRUE(QImage(album + jpegs[0]).save(album + tiffBase + QStringLiteral(".TIF"), "TIFF"));
        ASSERT_TRUE(QFile::remove(album + jpegs[0]));
        QFile text(album + tiffBase + QStringLiteral(".RTF"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("{\\rtf1 text}");
        text.close();
        ASSERT_TRUE(QFile::remove(album + jpegs[1]));
        ASSERT_TRUE(QFile::link(outside, album + jpegs[1]));
        db::Database d;
        d.open(album + QStringLiteral("Photo.mdb"));
        d.execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = ? WHERE PhotoFileName = ?"), {tiffBase + QStringLiteral(".TIF"), jpegs[0]});
        for (const QString& base : {tiffBase, linkedBase}) {
            QFile f(small + QStringLiteral("S_") + base + QStringLiteral(".jpg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("damaged");
        }
    }
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    watchdog.arm(QStringLiteral("the list's pictures"), 60);
    for (int r = 0; r < list->count(); ++r) {
        list->scrollToItem(list->item(r));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->GetRowBitmap(r) != 0; }, 5000)) << "row " << r << " is not drawn";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.filter(QStringLiteral("縮小版写真")).isEmpty(); }, 5000));
    watchdog.disarm();
    const QString said = messages.filter(QStringLiteral("縮小版写真")).join(u'|');
    const QString remade = said.section(QStringLiteral("写真も読めない"), 0, 0);
    const QString notRemade = said.section(QStringLiteral("写真も読めない"), 1);
    // Each by the name it came with, not by the files the work keeps.
    EXPECT_TRUE(remade.contains(photoOfSmall(QStringLiteral("S_") + tiffBase + QStringLiteral(".jpg")).first)) << said.toStdString();
    EXPECT_FALSE(said.contains(tiffBase)) << said.toStdString();
    EXPECT_FALSE(QImage(small + QStringLiteral("S_") + tiffBase + QStringLiteral(".jpg")).isNull());
    const QString linkedName = photoOfSmall(QStringLiteral("S_") + linkedBase + QStringLiteral(".jpg")).first;
    const QString linkedLine = notRemade.section(u'\n', 1).section(u'\n', 0, 0);
    EXPECT_TRUE(linkedLine.startsWith(linkedName) && linkedLine.endsWith(QStringLiteral("（フォルダの外にあるファイルへのリンクです）")))
        << said.toStdString();
}

namespace {
// folder's files and subfolders copied into to (made anew).
void copyWorkTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    const QDir dir(from);
    for (const QFileInfo& fi : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        if (fi.isDir()) copyWorkTree(fi.filePath(), to + u'/' + fi.fileName());
        else QFile::copy(fi.filePath(), to + u'/' + fi.fileName());
    }
}
int photoRowsIn(const QString& path)
{
    db::Database d;
    d.open(path);
    return d.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
}
}  // namespace

// The album file gone, or a folder, a link to nothing or a pipe in its place while every database
// and its safety copies are there: the start names it as the databases are named, with its
// backup, and asks for no conversion (nothing is moved aside); taken, the album opens as saved.
TEST_F(HeldWorkFiles, AMissingAlbumFileIsNamedWithItsBackupAndNothingIsConverted)
{
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QString work = folder();
    const QString name = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    const int pages = doc()->GetPageCount();
    const int rows = photoRows();
    ASSERT_GT(pages, 0);
    struct Case {
        const char* name;
        QString reason;
        std::function<void(const QString&)> replace;
        bool pipe = false;
    };
    const Case cases[] = {
        {"removed", QStringLiteral("ファイルがありません。"), [](const QString&) {}},
        {"a folder", QStringLiteral("フォルダがあります"), [](const QString& p) { QDir().mkpath(p); }},
        {"a link to nothing", QStringLiteral("リンク先のファイルがありません。"), [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); }},
        {"a pipe", QStringLiteral("通常のファイルではありません。"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        const QString path = work + name;
        ASSERT_TRUE(QFile::remove(path));
        std::unique_ptr<PipeSentry> sentry;
        if (c.pipe) {
            sentry = std::make_unique<PipeSentry>(path);
            ASSERT_TRUE(sentry->made());
        } else {
            c.replace(path);
        }
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("コンバート")).isEmpty()) << messages.join(u'|').toStdString();
        const QStringList named = naming(name, c.reason);
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].startsWith(QStringLiteral("アルバムが見つかりません。"))) << named[0].toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("バックアップ（"))) << named[0].toStdString();
        if (sentry) {
            sentry->stop();
            EXPECT_FALSE(sentry->opened()) << "the pipe was opened";
        }
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(QDir::cleanPath(work)).absolutePath() + QStringLiteral("/OldPhotoData"))) << "the work was moved aside";
        EXPECT_EQ(doc()->GetPageCount(), pages);
        EXPECT_EQ(photoRows(), rows);
        for (const QString& damaged : QDir(work).entryList({QStringLiteral("*.damaged*")}, QDir::AllEntries | QDir::System))
            QFile::remove(work + damaged), QDir(work + damaged).removeRecursively();
    }
}

// The work's index file (beside its album folder) gone, or a folder, a link to nothing or a pipe
// in its place: the start names it with its copy in the album folder and offers no conversion
// (nothing is moved into OldPhotoData); taken, the work opens with every page and photo, and the
// next start asks nothing.
TEST_F(HeldWorkFiles, AMissingIndexFileIsNamedWithItsCopyAndNothingIsConverted)
{
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QString work = folder();
    const QString shared = QFileInfo(QDir::cleanPath(work)).absolutePath();
    const QString info = shared + QStringLiteral("/Velmora.pex");
    const int pages = doc()->GetPageCount();
    const int rows = photoRows();
    ASSERT_GT(pages, 0);
    struct Case {
        const char* name;
        QString reason;
        std::function<void(const QString&)> replace;
        bool pipe = false;
    };
    const Case cases[] = {
        {"removed", QStringLiteral("ファイルがありません。"), [](const QString&) {}},
        {"a folder", QStringLiteral("フォルダがあります"), [](const QString& p) { QDir().mkpath(p); }},
        {"a link to nothing", QStringLiteral("リンク先のファイルがありません。"), [](const QString& p) { QFile::link(p + QStringLiteral(".gone"), p); }},
        {"a pipe", QStringLiteral("通常のファイルではありません。"), {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        ASSERT_TRUE(QFile::remove(info));
        std::unique_ptr<PipeSentry> sentry;
        if (c.pipe) {
            sentry = std::make_unique<PipeSentry>(info);
            ASSERT_TRUE(sentry->made());
        } else {
            c.replace(info);
        }
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("コンバート")).isEmpty()) << messages.join(u'|').toStdString();
        const QStringList named = naming(QStringLiteral("Velmora.pex"), c.reason);
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("バックアップ（"))) << named[0].toStdString();
        if (sentry) {
            sentry->stop();
            EXPECT_FALSE(sentry->opened()) << "the pipe was opened";
        }
        EXPECT_FALSE(QFileInfo::exists(shared + QStringLiteral("/OldPhotoData"))) << "the work was moved aside";
        EXPECT_TRUE(QFileInfo(info).isFile() && !QFileInfo(info).isSymLink());
        EXPECT_EQ(doc()->GetPageCount(), pages);
        EXPECT_EQ(photoRows(), rows);
        for (const QString& damaged : QDir(shared).entryList({QStringLiteral("Velmora.pex.damaged*")}, QDir::AllEntries | QDir::System))
            QFile::remove(shared + u'/' + damaged), QDir(shared + u'/' + damaged).removeRecursively();
    }
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

namespace {
// Runs sql on a connection of its own to path; false when a statement fails.
bool runSql(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// A "-wal" that another program's connection wrote to a copy of database (change run on it and
// not yet checkpointed), put beside database as if it were its own.
bool straySideFileBeside(const QString& database, const char* change = "DELETE FROM TBL_PHOTO_MAIN")
{
    const QString copy = TestEnv::makeFolder(QStringLiteral("walcopy")) + QStringLiteral("copy.mdb");
    QFile::remove(copy);
    if (!QFile::copy(database, copy)) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(copy).constData(), &db) == SQLITE_OK && runSql(db, "PRAGMA journal_mode=WAL") &&
              runSql(db, "PRAGMA wal_autocheckpoint=0") && runSql(db, change);
    ok = ok && QFile::copy(copy + QStringLiteral("-wal"), database + QStringLiteral("-wal"));
    sqlite3_close(db);
    return ok;
}

// The journal of another database (a transaction of its own under way, no sync), put beside
// database: the engine would play it into database at the next opening.
bool otherJournalBeside(const QString& database)
{
    const QString other = TestEnv::makeFolder(QStringLiteral("journalcopy")) + QStringLiteral("other.db");
    QFile::remove(other);
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(other).constData(), &db) == SQLITE_OK && runSql(db, "PRAGMA page_size=4096") &&
              runSql(db, "CREATE TABLE t(x)") &&
              runSql(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) INSERT INTO t SELECT randomblob(3000) FROM n") &&
              runSql(db, "PRAGMA synchronous=OFF") && runSql(db, "BEGIN") && runSql(db, "CREATE TABLE u(y)") &&
              runSql(db, "UPDATE t SET x = randomblob(3000) WHERE rowid % 10 = 0");
    ok = ok && QFile::copy(other + QStringLiteral("-journal"), database + QStringLiteral("-journal"));
    runSql(db, "ROLLBACK");
    sqlite3_close(db);
    return ok;
}

// The journal another work's copy of database left: the copy with its own change saved, then
// another change under way (no sync: the header is valid from the start, as after a kill inside a
// commit), the journal copied in beside database as a sync tool copies it. It holds the other
// work's pages, which played would stand in database's place.
bool anotherWorksJournalBeside(const QString& database, const char* savedChange, const char* killedChange)
{
    const QString other = TestEnv::makeFolder(QStringLiteral("otherwork")) + QFileInfo(database).fileName();
    QFile::remove(other);
    QFile::remove(other + QStringLiteral("-journal"));
    if (!QFile::copy(database, other)) return false;
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(QFile::encodeName(other).constData(), &db) == SQLITE_OK && runSql(db, savedChange) &&
              runSql(db, "PRAGMA synchronous=OFF") && runSql(db, "BEGIN") && runSql(db, killedChange);
    QFile journal(other + QStringLiteral("-journal"));
    ok = ok && journal.open(QIODevice::ReadOnly) && journal.read(1) != QByteArray(1, '\0');
    journal.close();
    ok = ok && QFile::copy(other + QStringLiteral("-journal"), database + QStringLiteral("-journal"));
    runSql(db, "ROLLBACK");
    sqlite3_close(db);
    return ok;
}

// What the whole-file writer leaves beside path when a kill stops it as it puts the file in
// place: its unnamed file linked at "<name>.<six characters>" for the rename, as the framework's
// file saver does, and the process killed there. The name left; empty when none.
QString killedWriterLeftover(const QString& path, const QString& six)
{
    const QString left = path + u'.' + six;
    const pid_t child = ::fork();
    if (child == 0) {
        CWholeFileSave out(path);
        if (out.open(QIODevice::WriteOnly) && out.write("half of a file") > 0 && out.flush()) {
            const QByteArray fd = "/proc/self/fd/" + QByteArray::number(out.handle());
            ::linkat(AT_FDCWD, fd.constData(), AT_FDCWD, QFile::encodeName(left).constData(), AT_SYMLINK_FOLLOW);
        }
        ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return {};
    return QFileInfo(left).isFile() ? QFileInfo(left).fileName() : QString();
}
}  // namespace

// Side files of the engine the work did not write, left beside its photo database at rest: a
// "-wal" another connection wrote is set aside unread and named, and the work opens with its own
// rows; another database's journal, played by the opening, is caught by the whole read: the file
// is named with its backup, and no safety copy is ever taken of the damage.
TEST_F(HeldWorkFiles, SideFilesTheWorkDidNotWriteAreSetAsideOrCaughtBeforeAnyCopy)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString photos = work + QStringLiteral("Photo.mdb");
    const int rows = photoRows();
    ASSERT_GT(rows, 0);

    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(straySideFileBeside(photos));
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("Photo.mdb-wal")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
    EXPECT_FALSE(QFileInfo::exists(photos + QStringLiteral("-wal")));
    EXPECT_TRUE(QFileInfo(photos + QStringLiteral("-wal.stray")).isFile());

    // Another database's journal is never played: set aside unread and named like the "-wal".
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(otherJournalBeside(photos));
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(messages.filter(QStringLiteral("Photo.mdb-journal")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("バックアップ（")).isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(photos + QStringLiteral("-journal.stray")).isFile());
    EXPECT_EQ(photoRows(), rows);
    for (const QString& copy : {QStringLiteral("Backup/SV_Photo.mdb"), QStringLiteral("Backup/OP_Photo.mdb")})
        EXPECT_EQ(photoRowsIn(work + copy), rows) << copy.toStdString() << " holds the damage";

    // A "-wal" put beside it while the work is open: 保存 commits nothing and says so, instead of
    // calling saved what the engine would read back from that file; once it is taken away, 保存
    // goes through.
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_TRUE(straySideFileBeside(photos));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(naming(QStringLiteral("Photo.mdb-wal"), QStringLiteral("変更は保存していません")).size(), 1) << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("-wal")));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRowsIn(work + QStringLiteral("Backup/SV_Photo.mdb")), rows + 1);
    // The same beside the open album file.
    const QString album = work + doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    ASSERT_TRUE(straySideFileBeside(album, "CREATE TABLE stray(x)"));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(naming(QFileInfo(album).fileName() + QStringLiteral("-wal"), QStringLiteral("変更は保存していません")).size(), 1)
        << messages.join(u'|').toStdString();
    ASSERT_TRUE(QFile::remove(album + QStringLiteral("-wal")));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// What stands at the journal's name of a work file at rest that the work's own stopped save did
// not leave: another work's journal of the same file (a sync tool, a copy of its folder), a pipe,
// a folder. The start never plays, waits on or stops at it: it is set aside under its name with
// ".stray" and named, the work opens with its own rows and no backup question, and no safety copy
// holds anything from it. deliver goes past a pipe there as well.
TEST_F(HeldWorkFiles, AJournalTheWorkDidNotLeaveIsSetAsideUnplayedAndStopsNothing)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const int rows = photoRows();
    ASSERT_GT(rows, 1);
    const int pages = doc()->GetPageCount();
    const QString album = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    enum class Kind { OtherWorks, Pipe, Folder };
    const struct {
        const char* name;
        QString file;
        Kind kind;
    } cases[] = {
        {"another work's journal of Photo.mdb", QStringLiteral("Photo.mdb"), Kind::OtherWorks},
        {"a pipe at Photo.mdb's", QStringLiteral("Photo.mdb"), Kind::Pipe},
        {"a folder at Photo.mdb's", QStringLiteral("Photo.mdb"), Kind::Folder},
        {"another work's journal of the album file", album, Kind::OtherWorks},
        {"a pipe at the album file's", album, Kind::Pipe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        const QString path = work + c.file;
        const QString journal = path + QStringLiteral("-journal");
        std::unique_ptr<PipeSentry> pipe;
        switch (c.kind) {
        case Kind::OtherWorks:
            // The other work deleted every other photo and saved (or made a table); a change of
            // them is under way there.
            ASSERT_TRUE(c.file == album ? anotherWorksJournalBeside(path, "CREATE TABLE other_work(x)", "DROP TABLE other_work")
                                        : anotherWorksJournalBeside(path, "DELETE FROM TBL_PHOTO_MAIN WHERE rowid % 2 = 0",
                                                                    "DELETE FROM TBL_PHOTO_MAIN"));
            break;
        case Kind::Pipe:
            pipe = std::make_unique<PipeSentry>(journal);
            ASSERT_TRUE(pipe->made());
            break;
        case Kind::Folder:
            ASSERT_TRUE(QDir().mkdir(journal));
            break;
        }
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_EQ(messages.filter(QFileInfo(journal).fileName() + QStringLiteral(" → ") + QFileInfo(journal).fileName() + QStringLiteral(".stray")).size(), 1)
            << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("バックアップ")).isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(doc()->GetPageCount(), pages);
        if (pipe) EXPECT_FALSE(pipe->opened()) << "the pipe was waited on";
        EXPECT_FALSE(QFileInfo::exists(journal) || QFileInfo(journal).isSymLink());
        for (const QString& copy : {QStringLiteral("Backup/SV_Photo.mdb"), QStringLiteral("Backup/OP_Photo.mdb")})
            EXPECT_EQ(photoRowsIn(work + copy), rows) << copy.toStdString() << " holds what the journal had";
        pipe.reset();
        // Taken away as the user would, so that the next case's is named the same way.
        const QString aside = journal + QStringLiteral(".stray");
        if (QFileInfo(aside).isDir()) QDir(aside).removeRecursively();
        else QFile::remove(aside);
    }
    // deliver on the shut work with a pipe at Photo.mdb's journal: it writes the set, says what it
    // set aside, and never opened the pipe.
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    PipeSentry pipe(work + QStringLiteral("Photo.mdb-journal"));
    ASSERT_TRUE(pipe.made());
    QString output;
    watchdog.arm(QStringLiteral("deliver"), 150);
    const bool delivered = RunTool(QStringLiteral(DELIVER_EXE),
                                   {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, TestEnv::makeFolder(QStringLiteral("delivered"))},
                                   &output);
    watchdog.disarm();
    EXPECT_TRUE(delivered) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Photo.mdb-journal -> Photo.mdb-journal.stray"))) << output.toStdString();
    EXPECT_FALSE(pipe.opened());
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRows(), rows);
}

// The shut work on a medium that takes no writes while its files keep their write bits (a
// write-protected card, a share mounted read-only; here the work's folder mounted read-only over
// itself): the start opens it in the read-only mode with its rows, and never says that the
// album's backup failed; importfolder refuses it saying the medium takes no writes (not that this
// user may not write). Mounted writable again, it opens for writing as before.
TEST_F(HeldWorkFiles, AWorkOnAMediumThatTakesNoWritesOpensReadOnly)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    const QString work = folder();
    const QString shared = QFileInfo(work.chopped(1)).absolutePath();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures-readonly-medium"));
    ASSERT_FALSE(pictures.startsWith(shared + u'/'));
    ASSERT_TRUE(cameraPicture(QSize(320, 240)).save(pictures + QStringLiteral("IMG_0001.JPG"), "JPG"));
    const QByteArray place = QFile::encodeName(shared);
    if (::mount(place.constData(), place.constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no bind mount here: " << std::strerror(errno);
    struct Unmount {
        QByteArray place;
        ~Unmount()
        {
            if (!place.isEmpty()) ::umount2(place.constData(), MNT_DETACH);
        }
    } unmount{place};
    ASSERT_EQ(::mount(nullptr, place.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0) << std::strerror(errno);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(work + QStringLiteral("Photo.mdb")).constData(), &st), 0);
    ASSERT_TRUE(st.st_mode & S_IWUSR) << "the write bits went with the mount";
    ASSERT_NE(::access(QFile::encodeName(work + QStringLiteral("Photo.mdb")).constData(), W_OK), 0);

    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages.filter(QStringLiteral("バックアップに失敗")).isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(doc()->IsReadOnly(), 1);
    EXPECT_EQ(photoRows(), rows);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    QString output;
    EXPECT_NE(ExitCodeOf(QStringLiteral(IMPORTFOLDER_EXE), {QStringLiteral("--program-folder"), TestEnv::programFolder(), work, pictures}, &output), 0);
    EXPECT_TRUE(output.contains(QStringLiteral("takes no writes"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("this user cannot write"))) << output.toStdString();

    ASSERT_EQ(::umount2(place.constData(), 0), 0) << std::strerror(errno);
    unmount.place.clear();
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    EXPECT_EQ(doc()->IsReadOnly(), 0);
    EXPECT_EQ(photoRows(), rows);
}

// A "-wal" the engine took up while the work is open (the file taken away again, the engine's
// "-shm" left beside): 保存 commits nothing and says so. One put beside the file between 保存's
// look and its commit: the save is not called saved and no safety copy is taken of it.
TEST_F(HeldWorkFiles, ASideFileTakenUpOrPutBesideDuringTheSaveIsNeverCalledSaved)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString photos = work + QStringLiteral("Photo.mdb");
    const int rows = photoRows();
    ASSERT_GT(rows, 0);

    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    bool placed = false;
    db::testing::setKillPoint(QStringLiteral("save-before-commit"), [&] { placed = straySideFileBeside(photos); });
    ASSERT_NO_FATAL_FAILURE(save());
    db::testing::setKillPoint({});
    ASSERT_TRUE(placed);
    EXPECT_EQ(naming(QStringLiteral("Photo.mdb-wal"), QStringLiteral("保存は済んでいません")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRowsIn(work + QStringLiteral("Backup/SV_Photo.mdb")), rows) << "a copy was taken of the save";
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("-wal")));

    // Taken up by the engine's next read, then taken away: only its "-shm" and the engine's mode
    // show it.
    ASSERT_NO_FATAL_FAILURE(save());
    ASSERT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    ASSERT_TRUE(straySideFileBeside(photos));
    ASSERT_EQ(photoRows(), 0) << "the engine did not take up the side file";
    ASSERT_TRUE(QFile::remove(photos + QStringLiteral("-wal")));
    ASSERT_NO_FATAL_FAILURE(importPictures(1));
    ASSERT_NO_FATAL_FAILURE(save());
    EXPECT_EQ(messages.filter(QStringLiteral("変更は保存していません")).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(photoRowsIn(work + QStringLiteral("Backup/SV_Photo.mdb")), rows + 1);
}

// What the program's own whole-file writers leave when a kill stops them (a copy under the album
// file's or a database's name and six random letters and digits) is removed by the next start; a
// user's file of a like name stays, a random-looking one too.
TEST_F(HeldWorkFiles, TheStartRemovesWhatItsOwnStoppedWritersLeft)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString album = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    QStringList left;
    for (const QString& name : {album, QStringLiteral("Photo.mdb")}) {
        left << killedWriterLeftover(work + name, QStringLiteral("aB3xYz"));
        ASSERT_FALSE(left.last().isEmpty()) << name.toStdString();
    }
    // A user's copies, made as cp -a makes them (with the files' attributes), of files the
    // program wrote whole, and of a like name.
    QStringList users{album + QStringLiteral(".backup"), QStringLiteral("Photo.mdb.Qw7Er2")};
    for (const QString& pex : QDir(work).entryList({QStringLiteral("*.pex")}, QDir::Files)) users << pex + QStringLiteral(".202612");
    ASSERT_GE(users.size(), 3) << "the album's settings copy";
    for (const QString& name : users) {
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), work + name.section(u'.', 0, -2), work + name});
        ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0) << name.toStdString();
    }
    EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    for (const QString& name : left) EXPECT_FALSE(QFileInfo::exists(work + name)) << name.toStdString();
    for (const QString& name : users) EXPECT_TRUE(QFileInfo(work + name).isFile()) << name.toStdString();
}

// The previous version kept its writers' mark on every file it saved whole (the album file, the
// settings copy): a user's copy of such a file, made with cp -a, carries it. The copy is the
// user's at every start, the second as the first.
TEST_F(HeldWorkFiles, AUsersCopyOfAFileThePreviousVersionSavedIsKeptAtEveryStart)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    QStringList saved{doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix()};
    saved << QDir(work).entryList({QStringLiteral("*.pex")}, QDir::Files);
    ASSERT_EQ(saved.size(), 2) << "the album's settings copy";
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    QStringList copies;
    for (const QString& name : saved) {
        ASSERT_EQ(::setxattr(QFile::encodeName(work + name).constData(), "user.rz.wholefilewriter", "1", 1, 0), 0) << std::strerror(errno);
        copies << name + QStringLiteral(".before");
        QProcess cp;
        cp.start(QStringLiteral("cp"), {QStringLiteral("-a"), work + name, work + copies.last()});
        ASSERT_TRUE(cp.waitForFinished(60000) && cp.exitCode() == 0) << name.toStdString();
    }
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        for (const QString& name : copies) EXPECT_TRUE(QFileInfo(work + name).isFile()) << name.toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    }
}

// A compaction of the opening killed at each of its steps (its copy made, the file moved aside,
// the copy under the name): the next start finishes or undoes it before it looks for the work's
// files, and the work opens as it was without a question.
TEST_F(HeldWorkFiles, ACompactionStoppedBetweenItsRenamesLeavesAWorkThatOpensAsItWas)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString album = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    const int pages = doc()->GetPageCount();
    const int rows = photoRows();
    struct Case {
        QString file;
        const char* point;
    };
    const Case cases[] = {{QStringLiteral("Photo.mdb"), "compaction-after-move-aside"},
                          {QStringLiteral("Construction.mdb"), "compaction-after-copy"},
                          {album, "compaction-after-move-aside"},
                          {album, "compaction-after-rename"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString() + ' ' + c.point);
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        const QString path = work + c.file;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            db::testing::setKillPoint(QString::fromLatin1(c.point) + u':' + c.file);
            try {
                db::compactDatabaseFile(path);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(doc()->GetPageCount(), pages);
        EXPECT_EQ(photoRows(), rows);
        EXPECT_TRUE(QDir(work).entryList({QStringLiteral("*.ORG*"), QStringLiteral("*.NEW*"), QStringLiteral("*.compacting")}, QDir::Files).isEmpty());
    }
}

// Files a user keeps under the names of a compaction's leftovers (an older Photo.mdb as
// "Photo.mdb.ORG", alone or with a "Photo.mdb.NEW"): the start neither deletes them nor puts
// them over the work's file; it keeps them aside and names them, and the work opens with its
// own rows, its safety copy of them.
TEST_F(HeldWorkFiles, AUsersFilesNamedLikeACompactionsLeftoversAreKeptAsideAndNamed)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString photos = work + QStringLiteral("Photo.mdb");
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    // The user's older file: this work's with no photos.
    const QString older = TestEnv::makeFolder(QStringLiteral("older")) + QStringLiteral("Photo.mdb");
    ASSERT_TRUE(QFile::copy(photos, older));
    {
        db::Database d;
        d.open(older);
        d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
    }
    for (const bool withNew : {false, true}) {
        SCOPED_TRACE(withNew ? ".ORG and .NEW" : ".ORG alone");
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        for (const QString& stray : QDir(work).entryList({QStringLiteral("*.stray*")}, QDir::Files)) QFile::remove(work + stray);
        ASSERT_TRUE(QFile::copy(older, photos + QStringLiteral(".ORG")));
        if (withNew) ASSERT_TRUE(QFile::copy(older, photos + QStringLiteral(".NEW")));
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(messages.filter(QStringLiteral("Photo.mdb.ORG → Photo.mdb.ORG.stray")).size(), 1) << messages.join(u'|').toStdString();
        if (withNew) EXPECT_EQ(messages.filter(QStringLiteral("Photo.mdb.NEW → Photo.mdb.NEW.stray")).size(), 1) << messages.join(u'|').toStdString();
        QFile kept(photos + QStringLiteral(".ORG.stray")), user(older);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly) && user.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), user.readAll()) << "the user's file is not as it was";
        EXPECT_EQ(photoRowsIn(work + QStringLiteral("Backup/OP_Photo.mdb")), rows);
    }
}

// A database replaced while the work is open by another work's copy (moved over it) or a link to
// it: 保存 refuses, and the next start keeps its promise: the file is named and its backup
// offered; the safety copies still hold the work's own rows, and taken back, the work has them.
TEST_F(HeldWorkFiles, ADatabaseReplacedWhileOpenIsNamedAtTheNextStartAndNeverCopied)
{
    ASSERT_NO_FATAL_FAILURE(save());
    const QString work = folder();
    const QString photos = work + QStringLiteral("Photo.mdb");
    const int rows = photoRows();
    ASSERT_GT(rows, 0);
    // Another work's Photo.mdb: same tables, no photos.
    const QString other = TestEnv::makeFolder(QStringLiteral("otherwork")) + QStringLiteral("Photo.mdb");
    ASSERT_TRUE(QFile::copy(photos, other));
    {
        db::Database d;
        d.open(other);
        d.execute(QStringLiteral("DELETE FROM TBL_PHOTO_MAIN"));
    }
    struct Case {
        const char* name;
        std::function<bool()> replace;
    };
    const Case cases[] = {
        {"a copy moved over it",
         [&] {
             QFile::remove(photos + QStringLiteral(".in"));
             return QFile::copy(other, photos + QStringLiteral(".in")) && ::rename(QFile::encodeName(photos + QStringLiteral(".in")).constData(), QFile::encodeName(photos).constData()) == 0;
         }},
        {"a link to it", [&] { return QFile::remove(photos) && QFile::link(other, photos); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
        ASSERT_TRUE(c.replace());
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_EQ(naming(QStringLiteral("Photo.mdb"), QStringLiteral("バックアップから戻せます")).size(), 1) << messages.join(u'|').toStdString();
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        for (const QString& copy : {QStringLiteral("Backup/SV_Photo.mdb"), QStringLiteral("Backup/OP_Photo.mdb")})
            EXPECT_EQ(photoRowsIn(work + copy), rows) << copy.toStdString() << " holds another work's rows";
        MessageBoxScript::clearShown();
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        const QStringList named = naming(QStringLiteral("Photo.mdb"), QStringLiteral("置き換えられました"));
        ASSERT_EQ(named.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(named[0].contains(QStringLiteral("バックアップ（"))) << named[0].toStdString();
        // The copy holds the last save: the question's default opens the work on it.
        for (const ShownMessage& m : MessageBoxScript::shown())
            if (m.text == named[0]) EXPECT_EQ(m.defaultButtonIndex(), 0) << "はい is not the default";
        EXPECT_EQ(photoRows(), rows);
        EXPECT_EQ(photoRowsIn(other), 0) << "the other work's file was written";
        // Saved again, the work's own rows are its copies.
        ASSERT_NO_FATAL_FAILURE(save());
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_EQ(photoRowsIn(work + QStringLiteral("Backup/SV_Photo.mdb")), rows);
        for (const QString& damaged : QDir(work).entryList({QStringLiteral("*.damaged*")}, QDir::AllEntries | QDir::System)) QFile::remove(work + damaged);
    }
}

// Another program that has the work open (its lock file removed under it, its databases held):
// a second start names it before it repairs anything from the work's backup folder, which stays.
TEST_F(HeldWorkFiles, ASecondStartPastARemovedLockFileRepairsNothingUnderTheFirst)
{
    const QString work = QDir::cleanPath(folder());
    const QString backup = work + QStringLiteral("$BA$");
    ASSERT_TRUE(QFileInfo(backup).isDir());
    const QString kept = TestEnv::makeFolder(QStringLiteral("ba")) + QStringLiteral("copy");
    copyWorkTree(backup, kept);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    // As the first program leaves it: its backup folder, its lock file gone, its file held.
    copyWorkTree(kept, backup);
    QFile::remove(work + QStringLiteral("/album.pck"));
    DbHolder first;
    ASSERT_TRUE(first.start(work + QStringLiteral("/Photo.mdb"), DbHolder::writerLock(), QStringLiteral("ROLLBACK")));
    EXPECT_FALSE(startOnTheWork());
    EXPECT_EQ(naming(QStringLiteral("Photo.mdb"), kHeld).size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(backup).isDir()) << "the first program's backup folder was used up";
    EXPECT_EQ(first.finish(), QStringLiteral("end 0 ok"));
}

// The album file removed, or replaced by a copy of itself (a new file under its name), while the
// work is open: 保存 refuses to write into it and says so, instead of reporting as saved what went
// into a file nobody finds.
TEST_F(HeldWorkFiles, ASaveRefusesAnAlbumFileRemovedOrReplacedWhileOpen)
{
    const QString name = doc()->GetAlbumItemPath() + doc()->GetAlbumFileSuffix();
    const QString path = folder() + name;
    struct Case {
        const char* name;
        std::function<bool()> replace;
    };
    const Case cases[] = {
        {"removed", [&] { return QFile::remove(path); }},
        {"a copy moved over it",
         [&] {
             QFile::remove(path + QStringLiteral(".in"));
             return QFile::copy(path, path + QStringLiteral(".in")) &&
                    ::rename(QFile::encodeName(path + QStringLiteral(".in")).constData(), QFile::encodeName(path).constData()) == 0;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.replace());
        ASSERT_NO_FATAL_FAILURE(save());
        ASSERT_EQ(naming(name, QStringLiteral("見つかりません")).size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("アルバムの保存に失敗しました。"))) << messages[0].toStdString();
        EXPECT_TRUE(messages.filter(QStringLiteral("保存しました")).isEmpty()) << messages.join(u'|').toStdString();
        // 保存しない puts the album back as it was saved; the next start opens it without a word.
        ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
        EXPECT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(naming(name, QString()).isEmpty()) << messages.join(u'|').toStdString();
    }
}

// The small folder removed between sessions: the list makes every small image it shows again from
// its photo and names them in one message, not as photos that do not read.
TEST_F(HeldWorkFiles, ARemovedSmallFolderIsMadeAgainFromThePhotos)
{
    const QString small = folder() + QStringLiteral("small/");
    const QStringList names = QDir(small).entryList({QStringLiteral("S_*")}, QDir::Files, QDir::Name);
    ASSERT_GE(names.size(), 3);
    ASSERT_NO_FATAL_FAILURE(endWithoutSaving());
    ASSERT_TRUE(QDir(small).removeRecursively());
    ASSERT_TRUE(startOnTheWork()) << messages.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_ONE_TIER));
    CAPhotoViewEx* list = frame()->photoList(0);
    ASSERT_TRUE(list);
    watchdog.arm(QStringLiteral("the list's pictures"), 60);
    for (int r = 0; r < list->count(); ++r) {
        list->scrollToItem(list->item(r));
        EXPECT_TRUE(QTest::qWaitFor([&] { return list->GetRowBitmap(r) != 0; }, 5000)) << "row " << r << " is not drawn";
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return !messages.filter(QStringLiteral("縮小版写真")).isEmpty(); }, 5000));
    watchdog.disarm();
    EXPECT_TRUE(messages.filter(QStringLiteral("写真も読めない")).isEmpty()) << messages.join(u'|').toStdString();
    const QStringList said = messages.filter(QStringLiteral("写真から作り直しました"));
    ASSERT_EQ(said.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_FALSE(said[0].contains(QLatin1String("S_"))) << said[0].toStdString();
    for (int r = 0; r < list->count(); ++r) {
        const QString name = QFileInfo(list->GetRowText(r, 3)).fileName();
        if (!name.startsWith(QLatin1String("S_"))) continue;
        const auto [known, kept] = photoOfSmall(name);
        EXPECT_TRUE(known.startsWith(QLatin1String("IMG_")) && said[0].contains(known)) << name.toStdString();
        EXPECT_TRUE(kept.isEmpty() || !said[0].contains(kept)) << kept.toStdString();
        EXPECT_FALSE(QImage(small + name).isNull()) << name.toStdString();
    }
}
