#pragma once
// The one way in for a picture or a drawing read from a file a user brought (photos, drawings,
// header pictures, a set's files), for every road that shows, prints, converts or stores one.
//
// - Only a regular file is opened: a pipe, a device or a folder is refused without waiting on it
//   (the open never blocks), also when a link leads to one or the name is swapped for one between
//   the look and the open.
// - A file whose real place (after every link) lies outside the folder given, or without one
//   outside the folder it is named in, is refused: a link out of the album, of a photo's folder
//   or of the chosen folder reads nothing, on every road.
// - The kind comes from the content, never from the name: SVG text named ".JPG" is a drawing.
// - A drawing is read only from its own text after StripSvgExternalReferences (svgreferences.h):
//   the renderer never opens another file, however deep an inline drawing names one.
//
// No windows, no shared state: any thread, one object per read.
#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>

#include "regularfile.h"

#include <functional>
#include <memory>

// Opens path read-only when it is a regular file that lies, after links, inside within (when
// empty: the folder path is named in). Null with *why set otherwise (Japanese, for messages and
// summaries); a pipe or device is told as such before its place.
std::unique_ptr<QFile> OpenPictureFile(const QString& path, const QString& within = {}, QString* why = nullptr);

// What tells one opened file from another put under its name later: a picture judged through one
// opening and copied through another is the same file only when these agree.
struct PictureFileId {
    quint64 device = 0, inode = 0;
    qint64 size = -1, modifiedNs = 0;
    bool IsValid() const { return size >= 0; }
    bool operator==(const PictureFileId&) const = default;
};
// Of the file open in file (not valid for a closed file or a buffer).
PictureFileId IdentityOf(const QFile& file);

// A name that reads the very file open in file, whatever is put under its own name since: for an
// outside library that takes only a name. Empty when file is not open.
QString OpenedFileName(const QFile& file);

// True when path is a regular file after links (no pipe, device or folder). Opens nothing.
bool IsRegularPictureFile(const QString& path);


// Drawings larger than this are not read.
constexpr qint64 kMaxDrawingTextBytes = 32 * 1024 * 1024;

// The most a drawing is drawn at on any road, whatever size its text declares (a few bytes can
// declare 84100 x 59400): a side and a number of pixels (64 MB at 4 bytes a pixel).
constexpr int kMaxDrawingSide = 8192;
constexpr qint64 kMaxDrawingPixels = 16LL * 1024 * 1024;
// declared, shrunk (aspect kept) to within the bounds above; at least 1 x 1. An empty or
// invalid size stays as it is.
QSize BoundedDrawingSize(QSizeF declared);

class CPictureSource {
public:
    // Opens path as above and tells its kind from its first bytes. A drawing is read whole
    // (within kMaxDrawingTextBytes) and cleaned at once; a picture is left in the file.
    explicit CPictureSource(const QString& path, const QString& within = {});
    // The same for name in a folder held once (a listing's small images): one look and one open.
    CPictureSource(const CHeldFolder& folder, const QString& name);
    // The same for a file opened already as OpenPictureFile opens it (taken over, read from its
    // start); null is a file refused for want of an opening.
    explicit CPictureSource(std::unique_ptr<QFile> opened);
    CPictureSource(const CPictureSource&) = delete;
    CPictureSource& operator=(const CPictureSource&) = delete;

    // False when the file was refused or is no picture or drawing Qt can read; Why() says why.
    bool IsReadable() const { return m_reader != nullptr; }
    // False when the file itself was refused (missing, no regular file, a link out of its folder,
    // not opened); Why() then says what OpenPictureFile says. True for any file opened, picture
    // or not.
    bool IsOpened() const { return m_opened; }
    QString Why() const { return m_why; }
    // Not readable, but a picture of a kind no reader here takes (a phone's HEIC): Why() names
    // its kind (UnreadKindText).
    bool IsUnreadKind() const { return m_unreadKind; }
    // The kind as Qt names it ("jpeg", "png", "svg"), from the content; empty when unknown.
    QByteArray Format() const { return m_format; }
    bool IsDrawing() const { return m_format.startsWith("svg"); }
    // A drawing's own text after the cleaner, and how many references it took out.
    QByteArray DrawingText() const { return m_drawing.data(); }
    int OutsideReferences() const { return m_outside; }
    qint64 FileSize() const { return m_fileSize; }
    // The opened file's identity (a drawing's too); not valid when nothing was opened.
    PictureFileId Identity() const { return m_id; }
    // A reader over the opened file, or over a drawing's cleaned text; only when IsReadable().
    // Its format is fixed to Format(); its settings are QImageReader's own defaults, except that
    // a drawing's scaled size is preset to BoundedDrawingSize of its own (a caller that sets one
    // keeps within the bounds too). Valid while this object lives. Read through ReadWholePicture:
    // the reader's own read takes a JPEG cut inside its scan as whole.
    QImageReader& Reader() { return *m_reader; }
    // The open file (a picture's, not a drawing's): for code that needs more of its bytes, such
    // as the JPEG walk or the metadata. Null for a drawing or a refused file.
    QFile* File() { return IsDrawing() ? nullptr : m_file.get(); }

private:
    void judge();
    void notReadable(const QByteArray& head);

