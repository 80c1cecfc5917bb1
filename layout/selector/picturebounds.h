#pragma once
// The bounds of the pictures the layout program decodes. Cameras and scanners make pictures of
// tens to a few hundred megapixels, beyond Qt's default decoding limit; anything past these
// bounds is refused by its stated size before it is decoded, so a small file that claims a huge
// picture (a decompression bomb) is never unpacked. Main thread only.
#include <QString>

class QImageReader;

inline constexpr qint64 kMaxPicturePixels = 16384LL * 16384;  // 268,435,456
inline constexpr int kMaxPictureMegabytes = 1024;

// Qt's decoding limit set to kMaxPictureMegabytes for every picture the program reads.
void AllowLargePictures();
// Empty when the reader's picture lies within both bounds (or states no size); otherwise the
// bound it passes, as a line for the user. The bound of the decoded size is Qt's decoding limit
// in force when that is lower.
QString PictureBeyondBounds(QImageReader& reader);
