// Damaged and unusable albums through the document, on the real sample album: an album database
// that is not whole, a frame whose layout the album no longer holds, an album held by another
// process, and an album that cannot be made writable. Each gets its message (or opens as the
// document says it must), and the files of the book's shared folder keep their bytes (their rows,
// for the work databases that every opening compacts).
#include "albumset.h"
#include "albumsettingsfile.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "samplebook.h"
#include "stringtable.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"
#include "albumpageindex.h"
#include "albumpagestore.h"
#include "qstringprint.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

#include <fcntl.h>
#include <linux/fs.h>
#include <sqlite3.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace damaged {

struct App : CAppContext {
    int answer = -16;
    QList<int> asked;
    int readOnly = -1;
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
    void SetReadOnlyMode(int flag) override { readOnly = flag; }
    int AskIndexClose(const QString&, int mode) override
    {
        asked.append(mode);
        return answer;
    }
};

// The rows of every table of a database, in a stable order: what a compaction keeps.
QByteArray rowsOf(const QString& file)
{
    sqlite3* db = nullptr;
    QCryptographicHash hash(QCryptographicHash::Md5);
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        QStringList tables;
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        for (const QString& t : tables) {
            hash.addData(t.toUtf8());
            sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8().constData(), -1, &st, nullptr);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    hash.addData(QByteArray::number(sqlite3_column_type(st, i)));
                    hash.addData(QByteArray(reinterpret_cast<const char*>(sqlite3_column_blob(st, i)), sqlite3_column_bytes(st, i)));
                }
            sqlite3_finalize(st);
        }
    }
    sqlite3_close(db);
    return hash.result().toHex();
}

// Every file below a folder with a digest of its bytes; with `rows`, a database's digest is
// that of its rows, so that the compaction the work databases get at their first opening (the
// same rows in new bytes) is not taken for a change.
using Files = QMap<QString, QByteArray>;
Files filesBelow(const QString& folder, bool rows = false)
{
    Files out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            out.insert(path.mid(folder.size()), "unreadable");
            continue;
        }
        const QByteArray bytes = f.readAll();
        out.insert(path.mid(folder.size()), rows && bytes.startsWith(QByteArrayLiteral("SQLite format 3"))
                                                ? rowsOf(path)
                                                : QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    }
    return out;
}

void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else QFile::copy(src, dst);
    }
}

// The files added, removed or changed since `before`.
QStringList changedSince(const Files& before, const QString& folder, bool rows = false)
{
    const Files after = filesBelow(folder, rows);
    QStringList out;
    for (auto it = before.begin(); it != before.end(); ++it)
        if (after.value(it.key()) != it.value()) out << it.key();
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!before.contains(it.key())) out << it.key();
    return out;
}

// Without the copies that every opening takes of the databases it opens ("Backup/OP_...").
QStringList withoutOpeningCopies(QStringList files)
{
    files.removeIf([](const QString& f) { return f.contains(QLatin1String("/Backup/OP_")); });
    return files;
}

QStringList shown() { return MessageBoxScript::shownTexts(); }

void sql(const QString& file, const QString& statement)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(file).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, statement.toUtf8().constData(), nullptr, nullptr, &error);
    const QString message = error ? QString::fromUtf8(error) : QString();
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message.toStdString();
}

// The file system's immutable flag: what read-only media are to this program, and what root
// cannot write through either. false when the file system has no such flag.
bool setImmutable(const QString& path, bool on)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

