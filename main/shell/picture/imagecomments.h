#pragma once
// The metadata of picture files (EXIF, IPTC and XMP, the file's comment text and its colour
// profile), read and written through exiv2. Writing changes the metadata only: the image data
// and everything else in the file stay as they were.
//
// Writing is all or nothing: the file is rewritten in memory and swapped in whole, so a file
// that cannot be written (read-only, a folder without room, a kind exiv2 cannot write) or whose
// rewrite fails is left unchanged. A file whose owner may not write it counts as read-only even
// where the process could write it (the programs' read-only attribute).
//
// Damaged metadata is never trusted: a reading that fails (a tag count past the end, an offset
// loop, a huge tag) gives no metadata, and the texts read empty.
//
// CImageComments is a plain value, usable on any thread. The pending comments of the next save
// (CopyImageComments ... ApplyImageComments) are one store of the program, used on the UI thread.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

class QFile;

class CImageComments {
public:
    CImageComments();
    CImageComments(const CImageComments& other);
    CImageComments& operator=(const CImageComments& other);
    ~CImageComments();

    // Replaces the contents by the metadata of a file (or of a file's bytes). False, and empty
    // contents, when the file cannot be opened or its metadata cannot be read.
    bool Read(const QString& path);
    bool ReadFromData(const QByteArray& data);
    void Clear();
    bool IsEmpty() const;

    // The whole text of an EXIF tag ("Exif.Photo.DateTimeOriginal"), trailing zeros removed;
    // empty when the tag is missing or the key unknown.
    QString ExifText(const char* key) const;
    bool HasExif(const char* key) const;
    // Sets a tag as ASCII text; an empty text removes the tag. False for an unknown key.
    bool SetExifText(const char* key, const QString& text);
    int ExifCount() const;
    // Every EXIF tag as "key=value" lines, sorted (for comparisons and the fuzz target).
    QStringList ExifLines() const;

    // Writes these comments into an existing file in place of all its own metadata. 1 on
    // success, 0 when the file is unchanged.
    int WriteTo(const QString& path) const;
    // As WriteTo, on the encoded bytes of a picture just made from pixels: the orientation tag
    // becomes 1 (the pixels are upright) and the pixel-dimension tags take the picture's size.
    int WriteToNewPicture(QByteArray& encoded, int width, int height) const;

private:
    friend struct ImageCommentsAccess;
    struct Data;
    std::unique_ptr<Data> d;
};

// EXIF keys the program reads and writes by name.
inline constexpr const char* kExifDateTimeOriginal = "Exif.Photo.DateTimeOriginal";
inline constexpr const char* kExifDateTimeDigitized = "Exif.Photo.DateTimeDigitized";

// The file's EXIF date and time of shooting as stored (normally "yyyy:MM:dd hh:mm:ss"), whole;
// also of a JPEG cut off after its EXIF block.
QString ReadShootingDateText(const QString& path);
// The same of a picture file's bytes.
QString ShootingDateTextOf(const QByteArray& data);
// What reading the metadata needs of a file already opened as a picture (the parts of it that
// hold its metadata, see metadataparts.h), for ShootingDateTextOf and CImageComments::ReadFromData.
QByteArray MetadataBytesOf(QFile& file);

// Copies all metadata of source into target (target's own metadata is replaced). 1 or 0.
int CopyImageMetadata(const QString& source, const QString& target);
// Rewrites the date of the file's shooting date and time (original and digitized) in place,
// keeping its time of day and all other metadata; see SetShootingDateComments. 1 or 0.
int RewriteShootingDate(const QString& file, int year, int month, int day);

// --- The pending comments of the next save ---
// A save from pixels (CDibPicture::SaveJpeg) and ApplyImageComments write them. Their base is
// either everything copied from a file, or nothing after ClearImageComments; without either the
// base is the target file's own metadata. Date tags set by SetShootingDateComments go on top.
// They stay set until replaced or cleared.
void CopyImageComments(const QString& source);  // base = all metadata of source (none if unreadable)
void ClearImageComments();                       // base = nothing, no date tags
void ResetImageComments();                       // nothing pending at all (as at start)
// Reads the file's shooting date (0 when it has none) and sets, for the next save, the date
// tags "yyyy:MM:dd" + the time of day of the file's own text (its last 8 characters after
// trailing blanks are removed). Year 0 sets both tags empty (they are not written). Result 1.
int SetShootingDateComments(const QString& file, int year, int month, int day);
template <class Date>
int SetShootingDateComments(const QString& file, const Date& date)
{
    return SetShootingDateComments(file, date.year, date.month, date.day);
}
// Writes the pending comments into an existing file (metadata only). 1 or 0.
int ApplyImageComments(const QString& target);
// As ApplyImageComments on the encoded bytes of a picture just made from pixels (see
// WriteToNewPicture); with nothing pending the bytes stay as they are and the result is 1.
int ApplyImageCommentsToNewPicture(QByteArray& encoded, int width, int height);
// The pending store as it stands (for the tests and the saves).
bool HasPendingImageComments();
