#include "importrun.h"
#include "regularfile.h"
#include "fileutils.h"
#include "argtext.h"

#include "albumdatabasecreator.h"
#include "compaction.h"
#include "daodatabasepool.h"
#include "databasefilecheck.h"
#include "database.h"
#include "dberror.h"
#include "folderimporter.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "svgpreviewdlg.h"
#include "workphotostore.h"
#include "worklock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {
const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
const QString kCopyFailed = QStringLiteral("ファイルのコピーに失敗しました。");

qint64 freeBytes(const QString& folder)
{
    const QStorageInfo disk(folder);
    return disk.isValid() ? disk.bytesAvailable() : -1;
}
}  // namespace

QString OpenAlbumFolderForRun(const QString& album, CPhotoSaveAsideStore& files, CWorkFolderLock& lock, QTextStream& out)
{
    if (const QString refused = lock.Take(album); !refused.isEmpty()) return refused;
    // Before the first write, as the program's opening does: a run stopped from here on leaves
    // files the next start reads whole, never ones it takes for replaced.
    LetGoOfFilesLeftWhole(album);
    // The run imports and commits all the same: the user hears that no safety copy is taken.
    if (const QString backup = UnwritableBackupNote(album); !backup.isEmpty()) {
        out << "message: " << backup << "取り込みますが、バックアップ（Backup フォルダのコピー）は作れません。\n";
        out.flush();
    }
    if (!MakeWorkFolder(album + QStringLiteral("small"))) return QStringLiteral("cannot make the album folder %1").arg(album);
    if (const QString refused = lock.Take(album); !refused.isEmpty()) return refused;
    // The store keeps the album's own database file with its saved state; a bare data folder
    // gets an empty one to keep.
    if (QDir(album).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty()) {
        CreateRegularFile(album + QStringLiteral("album.ZAZOREDOZI"));
    }
    if (CDaoDatabasePool::OpenFileStore(files, album) == 1) {
        if (files.RestoredLeftover()) {
            out << "message: 前回の作業は保存されずに終了しました。最後に保存した後の変更は反映されていません。最後に保存した状態に取り込みます。\n";
            out.flush();
        }
        // Every file of the work judged as the program's start judges it, before anything is
        // written into it: an index mended (and said), a file that cannot be used refused whole.
        QStringList mended;
        const QString refused = JudgeWorkFilesBeforeWriting(album, &mended);
        for (const QString& note : std::as_const(mended)) out << "message: " << note << '\n';
        out.flush();
        if (refused.isEmpty()) return {};
        if (files.IsBackupActive()) files.ReleaseBackup();
        return refused + QStringLiteral(" Nothing was changed.");
    }
    // Putting back a run that failed needs room for the database copies: a full disk is the
    // likely cause, and what the user can mend.
    const qint64 room = freeBytes(album);
    if (room >= 0 && room < (16 << 20))
        return QStringLiteral("cannot start the photo file store beside %1: the disk is full (%2 bytes free)").arg(album, QString::number(room));
    return QStringLiteral("cannot start the photo file store beside %1").arg(album);
}

QString FullDiskOf(const QString& album)
{
    if (DiskFullNote(album).isEmpty()) return {};
    return QStringLiteral("the disk of %1 is full (%2 bytes free)").arg(album, QString::number(QStorageInfo(album).bytesAvailable()));
}

// A medium that takes no writes (a write-protected card, a share mounted read-only) refuses every
// user alike, whatever the files' write bits say: said so, not as a right this user lacks.
QString ReadOnlyMediumOf(const QString& album)
{
    struct statvfs medium {};
    if (::statvfs(QFile::encodeName(album).constData(), &medium) != 0 || !(medium.f_flag & ST_RDONLY)) return {};
    return QStringLiteral("the medium of %1 takes no writes (it is write-protected or mounted read-only)").arg(album);
}

QString WhyAlbumDatabasesFailed(const QString& album, const QString& standardFolder, const QString& standard)
{
    if (const QString full = FullDiskOf(album); !full.isEmpty()) return full;
    if (const QString medium = ReadOnlyMediumOf(album); !medium.isEmpty()) return medium;
    const QString items = standardFolder + u'/' + standard + QStringLiteral(".MDB");
    if (::access(QFile::encodeName(items).constData(), R_OK) != 0) return QStringLiteral("the standard's item database %1 cannot be read").arg(items);
    if (::access(QFile::encodeName(album).constData(), W_OK | X_OK) != 0) return QStringLiteral("this user cannot write in %1").arg(album);
    QStringList unwritable;
    for (const QString& name : QDir(album).entryList({QStringLiteral("*.mdb")}, QDir::Files))
        if (IsWorkDatabaseName(name) && ::access(QFile::encodeName(album + name).constData(), W_OK) != 0) unwritable << name;
    if (!unwritable.isEmpty()) return QStringLiteral("this user cannot write %1 in %2").arg(unwritable.join(QStringLiteral(", ")), album);
    return {};
}

