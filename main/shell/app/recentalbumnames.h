#pragma once
// The names and launch paths of the works whose albums the recent list holds. Every work's album file has the
// same name in the work's own folder, so the path alone does not tell two works apart; the name
// the work had when it was last opened does. Kept in the profile, keyed by the album's path.
#include <QString>

void RememberRecentAlbumName(const QString& albumPath, const QString& workName);
// Empty when the album was never opened with a name.
QString RecentAlbumName(const QString& albumPath);
// The launch path of the work the album was last opened in: how a copy of the program is
// started on that work. Empty when the album was never opened since launch paths were kept.
void RememberRecentAlbumLaunchPath(const QString& albumPath, const QString& launchPath);
QString RecentAlbumLaunchPath(const QString& albumPath);
