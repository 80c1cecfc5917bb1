#pragma once
// PictureInfo: one picture slot of a photo as the provider reads and writes it. Slot 1 is the
// photo itself (its row of TBL_PHOTO_MAIN and items 1017, 1125); slot n + 1 its n-th reference
// figure (items 1136, 1127, 1137, 1138, 1139 and the drawing title item with inner key n). Plain value.
#include <QString>
#include <QtGlobal>

struct PictureInfo {
    QString PhotoID;
    qint32 Slot = 0;
    QString MasterPath;
    QString MasterName;
    QString File;
    QString ExtraText;
    QString Title;
    qint32 PixelCount = 0;

    friend bool operator==(const PictureInfo&, const PictureInfo&) = default;
};
