#pragma once
// Why an import into the open work failed when the work's side is the cause, in the user's words
// with what to do: the work's folder gone, the disk full (the folder, the room left), a database
// the import writes held by another program. Used by 画像取込 and フォルダ取込 alike.
#include <QString>
#include <QStringList>

// The work's databases an import writes: the photo rows, the folders, the custom folders.
QStringList ImportWrittenDatabases(const QString& albumFolder);
// The first cause found, as message lines; empty when none of these is the cause.
QString ImportFailureCause(const QString& albumFolder);
// Only the held database, named with what to do; empty when none is held.
QString ImportHeldNote(const QString& albumFolder);
// message, with the cause below it when there is one.
QString WithImportFailureCause(const QString& message, const QString& albumFolder);
