// The album document: the work's database files read whole before the album opens on them; a
// damaged one is named with its reason, and its safety copy is offered in its place.
#include "vidavudoc.h"

#include "albumsettingsfile.h"

#include "albumdatabasecreator.h"

#include "clsquorlan.h"
#include "connection.h"
#include "daodatabasepool.h"
#include "database.h"
#include "databasefilecheck.h"
#include "fileutils.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "regularfile.h"
#include "resourcestrings.h"
#include "stringtable.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

#include <sqlite3.h>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Why what stands at path is no file of the work to open (one sentence); empty for a file.
QString notAFileReason(const QString& path)
{
    const QByteArray p = QFile::encodeName(path);
    struct stat st;
    if (::lstat(p.constData(), &st) != 0) return QStringLiteral("ファイルがありません。");
    const bool link = S_ISLNK(st.st_mode);
    if (link && ::stat(p.constData(), &st) != 0) return QStringLiteral("リンク先のファイルがありません。");
    // Another work's file linked in is never opened as this work's.
    if (S_ISREG(st.st_mode) && link && !IsInsideFolder(path, QFileInfo(path).absolutePath()))
        return QStringLiteral("フォルダの外にあるファイルへのリンクです。");
    if (S_ISREG(st.st_mode)) return {};
    if (S_ISDIR(st.st_mode)) return QStringLiteral("ファイルではなく、フォルダがあります。");
    return QStringLiteral("通常のファイルではありません。");
}

// The databases the work had: their safety copies in "Backup" name them ("SV_" after a save,
// "OP_" at an opening), and so does anything else of that name in the folder (a folder, a pipe,
// a link whose file is gone). Only the work's own databases: a copy in "Backup" of a user's file
// (an earlier build took one) never makes that file the work's.
QStringList databasesTheWorkHad(const QString& folder)
{
    QStringList names;
    WaitForSafetyCopies();
    const QDir backup(QDir(folder).filePath(QStringLiteral("Backup")));
    for (const QString& copy : backup.entryList({QStringLiteral("SV_*.mdb"), QStringLiteral("OP_*.mdb")}, QDir::Files))
        if (IsWorkDatabaseName(copy.mid(3)) && !names.contains(copy.mid(3))) names << copy.mid(3);
    // The folder holds every photo of the work: its names are read with no status call for each.
    for (const QString& name : FolderEntryNames(folder, IsWorkDatabaseName))
        if (!names.contains(name)) names << name;
    names.sort();
    return names;
}
// The work's own subfolders that are links: each set aside; the work makes its own folder anew
// (the small images again from the photos). False when a link could not be set aside (the work
// does not open then).
bool setAsideLinkedSubfolders(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : {QStringLiteral("Backup"), QStringLiteral("small"), QStringLiteral("textDraw"), QStringLiteral("_$UNDO$_")}) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isSymLink() && !CVidavuDoc::SetAsideLink(path, true)) return false;
    }
    return true;
}
}  // namespace

bool CVidavuDoc::SetAsideLink(const QString& path, bool folder)
{
    const QString name = QFileInfo(path).fileName();
    // Named as it stands, before it is set aside.
    QString text = folder ? LinkedSubfolderNote(path) : QStringLiteral("「%1」は、この工事のファイルではなく、ほかの場所へのリンクです。").arg(name);
    QString aside = path + QStringLiteral(".link");
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) aside = path + QStringLiteral(".link%1").arg(n);
    const bool moved = MoveFileEntry(path, aside);
    if (!moved) {
        MessageBoxEx(text + QStringLiteral("\nリンクを別の名前にできないため、この工事は開けません。"), MB_OK | MB_ICONERROR);
        return false;
    }
    text += QStringLiteral("\nリンク先からは何も読み込まず、書き込みもしません。リンクは「%1」の名前で残し、").arg(QFileInfo(aside).fileName()) +
            (folder ? QStringLiteral("フォルダは新しく作ります。") : QStringLiteral("ファイルは新しく作ります。"));
    MessageBoxEx(text, MB_OK | MB_ICONEXCLAMATION);
    return true;
}

