/*
 * Finds the reason for a failed import by asking three checks in turn and taking the first that
 * answers. An empty string means "no cause" throughout, so a message without one passes unchanged.
 */
#include "importfailurecause.h"

#include "databasefilecheck.h"
#include "fileutils.h"
#include "phototable.h"
#include "treecategorytable.h"
#include "treecustomtable.h"

#include <QDir>
#include <QFileInfo>

QStringList ImportWrittenDatabases(const QString& albumFolder)
{
    // File names are appended directly: "a" and "a/" both give "a/" before the name.
    const QString folder = albumFolder.endsWith(u'/') ? albumFolder : albumFolder + u'/';
    return {folder + CPhotoTable::kFileName, folder + QLatin1String(CTreeCategoryTable::kFileName),
            folder + QLatin1String(CTreeCustomTable::kFileName)};
}

QString ImportHeldNote(const QString& albumFolder)
{
    const QString held = HeldDatabaseNote(ImportWrittenDatabases(albumFolder));
    return held.isEmpty() ? held : held + QStringLiteral("\nそのプログラムを終了してから、もう一度取り込んでください。");
}

QString ImportFailureCause(const QString& albumFolder)
{
    // An empty folder would turn the database paths into paths at the root.
    if (albumFolder.isEmpty()) return {};
    // Asked first, as the databases of the last check lie in this folder.
    if (const QString changed = WorkFolderChangeNote(albumFolder); !changed.isEmpty()) return changed;
    if (const QString full = DiskFullNote(albumFolder); !full.isEmpty()) return full;
    return ImportHeldNote(albumFolder);
}

QString WithImportFailureCause(const QString& message, const QString& albumFolder)
{
    const QString cause = ImportFailureCause(albumFolder);
    return cause.isEmpty() ? message : message + u'\n' + cause;
}
