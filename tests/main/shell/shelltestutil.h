/*
 * Writes, reads and checks files, reporting failure through return values rather than test
 * assertions.
 */
#pragma once
// Small file helpers for the shell tests.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace shelltest {
inline bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as a failure too.
    return f.write(content) == content.size();
}
inline QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return QByteArray("<missing>");
    return f.readAll();
}
// QFileInfo::exists follows links, so the second check is what finds a dangling one.
inline bool exists(const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); }
inline void setReadOnly(const QString& path, bool readOnly)
{
    QFile::Permissions p = QFile::permissions(path);
    // Not an exact round trip: group and other lose write permission here and do not get it back.
    if (readOnly) p &= ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther);
    else p |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
    QFile::setPermissions(path, p);
}
}  // namespace shelltest
