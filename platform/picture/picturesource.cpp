#include "picturesource.h"
#include "regularfile.h"

#include "decodebudget.h"
#include "jpegdecode.h"
#include "svgreferences.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTransform>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString notPicture() { return QStringLiteral("画像ではありません"); }

// The kind of a picture no reader here takes, told by its first bytes whatever its name (".JPG"):
// an ISO media file (a phone's HEIC, an AVIF) by the brands of its first box, a JPEG XL by its
// codestream's signature or its container's first box; empty for any other content.
QString mediaPictureKind(const QByteArray& head)
{
    if (head.startsWith(QByteArray("\xFF\x0A", 2)) || head.startsWith(QByteArray("\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A", 12)))
        return QStringLiteral("JPEG XL");
    if (head.size() < 16 || head.mid(4, 4) != "ftyp") return {};
    const quint32 boxSize = (quint32(uchar(head[0])) << 24) | (uchar(head[1]) << 16) | (uchar(head[2]) << 8) | uchar(head[3]);
    const qsizetype end = qMin<qsizetype>(head.size(), qMax<quint32>(16, boxSize));
    // The major brand, then the compatible ones after the minor version.
    for (qsizetype at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArray brand = head.mid(at, 4);
        if (brand == "avif" || brand == "avis") return QStringLiteral("AVIF");
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis" || brand == "hevc" || brand == "hevx" || brand == "mif1" ||
            brand == "msf1")
            return QStringLiteral("HEIC");
    }
    return {};
}
}  // namespace

QString UnreadKindText(const QString& kind) { return QStringLiteral("読み込めない種類の画像です（%1）").arg(kind); }

PictureFileId IdentityOf(const QFile& file)
{
    struct stat st {};
    if (file.handle() < 0 || ::fstat(file.handle(), &st) != 0) return {};
    PictureFileId id;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    id.size = qint64(st.st_size);
    id.modifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return id;
}

QString OpenedFileName(const QFile& file)
{
    return file.handle() < 0 ? QString() : QStringLiteral("/proc/self/fd/") + QString::number(file.handle());
}

bool IsRegularPictureFile(const QString& path)
{
    // A pipe waits for a writer for good and a device never ends: neither is opened.
    return QFileInfo(path).isFile();
}

std::unique_ptr<QFile> OpenPictureFile(const QString& path, const QString& within, QString* why)
{
    FileRefusal refusal = FileRefusal::None;
    std::unique_ptr<QFile> file = OpenRegularFile(path, within, &refusal);
    if (!file && why) *why = FileRefusalText(refusal);
    return file;
}

QSize BoundedDrawingSize(QSizeF declared)
{
    if (!declared.isValid() || declared.isEmpty()) return declared.toSize();
    QSizeF size = declared;
    if (size.width() > kMaxDrawingSide || size.height() > kMaxDrawingSide) size.scale(kMaxDrawingSide, kMaxDrawingSide, Qt::KeepAspectRatio);
    const double pixels = size.width() * size.height();
    if (pixels > double(kMaxDrawingPixels)) size *= std::sqrt(double(kMaxDrawingPixels) / pixels);
    return QSize(qMax(1, int(size.width())), qMax(1, int(size.height())));
}

bool CopyPictureBytes(const QString& source, const QString& target, const QString& within, QString* why, PictureFileId* copied)
{
    if (copied) *copied = {};
    const std::unique_ptr<QFile> in = OpenPictureFile(source, within, why);
    if (!in) return false;
    const PictureFileId id = IdentityOf(*in);
    if (!CopyOpenedFile(*in, target, why)) return false;
    if (copied) *copied = id;
    return true;
}

bool CopyOpenedFile(QFile& in, const QString& target, QString* why, const std::function<bool()>& stopped)
{
    const QDateTime time = in.fileTime(QFileDevice::FileModificationTime);
    // A read-only target is kept, as every other copy of the program keeps it.
    if (const QFileInfo old(target); old.exists() && !old.isSymLink() && !(old.permissions() & QFileDevice::WriteOwner)) {
        if (why) *why = PictureCopyFailedText();
        return false;
    }
    // Gone first: a link put at the target is replaced, never written through.
    QFile::remove(target);
    // Swapped in whole: a kill leaves no half-written target.
    CWholeFileSave out(target);
    auto fail = [&] {
        if (why) *why = PictureCopyFailedText();
        out.cancelWriting();
        QFile::remove(target);
        return false;
    };
    if (!in.seek(0) || !out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return fail();
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 got = in.read(chunk.data(), chunk.size());
        if (got < 0) return fail();
        if (got == 0) break;
        if (out.write(chunk.constData(), got) != got) return fail();
        copied += got;
        // A copy with nothing left to read is finished rather than thrown away.
        if (stopped && copied < in.size() && stopped()) {
            out.cancelWriting();
            QFile::remove(target);
            if (why) why->clear();
            return false;
        }
    }
    if (!out.flush() || copied != in.size()) return fail();
    if (time.isValid()) out.setFileTime(time, QFileDevice::FileModificationTime);
    if (!out.commit()) return fail();
    return true;
}