class DamagedAlbum : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        SampleBook made;
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(6, &made, QStringLiteral("工事D")));
        info = made.infoFile;
        folder = info.chopped(4);
        shared = QFileInfo(info).absolutePath();
        database = folder + QStringLiteral("/ALBUM00.ZAZOREDOZI");
        ZaVESetMenuRegPath(made.launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&app);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
    }
    void TearDown() override
    {
        doc.reset();
        for (const QString& path : immutable) setImmutable(path, false);
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        MessageBoxScript::clear();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }
    // The folder tree (or the file) made read-only the way read-only media are: no write
    // permission, and the immutable flag that root respects too.
    bool makeReadOnly(const QString& path)
    {
        QList<QString> paths{path};
        if (QFileInfo(path).isDir()) {
            QDirIterator it(path, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
            while (it.hasNext()) paths.append(it.next());
        }
        for (const QString& p : paths) {
            QFile::setPermissions(p, QFile::permissions(p) & ~(QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther));
            if (!setImmutable(p, true)) return false;
            immutable.append(p);
        }
        return true;
    }
public:
    CVidavuDoc* open()
    {
        doc = std::make_unique<CVidavuDoc>();
        return doc->OnOpenDocument(info) ? doc.get() : nullptr;
    }

    QString info, folder, shared, database;
    CDaoDatabasePool pool;
    App app;
    std::unique_ptr<CVidavuDoc> doc;
    QStringList immutable;
};

}  // namespace damaged

using damaged::DamagedAlbum;

// An album database that is not whole is refused with the open failure, before anything of the
// album is changed: not the database (which the opening must not repair into an empty album),
// not the folder, not the lock.
TEST_F(DamagedAlbum, AnAlbumDatabaseThatIsNotWholeIsRefusedAndLeftAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(DamagedAlbum&)> damage;
    };
    const Case cases[] = {
        {"cut to its first half",
         [](DamagedAlbum& t) {
             QFile f(t.database);
             f.resize(f.size() / 2);
         }},
        {"empty file", [](DamagedAlbum& t) { QFile(t.database).resize(0); }},
    };
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    damaged::copyTree(shared, pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        damaged::copyTree(pristine, shared);
        c.damage(*this);
        const auto before = damaged::filesBelow(shared);
        MessageBoxScript::clearShown();
        EXPECT_EQ(open(), nullptr);
        // One message, naming the file (no safety copy of it exists yet).
        const QStringList said = damaged::shown();
        ASSERT_EQ(said.size(), 1) << said.join(u'|').toStdString();
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("「%1」を読み込めません。").arg(QFileInfo(database).fileName()))) << said[0].toStdString();
        EXPECT_TRUE(doc->GetAlbumFolder().isEmpty());
        EXPECT_FALSE(doc->IsAlbumLocked());
        EXPECT_EQ(damaged::changedSince(before, shared), QStringList());
        doc.reset();
        pool.CloseAll();
    }
}

// The settings copy inside the album folder goes back over the information file only when it
// reads whole: a damaged copy leaves the good file as it is and the album opens on it.
TEST_F(DamagedAlbum, ADamagedSettingsCopyNeverReplacesTheGoodInformationFile)
{
    const QString copy = folder + QStringLiteral("/") + QFileInfo(folder).fileName() + QStringLiteral(".pex");
    AlbumSettings good;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(info, &good), CAlbumSettingsFile::Ok);
    good.currentPage = 3;
    ASSERT_EQ(CAlbumSettingsFile::WriteFile(info, good), CAlbumSettingsFile::Ok);
    AlbumSettings moved = good;
    moved.currentPage = 2;
    const QString valid = TestEnv::makeFolder(QStringLiteral("valid")) + QStringLiteral("copy.pex");
    ASSERT_EQ(CAlbumSettingsFile::WriteFile(valid, moved), CAlbumSettingsFile::Ok);
    QByteArray validBytes;
    {
        QFile f(valid);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        validBytes = f.readAll();
    }
    QFile outer(info);
    ASSERT_TRUE(outer.open(QIODevice::ReadOnly));
    const QByteArray goodBytes = outer.readAll();
    outer.close();
    ASSERT_FALSE(goodBytes.isEmpty());
    struct Case {
        const char* name;
        QByteArray copyBytes;
        QByteArray infoAfter;
    } const cases[] = {
        {"not a settings file", QByteArray("garbage, not a settings file"), goodBytes},
        {"cut inside its first section", validBytes.left(10), goodBytes},
        {"empty", QByteArray(), goodBytes},
        {"whole and different: put back", validBytes, validBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(info);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(goodBytes);
        }
        {
            QFile f(copy);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.copyBytes);
        }
        MessageBoxScript::clearShown();
        EXPECT_NE(open(), nullptr);
        // Each case ends as a stopped run does (the document dropped unsaved); the next opening
        // says so, and nothing else.
        QStringList said = damaged::shown();
        said.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("前回の作業は保存されずに終了しました。")); });
        EXPECT_EQ(said, QStringList());
        QFile after(info);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), c.infoAfter);
        doc.reset();
        pool.CloseAll();
    }
}

