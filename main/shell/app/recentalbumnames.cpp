#include "recentalbumnames.h"

#include "registry.h"

#include <QCryptographicHash>
#include <QDir>

namespace {
const QString kProfile = QStringLiteral("土木ペルシモ設定値");
const QString kSection = QStringLiteral("RecentAlbumNames");
const QString kLaunchSection = QStringLiteral("RecentAlbumLaunchPaths");

// A path holds "/" and "\", which a settings key must not.
QString keyOf(const QString& albumPath)
{
    return QString::fromLatin1(QCryptographicHash::hash(QDir::cleanPath(albumPath).toUtf8(), QCryptographicHash::Sha1).toHex());
}
}  // namespace

void RememberRecentAlbumName(const QString& albumPath, const QString& workName)
{
    if (albumPath.isEmpty() || RecentAlbumName(albumPath) == workName) return;
    SaveProfileSetting(kProfile, kSection, keyOf(albumPath), workName);
}

QString RecentAlbumName(const QString& albumPath) { return GetProfileSetting(kProfile, kSection, keyOf(albumPath)); }

void RememberRecentAlbumLaunchPath(const QString& albumPath, const QString& launchPath)
{
    if (albumPath.isEmpty() || launchPath.isEmpty() || RecentAlbumLaunchPath(albumPath) == launchPath) return;
    SaveProfileSetting(kProfile, kLaunchSection, keyOf(albumPath), launchPath);
}

QString RecentAlbumLaunchPath(const QString& albumPath) { return GetProfileSetting(kProfile, kLaunchSection, keyOf(albumPath)); }