QStringList CVidavuDoc::WorkFileNames(const QString& folder) const
{
    QStringList names = FolderFileNames(folder, IsWorkDatabaseName);
    names.sort();
    // Every album of the work, the current one first: an album that is not open now is switched
    // to later, copied and emptied of deleted photos, and its file is kept with the others.
    names << CurrentAlbumFileName();
    for (const CAlbumSetEntry& entry : m_albumSet.entries()) {
        const QString name = m_albumItemPath + CAlbumSet::GetAlbumSuffix(entry.id);
        if (!names.contains(name)) names << name;
    }
    return names;
}

void CVidavuDoc::NoteWorkFilesLeftWhole()
{
    // An album open read-only is never written to, not even its note.
    if (m_albumFolder.isEmpty() || m_readOnly || !IsWorkFolderAsOpened(m_albumFolder)) return;
    // A file the last save left not whole is read whole at the next start (its backup offered).
    if (const CDaoDatabasePool* pool = GetApplicationDatabasePool(); pool && !pool->NotWholeAfterCommit().isEmpty()) return;
    const QDir dir(m_albumFolder);
    QStringList paths;
    for (const QString& name : WorkFileNames(m_albumFolder)) paths << dir.filePath(name);
    NoteFilesLeftWhole(m_albumFolder, paths);
}

void CVidavuDoc::TellIndexesMended()
{
    if (m_indexesMended.isEmpty()) return;
    const QString text = m_indexesMended.join(u'\n');
    m_indexesMended.clear();
    MessageBoxEx(text, MB_OK | MB_ICONINFORMATION);
}

int CVidavuDoc::CheckWorkFiles(const QString& folder)
{
    // What was mended is said once, whether the work opens or not.
    struct Tell {
        CVidavuDoc* doc;
        ~Tell() { doc->TellIndexesMended(); }
    } tell{this};
    if (!setAsideLinkedSubfolders(folder)) return 0;
    const QDir dir(folder);
    QStringList names = WorkFileNames(folder);
    for (const QString& name : databasesTheWorkHad(folder))
        if (!names.contains(name)) names << name;
    // Side files of the engine that the work never writes (a "-wal", its "-shm") are set aside
    // before the engine reads the files, and named with what the earlier steps of the opening set
    // aside.
    for (const QString& name : names) db::setAsideStraySideFiles(dir.filePath(name));
    const QStringList stray = db::takeSetAsideSideFiles();
    // A file whose journal went aside unplayed is read whole (were it ever this program's, the
    // file would hold half a save).
    m_journalsSetAside.clear();
    for (const QString& moved : stray)
        if (const QString from = moved.section(QStringLiteral(" -> "), 0, 0); from.endsWith(QLatin1String("-journal")))
            m_journalsSetAside << dir.filePath(from.chopped(8));
    if (!stray.isEmpty())
        MessageBoxEx(QStringLiteral("この工事のフォルダに、今あるこの工事のファイルのものではないファイルがありました。\n"
                                    "使わずに、名前を変えて残しました。\n") +
                         stray.join(u'\n').replace(QStringLiteral(" -> "), QStringLiteral(" → ")),
                     MB_OK | MB_ICONEXCLAMATION);
    bool replaced = false;
    m_unmendedIndexes.clear();
    db::forgetMendedImages();
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // A database the work had that is gone or is no file: the work never opens empty in its
        // place. A missing album file has the opening's own message.
        // A link to a file that replaced the work's own while it was open has that message.
        const QString reason = notAFileReason(path);
        if (!reason.isEmpty() && !(IsFileNotedReplaced(path) && QFileInfo(path).isFile())) {
            const bool album = !name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive);
            if (album && !QFileInfo(path).isSymLink() && !QFileInfo::exists(path)) continue;
            const int put = PutBackMissingWorkFile(path, reason, QStringLiteral("この工事"));
            if (put == 0) return 0;
            ForgetFileReplaced(path);
            replaced = true;
            continue;
        }
        // A file that replaced the work's own while it was open (its save refused then): the
        // work's rows are in its safety copy, not in what stands there now.
        if (IsFileNotedReplaced(path)) {
            const QString copy = ReadableBackupOf(path);
            const QString text = QStringLiteral("「%1」を読み込めません。前回この工事を開いている間に、ほかのファイルに置き換えられました。").arg(name);
            if (copy.isEmpty()) {
                MessageBoxEx(text + u'\n' + NoBackupReason(path) + QStringLiteral("ため、この工事は開けません。ファイルはそのまま残してあります。"), MB_OK | MB_ICONERROR);
                return 0;
            }
            // What stands there is not the work's: its copy is the last save, which the start
            // says it opens, and the question's default takes it.
            if (OfferBackupCopy(path, copy, text, QStringLiteral("今そこにあるもの"), QStringLiteral("この工事"), true) == 0) return 0;
            ForgetFileReplaced(path);
            replaced = true;
            continue;
        }
        switch (CheckWorkFile(path, QStringLiteral("この工事"))) {
        case 0:
            return 0;
        case 2:
            replaced = true;
            break;
        default:
            break;
        }
    }
    // Until this work is closed cleanly again, a stop leaves its files to be read whole.
    ForgetFilesLeftWhole(folder);
    return replaced ? 2 : 1;
}

