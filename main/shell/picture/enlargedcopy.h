#pragma once
// CEnlargedCopy: puts an enlarged copy of a region of a picture into a frame of the album. The
// region is cut from the picture itself (never its small image), saved as "EnlargedCopy.jpg"
// in the album folder, placed into the frame slot and deleted again. The album belongs to the
// layers above; it takes part through CEnlargedCopyTarget, which the album view implements.
// UI thread.
#include <QSize>
#include <QString>

class CEnlargedCopyTarget {
public:
    virtual ~CEnlargedCopyTarget() = default;
    virtual QString AlbumFolder() const = 0;
    // True when the frame slot already holds a picture file.
    virtual bool SlotHasPicture(int frame, int slot) const = 0;
    // The preference "写真ファイル日本語名及び参考図ファイル日本語名を自動取得しない".
    virtual bool SkipJapaneseNames() const = 0;
    // Places the file into the frame slot under name (the view's placing of a file).
    virtual void PlaceFileInFrame(const QString& file, const QString& name, int frame, int slot) = 0;
    // The frame's XML id text; empty when none.
    virtual QString FrameXmlId(int frame) const = 0;
    virtual void NotifyPhotosChanged(int kind, const QString& xmlId) = 0;
};

class CEnlargedCopy {
public:
    CEnlargedCopy() = default;
    virtual ~CEnlargedCopy() = default;

    // x, y, width, height in pixels of the picture itself as read for displayedSize (with the
    // album view's trim option, not shrunk: OutputPictureSize). 1 when placed; 0 when the picture
    // could not be read (*why says why), the region lies outside it or the copy could not be
    // written (nothing is placed then).
    int CopyRegion(CEnlargedCopyTarget& album, const QString& sourcePath, const QString& japaneseName, QSize displayedSize,
                   int x, int y, int width, int height, int frame, int slot, QString* why = nullptr);

    static QString CopyFileName() { return QStringLiteral("EnlargedCopy.jpg"); }
};
