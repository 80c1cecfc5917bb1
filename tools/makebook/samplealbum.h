#pragma once
// The sample album of a local book: the album information file "Velmora.pex" and the album
// folder "Velmora" in the book's shared folder, with its album database and a few dozen photos
// drawn here (JPEG with EXIF shooting dates and titles) imported into classification folders.
// Made once: an album that exists (its information file is written last) is left as it is, and
// a half-made one from a run that was stopped is made again.
#include <QString>
#include <QTextStream>

struct SampleAlbumResult {
    bool ok = false;
    bool existed = false;
    QString infoFile;
    int photos = 0;
    QString error;
};

// launchPath: the book's launch path (ZaVEMakeLocalBook). photoCount photos in three folders.
SampleAlbumResult MakeSampleAlbum(const QString& launchPath, int photoCount, QTextStream& log);
