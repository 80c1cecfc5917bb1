#pragma once
// CAlbumThumbStatic: the picture static of the album dialogs that shows an album's thumbnail
// ("thumb.jpg" in the album folder beside its information file). UI thread.
#include "dibstatic.h"

class CAlbumThumbStatic : public CDibStatic {
    Q_OBJECT
public:
    // Background in the system's button-shadow colour; caption only without a picture.
    explicit CAlbumThumbStatic(QWidget* parent = nullptr);

    // For "<folder>.pex" (any case) that exists beside an existing album folder "<folder>" holding
    // "thumb.jpg": shows it (keep aspect, not reloaded when already shown) and returns the load's
    // result. In every other case the picture is cleared and the result is 0.
    int ShowAlbumThumbnail(const QString& albumInfoPath);
};