bool WriteJudgedPicture(CPictureSource& source, QIODevice& out)
{
    if (!source.IsReadable()) return false;
    if (source.IsDrawing()) {
        const QByteArray own = source.DrawingText();
        return !own.isEmpty() && out.write(own) == own.size();
    }
    QFile* in = source.File();
    if (!in || !in->seek(0)) return false;
    QByteArray chunk(1 << 20, Qt::Uninitialized);
    qint64 left = source.FileSize();
    while (left > 0) {
        const qint64 got = in->read(chunk.data(), qMin<qint64>(chunk.size(), left));
        if (got <= 0) return false;
        if (out.write(chunk.constData(), got) != got) return false;
        left -= got;
    }
    return true;
}

CPictureSource::CPictureSource(const QString& path, const QString& within)
{
    m_file = OpenPictureFile(path, within, &m_why);
    judge();
}

CPictureSource::CPictureSource(const CHeldFolder& folder, const QString& name)
{
    FileRefusal refusal = FileRefusal::None;
    m_file = OpenRegularFileIn(folder, name, &refusal);
    if (!m_file) m_why = FileRefusalText(refusal);
    judge();
}

CPictureSource::CPictureSource(std::unique_ptr<QFile> opened) : m_file(std::move(opened))
{
    if (!m_file || !m_file->seek(0)) {
        m_file.reset();
        m_why = FileRefusalText(FileRefusal::Unopenable);
    }
    judge();
}

void CPictureSource::judge()
{
    if (!m_file) return;
    m_opened = true;
    m_id = IdentityOf(*m_file);
    m_fileSize = m_id.IsValid() ? m_id.size : m_file->size();
    if (m_fileSize == 0) {
        m_why = QStringLiteral("ファイルが空です（0 バイト）");
        return;
    }
    // The content alone decides: no name, no suffix. SVG text is told by one judgement for
    // every road: the reader's sniff misses it after blanks, a byte order mark or in UTF-16.
    const QByteArray head = m_file->peek(4096);
    // The two common kinds by their signatures; any other is asked of every reader Qt has, which
    // costs more than the rest of the opening.
    bool bySignature = true;
    if (head.startsWith("\xFF\xD8\xFF")) {
        m_format = "jpeg";
    } else if (head.startsWith("\x89PNG\r\n\x1A\n")) {
        m_format = "png";
    } else {
        bySignature = false;
        m_format = QImageReader::imageFormat(m_file.get());
        m_file->seek(0);
    }
    if ((m_format.isEmpty() || m_format == "svg") && IsDrawingText(head)) m_format = "svg";
    if (m_format == "svgz" || (m_format.isEmpty() && head.startsWith("\x1f\x8b"))) {
        m_why = QStringLiteral("画像ではありません（圧縮された図面 .svgz は読み込めません）");
        m_format = "svgz";
        return;
    }
    if (m_format.isEmpty()) {
        notReadable(head);
        return;
    }
    if (IsDrawing()) {
        if (m_fileSize > kMaxDrawingTextBytes) {
            m_why = QStringLiteral("図面が大きすぎます");
            return;
        }
        // As much as the file holds: a read of the bound would take the bound's memory for any file.
        const QByteArray own = StripSvgExternalReferences(m_file->read(m_fileSize), &m_outside);
        m_file.reset();
        if (own.isEmpty()) {
            m_why = QStringLiteral("画像ではありません（図面の XML が正しくありません）");
            return;
        }
        m_format = "svg";
        m_drawing.setData(own);
        m_drawing.open(QIODevice::ReadOnly);
        m_reader = std::make_unique<QImageReader>(&m_drawing, m_format);
        // Drawn within bounds unless the caller asks for less: the renderer fills every pixel
        // the text declares, at any size.
        const QSize declared = m_reader->size();
        if (declared.isValid() && !declared.isEmpty() && BoundedDrawingSize(declared) != declared)
            m_reader->setScaledSize(BoundedDrawingSize(declared));
    } else {
        // A JPEG whose decode would hold more than the bound, whatever the scale asked for (a few
        // bytes of a progressive file can declare 20000 x 20000), is read by no road.
        if (m_format == "jpeg") {
            m_why = JpegDecodeRefusal(*m_file);
            if (!m_why.isEmpty()) return;
        }
        m_reader = std::make_unique<QImageReader>(m_file.get(), m_format);
    }
    // The signature is all the JPEG and PNG readers' own look asks; asking them makes the reader
    // find its plugin, which a road that only walks the file (the data check) never needs.
    if (!bySignature && !m_reader->canRead()) {
        m_reader.reset();
        notReadable(head);
    }
}

void CPictureSource::notReadable(const QByteArray& head)
{
    // A picture of a kind no reader here takes is named as one, not as no picture.
    const QString kind = mediaPictureKind(head);
    m_unreadKind = !kind.isEmpty();
    m_why = m_unreadKind ? UnreadKindText(kind) : notPicture();
}

