#pragma once
// Ends a QSaveFile write only when the file on disk holds every byte written. A write that a
// full disk (or a file size limit) cut short can still be reported as whole by QSaveFile, which
// would then put the short file in place of the earlier one; the size on disk is checked before
// the rename, and a short file is dropped, so the earlier file stays.
#include <QFile>
#include <QSaveFile>

inline bool CommitWholeFile(QSaveFile& file, qint64 bytesWritten)
{
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() != bytesWritten) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

// Replaces target by a copy of source as one rename, so a kill or a full disk leaves the old or
// the new file, never a part of it.
inline bool CopyWholeFile(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) return false;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
    return CommitWholeFile(out, bytes.size());
}
