#pragma once
// CPhotoImageEdit: the changes the photo detail screen writes into photo files - quarter turns,
// brightness / contrast / gamma burnt into the pixels, crops - on an image view's picture or
// straight on a file. UI thread (the image view is a widget).
//
// Every save keeps the file's metadata (EXIF, IPTC, XMP, comment): it is copied from the file
// as it was before the change and written into the new picture, with the orientation tag reset
// to 1 (the pixels are saved upright, as they were shown) and the pixel-size tags set to the new
// size. A save is written beside the file and swapped in whole: when it fails the old file stays
// and the result is 0. A file its owner may not write (read-only) is never overwritten.
//
// The adjustments (display and burnt in alike), for one channel value v of 0..255, with b, c
// and g as the dialog shows them (brightness -100..100, contrast -100..100, gamma in hundredths
// 1..500):
//   v1 = v + b x 2.55                                  (brightness shifts every value)
//   v2 = (v1 - 128) x k + 128, k = 1 + c / 25 for c >= 0, 1 + c / 100 for c < 0
//                                                      (contrast stretches about the middle:
//                                                       +100 is x5, -100 a flat grey)
//   v3 = 255 x (clamp(v2, 0, 255) / 255) ^ (100 / g)   (gamma above 100 brightens the middle)
// rounded and clamped to 0..255. Burning in applies them in this same order, so the written
// picture is the one the user saw.
#include <QRect>
#include <QString>

class CLead;

class CPhotoImageEdit {
public:
    // Saves the view's picture over path in the view's loaded format and bits, quality factor 2,
    // with path's own metadata as described above. 1 or 0 (file unchanged).
    static int SaveOver(CLead& view, const QString& path);
    // Saves the view's picture as a new file (format code, bits) with the metadata of
    // metadataSource (none when empty or unreadable). 1 or 0.
    static int SaveAs(CLead& view, const QString& metadataSource, const QString& target, int format, int bits);
    // Burns the adjustments into the view's picture (the display values stay as they are).
    // Nothing when all three are neutral. False when the memory budget had no room for it (the
    // view's ChangeFailure says so): the picture may then be adjusted in part and is not to be
    // saved.
    static bool BurnIn(CLead& view, int brightness, int contrast, int gamma100);
    static bool IsNeutral(int brightness, int contrast, int gamma100)
    {
        return brightness == 0 && contrast == 0 && gamma100 == 100;
    }

    // The same on files, through a view of their own: 1 done, 0 unreadable or not written (the
    // file is then unchanged). angle in hundredths of a degree (9000 right, -9000 left).
    static int RotateFile(const QString& path, long angle);
    static int AdjustFile(const QString& path, int brightness, int contrast, int gamma100);
    static int CropFile(const QString& path, const QRect& pixels);
};