int CVidavuDoc::CheckWorkFile(const QString& path, const QString& what, bool readOnlyOpening)
{
    // Every file of the work comes here, one at a time, and is judged as every tool judges it
    // before writing into it.
    const WorkDatabaseVerdict verdict = JudgeWorkDatabase(path, m_journalsSetAside.contains(path));
    DatabaseFileState state = verdict.state;
    const QString detail = verdict.detail;
    const bool mended = !verdict.mended.isEmpty();
    if (mended) m_indexesMended << verdict.mended;
    // Another user's killed save left its journal, which this user may not read: the file waits
    // for that user's opening. Its backup is never offered: put back, it would drop what the
    // journal keeps.
    if (!verdict.journalMaker.isEmpty()) {
        MessageBoxEx(JournalNotToBeReadText(path, verdict.journalMaker, what), MB_OK | MB_ICONERROR);
        return 0;
    }
    // Its tables are whole: read as the file is, nothing written into it.
    if (!verdict.unmendable.isEmpty()) {
        const QString text = QStringLiteral("「%1」の索引が表と食い違っています（表の行はすべてそろっています）。\n").arg(QFileInfo(path).fileName()) +
                             verdict.unmendable + QStringLiteral("\nそのため索引を作り直せません。");
        // A work open for writing never goes on over a file read from memory: its saves would
        // reach nothing.
        if (!readOnlyOpening) {
            db::readThroughMendedImage(path, false);
            MessageBoxEx(text + what + QStringLiteral("は開きません。書き込めるようにしてから、もう一度開いてください。"), MB_OK | MB_ICONERROR);
            return 0;
        }
        MessageBoxEx(text + what + QStringLiteral("は読み取り専用で開きます。書き込めるようにしてから、もう一度開くと、索引を作り直します。"),
                     MB_OK | MB_ICONEXCLAMATION);
        m_unmendedIndexes << path;
        return 1;
    }
    // A whole file holding other than the work left (another work's copied in, an older backup
    // put back): never taken as the work's unasked, nor copied over its safety copies, whatever
    // save number it holds (numbers order the saves of one work, they do not tell whose file it
    // is). いいえ opens the file as it stands, as a file put back on purpose is meant to be.
    // A file whose only fault was an index is named as such (mended above): the engine's own
    // writes never leave one, so it is the work's file written by a tool, not another put there.
    if (state == DatabaseFileState::Readable && verdict.left == LeftWholeState::ChangedSince && !verdict.indexFault) {
        const QString text = QStringLiteral("「%1」は、前回この工事を閉じたときのファイルではありません。閉じている間に、ほかのファイルに置き換えられました。")
                                 .arg(QFileInfo(path).fileName());
        if (const QString copy = ReadableBackupOf(path); !copy.isEmpty())
            return OfferBackupCopy(path, copy, text, QStringLiteral("今そこにあるもの"), what, false, true);
        MessageBoxEx(text + u'\n' + NoBackupReason(path) + QStringLiteral("ため、今そこにあるファイルで開きます。"), MB_OK | MB_ICONEXCLAMATION);
        return 1;
    }
    if (state == DatabaseFileState::Readable) return mended ? 2 : 1;
    const QString name = QFileInfo(path).fileName();
    QString text = QStringLiteral("「%1」を読み込めません。").arg(name) + DatabaseFileReason(state, detail);
    if (state == DatabaseFileState::InUse) text += QStringLiteral("\nそのプログラムを終了してから、もう一度開いてください。");
    // A file in use is whole: only a damaged one is replaced.
    const bool damaged = state == DatabaseFileState::Damaged || state == DatabaseFileState::NotADatabase || state == DatabaseFileState::IndexesDamaged;
    const QString copy = damaged ? ReadableBackupOf(path) : QString();
    if (copy.isEmpty()) {
        if (state != DatabaseFileState::InUse)
            text += u'\n' + NoBackupReason(path) + QStringLiteral("ため、") + what + QStringLiteral("は開けません。ファイルはそのまま残してあります。");
        MessageBoxEx(text, MB_OK | MB_ICONERROR);
        return 0;
    }
    return OfferBackupCopy(path, copy, text, QStringLiteral("壊れたファイル"), what);
}

