#pragma once
// The album open dialog's page preview: the first page of the album an album file names (".zaz"
// or ".pex" beside its folder), drawn by the album view's page drawing on a document of its own
// and fitted into a size. The album is only read: its database is opened apart from the open
// album's, with a database pool of its own (so no lock on another album's files stays behind),
// and closed without keeping anything. UI thread only.
#include <QImage>
#include <QSize>
#include <QString>

// A null picture when the path names no album, or one whose first page cannot be drawn.
QImage RenderAlbumFirstPage(const QString& albumFile, const QSize& size);
