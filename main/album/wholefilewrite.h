#pragma once
// Replacing a file whole: whatever replaces a file writes it beside its name and puts it in place
// by one rename through these.
//
// Ends a QSaveFile write only when the file on disk holds every byte written. A write that a
// full disk (or a file size limit) cut short can still be reported as whole by QSaveFile, which
// would then put the short file in place of the earlier one; the size on disk is checked before
// the rename, and a short file is dropped, so the earlier file stays.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include "regularfile.h"
#include "runningjobs.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

inline bool CommitWholeFile(QSaveFile& file, qint64 bytesWritten)
{
    if (!file.flush() || file.error() != QFileDevice::NoError || file.size() != bytesWritten) {
        file.cancelWriting();
        return false;
    }
    DropWholeFileWriterMark(file);
    return file.commit();
}

// Replaces target by a copy of source as one rename, so a kill or a full disk leaves the old or
// the new file, never a part of it.
inline bool CopyWholeFile(const QString& source, const QString& target)
{
    QByteArray bytes;
    if (!ReadRegularFile(source, &bytes, QStringLiteral("/"))) return false;
    CWholeFileSave out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) return false;
    return CommitWholeFile(out, bytes.size());
}

// As CopyWholeFile, but a target that holds the source's bytes already is left as it is.
inline bool CopyWholeFileUnlessSame(const QString& source, const QString& target)
{
    const std::unique_ptr<QFile> in = OpenRegularFile(source, QStringLiteral("/")), out = OpenRegularFile(target, QStringLiteral("/"));
    if (in && out && in->size() == out->size()) {
        const QByteArray bytes = in->readAll();
        if (in->error() == QFileDevice::NoError && out->readAll() == bytes) return true;
    }
    return CopyWholeFile(source, target);
}

// A file that a writer of its own writes by name (a printer's PDF output): a hidden name beside
// the target, put in the target's place by one rename when the writer is done, so a kill, a
// stop or a full disk leaves the earlier target or the whole new one, never a part. The
// destructor removes the file beside unless it was put in place.
class CFileBeside {
public:
    explicit CFileBeside(const QString& target) : m_target(target)
    {
        const QFileInfo t(target);
        RemoveLeftBeside(target);
        QTemporaryFile file(t.dir().filePath(QLatin1Char('.') + t.fileName() + QStringLiteral(".XXXXXX")));
        file.setAutoRemove(false);
        if (!file.open()) return;
        m_path = file.fileName();
        // An end of the program that cannot wait for the writer removes it.
        RunningJobs::NoteLeftover(m_path);
        // Held while this writer lives, taken on the handle that made the file: a later writer
        // of the same target tells a file of a killed run (no lock) from one being written.
        m_lock = ::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
        if (m_lock >= 0) ::flock(m_lock, LOCK_EX | LOCK_NB);
        // As a file newly made by name would be, or as the earlier one was.
        file.setPermissions(t.exists() ? t.permissions()
                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    ~CFileBeside()
    {
        if (!m_placed && !m_path.isEmpty()) {
            QFile::remove(m_path);
            RunningJobs::DropLeftover(m_path);
        }
        if (m_lock >= 0) ::close(m_lock);
    }
    // Removes the files beside target that writers killed before they were done left behind
    // (a writer that still runs holds its file's lock, and its file stays).
    static void RemoveLeftBeside(const QString& target)
    {
        const QFileInfo t(target);
        const QString prefix = QLatin1Char('.') + t.fileName() + QLatin1Char('.');
        const QDir dir = t.dir();
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!name.startsWith(prefix) || name.size() != prefix.size() + 6) continue;
            const QString path = dir.filePath(name);
            const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
            if (fd < 0) continue;
            struct stat st {};
            const bool unheld = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            if (unheld) QFile::remove(path);
            ::close(fd);
        }
    }
    CFileBeside(const CFileBeside&) = delete;
    CFileBeside& operator=(const CFileBeside&) = delete;

    bool isValid() const { return !m_path.isEmpty(); }
    // Where the writer writes.
    QString path() const { return m_path; }
    // The written bytes reach the disk, then the file takes the target's name. False (the target
    // as it was) when either fails.
    bool commit()
    {
        if (m_path.isEmpty()) return false;
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_RDONLY | O_CLOEXEC);
        const bool synced = fd >= 0 && ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!synced) return false;
        RunningJobs::DropLeftover(m_path);
        if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(m_target).constData()) != 0) {
            RunningJobs::NoteLeftover(m_path);
            return false;
        }
        m_placed = true;
        // The rename itself reaches the disk with the folder.
        const int dir = ::open(QFile::encodeName(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
        return true;
    }

private:
    QString m_target;
    QString m_path;
    int m_lock = -1;
    bool m_placed = false;
};
