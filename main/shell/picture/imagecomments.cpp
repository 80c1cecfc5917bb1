#include "imagecomments.h"
#include "regularfile.h"
#include "argtext.h"
#include "picturesource.h"
#include "metadataparts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <exiv2/exiv2.hpp>

#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace {

void initExiv2()
{
    static std::once_flag once;
    std::call_once(once, [] {
        // Warnings about odd files would go to stderr; the callers get a result instead.
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

QByteArray readWholeFile(const QString& path, bool* ok)
{
    QFile f(path);
    *ok = f.open(QIODevice::ReadOnly);
    return *ok ? f.readAll() : QByteArray();
}

// The bytes reading the metadata needs: the parts of the file that hold it (metadataparts.h), so
// that a photo, a PNG or a TIFF of hundreds of MB costs a few KB read. Read from the opening
// itself, wherever an earlier reader of it left its position. A pipe or a device is never opened
// (picturesource.h).
QByteArray metadataBytesOf(QFile* f)
{
    if (f->handle() >= 0) return MetadataPartsOfDescriptor(f->handle());
    return MetadataPartsOf([f](qint64 offset, char* into, qint64 max) { return f->seek(offset) ? f->read(into, max) : qint64(-1); }, f->size());
}

QByteArray readMetadataBytes(const QString& path, bool* ok)
{
    *ok = false;
    const std::unique_ptr<QFile> f = OpenPictureFile(path);
    if (!f) return {};
    *ok = true;
    return metadataBytesOf(f.get());
}

std::unique_ptr<Exiv2::Image> openData(const QByteArray& data)
{
    // The library hands its image over in a deprecated std::auto_ptr; taken into a unique_ptr
    // without naming that type.
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(data.constData()), long(data.size()));
    return std::unique_ptr<Exiv2::Image>(image.release());
}

bool ownerMayWrite(const QString& path)
{
    const QFileInfo fi(path);
    return fi.isFile() && (fi.permissions() & QFileDevice::WriteOwner);
}

}  // namespace

struct CImageComments::Data {
    Exiv2::ExifData exif;
    Exiv2::IptcData iptc;
    Exiv2::XmpData xmp;
    std::string comment;
    QByteArray icc;
};

CImageComments::CImageComments() : d(std::make_unique<Data>()) {}
CImageComments::CImageComments(const CImageComments& other) : d(std::make_unique<Data>(*other.d)) {}
CImageComments& CImageComments::operator=(const CImageComments& other)
{
    if (this != &other) *d = *other.d;
    return *this;
}
CImageComments::~CImageComments() = default;

void CImageComments::Clear() { *d = Data(); }

bool CImageComments::IsEmpty() const
{
    return d->exif.empty() && d->iptc.empty() && d->xmp.empty() && d->comment.empty() && d->icc.isEmpty();
}

bool CImageComments::Read(const QString& path)
{
    bool ok = false;
    const QByteArray data = readMetadataBytes(path, &ok);
    if (!ok) {
        Clear();
        return false;
    }
    return ReadFromData(data);
}

bool CImageComments::ReadFromData(const QByteArray& data)
{
    Clear();
    if (data.isEmpty()) return false;
    initExiv2();
    try {
        std::unique_ptr<Exiv2::Image> image = openData(data);
        if (!image.get()) return false;
        image->readMetadata();
        Data fresh;
        fresh.exif = image->exifData();
        fresh.iptc = image->iptcData();
        fresh.xmp = image->xmpData();
        fresh.comment = image->comment();
        if (image->iccProfileDefined()) {
            const Exiv2::DataBuf* buf = image->iccProfile();
            fresh.icc = QByteArray(reinterpret_cast<const char*>(buf->pData_), int(buf->size_));
        }
        // Every value is turned to text once here, so that a tag whose stored form cannot be
        // read fails the reading instead of a later caller.
        for (const auto& datum : fresh.exif) (void)datum.toString();
        *d = std::move(fresh);
        return true;
    } catch (const std::exception&) {
        Clear();
        return false;
    }
}

QString CImageComments::ExifText(const char* key) const
{
    try {
        const auto it = d->exif.findKey(Exiv2::ExifKey(key));
        if (it == d->exif.end()) return {};
        QString text = QString::fromStdString(it->toString());
        while (text.endsWith(QChar(0))) text.chop(1);
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

bool CImageComments::HasExif(const char* key) const
{
    try {
        return d->exif.findKey(Exiv2::ExifKey(key)) != d->exif.end();
    } catch (const std::exception&) {
        return false;
    }
}

bool CImageComments::SetExifText(const char* key, const QString& text)
{
    try {
        const Exiv2::ExifKey exifKey(key);
        auto it = d->exif.findKey(exifKey);
        if (text.isEmpty()) {
            if (it != d->exif.end()) d->exif.erase(it);
            return true;
        }
        Exiv2::AsciiValue value(text.toStdString());
        if (it != d->exif.end()) it->setValue(&value);
        else d->exif.add(exifKey, &value);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

int CImageComments::ExifCount() const { return int(d->exif.count()); }

QStringList CImageComments::ExifLines() const
{
    QStringList lines;
    try {
        for (const auto& datum : d->exif)
            lines << QString::fromStdString(datum.key()) + QLatin1Char('=') + QString::fromStdString(datum.toString());
    } catch (const std::exception&) {
        return {};
    }
    lines.sort();
    return lines;
}

namespace {

// True when the rewritten bytes read back the standard tags that were written. A damaged file
// (a second picture inside a segment, say) can make a reader find other metadata than the block
// just written; such a rewrite counts as failed.
bool readsBack(const QByteArray& rewritten, const Exiv2::ExifData& wanted)
{
    std::unique_ptr<Exiv2::Image> image = openData(rewritten);
    if (!image.get()) return false;
    image->readMetadata();
    const Exiv2::ExifData& got = image->exifData();
    for (const auto& datum : wanted) {
        const std::string group = datum.groupName();
        if (group != "Image" && group != "Photo" && group != "GPSInfo") continue;
        const std::string key = datum.key();
        if (key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag" || key == "Exif.Photo.InteroperabilityTag" ||
            key == "Exif.Photo.MakerNote")
            continue;
        const auto it = got.findKey(Exiv2::ExifKey(key));
        if (it == got.end() || it->toString() != datum.toString()) return false;
    }
    return true;
}

// The bytes of a picture file with its metadata rewritten by edit(); nullopt on any failure.
template <class Edit>
std::optional<QByteArray> rewriteBytes(const QByteArray& original, Edit edit)
{
    if (original.isEmpty()) return std::nullopt;
    initExiv2();
    try {
        std::unique_ptr<Exiv2::Image> image = openData(original);
        if (!image.get()) return std::nullopt;
        image->readMetadata();
        if (!edit(*image)) return std::nullopt;
        // Written in two steps: exiv2 patches an existing EXIF block in place where it can, and
        // tags of that block that share their data (a crafted or damaged file) then overwrite
        // each other's new values. Dropping the old block first makes it write a fresh one.
        const Exiv2::ExifData wanted = image->exifData();
        image->clearExifData();
        image->writeMetadata();
        image->setExifData(wanted);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0) return std::nullopt;
        const long size = long(io.size());
        QByteArray rewritten(size, Qt::Uninitialized);
        io.seek(0, Exiv2::BasicIo::beg);
        const long got = io.read(reinterpret_cast<Exiv2::byte*>(rewritten.data()), size);
        io.close();
        if (got != size || size == 0) return std::nullopt;
        if (!readsBack(rewritten, wanted)) return std::nullopt;
        return rewritten;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Rewrites the metadata of a file in memory and swaps the result in whole.
template <class Edit>
int rewriteFile(const QString& path, Edit edit)
{
    if (!ownerMayWrite(path)) return 0;
    bool ok = false;
    const QByteArray original = readWholeFile(path, &ok);
    if (!ok) return 0;
    const std::optional<QByteArray> rewritten = rewriteBytes(original, edit);
    if (!rewritten) return 0;
    const QFileDevice::Permissions permissions = QFile::permissions(path);
    CWholeFileSave out(path);
    if (!out.open(QIODevice::WriteOnly)) return 0;
    if (out.write(*rewritten) != rewritten->size()) {
        out.cancelWriting();
        return 0;
    }
    if (!out.commit()) return 0;
    QFile::setPermissions(path, permissions);
    return 1;
}

void setPicture(Exiv2::Image& image, const CImageComments& comments, int width, int height, bool newPicture);

}  // namespace

int CImageComments::WriteTo(const QString& path) const
{
    return rewriteFile(path, [&](Exiv2::Image& image) {
        setPicture(image, *this, 0, 0, false);
        return true;
    });
}

int CImageComments::WriteToNewPicture(QByteArray& encoded, int width, int height) const
{
    const std::optional<QByteArray> rewritten = rewriteBytes(encoded, [&](Exiv2::Image& image) {
        setPicture(image, *this, width, height, true);
        return true;
    });
    if (!rewritten) return 0;
    encoded = *rewritten;
    return 1;
}

struct ImageCommentsAccess {
    static const CImageComments::Data& data(const CImageComments& c) { return *c.d; }
};

// The one place that writes a CImageComments into an opened image.
namespace {
void setPicture(Exiv2::Image& image, const CImageComments& comments, int width, int height, bool newPicture)
{
    const auto& d = ImageCommentsAccess::data(comments);
    Exiv2::ExifData exif = d.exif;
    if (newPicture) {
        auto orientation = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
        if (orientation != exif.end()) exif["Exif.Image.Orientation"] = uint16_t(1);
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelXDimension")) != exif.end())
            exif["Exif.Photo.PixelXDimension"] = uint32_t(width);
        if (exif.findKey(Exiv2::ExifKey("Exif.Photo.PixelYDimension")) != exif.end())
            exif["Exif.Photo.PixelYDimension"] = uint32_t(height);
    }
    image.setExifData(exif);
    image.setIptcData(d.iptc);
    image.setXmpData(d.xmp);
    image.setComment(d.comment);
    if (!d.icc.isEmpty()) {
        Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(d.icc.constData()), long(d.icc.size()));
        image.setIccProfile(buf, false);
    } else {
        image.clearIccProfile();
    }
}
}  // namespace

namespace {
// The TIFF data of a JPEG's EXIF block (APP1 "Exif\0\0"), found by walking the segments before
// the first scan; empty when there is none or the file ends inside it.
QByteArray jpegExifBlock(const QByteArray& data)
{
    const auto* p = reinterpret_cast<const uchar*>(data.constData());
    const qsizetype n = data.size();
    if (n < 4 || p[0] != 0xFF || p[1] != 0xD8) return {};
    qsizetype at = 2;
    while (at + 4 <= n) {
        if (p[at] != 0xFF) return {};
        const uchar marker = p[at + 1];
        if (marker == 0xFF) {  // a fill byte before the marker
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) return {};
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length of their own
            at += 2;
            continue;
        }
        const qsizetype length = (qsizetype(p[at + 2]) << 8) | p[at + 3];
        if (length < 2 || length > n - at - 2) return {};
        if (marker == 0xE1 && length > 8 && std::memcmp(p + at + 4, "Exif\0\0", 6) == 0) return data.mid(at + 10, length - 8);
        at += 2 + length;
    }
    return {};
}
}  // namespace

QString ShootingDateTextOf(const QByteArray& data)
{
    CImageComments comments;
    if (comments.ReadFromData(data)) return comments.ExifText(kExifDateTimeOriginal);
    // A camera file cut off in its picture data keeps its whole EXIF block in front: the date is
    // read from that block alone.
    const QByteArray block = jpegExifBlock(data);
    if (block.isEmpty()) return {};
    initExiv2();
    try {
        Exiv2::ExifData exif;
        Exiv2::ExifParser::decode(exif, reinterpret_cast<const Exiv2::byte*>(block.constData()), uint32_t(block.size()));
        const auto it = exif.findKey(Exiv2::ExifKey(kExifDateTimeOriginal));
        if (it == exif.end()) return {};
        QString text = QString::fromStdString(it->toString());
        while (text.endsWith(QChar(0))) text.chop(1);
        return text;
    } catch (const std::exception&) {
        return {};
    }
}

QByteArray MetadataBytesOf(QFile& file) { return metadataBytesOf(&file); }

QString ReadShootingDateText(const QString& path)
{
    bool ok = false;
    const QByteArray data = readMetadataBytes(path, &ok);
    return ok ? ShootingDateTextOf(data) : QString();
}

int CopyImageMetadata(const QString& source, const QString& target)
{
    CImageComments comments;
    if (!comments.Read(source)) return 0;
    return comments.WriteTo(target);
}

namespace {

// The date tags of a new shooting date with the time of day of the stored text; nullopt when
// the file has no date. An empty text for year 0.
std::optional<QString> shootingDateText(const CImageComments& fileComments, int year, int month, int day)
{
    // Read whole: a stored text longer than the usual 19 characters is no reason to fail.
    QString stored = fileComments.ExifText(kExifDateTimeOriginal);
    if (stored.isEmpty()) return std::nullopt;
    if (year == 0) return QString();
    while (stored.endsWith(QLatin1Char(' '))) stored.chop(1);
    const QString time = stored.right(8);
    return QStringLiteral("%1:%2:%3 %4")
        .arg(rz::argText(year), rz::argText(month, 2, 10, QLatin1Char('0')), rz::argText(day, 2, 10, QLatin1Char('0')), rz::argText(time));
}

struct PendingStore {
    std::mutex mutex;
    bool hasBase = false;
    CImageComments base;
    std::map<std::string, QString> dates;  // key -> text; empty text = not written
};

PendingStore& pending()
{
    static PendingStore store;
    return store;
}

}  // namespace

int RewriteShootingDate(const QString& file, int year, int month, int day)
{
    CImageComments comments;
    if (!comments.Read(file)) return 0;
    const std::optional<QString> text = shootingDateText(comments, year, month, day);
    if (!text) return 0;
    comments.SetExifText(kExifDateTimeOriginal, *text);
    comments.SetExifText(kExifDateTimeDigitized, *text);
    return comments.WriteTo(file);
}

void CopyImageComments(const QString& source)
{
    CImageComments comments;
    comments.Read(source);
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    p.hasBase = true;
    p.base = comments;
    p.dates.clear();
}

void ClearImageComments()
{
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    p.hasBase = true;
    p.base.Clear();
    p.dates.clear();
}

void ResetImageComments()
{
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    p.hasBase = false;
    p.base.Clear();
    p.dates.clear();
}

int SetShootingDateComments(const QString& file, int year, int month, int day)
{
    CImageComments comments;
    comments.Read(file);
    const std::optional<QString> text = shootingDateText(comments, year, month, day);
    if (!text) return 0;
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    p.dates[kExifDateTimeOriginal] = *text;
    p.dates[kExifDateTimeDigitized] = *text;
    return 1;
}

bool HasPendingImageComments()
{
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    return p.hasBase || !p.dates.empty();
}

namespace {

// The pending comments on their base; false when nothing is pending.
bool pendingComments(CImageComments& comments, const QString& ownFile, const QByteArray& ownBytes)
{
    PendingStore& p = pending();
    std::lock_guard lock(p.mutex);
    if (!p.hasBase && p.dates.empty()) return false;
    if (p.hasBase) comments = p.base;
    else if (!ownFile.isEmpty()) comments.Read(ownFile);
    else comments.ReadFromData(ownBytes);
    for (const auto& [key, text] : p.dates) comments.SetExifText(key.c_str(), text);
    return true;
}

}  // namespace

int ApplyImageComments(const QString& target)
{
    CImageComments comments;
    if (!pendingComments(comments, target, {})) return 0;
    return comments.WriteTo(target);
}

int ApplyImageCommentsToNewPicture(QByteArray& encoded, int width, int height)
{
    CImageComments comments;
    if (!pendingComments(comments, {}, encoded)) return 1;
    return comments.WriteToNewPicture(encoded, width, height);
}