// An album of the work named in "Changer.dat" whose database is gone: the work's album still
// opens, on the master album, and the message names the missing one.
TEST_F(DamagedAlbum, AMissingAlbumOfTheWorkOpensTheMasterAlbumAndIsNamed)
{
    CAlbumSet set;
    ASSERT_EQ(set.AddEntry(QStringLiteral("第二工区"), 0, 1), 1);
    set.SetCurrentAlbum(1);
    ASSERT_EQ(set.Save(folder), 1);
    ASSERT_FALSE(QFileInfo::exists(folder + QStringLiteral("/ALBUM00.PA001")));
    MessageBoxScript::clearShown();
    CVidavuDoc* opened = open();
    ASSERT_NE(opened, nullptr) << damaged::shown().join(u'|').toStdString();
    EXPECT_EQ(damaged::shown(),
              QStringList{QStringLiteral("アルバム「第二工区」のファイルが見つかりません。マスターアルバムを開きます。")});
    EXPECT_EQ(opened->GetAlbumSet()->GetCurrentAlbumId(), 0);
    EXPECT_EQ(opened->GetAlbumSet()->GetAlbumCount(), 2) << "the entry stays";
    EXPECT_EQ(opened->GetPageCount(), 2);
}

// A frame whose layout row the album no longer holds: the album opens (no message), every
// frame stays in the album and on a page, and closing it leaves the files as they were (the
// opening changed nothing: nothing is asked or put back).
TEST_F(DamagedAlbum, AFrameWhoseLayoutIsGoneKeepsItsPlaceAndClosingChangesNothing)
{
    struct Case {
        const char* name;
        const char* statement;
    };
    const Case cases[] = {
        {"the album's only layout gone", "DELETE FROM \"レイアウト\""},
        {"one frame names a layout the album does not hold", "UPDATE \"アルバムフレーム\" SET \"レイアウトコード\" = 999 WHERE \"フレーム№\" = 3"},
    };
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    damaged::copyTree(shared, pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(shared).removeRecursively();
        damaged::copyTree(pristine, shared);
        damaged::sql(database, QString::fromUtf8(c.statement));
        const auto before = damaged::filesBelow(shared, true);
        MessageBoxScript::clearShown();
        CVidavuDoc* d = open();
        ASSERT_NE(d, nullptr) << damaged::shown().join(u'|').toStdString();
        EXPECT_TRUE(damaged::shown().isEmpty()) << damaged::shown().join(u'|').toStdString();
        CAlbumPageStore* pages = d->GetPageStore();
        for (qint32 frame = 1; frame <= 6; ++frame) {
            EXPECT_GE(pages->IndexOfItem(frame), 0) << frame;
            EXPECT_GE(d->GetPageIndex()->FindPageOfItem(frame), 1) << frame;
            qint32 linked = 0;
            EXPECT_TRUE(pages->GetXmlId(frame, linked) && linked > 0) << frame;
        }
        app.answer = -16;
        app.asked.clear();
        EXPECT_TRUE(d->SaveModified());
        EXPECT_TRUE(app.asked.isEmpty());
        doc.reset();
        pool.CloseAll();
        // Only what every opening and close writes: the opening copies of the databases and the
        // note of the files left whole.
        EXPECT_EQ(damaged::withoutOpeningCopies(damaged::changedSince(before, shared, true)),
                  (QStringList{QStringLiteral("/Velmora/Backup/LEFTWHOLE.TXT")}));
    }
}

