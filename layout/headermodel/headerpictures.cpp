/*
 * Turns stored picture names into paths below the user folder's STPIC, makes new and backup names,
 * copies picture files, and records and restores the folder as a whole. Paths come from
 * PicturePath, which works on the name's text alone and touches no file. ReadPictureFolder must
 * run before any edit: its result holds sizes and times but no contents, so PutPictureFolderBack
 * takes the bytes from the caller's map or from STPIC_BACK.
 */
#include "headerpictures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace headermodel {
namespace {

QString stpic(const QString& userFolder) { return userFolder + QStringLiteral("/STPIC"); }
QString stpicBack(const QString& userFolder) { return userFolder + QStringLiteral("/STPIC_BACK"); }

// Bare names, hidden files included, so that a restore sees them too; a missing folder gives an
// empty list.
QStringList plainFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

bool CopyPictureFile(const QString& from, const QString& to)
{
    const QString temp = to + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a ".part" left by an interrupted copy would make each
    // later one fail.
    QFile::remove(temp);
    if (!QFile::copy(from, temp) || QFileInfo(temp).size() != QFileInfo(from).size()) {
        QFile::remove(temp);
        return false;
    }
    // QFile::rename does not replace an existing file either; the old target goes only once the
    // full-sized copy lies beside it.
    if ((QFileInfo::exists(to) && !QFile::remove(to)) || !QFile::rename(temp, to)) {
        QFile::remove(temp);
        return false;
    }
    // The copy keeps the picture's time: the screen's reading of the picture serves it too.
    QFile copy(to);
    // ReadWrite keeps the contents, where WriteOnly would empty the file. A time that cannot be
    // set does not fail the copy.
    if (copy.open(QIODevice::ReadWrite)) copy.setFileTime(QFileInfo(from).lastModified(), QFileDevice::FileModificationTime);
    return true;
}

// The padding never shortens a number: group 12, index 3 gives "SPH01203", group 1234 gives
// "SPH123403".
QString PictureFileName(qint32 group, qint32 index, const QString& suffix)
{
    QString name = QStringLiteral("\\STPIC\\SPH") + QString::number(group).rightJustified(3, QLatin1Char('0')) +
                   QString::number(index).rightJustified(2, QLatin1Char('0'));
    if (!suffix.isEmpty()) name += QLatin1Char('.') + suffix;
    return name;
}

QString PicturePath(const QString& userFolder, const QString& storedName)
{
    QString name = storedName;
    const int nul = name.indexOf(QChar(0));
    if (nul >= 0) name.truncate(nul);
    name = name.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The stored names begin with the separator; they are read below the user folder.
    if (name.startsWith(QLatin1Char('/'))) name.remove(0, 1);
    // Exactly two parts may remain: "\STPIC\SPH00101.bmp" gives "STPIC" and the file, while
    // "\STPIC\..\a.bmp" gives three and is refused.
    const QStringList parts = name.split(QLatin1Char('/'));
    if (parts.size() != 2 || parts[0].compare(QStringLiteral("STPIC"), Qt::CaseInsensitive) != 0) return {};
    const QString file = parts[1];
    if (file.isEmpty() || file == QStringLiteral(".") || file == QStringLiteral("..") || file.contains(QLatin1Char(':')))
        return {};
    return stpic(userFolder) + QLatin1Char('/') + file;
}

QString ModelPictureName(const QString& storedName, qint32 newGroup, qint32 index)
{
    QString file = storedName.trimmed();
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    file = file.section(QLatin1Char('/'), -1);
    const int dot = file.lastIndexOf(QLatin1Char('.'));
    return PictureFileName(newGroup, index, dot >= 0 ? file.mid(dot + 1) : QString());
}

QString PictureBackupPath(const QString& storedName)
{
    QString name = storedName;
    // Only the folder part is exchanged and the leading separator stays: "\STPIC\SPH00101.bmp"
    // becomes "\User\STPIC_BACK\SPH00101.bmp".
    const int at = name.indexOf(QStringLiteral("STPIC"));
    if (at < 0) return {};
    name.replace(at, 5, QStringLiteral("User\\STPIC_BACK"));
    return name;
}

PictureFolderState ReadPictureFolder(const QString& userFolder)
{
    PictureFolderState state;
    const QString folder = stpic(userFolder);
    for (const QString& f : plainFiles(folder)) {
        const QFileInfo info(folder + QLatin1Char('/') + f);
        state.files[f] = {info.size(), info.lastModified()};
    }
    return state;
}

bool PutPictureFolderBack(const QString& userFolder, const PictureFolderState& state, const std::map<QString, QByteArray>& kept,
                          QString* failed)
{
    const QString folder = stpic(userFolder), backup = stpicBack(userFolder);
    QDir().mkpath(folder);
    bool all = true;
    for (const auto& [name, was] : state.files) {
        const QString path = folder + QLatin1Char('/') + name;
        const QFileInfo now(path);
        if (now.isFile() && now.size() == was.size && now.lastModified() == was.modified) continue;
        bool back = false;
        const auto bytes = kept.find(path);
        // The key must be spelled as `path` is built here, with the same userFolder and forward
        // slashes; bytes of another size than recorded are not used.
        if (bytes != kept.end() && bytes->second.size() == was.size) {
            const QString temp = path + QStringLiteral(".part");
            QFile f(temp);
            back = f.open(QIODevice::WriteOnly) && f.write(bytes->second) == bytes->second.size() && f.flush();
            // Closed before the rename, since Windows does not rename a file that is still open.
            f.close();
            back = back && (QFile::remove(path) || !QFileInfo::exists(path)) && QFile::rename(temp, path);
            if (!back) QFile::remove(temp);
        }
        const QString copy = backup + QLatin1Char('/') + name;
        if (!back && QFileInfo(copy).isFile() && QFileInfo(copy).size() == was.size) back = CopyPictureFile(copy, path);
        if (!back) {
            // Names the first failure only; the loop goes on and restores whatever else it can.
            if (failed && all) *failed = path;
            all = false;
        }
    }
    if (!all) return false;
    for (const QString& f : plainFiles(folder))
        if (!state.files.count(f)) QFile::remove(folder + QLatin1Char('/') + f);
    return true;
}

}  // namespace headermodel
