#include "programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

static QString& overrideFolder()
{
    static QString s;
    return s;
}

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty()) return overrideFolder();
    const QString env = qEnvironmentVariable("RZ_PROGRAM_DIR");
    if (!env.isEmpty()) return QDir::cleanPath(env);
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

// Made absolute at once: a relative name given on a command line means the folder it names from
// where the program was started, whatever folder a step works in later.
void SetProgramFolder(const QString& path) { overrideFolder() = path.isEmpty() ? QString() : QDir(path).absolutePath(); }

static void copyTree(const QString& from, const QString& to)
{
    QDir().mkpath(to);
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        if (it.fileInfo().isDir()) QDir().mkpath(dst);
        else if (!QFileInfo::exists(dst)) QFile::copy(src, dst);
    }
}

QString UserDataFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Duvudivi");
    QDir().mkpath(folder);
    return folder;
}

QString UserDataFilePath(const QString& name) { return UserDataFolder() + QLatin1Char('/') + name; }

bool ProgramFolderTakesWrites()
{
    const QFileInfo info(ProgramFolder());
    // The mode's bits only (WriteUser is what this user may do, which for root is anything).
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & anyWrite);
}

QString WritableProgramSubfolder(const QString& name)
{
    const QString inProgram = ProgramFolder() + QLatin1Char('/') + name;
    if (ProgramFolderTakesWrites()) {
        QDir().mkpath(inProgram);
        return inProgram;
    }
    const QString user = UserDataFolder() + QLatin1Char('/') + name;
    if (!QFileInfo::exists(user)) {
        // Seeded whole or not at all: a copy stopped half way never passes for the folder.
        const QString seeding = user + QStringLiteral(".seeding-") + QString::number(QCoreApplication::applicationPid());
        QDir(seeding).removeRecursively();
        copyTree(inProgram, seeding);
        QDir().mkpath(QFileInfo(user).absolutePath());
        if (!QDir().rename(seeding, user)) QDir(seeding).removeRecursively();
    }
    return user;
}
