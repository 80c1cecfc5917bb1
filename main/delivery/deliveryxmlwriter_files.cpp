// The photo's files: the main picture and its reference drawings found in the album folder,
// converted to a type the standard allows, named for the delivery in the scratch folder and moved
// into the volume that has room.
#include "deliveryxmlwriter.h"
#include "picturesource.h"
#include "hashchecklibrary.h"
#include "deliveryxmlwriter_p.h"

#include "decodebudget.h"
#include "fileutils.h"
#include "itemvalueholder.h"
#include "largepicture.h"
#include "messagebox.h"
#include "picturefile.h"
#include "picturewhole.h"
#include "programfolder.h"
#include "smallimage.h"
#include "svgpreviewdlg.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

namespace {
struct PictureType {
    const char* extension;
    int bit;
    const char* format;  // Qt's writer format; none for SVG
};
// Searched in this order.
const PictureType kPictureTypes[] = {
    {".JPG", 1, "jpg"}, {".BMP", 2, "bmp"}, {".TIF", 4, "tif"}, {".PNG", 8, "png"}, {".SVG", 16, nullptr},
};

struct MimeType {
    const char* extension;
    const char* type;
};
const MimeType kMimeTypes[] = {
    {".JPG", "image/jpeg"}, {".JPEG", "image/jpeg"}, {".BMP", "image/bmp"}, {".TIF", "image/tiff"}, {".TIFF", "image/tiff"},
    {".PNG", "image/png"}, {".GIF", "image/gif"}, {".TXT", "text/plain"}, {".DOC", "application/msword"},
    {".XLS", "application/vnd.ms-excel"}, {".PDF", "application/pdf"},
};

QString filesJoin(const QString& folder, const QString& name) { return folder + QLatin1Char('/') + name; }

// The longer side of a drawing rendered for the delivery, in pixels.
constexpr int kDrawingMaxSide = 2000;

// A copy into the hidden stage, not synced by itself: the set is synced once before it is put in
// place, and a stage that a run did not place is deleted. The copy keeps the source's time, and
// takes the bytes of a regular file inside its own folder only.
bool copyInto(const QString& source, const QString& target) { return CopyPictureBytes(source, target); }
}  // namespace

void CDeliveryXmlWriter::SplitPath(const QString& path, QString* folder, QString* fileName, QString* title, QString* extension)
{
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const int slash = int(p.lastIndexOf(QLatin1Char('/')));
    const QString name = slash < 0 ? p : p.mid(slash + 1);
    if (folder) *folder = slash < 0 ? QString() : p.left(slash);
    if (fileName) *fileName = name;
    const int dot = int(name.lastIndexOf(QLatin1Char('.')));
    if (title) *title = dot < 0 ? name : name.left(dot);
    if (extension) *extension = dot < 0 ? QString() : name.mid(dot);
}

bool CDeliveryXmlWriter::IsPictureOfItsKind(const QString& path) { return PictureKindOf(path) == 1; }

int CDeliveryXmlWriter::PictureKindOf(const QString& path, bool whole, qint64 judgedPixels)
{
    if (!QFileInfo::exists(path)) return -1;
    CPictureSource source(path);
    return PictureKindOf(source, path, whole, {}, nullptr, judgedPixels);
}