// An album that another process holds (its lock file locked there) is refused with 62572 and
// nothing of it changes; once that process has ended the album opens.
TEST_F(DamagedAlbum, AnAlbumHeldByAnotherProcessIsRefusedAndLeftAsItWas)
{
    QProcess holder;
    holder.setProcessChannelMode(QProcess::MergedChannels);
    holder.start(QStringLiteral("flock"), {folder + QStringLiteral("/album.pck"), QStringLiteral("-c"), QStringLiteral("echo held; read line")});
    ASSERT_TRUE(holder.waitForStarted());
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    ASSERT_EQ(holder.readAll().trimmed(), QByteArray("held"));
    const auto before = damaged::filesBelow(shared);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(damaged::shown(), QStringList{StringTable::text(IDS_ALBUM_IN_USE)});
    EXPECT_TRUE(doc->GetAlbumFolder().isEmpty());
    EXPECT_FALSE(doc->IsAlbumLocked());
    EXPECT_FALSE(QFileInfo(folder + QStringLiteral("$BA$")).exists());
    EXPECT_EQ(damaged::changedSince(before, shared), QStringList());

    holder.write("\n");
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    MessageBoxScript::clearShown();
    ASSERT_NE(open(), nullptr) << damaged::shown().join(u'|').toStdString();
}

// An album that cannot be made writable (read-only media, or a read-only information file)
// opens read-only: the application hears so, the album is not modified, the close asks nothing,
// a save and an auto-save write nothing, and no file of it changes.
TEST_F(DamagedAlbum, AnAlbumThatCannotBeMadeWritableOpensReadOnlyAndIsNeverWritten)
{
    struct Case {
        const char* name;
        bool wholeAlbum;
    };
    const Case cases[] = {{"album on read-only media", true}, {"information file read-only", false}};
    const QString pristine = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("pristine")));
    damaged::copyTree(shared, pristine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& path : immutable) damaged::setImmutable(path, false);
        immutable.clear();
        QDir(shared).removeRecursively();
        damaged::copyTree(pristine, shared);
        const auto before = damaged::filesBelow(shared, true);
        if (!(c.wholeAlbum ? makeReadOnly(folder) && makeReadOnly(info) : makeReadOnly(info)))
            GTEST_SKIP() << "the file system has no immutable flag";
        MessageBoxScript::clearShown();
        app.readOnly = -1;
        app.asked.clear();
        CVidavuDoc* d = open();
        ASSERT_NE(d, nullptr) << damaged::shown().join(u'|').toStdString();
        EXPECT_TRUE(damaged::shown().isEmpty()) << damaged::shown().join(u'|').toStdString();
        EXPECT_EQ(app.readOnly, 1);
        EXPECT_TRUE(d->IsReadOnly());
        EXPECT_FALSE(d->IsModified());
        EXPECT_EQ(d->GetPageCount(), 2);
        EXPECT_EQ(d->GetPageStore()->GetItemCount(), 6);
        EXPECT_FALSE(QFileInfo(folder + QStringLiteral("$BA$")).exists());
        EXPECT_EQ(d->SaveAlbum(info), 0);
        EXPECT_EQ(d->AutoSave(), 0);
        EXPECT_TRUE(d->SaveModified());
        EXPECT_TRUE(app.asked.isEmpty());
        EXPECT_FALSE(d->IsAlbumLocked());
        doc.reset();
        pool.CloseAll();
        EXPECT_TRUE(damaged::shown().isEmpty()) << damaged::shown().join(u'|').toStdString();
        // The opening copies go where the folder can be written to, as for every album (the
        // databases' rows stay).
        EXPECT_EQ(damaged::withoutOpeningCopies(damaged::changedSince(before, shared, true)), QStringList());
    }
}
