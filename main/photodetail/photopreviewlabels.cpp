/*
 * Turns a picture's size, format code or path into the short Japanese texts under the preview, and
 * sorts paths into the file kinds that decide how the pane shows and edits them. Format codes come
 * from a loaded image, while the path functions work from the extension and, for the kind, from
 * the files on disk.
 */
#include "photopreviewlabels.h"

#include <QFileInfo>

void CPixelCountLabel::SetPixelSize(int width, int height)
{
    m_width = width;
    m_height = height;
    setText(PixelCountText(width, height));
    if (isHidden()) show();
}

void CPixelCountLabel::Clear()
{
    m_width = m_height = 0;
    setText(QString());
}

QString CPixelCountLabel::PixelCountText(int width, int height)
{
    // The product is taken in double because width times height can exceed an int. 4000 x 3000
    // gives "1200 万画素", 320 x 240 gives "7.7 万画素", and exactly 10000 pixels still prints as "10000
    // 画素".
    const double n = double(width) * double(height);
    if (n > 100000) return QString::asprintf("%.0f 万画素", n * 0.0001);
    if (n > 10000) return QString::asprintf("%1.1f 万画素", n * 0.0001);
    return QString::asprintf("%.0f 画素", n);
}

QString CImageTypeLabel::TypeWordOfFormat(int code)
{
    switch (code) {
    case 2: return QStringLiteral("GIF形式");
    case 3: case 17: case 85: case 86: case 87: case 88: case 93: case 94: case 95: case 96: case 97: case 138:
        return QStringLiteral("TIFF形式");
    case 5: case 30: return QStringLiteral("LEAD形式");
    case 6: case 14: case 74: case 84: return QStringLiteral("BMP形式");
    case 10: case 11: case 21: case 22: case 23: case 24: case 98: case 101: return QStringLiteral("JPEG形式");
    case 15: case 116: return QStringLiteral("WMF形式");
    case 25: case 27: case 28: case 29: case 50: case 66: case 67: case 68: case 69: case 70: case 71: case 72:
    case 73: case 77: case 78: case 79: case 99: case 129: case 130: case 131:
        return QStringLiteral("FAX形式");
    case 75: return QStringLiteral("PNG形式");
    case 91: return QStringLiteral("アイコン");
    case 92: return QStringLiteral("カーソル");
    default: return QStringLiteral("形式不明");
    }
}

QString CImageTypeLabel::TextOfFormat(int code) { return QStringLiteral("種類  ") + TypeWordOfFormat(code); }

QString CImageTypeLabel::TextOfPath(const QString& path)
{
    if (path.isEmpty()) return QStringLiteral("画像なし");
    const QString ext = QFileInfo(path).suffix().toLower();
    QString word;
    // Only the extension is read here, so the file need not exist. An extension outside the list
    // is shown in capitals, as "gif" becomes "GIF形式".
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) word = QStringLiteral("JPEG形式");
    else if (ext == QLatin1String("tif") || ext == QLatin1String("tiff")) word = QStringLiteral("TIFF形式");
    else if (ext == QLatin1String("bmp")) word = QStringLiteral("BMP形式");
    else if (ext == QLatin1String("png")) word = QStringLiteral("PNG形式");
    else if (ext == QLatin1String("fkz")) word = QStringLiteral("豆図形式");
    else if (ext == QLatin1String("ole")) word = QStringLiteral("OLEリンク");
    else word = ext.toUpper() + QStringLiteral("形式");
    return QStringLiteral("種類  ") + word;
}

int PhotoFileKindOf(const QString& path)
{
    if (path.isEmpty()) return kFileKindNone;
    const QFileInfo info(path);
    const QString ext = info.suffix().toLower();
    // The companion test comes before the extension tests, so "a.jpg" beside "a.ole" is an object
    // and not a raster photo. completeBaseName drops the last suffix only: "a.b.jpg" looks for
    // "a.b.ole".
    if (!ext.isEmpty() && ext != QLatin1String("ole")) {
        const QString companion = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral(".ole");
        if (QFileInfo::exists(companion)) return kFileKindOle;
    }
    if (ext.isEmpty()) return kFileKindNone;
    static const QStringList raster = {"jpg", "jpeg", "tif", "tiff", "bmp", "png"};
    if (raster.contains(ext)) return kFileKindRaster;
    if (ext == QLatin1String("fkz")) return kFileKindDrawing;
    if (ext == QLatin1String("ole")) return kFileKindOle;
    if (ext == QLatin1String("gif")) return kFileKindNoEdit;
    return kFileKindOther;
}

bool IsDesktopEditableExtension(const QString& suffix)
{
    // The suffix is lowered first, so "JPG" matches; an empty suffix is not in the list and gives
    // false.
    static const QStringList known = {"jpg", "jpeg", "tif", "tiff", "bmp", "png", "gif", "svg", "pdf", "wmf", "emf"};
    return known.contains(suffix.toLower());
}

#include "moc_photopreviewlabels.cpp"
