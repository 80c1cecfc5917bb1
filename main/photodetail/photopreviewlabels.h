#pragma once
// The two labels under the photo of the preview pane and the file kinds the pane's buttons and
// commands depend on. UI thread for the widgets; the text functions are plain.
#include <QLabel>
#include <QString>

// "%.0f 万画素" above 100000 pixels, "%1.1f 万画素" above 10000, otherwise "%.0f 画素".
class CPixelCountLabel : public QLabel {
    Q_OBJECT
public:
    explicit CPixelCountLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    // Sets the size and the text; shows the label when hidden.
    void SetPixelSize(int width, int height);
    void Clear();
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    static QString PixelCountText(int width, int height);

private:
    int m_width = 0;
    int m_height = 0;
};

// "種類  " + the type word of a format code of the image view or of a path's extension.
class CImageTypeLabel : public QLabel {
    Q_OBJECT
public:
    explicit CImageTypeLabel(QWidget* parent = nullptr) : QLabel(parent) {}
    void SetFormatCode(int code) { setText(TextOfFormat(code)); }
    void SetPath(const QString& path) { setText(TextOfPath(path)); }
    static QString TypeWordOfFormat(int code);
    static QString TextOfFormat(int code);
    // Empty path: "画像なし".
    static QString TextOfPath(const QString& path);
};

// File kinds of the preview pane.
enum PhotoFileKind : int {
    kFileKindNone = -1,     // no path, or a path without extension
    kFileKindRaster = 0,    // .jpg .jpeg .tif .tiff .bmp .png: shown and edited here
    kFileKindOle = 1,       // .ole, or a file with an ".ole" companion: an embedded object
    kFileKindDrawing = 2,   // .fkz
    kFileKindOther = 3,     // anything else: edited by the desktop's program for it
    kFileKindNoEdit = 4,    // .gif: shown only
};
int PhotoFileKindOf(const QString& path);
// The extensions (lower case, without dot) the desktop may open for editing: only picture
// types the system knows. A file of any other kind is never handed to the desktop.
bool IsDesktopEditableExtension(const QString& suffix);

// The preview pane's zoom steps 0..4 in per cent.
inline constexpr int kPreviewZoomTable[5] = {100, 125, 150, 200, 400};