int CDeliveryXmlWriter::PictureKindOf(CPictureSource& source, const QString& path, bool whole, const QString& copyTo, bool* copied,
                                      qint64 judgedPixels)
{
    if (copied) *copied = false;
    QString ext;
    SplitPath(path, nullptr, nullptr, nullptr, &ext);
    ext = ext.toUpper();
    // One judgement of the kind, from the content, as every other road makes it: a drawing under
    // a picture's name is a drawing, a PNG under a ".JPG" name a PNG.
    if (source.IsDrawing()) return !whole || DrawingRefusal(path).isEmpty() ? 1 : 2;
    // A JPEG too large for any road to decode is still a JPEG, refused below as the import refuses it.
    // A picture of a kind no road reads (a phone's HEIC under a ".JPG" name) is named by its kind.
    if (whole && source.IsUnreadKind()) return 4;
    if (!source.IsReadable() && !(source.Format() == "jpeg" && source.File())) {
        // A file of another kind (a text under a reference's name) goes as it is; one bearing a
        // picture's name is no picture.
        const bool pictureName = PictureTypeBit(ext) != 0 || ext == QLatin1String(".JPEG") || ext == QLatin1String(".TIFF") || ext == QLatin1String(".GIF");
        return pictureName || !IsRegularPictureFile(path) || !IsInsideFolder(path, QFileInfo(path).absolutePath()) ? 0 : 1;
    }
    if (!whole) return 1;
    if (source.Format() == "jpeg" && !source.IsReadable()) return 3;
    // The first bytes are not enough: a picture cut short or damaged past them is none.
    if (IsPictureWhole(source, path, copyTo, copied, judgedPixels)) return 1;
    // One the memory limit had no room to read now is no damaged one.
    return source.Format() != "jpeg" && IsRefusedForRoom(source) ? 5 : 2;
}

bool CDeliveryXmlWriter::IsRefusedForRoom(CPictureSource& source)
{
    // Asked of the budget as its whole read asks it (ReadWholePicture): a picture read in bands
    // or small enough takes no share and is never refused for room.
    if (!source.IsReadable() || source.IsDrawing()) return false;
    const QSize stored = source.Reader().size();
    if (!stored.isValid() || stored.isEmpty() || IsLargePicture(stored)) return false;
    const int bits = std::max(32, int(QImage::toPixelFormat(source.Reader().imageFormat()).bitsPerPixel()));
    const qint64 bytes = qint64(stored.width()) * stored.height() * bits / 8;
    if (bytes < kUnbudgetedDecodeBytes) return false;
    CDecodeShare share;
    return !share.Take(bytes) && share.NoRoom();
}

bool CDeliveryXmlWriter::IsKindUnreadable(CPictureSource& source)
{
    // A JPEG's markers tell a cut one, and a drawing is judged apart. Of other kinds, one whose
    // header is read and within bounds but which does not decode is of a sort the readers do not
    // take (a 16-bit CMYK TIFF), as the import calls it; a PNG without its end chunk is cut.
    if (!source.IsReadable() || source.IsDrawing() || source.Format() == "jpeg") return false;
    const QSize size = source.Reader().size();
    if (!size.isValid() || size.isEmpty() || !PictureSizeRefusal(size, source.FileSize()).isEmpty()) return false;
    if (source.Format() != "png") return true;
    QFile* in = source.File();
    if (!in || source.FileSize() < 12) return false;
    const qint64 at = in->pos();
    QByteArray tail;
    if (in->seek(source.FileSize() - 12)) tail = in->read(12);
    in->seek(at);
    return tail.mid(4, 4) == "IEND";
}

QByteArray CDeliveryXmlWriter::ContentFormatOf(const QString& extension)
{
    const QString ext = extension.toUpper();
    if (ext == QLatin1String(".JPG") || ext == QLatin1String(".JPEG")) return "jpeg";
    if (ext == QLatin1String(".PNG")) return "png";
    if (ext == QLatin1String(".BMP")) return "bmp";
    if (ext == QLatin1String(".TIF") || ext == QLatin1String(".TIFF")) return "tiff";
    if (ext == QLatin1String(".GIF")) return "gif";
    if (ext == QLatin1String(".SVG")) return "svg";
    return {};
}

int CDeliveryXmlWriter::PictureTypeBit(const QString& extension)
{
    for (const PictureType& t : kPictureTypes)
        if (extension.compare(QLatin1String(t.extension), Qt::CaseInsensitive) == 0) return t.bit;
    return 0;
}