namespace {
bool isTwoColour(QImage::Format format) { return format == QImage::Format_Mono || format == QImage::Format_MonoLSB; }
}  // namespace

QImage ScaledPicture(const QImage& image, QSize size)
{
    if (image.isNull() || image.size() == size) return image;
    if (!isTwoColour(image.format())) return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

bool ReadWholePicture(QImageReader& reader, QImage* image, QString* why, bool* noRoom)
{
    *image = QImage();
    if (noRoom) *noRoom = false;
    if (reader.format() != "jpeg" || !reader.device()) {
        // A two-colour picture asked for scaled is read whole (as its reader reads it anyway) and
        // scaled in its colours.
        const QSize scaled = reader.scaledSize();
        const bool twoColour = scaled.isValid() && !reader.format().startsWith("svg") && isTwoColour(reader.imageFormat());
        if (twoColour) reader.setScaledSize(QSize());
        // A large picture of another kind is decoded whole at once too (a PNG, a TIFF, a BMP): it
        // takes its share of the process's one budget, as a large JPEG's decode does.
        CDecodeShare share;
        if (const QSize whole = reader.size(); whole.isValid() && !reader.format().startsWith("svg")) {
            // At least 4 bytes a pixel: a two-colour one is scaled in colour.
            const int bits = std::max(32, int(QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel()));
            if (!share.Take(qint64(whole.width()) * whole.height() * bits / 8)) {
                if (noRoom) *noRoom = share.NoRoom();
                // Or a background read stopped while it waited.
                if (why)
                    *why = share.NoRoom()     ? CDecodeBudget::RefusalText()
                           : share.TooLarge() ? QStringLiteral("画像が大きすぎるため、読み込めません")
                                              : QStringLiteral("画像を読み込めません");
                return false;
            }
        }
        const bool read = reader.read(image);
        if (twoColour) reader.setScaledSize(scaled);
        if (read && twoColour) {
            // The size asked for is the stored picture's; the reader has turned it since.
            const bool turned = reader.autoTransform() && (reader.transformation() & QImageIOHandler::TransformationRotate90);
            *image = ScaledPicture(*image, turned ? scaled.transposed() : scaled);
        }
        if (read && !image->isNull()) return true;
        // A reader may leave what it read before the failure.
        *image = QImage();
        if (why) *why = QStringLiteral("画像を読み込めません");
        return false;
    }
    // Asked before the decode: the reader reads the header on its own.
    const bool turn = reader.autoTransform();
    const QImageIOHandler::Transformations t = turn ? reader.transformation() : QImageIOHandler::TransformationNone;
    const JpegDecode decoded = DecodeJpeg(*reader.device(), reader.scaledSize(), image);
    if (decoded != JpegDecode::Decoded) {
        if (noRoom) *noRoom = decoded == JpegDecode::NoRoom;
        if (why)
            *why = decoded == JpegDecode::Damaged ? PictureDamagedText()
                   : decoded == JpegDecode::TooLarge ? JpegTooLargeText(reader.size())
                   : decoded == JpegDecode::NoRoom   ? CDecodeBudget::RefusalText()
                                                     : QStringLiteral("画像を読み込めません");
        return false;
    }
    // As the reader turns it: mirror and flip, then a quarter turn clockwise.
    if (t & (QImageIOHandler::TransformationMirror | QImageIOHandler::TransformationFlip))
        *image = std::move(*image).mirrored(bool(t & QImageIOHandler::TransformationMirror), bool(t & QImageIOHandler::TransformationFlip));
    if (t & QImageIOHandler::TransformationRotate90) {
        // The turned copy is made beside the picture: its share first.
        CDecodeShare turned;
        if (image->sizeInBytes() >= kUnbudgetedDecodeBytes && !turned.Take(image->sizeInBytes())) {
            *image = QImage();
            if (noRoom) *noRoom = turned.NoRoom();
            if (why) *why = turned.NoRoom() ? CDecodeBudget::RefusalText() : QStringLiteral("画像を読み込めません");
            return false;
        }
        *image = image->transformed(QTransform().rotate(90));
    }
    return !image->isNull();
}

QImage ReadPicture(const QString& path, const QString& within, QString* why)
{
    CPictureSource source(path, within);
    QImage image;
    if (!source.IsReadable()) {
        if (why) *why = source.Why();
        return image;
    }
    source.Reader().setAutoTransform(true);
    if (!ReadWholePicture(source.Reader(), &image, why)) return {};
    return image;
}

int StripStoredDrawing(const QString& stored)
{
    CPictureSource source(stored);
    if (!source.IsReadable() || !source.IsDrawing()) return 0;
    const int outside = source.OutsideReferences();
    const QByteArray own = source.DrawingText();
    if (own.isEmpty() || outside == 0) return 0;
    CWholeFileSave out(stored);
    if (!out.open(QIODevice::WriteOnly) || out.write(own) != own.size() || !out.commit()) return -1;
    return outside;
}
