#pragma once
// What a folder holds, to show that nothing under it was written: every file below it by its
// path relative to the folder, with its bytes; with folders, each folder too (its value
// "<folder>"), so that one made or removed counts as well. Pipes, sockets and devices are passed
// over (never opened).
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>

inline QMap<QString, QByteArray> FilesBelow(const QString& folder, bool folders = false)
{
    QMap<QString, QByteArray> found;
    const QDir::Filters filter = QDir::Files | QDir::Hidden | (folders ? QDir::Dirs | QDir::NoDotAndDotDot : QDir::Filters());
    QDirIterator it(folder, filter, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QByteArray what("<folder>");
        if (!it.fileInfo().isDir()) {
            QFile f(path);
            what = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
        }
        found.insert(QDir(folder).relativeFilePath(path), what);
    }
    return found;
}