void NameSetAsideFiles(QTextStream& out)
{
    const QStringList moved = db::takeSetAsideSideFiles();
    if (moved.isEmpty()) return;
    out << "message: この工事のフォルダに、この工事のものではないファイルがありました。使わずに、名前を変えて残しました。 "
        << QString(moved.join(QStringLiteral(", "))).replace(QStringLiteral(" -> "), QStringLiteral(" → ")) << '\n';
    out.flush();
}

ImportRunResult RunFolderImport(const ImportRunOptions& o, QTextStream& out)
{
    ImportRunResult r;
    // The messages the import shows by number (the disk-space one among them).
    if (!StringTable::contains(IDS_DISK_SPACE_SHORT)) RegisterMainProgramStrings();
    if (o.albumFolder.isEmpty()) {
        r.error = QStringLiteral("no album folder given");
        return r;
    }
    QString album = QDir(o.albumFolder).absolutePath() + u'/';
    // Nothing of a work another program has open is repaired or changed.
    CWorkFolderLock lock;
    r.error = lock.Take(album);
    if (!r.error.isEmpty()) return r;
    // A compaction stopped between its renames leaves the album's photo database aside: it is
    // put back before the folder is judged, as every opening does.
    try {
        db::recoverCompaction(album + QStringLiteral("Photo.mdb"));
    } catch (...) {
    }
    if (!o.makeAlbum && !QFileInfo::exists(album + QStringLiteral("Photo.mdb"))) {
        r.error = QStringLiteral("the folder %1 holds no album (Photo.mdb); give --new-album to make one there").arg(album);
        return r;
    }
    const QString standardFolder = ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + o.edition;
    const QString standard = kStandardName + o.edition;
    // Databases of the work this user cannot write (another's, without the group's write right):
    // refused before anything is made, as the program's start opens such a work for reading; no
    // copies are left that only their owner could take away.
    if (const QString medium = ReadOnlyMediumOf(album); !medium.isEmpty()) {
        r.error = medium + QStringLiteral("; nothing was changed");
        return r;
    }
    QStringList unwritable, notes;
    for (const QString& name : QDir(album).entryList({QStringLiteral("*.mdb")}, QDir::Files | QDir::NoSymLinks, QDir::Name))
        if (const QString note = IsWorkDatabaseName(name) ? UnwritableNote(album + name) : QString(); !note.isEmpty()) {
            unwritable << name;
            notes << note;
        }
    if (!unwritable.isEmpty()) {
        r.error = QStringLiteral("this user cannot write %1 in %2; nothing was changed: %3").arg(unwritable.join(QStringLiteral(", ")), album, notes.join(u' '));
        return r;
    }
    // The file store first: a run that was killed is put back to its last save before the
    // databases are opened.
    CPhotoSaveAsideStore files;
    r.error = OpenAlbumFolderForRun(album, files, lock, out);
    if (!r.error.isEmpty()) return r;
    if (CAlbumDatabaseCreator::EnsurePhotoDatabase(album, standardFolder, standard) != 1 || CAlbumDatabaseCreator::EnsureTreeDatabases(album) != 1) {
        const QString why = WhyAlbumDatabasesFailed(album, standardFolder, standard);
        r.error = QStringLiteral("cannot make the album databases (standard %1 in %2)").arg(standard, standardFolder) +
                  (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        return r;
    }
    NameSetAsideFiles(out);
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    bool restoreFiles = false;  // a save failed: the files go back with the rows
    CDaoDatabasePool* before = GetApplicationDatabasePool();
    SetApplicationDatabasePool(&pool);
    {
        CHeadlessAlbumSide side;
        side.prefix = o.prefix;
        side.store = &files;
        CWorkPhotoStore store;
        store.SetStandardFolder(standardFolder);
        store.SetStandardKey(standard);
        if (store.LoadDefinitions() != 0) {
            r.error = store.LastLoadError();
        } else {
            store.SetDataFolder(album);
            store.SetAlbumSide(&side);
            // A copy refused for want of room says so, and where.
            bool roomShort = false;
            MessageBoxScript::set([&](const ShownMessage& m) {
                if (!(m.buttons() == MB_YESNO && m.text.startsWith(QStringLiteral("フォルダ「"))))
                    out << "message: " << QString(m.text).replace(u'\n', u' ') << '\n';
                if (m.text == kCopyFailed || m.text.startsWith(StringTable::text(IDS_DISK_SPACE_SHORT))) roomShort = true;
                return m.buttons() == MB_YESNO ? (m.text == QStringLiteral("中断しますか？") ? IDNO : IDYES) : IDOK;
            });
            RegistrarSettings settings;
            settings.albumFolder = album;
            CFolderImporter importer(&store, settings);
            importer.prefetch = o.prefetch >= 0 ? o.prefetch : qMax(0, QThread::idealThreadCount() - 1) * 2;
            importer.Registrar().askDuplicate = [](const DuplicateQuestion&, int*) { return 2; };
            importer.onFile = [&](const QString& path, CFolderImporter::Outcome outcome, const QString& why) {
                if (outcome == CFolderImporter::Outcome::Imported) ++r.imported;
                else if (outcome == CFolderImporter::Outcome::Skipped) ++r.skipped;
                else ++r.refused;
                // The outcome in the tool's word, why in the user's (as the program's summary says it).
                if (!o.quiet) out << path << ": " << CFolderImporter::OutcomeWord(outcome) << ": " << why << '\n';
                if (roomShort) {
                    roomShort = false;
                    const qint64 size = QFileInfo(path).size();
                    const qint64 room = freeBytes(album);
                    if (room >= 0 && room < size + (64 << 10))
                        out << QStringLiteral("disk full: %1 has %2 bytes free, %3 needs %4")
                                   .arg(album, QString::number(room), QFileInfo(path).fileName(), QString::number(size))
                            << '\n';
                }
                out.flush();  // a watcher sees every file as it is done
            };
            // Every save is checked. A failed one stops the walk; what it did not save is
            // rolled back below, the photo files with it.
            int savedImported = 0;
            int saveResult = DAO_OK;
            auto save = [&] {
                if (saveResult != DAO_OK) return;
                saveResult = pool.CommitAndSettle(files);
                if (saveResult == DAO_OK) {
                    savedImported = r.imported;
                    return;
                }
                importer.cancelled = true;
                if (saveResult == DAO_FILE_STORE_FAILED) r.error = pool.LastError();
                // After the engine rolled back on a full disk, the commit only says that no
                // transaction is active: the room left tells the cause.
                else if (pool.LastErrorNumber() == db::ErrDiskFull || !DiskFullNote(album).isEmpty())
                    r.error = QStringLiteral("the save failed: the disk of %1 is full (%2 bytes free)").arg(album, QString::number(freeBytes(album)));
                else r.error = QStringLiteral("the save failed: %1").arg(pool.LastError());
                out << "save failed: " << r.error << '\n';
                out.flush();
            };
            if (o.saveEveryFolder) importer.onFolderDone = save;
            // The last save comes before the closing message, which then tells the truth.
            bool saved = false;
            importer.onRunEnd = [&] {
                // The drawings' small images drawn from their own text, as フォルダ取込 draws them
                // in its window: a drawing (whatever its name) keeps no icon for a small image.
                QStringList copied;
                importer.Registrar().CopyImportedList(copied);
                for (const SvgPreviewJob& job : SvgPreviewJobsOf(copied))
                    if (!SaveSvgPreview(job, &files, nullptr)) out << job.svgPath << ": " << QStringLiteral("図面の縮小画像を作成できませんでした") << '\n';
                save();
                saved = true;
            };
            CategoryFolderValues root{-1, {}};
            r.ok = importer.Import(o.pictureFolder, root, false);
            if (!saved) save();
            MessageBoxScript::clear();
            if (saveResult != DAO_OK) {
                r.ok = false;
                const int unsaved = r.imported - savedImported;
                r.imported = savedImported;
                if (saveResult == DAO_FAILED) {
                    restoreFiles = true;
                    r.error += QStringLiteral("; %1 imported photos were not kept").arg(unsaved);
                }
            } else if (!r.ok && r.error.isEmpty()) {
                const QString full = DiskFullNote(album);
                r.error = full.isEmpty() ? QStringLiteral("the import ended early") : QStringLiteral("the import ended early: ") + full;
            }
        }
        store.SetAlbumSide(nullptr);
    }
    SetApplicationDatabasePool(before);
    pool.CloseAll();  // rolls back what was not saved
    if (!restoreFiles) files.ReleaseBackup();
    else if (files.RestoreBackup() != 1) r.error += QStringLiteral("; the album folder could not be put back yet (the next run does it)");
    out << QStringLiteral("imported %1, skipped %2, refused %3").arg(rz::argText(r.imported), rz::argText(r.skipped), rz::argText(r.refused)) << '\n';
    out.flush();
    return r;
}
