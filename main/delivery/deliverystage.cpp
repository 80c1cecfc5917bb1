#include "deliverystage.h"

#include "registry.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QString kPrefix = QStringLiteral(".deliver-");
const QString kMark = QStringLiteral(".stage");

QString noteFolder() { return SettingsRoot() + QStringLiteral("/delivery-staging"); }

QString absoluteClean(const QString& path) { return QDir::cleanPath(QFileInfo(path).absoluteFilePath()); }

QString notePath(const QString& stage)
{
    const QByteArray key = absoluteClean(stage).toUtf8();
    return noteFolder() + QLatin1Char('/') + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex());
}

// What the mark holds: the place the stage was made in, so that a copy or a folder moved here
// is not taken for it.
QByteArray markText(const QString& stage) { return "delivery stage\n" + absoluteClean(stage).toUtf8() + '\n'; }

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += n;
    }
    return true;
}

QByteArray readSome(int fd, qsizetype limit)
{
    QByteArray bytes;
    char buffer[4096];
    while (bytes.size() <= limit) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        bytes.append(buffer, n);
    }
    return bytes;
}

// Everything in the stage but its mark, then the mark, then the folder: a stop midway leaves a
// stage that is still known by its mark.
void removeStageFolder(const QString& stage)
{
    const QDir dir(stage);
    for (const QFileInfo& entry : dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.fileName() == kMark) continue;
        if (entry.isDir() && !entry.isSymLink()) QDir(entry.filePath()).removeRecursively();
        else QFile::remove(entry.filePath());
    }
    QFile::remove(dir.filePath(kMark));
    QDir().rmdir(stage);
}

enum class Leftover { Gone, Live, NotOurs, Removed, Unreachable };

// The stage name in folder, removed when a run that no longer runs left it there.
Leftover removeIfAbandoned(const QString& folder, const QString& name)
{
    if (!CDeliveryStage::IsStageName(name)) return Leftover::NotOurs;
    const QString stage = QDir(folder).filePath(name);
    const QByteArray encoded = QFile::encodeName(stage);
    struct stat st;
    if (::lstat(encoded.constData(), &st) != 0) return errno == ENOENT ? Leftover::Gone : Leftover::Unreachable;
    if (!S_ISDIR(st.st_mode)) return Leftover::NotOurs;  // a link or a file of that name
    const int dir = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0) return errno == ELOOP || errno == ENOTDIR ? Leftover::NotOurs : Leftover::Unreachable;
    const int mark = ::openat(dir, QFile::encodeName(kMark).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    ::close(dir);
    if (mark < 0) return errno == EACCES || errno == EIO ? Leftover::Unreachable : Leftover::NotOurs;
    Leftover result = Leftover::NotOurs;
    struct stat ms;
    if (::fstat(mark, &ms) == 0 && S_ISREG(ms.st_mode)) {
        if (::flock(mark, LOCK_EX | LOCK_NB) != 0) {
            result = errno == EWOULDBLOCK ? Leftover::Live : Leftover::Unreachable;
        } else if (readSome(mark, 64 * 1024) == markText(stage)) {
            // A run that took its lock writes the mark only then: a mark read whole under the
            // lock is that of a run that is over.
            removeStageFolder(stage);
            result = Leftover::Removed;
        }
    }
    ::close(mark);
    return result;
}
}  // namespace

CDeliveryStage::~CDeliveryStage()
{
    if (m_lock >= 0) ::close(m_lock);
}

bool CDeliveryStage::IsStageName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\.deliver-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

bool CDeliveryStage::Make(const QString& outputFolder)
{
    Remove();
    QTemporaryDir made(QDir(outputFolder).filePath(kPrefix + QStringLiteral("XXXXXX")));
    if (!made.isValid()) return false;
    const QString stage = absoluteClean(made.path());
    // The lock before the mark's text: whoever reads the text whole under the lock finds the run
    // over.
    const int fd = ::open(QFile::encodeName(stage + QLatin1Char('/') + kMark).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0) return false;  // made removes the folder
    if (::flock(fd, LOCK_EX) != 0 || !writeAll(fd, markText(stage))) {
        ::close(fd);
        return false;
    }
    made.setAutoRemove(false);
    m_path = stage;
    m_lock = fd;
    // The note lets a later start find the stage wherever it is; without it (a settings folder
    // that takes no file) the next run into the same folder still finds it.
    if (QDir().mkpath(noteFolder())) {
        QSaveFile note(notePath(stage));
        const QByteArray text = QFileInfo(stage).absolutePath().toUtf8() + '\n' + QFileInfo(stage).fileName().toUtf8();
        if (note.open(QIODevice::WriteOnly) && note.write(text) == text.size()) note.commit();
    }
    return true;
}

void CDeliveryStage::Remove()
{
    if (m_path.isEmpty()) return;
    removeStageFolder(m_path);
    QFile::remove(notePath(m_path));
    ::close(m_lock);
    m_lock = -1;
    m_path.clear();
}

void CDeliveryStage::RemoveAbandonedIn(const QString& outputFolder)
{
    const QDir out(outputFolder);
    for (const QString& name : out.entryList({kPrefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        if (IsStageName(name) && removeIfAbandoned(outputFolder, name) == Leftover::Removed) QFile::remove(notePath(out.filePath(name)));
}

void CDeliveryStage::RemoveAbandonedNoted()
{
    static const QRegularExpression noteName(QStringLiteral("^[0-9a-f]{40}$"));
    const QDir notes(noteFolder());
    for (const QString& name : notes.entryList(QDir::Files | QDir::Hidden)) {
        if (!noteName.match(name).hasMatch()) continue;  // a note being written
        QFile note(notes.filePath(name));
        if (!note.open(QIODevice::ReadOnly)) continue;
        const QStringList lines = QString::fromUtf8(note.read(64 * 1024)).split(QLatin1Char('\n'));
        note.close();
        if (lines.size() != 2 || !IsStageName(lines[1]) || notePath(QDir(lines[0]).filePath(lines[1])) != note.fileName()) {
            QFile::remove(note.fileName());  // not a note of a stage
            continue;
        }
        if (!QFileInfo(lines[0]).isDir()) continue;  // out of reach now
        const Leftover left = removeIfAbandoned(lines[0], lines[1]);
        if (left == Leftover::Live || left == Leftover::Unreachable) continue;
        QFile::remove(note.fileName());
    }
}
