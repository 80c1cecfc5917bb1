// The album document: the work's database files read whole before the album opens on them; a
// damaged one is named with its reason, and its safety copy is offered in its place.
#include "vidavudoc.h"

#include "databasefilecheck.h"
#include "fileutils.h"
#include "messagebox.h"

#include <QDir>
#include <QFileInfo>

QStringList CVidavuDoc::WorkFileNames(const QString& folder) const
{
    QStringList names = FolderFileNames(folder, [](const QString& name) { return name.endsWith(QLatin1String(".mdb"), Qt::CaseInsensitive); });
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
    if (m_albumFolder.isEmpty() || m_readOnly) return;
    const QDir dir(m_albumFolder);
    QStringList paths;
    for (const QString& name : WorkFileNames(m_albumFolder)) paths << dir.filePath(name);
    NoteFilesLeftWhole(m_albumFolder, paths);
}

int CVidavuDoc::CheckWorkFiles(const QString& folder)
{
    const QDir dir(folder);
    const QStringList names = WorkFileNames(folder);
    bool replaced = false;
    for (const QString& name : names) {
        const QString path = dir.filePath(name);
        // A missing album file has the opening's own message.
        if (!QFileInfo(path).isFile()) continue;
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

int CVidavuDoc::CheckWorkFile(const QString& path, const QString& what)
{
    QString detail;
    // Every file of the work comes here, one at a time. A file this program closed cleanly and
    // nothing changed since is as whole as it left it: only opened (another program may hold it).
    const DatabaseFileState state = CheckDatabaseFile(path, &detail, !IsFileAsLeftWhole(path));
    if (state == DatabaseFileState::Readable) return 1;
    const QString name = QFileInfo(path).fileName();
    QString text = QStringLiteral("「%1」を読み込めません。").arg(name) + DatabaseFileReason(state, detail);
    if (state == DatabaseFileState::InUse) text += QStringLiteral("\nそのプログラムを終了してから、もう一度開いてください。");
    // A file in use is whole: only a damaged one is replaced.
    const bool damaged = state == DatabaseFileState::Damaged || state == DatabaseFileState::NotADatabase;
    const QString copy = damaged ? ReadableBackupOf(path) : QString();
    if (copy.isEmpty()) {
        if (state != DatabaseFileState::InUse)
            text += QStringLiteral("\nバックアップがないため、%1は開けません。ファイルはそのまま残してあります。").arg(what);
        MessageBoxEx(text, MB_OK | MB_ICONERROR);
        return 0;
    }
    text += QStringLiteral("\n\nバックアップ（%1 の状態）に戻して開きますか？\n壊れたファイルは名前の後ろに「.damaged」を付けて残します。"
                           "「いいえ」を選ぶと、%2は開きません。")
                .arg(QFileInfo(copy).lastModified().toString(QStringLiteral("yyyy/MM/dd HH:mm")), what);
    if (MessageBoxEx(text, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) return 0;
    if (!PutBackDatabaseCopy(path, copy) || CheckDatabaseFile(path) != DatabaseFileState::Readable) {
        MessageBoxEx(QStringLiteral("「%1」をバックアップから戻せませんでした。%2は開きません。").arg(name, what), MB_OK | MB_ICONERROR);
        return 0;
    }
    return 2;
}