    std::unique_ptr<QFile> m_file;
    QBuffer m_drawing;
    std::unique_ptr<QImageReader> m_reader;
    QByteArray m_format;
    QString m_why;
    int m_outside = 0;
    qint64 m_fileSize = 0;
    PictureFileId m_id;
    bool m_opened = false;
    bool m_unreadKind = false;
};

// Why a picture of a kind no reader here takes is not read ("HEIC").
QString UnreadKindText(const QString& kind);

// A drawing stored in the album keeps only its own text: the references to other files or
// addresses it held are taken out of the stored copy (SVG text under a photo's name too). Their
// number (0 for a picture or a drawing without any); -1 when the cleaned text could not be written.
int StripStoredDrawing(const QString& stored);

// Copies source, opened as OpenPictureFile opens it, to target (replaced), keeping its time: the
// bytes that go out are those of the file that was judged, never of a link put in its place.
// False with *why set (Japanese) when the source is refused or the copy fails; no target is left.
// *copied: the identity of the file the bytes came from.
bool CopyPictureBytes(const QString& source, const QString& target, const QString& within = {}, QString* why = nullptr,
                      PictureFileId* copied = nullptr);
// *why of CopyPictureBytes when the source was opened but the copy failed (a write, the target).
inline QString PictureCopyFailedText() { return QStringLiteral("ファイルをコピーできません"); }
// The same from a file already opened as OpenPictureFile opens it, read from its start. stopped,
// when given, is asked after each megabyte but the last: once it is true the copy ends there, false, with no
// target left and *why empty (a large photo's copy does not keep an import's 中断 waiting).
bool CopyOpenedFile(QFile& in, const QString& target, QString* why = nullptr, const std::function<bool()>& stopped = {});

// Writes what source judged to out, from the one opening: a picture's bytes from the start of the
// file it opened (no more than it held then), a drawing's cleaned text. False when the source is
// not readable, the file ended early or a write failed; out then holds part of it (a QSaveFile
// is cancelled by the caller).
bool WriteJudgedPicture(CPictureSource& source, QIODevice& out);

// For a PNG, TIFF or BMP that reader (one of CPictureSource's, over an opened file) holds and that is
// too large to decode whole (largepicture.h): decoded a band at a time straight to size, from the
// very file the reader holds, in stored orientation. Null when the picture is none of those (the
// caller reads it as usual) or does not decode; *large says which.
QImage ReadInBands(QImageReader& reader, QSize size, bool* large);

// What a picture whose data is cut short or damaged inside is called (summaries, reasons).
inline QString PictureDamagedText() { return QStringLiteral("画像が途中で切れているか壊れています"); }

// Reads what reader holds as reader.read() does, with its settings (scaled size, automatic
// orientation), but a JPEG through DecodeJpeg (jpegdecode.h): the one decode also tells a scan
// cut short or corrupt (an end marker written after a cut makes no whole picture). False with
// image null and *why set (PictureDamagedText() or "画像を読み込めません") on failure; *noRoom
// tells a refusal for the room the memory limit leaves now (CDecodeBudget::RefusalText).
bool ReadWholePicture(QImageReader& reader, QImage* image, QString* why = nullptr, bool* noRoom = nullptr);

// image scaled smoothly to size, in its colours: a two-colour (1-bit) picture is scaled as the
// colour picture it is (Qt's smooth scaling, and a reader's scaled read, give it in black and white).
QImage ScaledPicture(const QImage& image, QSize size);

// The whole picture, in viewing orientation; a drawing drawn at its own size. Null with *why set
// on failure.
QImage ReadPicture(const QString& path, const QString& within = {}, QString* why = nullptr);

// The whole picture in viewing orientation, no side longer than maxSide (shrunk, aspect kept,
// never enlarged), decoded within that bound: a JPEG at a reduced scale, a PNG, TIFF or BMP larger
// than it a band at a time straight to size, a drawing drawn at that size. Null with *why set on
// failure or for a header claiming more than a picture may have.
QImage ReadPictureWithin(const QString& path, int maxSide, const QString& within = {}, QString* why = nullptr);
