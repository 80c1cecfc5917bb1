#include "databasefilecheck.h"

#include "database.h"
#include "dberror.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

DatabaseFileState CheckDatabaseFile(const QString& path, QString* detail)
{
    try {
        db::Database d;
        d.open(path, db::Database::Shared);
        const QString problems = d.checkIntegrity();
        if (problems.isEmpty()) return DatabaseFileState::Readable;
        if (detail) *detail = problems.section(QLatin1Char('\n'), 0, 0);
        return DatabaseFileState::Damaged;
    } catch (const db::DbError& e) {
        if (detail) *detail = e.message();
        switch (e.number()) {
        case db::ErrUnrecognizedFormat:
            return DatabaseFileState::NotADatabase;
        case db::ErrDamaged:
            return DatabaseFileState::Damaged;
        case db::ErrFileInUse:
        case db::ErrTableLocked:
            return DatabaseFileState::InUse;
        default:
            return DatabaseFileState::Unreadable;
        }
    } catch (const std::exception& e) {
        if (detail) *detail = QString::fromLocal8Bit(e.what());
        return DatabaseFileState::Unreadable;
    }
}

QString ReadableBackupOf(const QString& path)
{
    const QFileInfo fi(path);
    const QString folder = fi.absolutePath() + QStringLiteral("/Backup/");
    QString best;
    QDateTime bestTime;
    for (const QString& prefix : {QStringLiteral("SV_"), QStringLiteral("OP_")}) {
        const QFileInfo copy(folder + prefix + fi.fileName());
        if (!copy.isFile() || (bestTime.isValid() && copy.lastModified() <= bestTime)) continue;
        if (CheckDatabaseFile(copy.filePath()) != DatabaseFileState::Readable) continue;
        best = copy.filePath();
        bestTime = copy.lastModified();
    }
    return best;
}

bool PutBackDatabaseCopy(const QString& path, const QString& copy)
{
    QString aside = path + QStringLiteral(".damaged");
    for (int n = 2; QFileInfo::exists(aside); ++n) aside = path + QStringLiteral(".damaged%1").arg(n);
    const QString staged = path + QStringLiteral(".restoring");
    QFile::remove(staged);
    if (!QFile::copy(copy, staged)) return false;
    QFile(staged).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (!QFile::rename(path, aside)) {
        QFile::remove(staged);
        return false;
    }
    // The journal belongs to the damaged file; played on the copy it would damage that too.
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo::exists(journal)) QFile::rename(journal, aside + QStringLiteral("-journal"));
    if (!QFile::rename(staged, path)) {
        QFile::rename(aside, path);
        QFile::remove(staged);
        return false;
    }
    return true;
}
