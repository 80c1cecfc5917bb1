/*
 * Imports a delivered photo set, spread over one or more media, into an album folder as a whole or
 * not at all. RunSetImport notes what the folder holds, readies the lock and the photo file store,
 * makes or opens the databases, and runs the importer with callbacks in place of its windows. Rows
 * go through a local pool installed as the application's, photo files through the store, and one
 * commit at the end settles both. Without that commit the pool is closed first, then the files are
 * put back, and last the entries the run added are removed.
 */
#include "importsetrun.h"

#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "daoresult.h"
#include "dberror.h"
#include "deliveredsetimporter.h"
#include "fileutils.h"
#include "importrun.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "workphotostore.h"
#include "worklock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Used twice: as a folder level above the edition, and joined to the edition as the standard's
// key, so 令和5年3月 gives デジタル写真管理情報基準令和5年3月.
const QString kSetStandardName = QStringLiteral("デジタル写真管理情報基準");

// The album folder's entries before a run: a run that keeps nothing removes what it made there
// (databases, their copies, the small images' folder, the folder itself), so a refused run leaves
// the folder as it found it.
class EntriesBeforeRun {
public:
    // Must be constructed before anything is made in the folder, since whatever is missing from
    // this list counts as the run's own and may be deleted.
    explicit EntriesBeforeRun(const QString& folder)
        : m_folder(folder), m_existed(QFileInfo(folder).isDir())
    {
        // The filter has to match the one in dropMade: a hidden file left out here but listed
        // there would be deleted as new.
        if (m_existed) m_names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    // Compares names only. An entry that was there before stays, even if the run changed it or
    // added files inside it; putting contents back is the file store's part.
    void dropMade() const
    {
        if (!m_existed) {
            QDir(m_folder).removeRecursively();
            return;
        }
        const QDir dir(m_folder);
        for (const QString& name : dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            if (m_names.contains(name)) continue;
            const QString path = dir.filePath(name);
            // isDir follows links, so a link to a folder is sorted out here and only the link is
            // removed, not the contents of its target.
            if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink()) QDir(path).removeRecursively();
            else QFile::remove(path);
        }
    }

private:
    QString m_folder;
    bool m_existed;
    QStringList m_names;
};

// The PHOTO.XML of a medium: <root>/PHOTO/PHOTO.XML.
QString photoXmlOf(const QString& root)
{
    // absolutePath drops a trailing slash: /media/cd1/ gives /media/cd1/PHOTO/PHOTO.XML.
    return QDir(root).absolutePath() + QStringLiteral("/PHOTO/PHOTO.XML");
}
}  // namespace