QString CDeliveryXmlWriter::GetMimeType(const QString& fileName, bool* known)
{
    QString ext;
    SplitPath(fileName, nullptr, nullptr, nullptr, &ext);
    for (const MimeType& m : kMimeTypes)
        if (!ext.isEmpty() && ext.compare(QLatin1String(m.extension), Qt::CaseInsensitive) == 0) {
            if (known) *known = true;
            return QLatin1String(m.type);
        }
    if (known) *known = false;
    return QStringLiteral("application/octet-stream");
}

QString CDeliveryXmlWriter::DeliveryFileName(const QString& prefix, int serial, const QString& extension, int kinds)
{
    const QString name = prefix + QStringLiteral("%1").arg(serial, 7, 10, QLatin1Char('0')) + extension;
    const bool lower = kinds & 0x02, upper = kinds & 0x04;
    if (upper && !lower) return name.toUpper();
    if (lower && !upper) return name.toLower();
    return name;
}

QString CDeliveryXmlWriter::AlbumFile(const QString& name) const { return AlbumFileIn(m_ctx.albumFolder, name); }

QString CDeliveryXmlWriter::AlbumFileIn(const QString& albumFolder, const QString& name)
{
    // A name read from the database stays inside the album folder.
    if (name.isEmpty()) return {};
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QDir::isAbsolutePath(n)) return {};
    const QString base = QDir::cleanPath(albumFolder);
    const QString full = QDir::cleanPath(base + QLatin1Char('/') + n);
    if (!full.startsWith(base + QLatin1Char('/'))) return {};
    return full;
}

int CDeliveryXmlWriter::ConvertPictureFile(const QString& source, const QString& destination, const QString& format)
{
    // A photo too large to decode whole goes out at its own size, converted a band at a time,
    // upright as the album view and the print show it.
    if (format == QLatin1String("jpg"))
        if (const int large = ConvertIfLargeToJpeg(source, destination, 95, nullptr); large >= 0) return large;
    bool noRoom = false;
    const QImage image = ReadPictureToConvert(source, &noRoom);
    // The picture itself or nothing: its small image (perhaps the icon that stood in for it)
    // never goes out in its place.
    if (image.isNull()) return noRoom ? -2 : 0;
    QImageWriter writer(destination, format.toLatin1());
    writer.setQuality(95);
    return writer.write(image.convertToFormat(QImage::Format_RGB888)) ? 1 : 0;
}

QImage CDeliveryXmlWriter::ReadPictureToConvert(const QString& path, bool* noRoom)
{
    if (noRoom) *noRoom = false;
    // The kind from the content: a drawing under another name is still a drawing.
    CPictureSource source(path);
    if (!source.IsReadable()) return {};
    if (source.IsDrawing()) return RenderSvgDrawing(path, kDrawingMaxSide);
    source.Reader().setAutoTransform(true);
    QImage image;
    ReadWholePicture(source.Reader(), &image, nullptr, noRoom);
    return image;
}

int CDeliveryXmlWriter::ConvertOrCopyPicture(int allowed, const QString& source, const QString& folder, QString* result)
{
    const CPictureSource content(source);
    return ConvertOrCopyPicture(allowed, content, source, folder, result);
}

QString CDeliveryXmlWriter::ScratchBase(const QString& folder) const
{
    // Unique names in the scratch folder: a source's own name could be a delivery name already
    // made there.
    return filesJoin(folder, QStringLiteral("~") + QString::number(m_photoSerial) + QLatin1Char('_') + QString::number(m_drawingSerial)
                                 + QLatin1Char('_') + QString::number(m_drawingNames.size()));
}

bool CDeliveryXmlWriter::GoesAsItIs(int allowed, const CPictureSource& content, const QString& extension)
{
    // A file whose content is not of its name's kind (a drawing or a PNG named ".JPG") is never
    // copied as that kind: it goes out converted from what it holds.
    const bool svgName = extension.compare(QLatin1String(".SVG"), Qt::CaseInsensitive) == 0;
    const bool drawing = !svgName && content.IsDrawing();
    const bool disguised = drawing || (content.IsReadable() && !ContentFormatOf(extension).isEmpty() && content.Format() != ContentFormatOf(extension));
    return !disguised && ((allowed & 0xFFFF) == 0xFFFF || (PictureTypeBit(extension) & allowed));
}

