#pragma once
// A local book ("工事A" unless named) on the test's server folder holding the sample album (three photos a page
// of template layout 1): where the album tests start. Fails the test when either is not made
// (call it under ASSERT_NO_FATAL_FAILURE).
#include "programfolder.h"
#include "samplealbum.h"
#include "testenv.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

struct SampleBook {
    QString launchPath;  // the book's launcher entry
    QString infoFile;    // the album's information file; the album folder is it without its suffix
};

// A local book of the test's server without an album yet: its launcher entry.
inline void MakeLocalBook(const QString& bookName, QString* launchPath)
{
    ZaVELocalBookRequest request;
    request.serverRoot = TestEnv::serverFolder();
    request.bookName = bookName;
    const ZaVELocalBookResult made = ZaVEMakeLocalBook(request);
    ASSERT_TRUE(made.ok) << made.error.toStdString();
    *launchPath = made.launchPath;
}

// Drawing and importing the sample photos is most of an album test's set-up, and every test of a
// process makes the same album: a process makes each kind once (its photo count and the program
// folder it is made from) and later tests get a copy of what the making left in the book's shared
// folder, times kept, before the making itself finds the album whole and only sets the book's
// values. The test command's entries share them too: RZ_TEST_SAMPLE_CACHE names a folder of the
// run where the first process to make a kind puts it whole (copied apart, then renamed into place)
// and the others take it. RZ_TEST_SAMPLE_COPIES=0 makes every album.
namespace samplebook_detail {
struct KeptAlbums {
    QString folder;        // this process's own, beside the per-test folders
    pid_t owner = 0;       // a forked child leaves the parent's folder alone
    QHash<QString, QString> kinds;  // kind -> the folder holding what its making left
    ~KeptAlbums()
    {
        if (!folder.isEmpty() && owner == ::getpid()) QDir(folder).removeRecursively();
    }
};
inline KeptAlbums& keptAlbums()
{
    static KeptAlbums kept;
    return kept;
}
inline QString programFolderDigest()
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QString root = ProgramFolder();
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) files << it.next();
    files.sort();
    for (const QString& path : files) {
        QFile f(path);
        hash.addData(path.mid(root.size()).toUtf8() + '\0');
        if (f.open(QIODevice::ReadOnly)) hash.addData(&f);
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}
// to gets from's times to the nanosecond: the work's checks compare a file's time with its copies'.
inline bool sameTimes(const QString& from, const QString& to)
{
    struct stat st;
    if (::lstat(QFile::encodeName(from).constData(), &st) != 0) return false;
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    return ::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}
// Copies the entries of from into to (made), with their times.
inline bool copyKeepingTimes(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to)) return false;
    QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QFileInfo info = it.fileInfo();
        const QString dst = to + src.mid(from.size());
        if (info.isSymLink()) return false;  // the making leaves none: a copy would not be the same
        if (info.isDir()) {
            if (!QDir().mkpath(dst)) return false;
            continue;
        }
        if (!QFile::copy(src, dst) || !sameTimes(src, dst)) return false;
    }
    // Folders last: their files' copies changed their times.
    QDirIterator dirs(from, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (dirs.hasNext()) {
        const QString src = dirs.next();
        if (!sameTimes(src, to + src.mid(from.size()))) return false;
    }
    return sameTimes(from, to);
}
inline QString sharedFolderOf(const QString& launchPath)
{
    QString shared;
    if (ZaVESetMenuRegPath(launchPath) != ZAVE_OK || ZaVEOpenSharedFolder(shared) != ZAVE_OK) shared.clear();
    ZaVECloseSharedFolder();
    ZaVEEnd();
    return shared;
}
// Where the run keeps a kind for its other processes ("" when it keeps none).
inline QString runCopyOf(const QString& kind)
{
    const QString root = qEnvironmentVariable("RZ_TEST_SAMPLE_CACHE");
    return root.isEmpty() || kind.isEmpty() || !QFileInfo(root).isDir() ? QString() : root + u'/' + kind;
}
// Offers what a making left to the run's other processes: whole or not at all, the first one
// offered stays.
inline void offerToRun(const QString& shared, const QString& runCopy)
{
    if (runCopy.isEmpty() || QFileInfo::exists(runCopy)) return;
    QTemporaryDir part(QFileInfo(runCopy).path() + QStringLiteral("/.part-XXXXXX"));
    if (!part.isValid() || !copyKeepingTimes(shared, part.path())) return;
    if (::rename(QFile::encodeName(part.path()).constData(), QFile::encodeName(runCopy).constData()) == 0) part.setAutoRemove(false);
}
inline QStringList entriesOf(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}
}  // namespace samplebook_detail

inline void MakeSampleBook(int photos, SampleBook* book, const QString& bookName = QStringLiteral("工事A"))
{
    using namespace samplebook_detail;
    QString launchPath;
    ASSERT_NO_FATAL_FAILURE(MakeLocalBook(bookName, &launchPath));
    const bool keep = qEnvironmentVariable("RZ_TEST_SAMPLE_COPIES") != QStringLiteral("0");
    const QString shared = keep ? sharedFolderOf(launchPath) : QString();
    KeptAlbums& kept = keptAlbums();
    const QString kind = shared.isEmpty() ? QString() : QString::number(photos) + u'-' + programFolderDigest();
    const QStringList before = shared.isEmpty() ? QStringList() : entriesOf(shared);
    const QString runCopy = runCopyOf(kind);
    QString copy = kind.isEmpty() ? QString() : kept.kinds.value(kind);
    if (copy.isEmpty() && !runCopy.isEmpty() && QFileInfo(runCopy).isDir()) kept.kinds.insert(kind, copy = runCopy);
    // A new book's shared folder is empty: a copy never meets what a test put there.
    if (!copy.isEmpty() && before.isEmpty()) ASSERT_TRUE(copyKeepingTimes(copy, shared)) << "cannot copy the kept sample album into " << shared.toStdString();
    QString log;
    QTextStream logStream(&log);
    const SampleAlbumResult album = MakeSampleAlbum(launchPath, photos, logStream);
    ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
    book->launchPath = launchPath;
    book->infoFile = album.infoFile;
    if (kind.isEmpty() || !copy.isEmpty() || !before.isEmpty() || album.existed) return;
    offerToRun(shared, runCopy);
    if (kept.folder.isEmpty()) {
        // A name of its own: the process number is no name (processes in namespaces of their own,
        // as the input method's road runs them, share it and the temporary folder).
        QTemporaryDir made(QDir::tempPath() + QStringLiteral("/rz-sample-albums-XXXXXX"));
        if (!made.isValid()) return;
        made.setAutoRemove(false);
        kept.folder = made.path();
        kept.owner = ::getpid();
    }
    const QString to = kept.folder + u'/' + QString::number(kept.kinds.size());
    if (copyKeepingTimes(shared, to)) kept.kinds.insert(kind, to);
}