ImportSetRunResult RunSetImport(const ImportSetRunOptions& o, QTextStream& out)
{
    ImportSetRunResult r;
    if (!StringTable::contains(IDS_DISK_SPACE_SHORT)) RegisterMainProgramStrings();
    if (o.albumFolder.isEmpty() || o.setFolders.isEmpty()) {
        r.error = QStringLiteral("give the album folder and the set folder");
        return r;
    }
    // The closing slash matters, as file names are appended directly (album + "Photo.mdb").
    const QString album = QDir(o.albumFolder).absolutePath() + u'/';
    const QString standardFolder = ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/") + kSetStandardName + u'/' + o.edition;
    const QString standard = kSetStandardName + o.edition;
    const EntriesBeforeRun entries(album);
    // Nothing of a work another program has open is repaired or changed; the lock is given back
    // only after what the run made is gone again.
    CWorkFolderLock lock;
    // A run that was killed is put back before the databases are opened.
    CPhotoSaveAsideStore files;
    r.error = OpenAlbumFolderForRun(album, files, lock, out);
    if (!r.error.isEmpty()) {
        entries.dropMade();
        return r;
    }
    if (CAlbumDatabaseCreator::EnsurePhotoDatabase(album, standardFolder, standard) != 1 || CAlbumDatabaseCreator::EnsureTreeDatabases(album) != 1 ||
        CAlbumDatabaseCreator::EnsureConstructionDatabase(album, standardFolder, standard) != 1) {
        files.ReleaseBackup();
        const QString why = WhyAlbumDatabasesFailed(album, standardFolder, standard);
        // Looked up before dropMade, which may delete a Photo.mdb this run made.
        const bool there = QFileInfo::exists(album + QStringLiteral("Photo.mdb"));
        r.error = QStringLiteral("cannot %1 the album databases (standard %2 in %3)").arg(there ? QStringLiteral("open") : QStringLiteral("make"), standard, standardFolder) +
                  (why.isEmpty() ? QString() : QStringLiteral(": ") + why);
        entries.dropMade();
        return r;
    }
    NameSetAsideFiles(out);
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    CDaoDatabasePool* before = GetApplicationDatabasePool();
    SetApplicationDatabasePool(&pool);
    // Turned true only by a successful commit, so every other way through the block ends in the
    // rollback below.
    bool keep = false;
    {
        // Declared before the store, so it outlives it; the block ends both before the pool is
        // closed.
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
            QStringList shown;
            // The tool has nothing else to offer when asked whether to stop (a medium of a split
            // set that was not given): it stops, and a stopped run is no whole set.
            bool stopped = false;
            // The handler holds references to locals of this block and must be cleared before they
            // go.
            MessageBoxScript::set([&](const ShownMessage& m) {
                out << "message: " << QString(m.text).replace(u'\n', u' ').remove(u'\r') << '\n';
                out.flush();
                shown << m.text;
                const int answer = MessageBoxScript::defaultAnswer(m);
                if (m.text.startsWith(QStringLiteral("納品データ読込み処理を中断します。")) && answer == IDYES) stopped = true;
                return answer;
            });
            DeliveredSetSettings settings;
            settings.albumFolder = album;
            settings.xmlFolder = ProgramFolder() + QStringLiteral("/XML");
            settings.treeTemplateFolder = ProgramFolder() + QStringLiteral("/XML/Tree/Template/");
            settings.registrar.albumFolder = album;
            settings.registrar.fileStore = &files;
            settings.standardDatabaseUsable = store.CheckStandardDatabase() != -1;
            CDeliveredSetImporter importer(&store, settings);
            importer.showProgress = false;
            int medium = 0;
            importer.browse = [&](QString* path) {
                // Hands out the folders in the order given. With two folders the first two calls
                // return 1 and a path; the third finds medium at 2 and returns 2, leaving the path
                // alone.
                if (medium >= o.setFolders.size()) return 2;
                *path = photoXmlOf(o.setFolders.at(medium++));
                return 1;
            };
            importer.chooseStandard = [&](const QList<DeliveredSetStandard>& candidates) {
                // The set may follow another edition than the album; without setEdition the
                // album's is looked for. If no candidate's issueYear matches, the first is taken.
                const QString wanted = o.setEdition.isEmpty() ? o.edition : o.setEdition;
                for (int i = 0; i < candidates.size(); ++i)
                    if (candidates[i].issueYear == wanted) return i;
                return 0;
            };
            importer.showFindings = [&](CCheckResultList& list) {
                for (int n = list.MoveFirst(); n > 0; n = list.MoveNext()) {
                    const CheckResultRow& row = list.CurrentRow();
                    const QString line = QStringList{row.Place, row.PhotoTitle, row.Item, row.Content}.join(u'|');
                    r.findingTexts << line;
                    out << "finding: " << line << '\n';
                }
            };
            const int result = importer.Run(0);
            MessageBoxScript::clear();
            // Read before the save, so the closing line shows these counts even when the rows are
            // then rolled back; r.ok tells whether they were kept.
            r.photos = importer.ImportedPhotoCount();
            r.findings = importer.Findings().GetCount();
            r.standard = importer.ChosenStandard().displayName().trimmed();
            // Only a whole import is kept: a chosen standard and no failure.
            r.ok = result == 1 && !stopped && !importer.ChosenStandard().photoDtdPath.isEmpty();
            // When every given folder has been handed out, the stop is put down to a missing
            // medium: one folder given for a set of two leaves medium at 1, equal to the size.
            if (stopped && medium >= o.setFolders.size())
                r.error = QStringLiteral("the set is split over more media than were given (%1); nothing was saved").arg(o.setFolders.size());
            else if (stopped)
                r.error = QStringLiteral("the import was stopped; nothing was saved");
            // With no reason of its own, the run reports the last message shown, put on one line.
            if (!r.ok && r.error.isEmpty())
                r.error = shown.isEmpty() ? QStringLiteral("nothing was imported") : QString(shown.last()).remove(u'\r').replace(u'\n', u' ');
            if (r.ok) {
                const int saved = pool.CommitAndSettle(files);
                if (saved != DAO_OK) {
                    r.ok = false;
                    // The engine's own words only when the disk is not the cause.
                    const QString full = FullDiskOf(album);
                    // Either sign is enough, the engine's error number or the room left. The disk
                    // may have room again by now, so full can be empty and the words without a
                    // byte count are used.
                    r.error = pool.LastErrorNumber() == db::ErrDiskFull || !full.isEmpty()
                                  ? QStringLiteral("the save failed: ") + (full.isEmpty() ? QStringLiteral("the disk of %1 is full").arg(album) : full)
                                  : QStringLiteral("the save failed: %1").arg(pool.LastError());
                } else {
                    keep = true;
                }
            }
        }
        store.SetAlbumSide(nullptr);
    }
    SetApplicationDatabasePool(before);
    pool.CloseAll();  // rolls back what was not saved
    // The restore comes after CloseAll, when the pool no longer holds the databases open. If it
    // fails, dropMade is skipped, so nothing more is removed from a folder the next run has yet to
    // put back.
    if (keep) files.ReleaseBackup();
    else if (files.RestoreBackup() != 1) r.error += QStringLiteral("; the album folder could not be put back yet (the next run does it)");
    else entries.dropMade();
    out << QStringLiteral("photos %1, findings %2").arg(QString::number(r.photos), QString::number(r.findings)) << '\n';
    out.flush();
    return r;
}