int CDeliveryXmlWriter::ConvertOrCopyPicture(int allowed, const CPictureSource& content, const QString& source, const QString& folder, QString* result)
{
    QString ext;
    SplitPath(source, nullptr, nullptr, nullptr, &ext);
    const QString base = ScratchBase(folder);
    auto copyAsIs = [&](int ok) {
        *result = base + ext;
        if (!content.IsDrawing() || !content.IsReadable()) return copyInto(source, *result) ? ok : -1;
        // A drawing goes out as the text it is drawn from: nothing naming another file or address.
        QFile out(*result);
        const QByteArray own = content.DrawingText();
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(own) != own.size() || !out.flush()) {
            out.remove();
            return -1;
        }
        if (content.OutsideReferences() > 0)
            ReportProblem(QStringLiteral("図面からほかのファイルやアドレスを参照する記述を取り除いて出力します。\n") + source);
        return ok;
    };
    if (GoesAsItIs(allowed, content, ext)) return copyAsIs(1);
    const bool svgName = ext.compare(QLatin1String(".SVG"), Qt::CaseInsensitive) == 0;
    const bool disguised = (!svgName && content.IsDrawing())
                           || (content.IsReadable() && !ContentFormatOf(ext).isEmpty() && content.Format() != ContentFormatOf(ext));
    const PictureType* target = nullptr;
    for (const PictureType& t : kPictureTypes)
        if ((t.bit & allowed) && t.format && (!target || (disguised && QLatin1String(t.extension) == QLatin1String(".JPG")))) target = &t;
    if (!target || !target->format) return copyAsIs(0);
    // A drawing is drawn from its own text, never sent as its small image (which may be the icon
    // that stood in for it).
    const QString x = QLatin1String(target->extension);
    *result = base + x;
    if (QFileInfo(source).isFile()) {
        const int c = ConvertPictureFile(source, *result, QLatin1String(target->format));
        if (c == 1) return c;
        QFile::remove(*result);
        if (c == -2) return c;
    }
    QFile::remove(*result);
    return copyAsIs(0);
}

bool CDeliveryXmlWriter::MoveIntoVolume(const QString& from, const QString& folder)
{
    QString name;
    SplitPath(from, nullptr, &name, nullptr, nullptr);
    const QString to = filesJoin(folder, name);
    const bool moved = MoveFileEntry(from, to) || (CopyFileReplacing(from, to) && QFile::remove(from));
    if (moved) {
        // The cluster size asked once: asking the volume for each picture cost more than the move.
        if (m_clusterSize <= 0) {
            const DiskSpaceInfo disk = QueryDiskSpace(folder);
            m_clusterSize = disk.valid && disk.clusterSize > 0 ? disk.clusterSize : 1;
        }
        const qint64 length = QFileInfo(to).size();
        m_currentVolumeFiles += length % m_clusterSize == 0 ? length : length + m_clusterSize - length % m_clusterSize;
    }
    return moved;
}

qint64 CDeliveryXmlWriter::EstimateVolumeSize()
{
    qint64 sum = GetAllocatedSize(CFilePath(m_scratch->path())) + m_currentVolumeFiles;
    if (!m_settings.ConstructionXMLFileName.isEmpty()) sum += 5120;
    if (!m_settings.QuistalFileName.isEmpty()) sum += qint64(m_listPhotoCount) * 4096;
    if (!m_settings.ConstructionDTDFileName.isEmpty())
        sum += GetAllocatedSize(CFilePath(filesJoin(m_ctx.standardXmlFolder, m_settings.ConstructionDTDFileName)));
    if (!m_settings.PhotoDTDFileName.isEmpty())
        sum += GetAllocatedSize(CFilePath(filesJoin(filesJoin(m_ctx.standardXmlFolder, QStringLiteral("PHOTO")), m_settings.PhotoDTDFileName)));
    if (CopyViewer == 1) sum += GetAllocatedSize(CFilePath(ProgramFolder() + QStringLiteral("/XMLViewer/ORG")));
    if (WriteAuthenticityCsv == 1 && m_volumeCount == 1) sum += qint64(m_listPhotoCount) * 30 + 600;
    return sum;
}