int CVidavuDoc::PutBackMissingWorkFile(const QString& path, const QString& reason, const QString& what, const QString& head)
{
    const QString name = QFileInfo(path).fileName();
    QString text = (head.isEmpty() ? QString() : head + u'\n') + QStringLiteral("「%1」を読み込めません。").arg(name) + reason;
    const QString copy = ReadableBackupOf(path);
    if (copy.isEmpty()) {
        text += u'\n' + NoBackupReason(path) + QStringLiteral("ため、") + what + QStringLiteral("は開けません。");
        MessageBoxEx(text, MB_OK | MB_ICONERROR);
        return 0;
    }
    return OfferBackupCopy(path, copy, text, QStringLiteral("今そこにあるもの"), what);
}

int CVidavuDoc::OfferBackupCopy(const QString& path, const QString& copy, QString text, const QString& kept, const QString& what,
                                bool openByDefault, bool keepOnNo)
{
    text += QStringLiteral("\n\nバックアップ（%1 の状態）に戻して開きますか？\n").arg(QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"))) +
            kept + QStringLiteral("は名前の後ろに「.damaged」を付けて残します。「いいえ」を選ぶと、") +
            (keepOnNo ? QStringLiteral("今そこにあるファイルで開きます。") : what + QStringLiteral("は開きません。"));
    if (MessageBoxEx(text, MB_YESNO | MB_ICONEXCLAMATION | (openByDefault ? MB_DEFBUTTON1 : MB_DEFBUTTON2)) != IDYES) return keepOnNo ? 1 : 0;
    const bool putBack = PutBackDatabaseCopy(path, copy);
    DatabaseFileState state = putBack ? CheckDatabaseFile(path) : DatabaseFileState::Unreadable;
    // A copy whose indexes alone disagree (the saves copied the file as it was) is mended in place.
    if (state == DatabaseFileState::IndexesDamaged) {
        const QString note = MendDatabaseIndexes(path);
        if (!note.isEmpty()) {
            m_indexesMended << note;
            state = CheckDatabaseFile(path);
        }
    }
    if (state != DatabaseFileState::Readable) {
        MessageBoxEx(QStringLiteral("「%1」をバックアップから戻せませんでした。%2は開きません。").arg(QFileInfo(path).fileName(), what), MB_OK | MB_ICONERROR);
        return 0;
    }
    return 2;
}

QString CVidavuDoc::WorkFailureCause() const
{
    if (m_albumFolder.isEmpty()) return {};
    if (const QString changed = WorkFolderChangeNote(m_albumFolder); !changed.isEmpty())
        return changed + QStringLiteral("\n最後に保存した状態は、フォルダを元の場所に戻すと開けます。");
    QString gone = AlbumFileGone();
    if (const CDaoDatabasePool* pool = GetApplicationDatabasePool(); gone.isEmpty() && pool && !pool->GoneFiles().isEmpty())
        gone = pool->GoneFiles().first();
    if (!gone.isEmpty()) {
        const QString text = QStringLiteral("「%1」が見つかりません。開いている間に削除されたか、ほかのものに置き換えられました。変更は保存していません。\n")
                                 .arg(QFileInfo(gone).fileName());
        // The promise only where the backup folder took its note: without it the next opening
        // cannot tell what stands there from the work's own file.
        if (IsFileNotedReplaced(gone)) return text + QStringLiteral("次にこの工事を開くときに、バックアップから戻せます。");
        return text + QStringLiteral("バックアップのフォルダ「%1」に書き込めないため、このことを記録できません。次にこの工事を開くときには、バックアップから戻すよう求められません。")
                          .arg(QDir::toNativeSeparators(QDir(m_albumFolder).filePath(QStringLiteral("Backup"))));
    }
    if (const CDaoDatabasePool* pool = GetApplicationDatabasePool(); pool && !pool->NotWholeAfterCommit().isEmpty()) {
        const QString path = pool->NotWholeAfterCommit().first();
        if (path.endsWith(QLatin1String("-wal")) || path.endsWith(QLatin1String("-shm")))
            return QStringLiteral("保存の間に、ほかのプログラムが「%1」を置きました。この工事のファイルではありません。保存した内容がこのファイルで変わるおそれがあるため、保存は済んでいません。\n"
                                  "そのファイルを工事のフォルダから移してから、もう一度保存してください。")
                .arg(QFileInfo(path).fileName());
        QString text = QStringLiteral("保存した「%1」を読み直したところ、ファイルが壊れていました。保存は済んでいません。").arg(QFileInfo(path).fileName());
        if (!ReadableBackupOf(path).isEmpty()) text += QStringLiteral("\n次にこの工事を開くときに、バックアップから戻せます。");
        return text;
    }
    if (const CDaoDatabasePool* pool = GetApplicationDatabasePool(); pool && !pool->StraySideFiles().isEmpty())
        return StraySideFileNote(pool->StraySideFiles().first());
    const QDir dir(m_albumFolder);
    QStringList paths;
    for (const QString& name : WorkFileNames(m_albumFolder)) paths << dir.filePath(name);
    // Another process only: a connection of this program that kept its lock is no other program.
    if (const QString held = OtherProgramHoldNote(paths); !held.isEmpty())
        return held + QStringLiteral("\nそのプログラムを終了してから、もう一度お試しください。");
    if (const QString full = DiskFullNote(m_albumFolder, 1048576); !full.isEmpty())
        return full + QStringLiteral("\n空き容量を確保してから、もう一度お試しください。");
    if (const QString unwritable = UnwritableFolderNote(m_albumFolder); !unwritable.isEmpty())
        return unwritable + QStringLiteral("\nフォルダに書き込めるようにしてから、もう一度お試しください。");
    // Every file of the work a save writes that this user cannot write, with its owner, at once:
    // the databases, the settings and its copy; and another the save wrote (a text), named by its
    // failed write.
    QStringList unwritable;
    for (const QString& path : paths + QStringList{SettingsCopyPath(), m_pathName})
        if (!path.isEmpty() && QFileInfo(path).isFile())
            if (const QString note = UnwritableNote(path); !note.isEmpty() && !unwritable.contains(note)) unwritable << note;
    if (const QString failed = LastWriteFailure(); !failed.isEmpty()) {
        const QString named = failed.section(u'」', 0, 0) + u'」';
        if (unwritable.filter(named).isEmpty()) unwritable.prepend(failed);
    }
    if (!unwritable.isEmpty()) return unwritable.join(u'\n') + QStringLiteral("\nファイルに書き込めるようにしてから、もう一度お試しください。");
    return {};
}

void CVidavuDoc::ShowWorkFailure(int messageId) const
{
    QString text = StringTable::text(messageId);
    if (const QString cause = WorkFailureCause(); !cause.isEmpty()) text += u'\n' + cause;
    MessageBoxEx(text, MB_OK | MB_ICONERROR);
}

void CVidavuDoc::TakeFirstSafetyCopies(const QString& folder, const QString& prefix)
{
    const QDir dir(folder);
    const QString backup = dir.filePath(QStringLiteral("Backup/"));
    // The folder holds the photos too: it is listed at the opening. A save finds the databases by
    // the names of their opening copies in "Backup" (a database made since was opened through the
    // pool, which took its opening copy). A user's own file beside them is never copied.
    QStringList names;
    if (prefix == QLatin1String("OP_")) {
        names = FolderFileNames(folder, IsWorkDatabaseName);
    } else {
        WaitForSafetyCopies();
        for (const QString& copy : FolderFileNames(backup, [&](const QString& n) { return n.startsWith(QLatin1String("OP_")) && IsWorkDatabaseName(n.mid(3)); }))
            if (QFileInfo(dir.filePath(copy.mid(3))).isFile()) names << copy.mid(3);
    }
    // Written together and put on disk in one go: an opening copies every database of the work.
    QStringList missing;
    for (const QString& name : names)
        if (!QFileInfo(backup + prefix + name).isFile()) missing << dir.filePath(name);
    BackupPooledDatabaseFiles(missing, prefix, QStringLiteral("Backup"),
                              prefix == QLatin1String("OP_") ? CopyPlacing::OffWindowThread : CopyPlacing::Now);
}

bool CVidavuDoc::ShowWorkFileHeld(int messageId) const
{
    if (m_albumFolder.isEmpty()) return false;
    const QDir dir(m_albumFolder);
    QStringList paths;
    for (const QString& name : WorkFileNames(m_albumFolder)) paths << dir.filePath(name);
    const QString held = OtherProgramHoldNote(paths);
    if (held.isEmpty()) return false;
    MessageBoxEx(StringTable::text(messageId) + u'\n' + held + QStringLiteral("\nそのプログラムを終了してから、もう一度お試しください。"),
                 MB_OK | MB_ICONERROR);
    return true;
}

bool CVidavuDoc::CanShowAlbum() const
{
    if (m_albumFolder.isEmpty()) return true;
    const QString held = OtherProgramHoldNote({QDir(m_albumFolder).filePath(CurrentAlbumFileName())});
    if (held.isEmpty()) return true;
    MessageBoxEx(QStringLiteral("アルバムを表示できません。\n") + held + QStringLiteral("\nそのプログラムを終了してから、もう一度お試しください。"),
                 MB_OK | MB_ICONERROR);
    return false;
}

QString CVidavuDoc::AlbumFileTheWorkHad(const QString& folder)
{
    static const QString kSuffix = QStringLiteral(".ZAZOREDOZI");
    const auto isMaster = [](const QString& name) {
        return name.endsWith(kSuffix, Qt::CaseInsensitive) && name.left(name.size() - kSuffix.size()).endsWith(QLatin1String("00"));
    };
    // Something else under its name: a folder, a pipe, a link whose file is gone.
    const QDir dir(folder);
    for (const QString& name : dir.entryList({u'*' + kSuffix}, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        if (isMaster(name) && !notAFileReason(dir.filePath(name)).isEmpty()) return name;
    const QDir backup(dir.filePath(QStringLiteral("Backup")));
    for (const QString& copy : backup.entryList({QStringLiteral("SV_*") + kSuffix, QStringLiteral("OP_*") + kSuffix}, QDir::Files, QDir::Name))
        if (isMaster(copy.mid(3))) return copy.mid(3);
    return {};
}

QString CVidavuDoc::PutBackMissingAlbumFile(const QString& folder)
{
    const QString name = AlbumFileTheWorkHad(folder);
    if (name.isEmpty()) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK);
        return {};
    }
    const QString path = QDir(folder).filePath(name);
    if (PutBackMissingWorkFile(path, notAFileReason(path), QStringLiteral("この工事"), StringTable::text(IDS_ALBUM_NOT_FOUND)) == 0) return {};
    return QFileInfo(name).completeBaseName();
}

QString CVidavuDoc::StraySideFileNote(const QString& path)
{
    return QStringLiteral("この工事を開いている間に、ほかのプログラムが「%1」を置きました。この工事のファイルではありません。変更は保存していません。\n"
                          "そのファイルを工事のフォルダから移してから、もう一度保存してください。")
        .arg(QFileInfo(path).fileName());
}

bool CVidavuDoc::HoldsWorkOfThisProgram(const QString& folder)
{
    if (!QFileInfo(folder).isDir()) return false;
    // The older program's main file is data to convert, whatever else is there.
    if (!CPhotoSaveAsideStore::MainAlbumFile(folder, QStringLiteral("pha")).isEmpty() ||
        !CPhotoSaveAsideStore::MainAlbumFile(folder, QStringLiteral("pho")).isEmpty())
        return false;
    if (!QDir(folder).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty()) return true;
    return !AlbumFileTheWorkHad(folder).isEmpty();
}

int CVidavuDoc::PutBackMissingInfoFile(const QString& infoFile)
{
    if (!StringTable::contains(IDS_ALBUM_NOT_FOUND)) RegisterMainProgramStrings();
    const QString folder = infoFile.chopped(4);
    const QString name = QFileInfo(infoFile).fileName();
    // The copy the saves keep in the album folder; only a regular file of the folder that reads.
    const QString copy = QDir(folder).filePath(name);
    AlbumSettings probe;
    const bool usable = notAFileReason(copy).isEmpty() && !QFileInfo(copy).isSymLink() && CAlbumSettingsFile::ReadFile(copy, &probe) == CAlbumSettingsFile::Ok;
    QString text = StringTable::text(IDS_ALBUM_NOT_FOUND) + u'\n' + QStringLiteral("「%1」を読み込めません。").arg(name) + notAFileReason(infoFile);
    if (!usable) {
        // A copy that stands there and does not read is named, never called missing.
        const QString none = notAFileReason(copy).isEmpty() && !QFileInfo(copy).isSymLink()
                                 ? QStringLiteral("バックアップ（「%1」）も読み込めない").arg(name)
                                 : QStringLiteral("バックアップがない");
        MessageBoxEx(text + u'\n' + none + QStringLiteral("ため、この工事は開けません。ファイルはそのまま残してあります。"), MB_OK | MB_ICONERROR);
        return 0;
    }
    text += QStringLiteral("\n\nバックアップ（%1 の状態）に戻して開きますか？\n").arg(QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm"))) +
            QStringLiteral("今そこにあるものは名前の後ろに「.damaged」を付けて残します。「いいえ」を選ぶと、この工事は開きません。");
    if (MessageBoxEx(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return 0;
    if (!PutBackDatabaseCopy(infoFile, copy) || !notAFileReason(infoFile).isEmpty() || CAlbumSettingsFile::ReadFile(infoFile, &probe) != CAlbumSettingsFile::Ok) {
        MessageBoxEx(QStringLiteral("「%1」をバックアップから戻せませんでした。この工事は開きません。").arg(name), MB_OK | MB_ICONERROR);
        return 0;
    }
    return 1;
}

bool CVidavuDoc::ShowOtherProgramOnWork(const QString& folder) const
{
    const QDir dir(folder);
    static const QRegularExpression workFile(QStringLiteral(R"(\.(mdb|ZAZOREDOZI|PA[0-9]{3})$)"), QRegularExpression::CaseInsensitiveOption);
    // By name from the folder, which holds every photo of the work: no status call for each.
    // The photos (".JPG" and the like) are passed over before the pattern is tried.
    QStringList names = FolderFileNames(folder, [](const QString& n) {
        if (n.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive)) return IsWorkDatabaseName(n);
        return !n.endsWith(QLatin1String(".JPG"), Qt::CaseInsensitive) && workFile.match(n).hasMatch();
    });
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QStringList paths;
    for (const QString& name : std::as_const(names)) paths << dir.filePath(name);
    // Named as the check of each file names a held one.
    for (const QString& path : std::as_const(paths)) {
        if (OtherProgramHoldNote({path}).isEmpty()) continue;
        MessageBoxEx(QStringLiteral("「%1」を読み込めません。").arg(QFileInfo(path).fileName()) + DatabaseFileReason(DatabaseFileState::InUse) +
                         QStringLiteral("\nそのプログラムを終了してから、もう一度開いてください。"),
                     MB_OK | MB_ICONERROR);
        return true;
    }
    return false;
}

QString CVidavuDoc::AlbumFileGone() const
{
    if (m_albumFolder.isEmpty()) return {};
    const std::shared_ptr<db::Database> album = m_albumDatabase.component()->database(1);
    const db::detail::Connection* c = album ? album->connection() : nullptr;
    if (!c || !c->handle()) return {};
    // The engine's own look at the file its connection has open: removed, or another file
    // renamed or linked over its name.
    int moved = 0;
    const QByteArray schema = album->schema().isEmpty() ? QByteArrayLiteral("main") : album->schema().toUtf8();
    if (sqlite3_file_control(c->handle(), schema.constData(), SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved) return {};
    return QDir(m_albumFolder).filePath(CurrentAlbumFileName());
}

QByteArray CVidavuDoc::WorkSettings() const
{
    AlbumSettings s = m_settings;
    TakeViewPictureOptions(s);
    FillAlbumSettings(s);
    // How the album is shown and where the user last looked.
    const AlbumSettings shown;
    s.currentPage = shown.currentPage;
    s.zoomPercent = shown.zoomPercent;
    s.pageColumns = shown.pageColumns;
    s.pageRows = shown.pageRows;
    for (int i = 0; i < 4; ++i) {
        s.filePickerRect[i] = s.checkListRect[i] = 0;
        s.treeDisplayOptions[i] = 0;
    }
    s.viewKind = shown.viewKind;
    s.lastTreeMode = s.upperTreeMode = s.lowerTreeMode = 0;
    s.activePane = s.paneRows = 0;
    s.lastImportFolder.clear();
    s.importFolderText.clear();
    // The delivery dialogs' options, as the user last filled them in: kept like the view's.
    s.outputD1 = shown.outputD1;
    s.outputT1 = shown.outputT1;
    s.outputD2 = shown.outputD2;
    s.outputD3 = shown.outputD3;
    s.outputD4 = shown.outputD4;
    s.outputT2 = shown.outputT2;
    s.outputD5 = shown.outputD5;
    s.outputD6 = shown.outputD6;
    s.outputD7 = shown.outputD7;
    s.outputD8 = shown.outputD8;
    s.outputD9 = shown.outputD9;
    s.outputD10 = shown.outputD10;
    s.outputD11 = shown.outputD11;
    s.outputD12 = shown.outputD12;
    QBuffer rendered;
    rendered.open(QIODevice::WriteOnly);
    CAlbumSettingsFile::Write(&rendered, s);
    return rendered.data();
}

bool CVidavuDoc::SessionChanged() const
{
    return m_changeNoted.load() || m_fileStore.ChangedSinceSave() || !m_unwrittenTexts.isEmpty() || WorkSettings() != m_workSettingsAsSaved;
}

void CVidavuDoc::NoteSettingsChange()
{
    if (m_albumFolder.isEmpty() || m_changeNoted.load() || WorkSettings() == m_workSettingsAsSaved) return;
    if (CDaoDatabasePool* pool = GetApplicationDatabasePool()) pool->NoteChange();
}

void CVidavuDoc::ArmChangeMark()
{
    m_changeNoted = false;
    m_workSettingsAsSaved = WorkSettings();
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    if (!pool) return;
    if (m_readOnly || !m_fileStore.IsBackupActive()) {
        pool->ArmChangeNote({});
        return;
    }
    // A new work's first session is not yet a work to lose: its setup writes rows until it is
    // first saved (a discard deletes it whole).
    pool->ArmChangeNote([this] {
        m_changeNoted = true;
        return !m_notYetIndexed && m_fileStore.MarkChanged() == 1;
    });
}
