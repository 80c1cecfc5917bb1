#include "fileutil.h"

#include "filefindex.h"
#include "fileoperation.h"
#include "filepath.h"
#include "fileutils.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>

namespace {

// Removes a file or a folder tree, read-only entries too; links are removed, not followed.
bool removeForcibly(const QString& path)
{
    const QFileInfo fi(path);
    if (fi.isDir() && !fi.isSymLink()) {
        QFile::setPermissions(path, fi.permissions() | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
        return QDir(path).removeRecursively();
    }
    if (QFile::remove(path)) return true;
    QFile::setPermissions(path, fi.permissions() | QFileDevice::WriteOwner);
    return QFile::remove(path);
}

bool copyOne(const QString& source, const QString& target)
{
    const QFileInfo fi(source);
    if (fi.isDir()) {
        CFileOperation op;
        return op.CopyTree(CFilePath(source), CFilePath(target)) != 0;
    }
    return CopyFileReplacing(source, target);
}

int findBelow(const QString& name, const QString& folder, QStringList* list)
{
    CFileFindEx ff;
    bool more = ff.FindFile(folder + QStringLiteral("/*.*"));
    if (!more) return 0;
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots()) continue;
        if (ff.IsDirectory()) {
            // Links to folders are not walked: they can lead back into the tree.
            if (!ff.IsSymLink()) findBelow(name, ff.GetFilePath(), list);
        } else if (name.isEmpty() || ff.GetFileName() == name) {
            list->append(ff.GetFilePath());
        }
    }
    return 1;
}

}  // namespace

CFileUtil::~CFileUtil() = default;

bool CFileUtil::FileExists(const QString& fileName) const
{
    return !fileName.isEmpty() && GetFileAttributesOf(fileName) != INVALID_FILE_ATTRIBUTES;
}

int CFileUtil::GetFileSize(const QString& fileName, qint64* size) const
{
    if (fileName.isEmpty() || !size) return 0;
    // By its status: a pipe opened to read would wait for a writer for good.
    const QFileInfo fi(fileName);
    if (!fi.isFile()) return 0;
    *size = fi.size();
    return 1;
}

int CFileUtil::GetFileTimeText(const QString& fileName, QString* text) const
{
    if (fileName.isEmpty() || !text) return 0;
    const QFileInfo fi(fileName);
    if (!fi.isFile()) return 0;
    const QDateTime t = fi.lastModified().toUTC();
    if (!t.isValid()) return 0;
    const QDate d = t.date();
    const QTime tm = t.time();
    *text = QString::asprintf("%02d/%02d/%d  %02d:%02d:%02d", d.year(), d.month(), d.day(), tm.hour(), tm.minute(), tm.second());
    return 1;
}

int CFileUtil::CopyFiles(const QString& source, const QString& destination, int withFolders) const
{
    if (source.isEmpty() || destination.isEmpty()) return 0;
    CFilePath dst(destination);
    if (!filepath::hasWildcard(source)) {
        const QFileInfo fi(source);
        if (!fi.exists()) return 0;
        CFilePath target = dst.IsDirectory() ? CombinePath(dst, fi.fileName()) : dst;
        if (!fi.isDir() && !CreateFolderPath(target.GetFolder(true))) return 0;
        return copyOne(source, target.text()) ? 1 : 0;
    }
    CFileFindEx ff;
    bool more = ff.FindFile(source);
    QStringList sources;
    while (more) {
        more = ff.FindNextFile();
        if (ff.IsDots() || (ff.IsDirectory() && withFolders != 1)) continue;
        sources.append(ff.GetFilePath());
    }
    if (sources.isEmpty()) return 0;
    if (!CreateFolderPath(dst)) return 0;
    for (const QString& s : sources)
        if (!copyOne(s, CombinePath(dst, QFileInfo(s).fileName()).text())) return 0;
    return 1;
}

int CFileUtil::DeleteFiles(const QString& pathIn) const
{
    if (pathIn.isEmpty()) return 0;
    QString path = pathIn;
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) path.chop(1);
    if (CFilePath(path).IsExistingRoot()) return 0;
    QStringList targets;
    if (filepath::hasWildcard(path)) {
        CFileFindEx ff;
        bool more = ff.FindFile(path);
        while (more) {
            more = ff.FindNextFile();
            if (!ff.IsDots()) targets.append(ff.GetFilePath());
        }
    } else {
        const QFileInfo fi(path);
        if (fi.exists() || fi.isSymLink()) targets.append(path);
    }
    if (targets.isEmpty()) return 0;
    bool ok = true;
    for (const QString& t : targets) ok = removeForcibly(t) && ok;
    return ok ? 1 : 0;
}

int CFileUtil::FindFilesByName(const QString& name, const QString& folder, QStringList* list) const
{
    if (folder.isEmpty() || !list) return 0;
    return findBelow(name, folder, list);
}