int CDeliveryXmlWriter::CopyPhotoFiles(NodeSource& src, qint32 photoId)
{
    const int r = PrepareMainPicture(src, photoId);
    if (r != 0) return r;
    if (!PrepareReferenceDrawings(src, photoId) && m_failed) return 2;
    if (SplitOutput == 1 && EstimateVolumeSize() > SplitSize) {
        ++m_volumeCount;
        if (!CreateVolumeFolders(m_volumeCount)) return 2;
    }
    const QString pictures = filesJoin(m_scratch->path(), QStringLiteral("pic"));
    const QString drawings = filesJoin(m_scratch->path(), QStringLiteral("dra"));
    if (!m_mainPictureName.isEmpty() && !MoveIntoVolume(filesJoin(pictures, m_mainPictureName), m_currentPhotoFolder)) {
        FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + filesJoin(m_currentPhotoFolder, m_mainPictureName));
        return 2;
    }
    if (m_hashCheck && !m_mainPictureName.isEmpty()) {
        if (m_authenticityCsvFolder.isEmpty()) m_authenticityCsvFolder = m_currentPhotoFolder;
        m_hashCheck->Check(filesJoin(m_currentPhotoFolder, m_mainPictureName));
    }
    for (const QString& name : std::as_const(m_drawingNames))
        if (!name.isEmpty() && !MoveIntoVolume(filesJoin(drawings, name), m_currentDrawingFolder)) {
            FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + filesJoin(m_currentDrawingFolder, name));
            return 2;
        }
    return 0;
}

