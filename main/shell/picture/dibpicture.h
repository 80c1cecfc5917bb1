#pragma once
// CDibPicture: one picture as the dialogs, album pages and print show it, loaded from a file
// (optionally trimmed to its target's aspect ratio and shrunk to its size) or rendered from a
// ".fkz" drawing, and drawn with smooth stretching. Default-constructible and copyable, so
// arrays of it work; a copy shares the pixels until one of them changes.
//
// UI thread (it reads the album view's trim option and may render a drawing).
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// Raster operations of Draw (the numbers callers pass); others draw as SRCCOPY.
enum : quint32 {
    SRCCOPY = 0x00CC0020,
    SRCPAINT = 0x00EE0086,
    SRCAND = 0x008800C6,
    SRCINVERT = 0x00660046,
};

class CDibPicture {
public:
    CDibPicture() = default;
    virtual ~CDibPicture();

    // Frees the current picture and loads path for target. A ".fkz" path (any case) is rendered
    // at target size; any other file goes through LoadPictureForScreen (a dialog's picture: the
    // small image may stand in) with the album view's trim option, shrinking on and keepAspect.
    // 1 on success; 0 leaves the picture empty (no path).
    int Load(const QString& path, QSize target, int keepAspect);
    void Free();
    // Draws into rect (width right - left + 1): with keepAspect scaled by the smaller of the two
    // factors, with centre moved by ((right - left) - width) / 2 and likewise down (truncated
    // toward zero). 1 when drawn or when nothing is loaded (then nothing is drawn).
    int Draw(QPainter* painter, const QRect& rect, int centre, quint32 rop, int keepAspect) const;
    // JPEG with 24 bits per pixel and quality factor 2, with the pending image comments; BMP
    // with the given depth. Results of picturesave.h (1 success, 0 nothing loaded).
    int SaveJpeg(const QString& path) const;
    int SaveBmp(const QString& path, int bitsPerPixel) const;
    QString GetPath() const { return m_path; }

    bool IsLoaded() const { return !m_image.isNull(); }
    bool IsDrawing() const { return m_drawing; }
    int Width() const { return m_image.width(); }
    int Height() const { return m_image.height(); }
    int BitCount() const;
    const QImage& Image() const { return m_image; }

    // The destination rectangle Draw uses (exposed for the tests of its arithmetic).
    static QRect DrawRect(QSize picture, const QRect& rect, int centre, int keepAspect);

private:
    QImage m_image;
    QString m_path;
    bool m_drawing = false;
};