int CDeliveryXmlWriter::PrepareMainPicture(NodeSource& src, qint32 photoId)
{
    m_mainPictureName.clear();
    m_drawingNames.clear();
    m_drawingNameCount = 0;
    CDaoRecordsetEx* rs = src.recordset ? src.recordset(QStringLiteral("TBL_PHOTO_MAIN")) : nullptr;
    if (!rs || rs->GetRecordCount() < 1 || rs->MoveFirst() != DAO_OK) return 3;
    QString fileName;
    qint16 notDelivered = 0;
    if (rs->GetFieldString(QStringLiteral("PhotoFileName"), &fileName) != DAO_OK) return 3;
    {
        QString shownName;
        rs->GetFieldString(QStringLiteral("ID_1017"), &shownName);
        m_textPhotoLabel = (shownName.isEmpty() ? fileName : shownName) + QStringLiteral("（写真ID ") + QString::number(photoId) + QStringLiteral("）");
        m_textPhotoId = photoId;
    }
    rs->GetFieldShort(QStringLiteral("DeliverItemPhoto"), &notDelivered);
    qint32 judgedPixels = 0;
    rs->GetFieldLong(QStringLiteral("MasterFileNumberOfPixels"), &judgedPixels);
    if (notDelivered == 1) return 3;
    const QString picture = AlbumFile(fileName);
    // A dangling link is as missing as no file; a link out of the album, a pipe or a device is
    // there but is no photo of the album, and is named as such below.
    while (picture.isEmpty() || !QFileInfo::exists(picture)) {
        QString parts;
        for (int item : {19, 18, 1, 2, 3, 1017}) {
            QString v;
            rs->GetFieldString(QStringLiteral("ID_") + QString::number(item), &v);
            parts += v;
            if (item != 1017 && !v.isEmpty()) parts += QLatin1Char('/');
        }
        const int answer = MessageBoxEx(QStringLiteral("画像 '") + parts + QStringLiteral("' が存在しません。\n「中止」を押すと、提出データの作成を中断します\n"
                                                                      "「無視」を押すと、写真情報を納品データから削除し続行します\n"),
                                        MB_ABORTRETRYIGNORE | MB_ICONERROR);
        if (answer == IDABORT) return 2;
        if (answer == IDIGNORE) return 3;
    }
    // Read only as the album view reads it: a regular file inside its own folder, opened once
    // for every look at it below.
    CPictureSource content(picture);
    if (!content.IsOpened()) {
        Fail(QStringLiteral("写真ファイルを読み込めないため、納品物を作成できませんでした（") + content.Why() + QStringLiteral("）。\n")
             + m_textPhotoLabel + QLatin1Char('\n') + picture);
        return 2;
    }
    const QString pictures = filesJoin(m_scratch->path(), QStringLiteral("pic"));
    if (!QDir().mkpath(pictures)) {
        FailWriting(QStringLiteral("フォルダの作成に失敗しました。\n") + pictures);
        return 2;
    }
    // A JPEG that goes out as it is, is copied while it is judged whole: a camera photo is read
    // once, and the copy holds the bytes that were judged.
    QString ext;
    SplitPath(picture, nullptr, nullptr, nullptr, &ext);
    const QString through =
        content.Format() == "jpeg" && GoesAsItIs(m_settings.MainPicEnableFileType, content, ext) ? ScratchBase(pictures) + ext : QString();
    bool copied = false;
    // A file that only bears a picture's name (a text file named ".jpg") is no photo to deliver,
    // nor is a picture cut short or damaged.
    if (const int kind = PictureKindOf(content, picture, true, through, &copied, judgedPixels); kind != 1) {
        Fail((kind == 5 ? QStringLiteral("写真ファイルを読み込むためのメモリに空きが足りないため、納品物を作成できませんでした（") + CDecodeBudget::RefusalText() + QStringLiteral("）。\n")
              : kind == 3 || kind == 4 ? QStringLiteral("写真ファイルを画像として読み込めないため、納品物を作成できませんでした（") + content.Why() + QStringLiteral("）。\n")
              : kind != 2                        ? QStringLiteral("写真ファイルの内容が画像ではないため、納品物を作成できませんでした。\n")
              : IsKindUnreadable(content)        ? QStringLiteral("写真ファイルを画像として読み込めないため、納品物を作成できませんでした（画像を読み込めません）。\n")
                                                 : QStringLiteral("写真ファイルが途中で切れているか壊れているため、納品物を作成できませんでした。\n"))
             + m_textPhotoLabel + QLatin1Char('\n') + picture);
        return 2;
    }
    QString prepared = through;
    // Where the copy could not be written on the way, the plain copy tries and reports it.
    const int c = copied ? 1 : ConvertOrCopyPicture(m_settings.MainPicEnableFileType, content, picture, pictures, &prepared);
    if (c == -2) {
        Fail(QStringLiteral("写真ファイルを変換するためのメモリに空きが足りないため、納品物を作成できませんでした（") + CDecodeBudget::RefusalText()
             + QStringLiteral("）。\n") + m_textPhotoLabel + QLatin1Char('\n') + picture);
        return 2;
    }
    if (c < 0) {
        FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + picture, QFileInfo(picture).size());
        return 2;
    }
    if (c == 0) ReportProblem(QStringLiteral("画像を納品できる形式に変換できませんでした。変換せずに出力します。\n") + picture);
    ++m_photoSerial;
    SplitPath(prepared, nullptr, nullptr, nullptr, &ext);
    m_mainPictureName = DeliveryFileName(m_settings.MainPicTopcChar, m_photoSerial, ext, m_mainPictureNameKinds);
    if (!MoveFileEntry(prepared, filesJoin(pictures, m_mainPictureName))) {
        FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + picture, QFileInfo(picture).size());
        return 2;
    }
    return 0;
}

bool CDeliveryXmlWriter::PrepareReferenceDrawings(NodeSource& src, qint32 photoId)
{
    Q_UNUSED(photoId);
    if (m_drawingItem.ItemID < 0) return false;
    const RowSet rows = RowSet::Match(src, m_drawingItem, nullptr, 0);
    if (rows.count() == 0) return true;
    const QString drawings = filesJoin(m_scratch->path(), QStringLiteral("dra"));
    if (!QDir().mkpath(drawings)) {
        FailWriting(QStringLiteral("フォルダの作成に失敗しました。\n") + drawings);
        return false;
    }
    ItemValueHolder holder(m_drawingItem.DataType, m_drawingItem.EnableInputCharCount, m_ctx.dateSeparator);
    // One entry per row of the photo's drawing table, at the row's position.
    for (int j = 0; j < rows.count(); ++j) {
        while (m_drawingNames.size() < rows.rows[j]) m_drawingNames.append(QString());
        const int r = rows.read(j, m_drawingItem, &holder);
        if (r != DAO_OK && r != DAO_VALUE_NULL) return false;
        const QString value = r == DAO_OK ? holder.ToText() : QString();
        if (value.isEmpty()) {
            m_drawingNames.append(QString());
            continue;
        }
        // A drawing that is not there is left out, and so is its name: the XML names no file the
        // set does not hold. A pipe, a device or a link leading out of the album is none either.
        QString drawing;
        if (ResolveInFolder(m_ctx.albumFolder, value, &drawing) != FolderPlace::Inside) {
            ReportProblem(QStringLiteral("参考図 '") + value + QStringLiteral("' が存在しません。参考図を除いて出力します。"));
            m_drawingNames.append(QString());
            continue;
        }
        // A drawing (SVG, whatever its name) is read whole: one the import could read as no
        // picture is named here, never delivered as the icon that stood in for its small image.
        CPictureSource content(drawing);
        int kind = PictureKindOf(content, drawing, false);
        if (kind == 1 && content.IsDrawing()) kind = PictureKindOf(content, drawing, true);
        if (kind != 1) {
            Fail((kind == 5 ? QStringLiteral("参考図ファイルを読み込むためのメモリに空きが足りないため、納品物を作成できませんでした（") + CDecodeBudget::RefusalText() + QStringLiteral("）。\n")
                  : kind == 2 ? QStringLiteral("参考図ファイルを図面として読み込めないため、納品物を作成できませんでした。\n")
                            : QStringLiteral("参考図ファイルの内容が画像ではないため、納品物を作成できませんでした。\n"))
                 + m_textPhotoLabel + QLatin1Char('\n') + drawing);
            return false;
        }
        QString prepared;
        const int c = ConvertOrCopyPicture(m_settings.ReferencePicEnableFileType, content, drawing, drawings, &prepared);
        if (c == -2) {
            Fail(QStringLiteral("参考図を変換するためのメモリに空きが足りないため、納品物を作成できませんでした（") + CDecodeBudget::RefusalText()
                 + QStringLiteral("）。\n") + m_textPhotoLabel + QLatin1Char('\n') + drawing);
            return false;
        }
        if (c < 0) {
            FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + drawing, QFileInfo(drawing).size());
            return false;
        }
        if (c == 0) ReportProblem(QStringLiteral("参考図を納品できる形式に変換できませんでした。変換せずに出力します。\n") + drawing);
        ++m_drawingSerial;
        QString ext;
        SplitPath(prepared, nullptr, nullptr, nullptr, &ext);
        const QString name = DeliveryFileName(m_settings.ReferencePicTopcChar, m_drawingSerial, ext, m_drawingNameKinds);
        if (!MoveFileEntry(prepared, filesJoin(drawings, name))) {
            FailWriting(QStringLiteral("ファイルのコピーに失敗しました。\n") + drawing, QFileInfo(drawing).size());
            return false;
        }
        m_drawingNames.append(name);
        ++m_drawingNameCount;
    }
    return true;
}
