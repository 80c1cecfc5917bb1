// Picture metadata reader: the input as a picture file's bytes. Its metadata is read, every tag
// turned to text, written back into the same bytes, and read again; the shooting date is read as
// the import reads it; the picture itself is opened as the photo code opens it (structure check,
// header, scaled decode with orientation).
#include "fuzzsupport.h"
#include "imagecomments.h"
#include "picturefile.h"

#include <QGuiApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_exif";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CImageComments comments;
    if (comments.ReadFromData(bytes)) {
        const QStringList lines = comments.ExifLines();
        comments.ExifText(kExifDateTimeOriginal);
        comments.SetExifText(kExifDateTimeOriginal, QStringLiteral("2024:05:07 10:11:12"));
        QByteArray rewritten = bytes;
        if (comments.WriteToNewPicture(rewritten, 16, 16) == 1) {
            CImageComments again;
            FUZZ_CHECK(again.ReadFromData(rewritten));
            FUZZ_CHECK(again.ExifText(kExifDateTimeOriginal) == QStringLiteral("2024:05:07 10:11:12"));
        }
        (void)lines;
    } else {
        FUZZ_CHECK(comments.IsEmpty());
        FUZZ_CHECK(comments.ExifText(kExifDateTimeOriginal).isEmpty());
    }

    // The shooting date, also from the EXIF block alone of a file cut off behind it.
    const QString date = ShootingDateTextOf(bytes);
    if (comments.ReadFromData(bytes)) FUZZ_CHECK(date == comments.ExifText(kExifDateTimeOriginal));

    const QString path = fuzz::writeFile(QStringLiteral("picture.jpg"), data, size);
    IsTruncatedJpeg(path);
    const QImage image = ReadPictureFile(path, QSize(4, 4));
    FUZZ_CHECK(image.isNull() || (image.width() > 0 && image.height() > 0));
    QImage loaded;
    const int rc = LoadPictureForScreen(path, loaded, QSize(8, 8), true, true, true);
    FUZZ_CHECK((rc == 1) == !loaded.isNull());
    if (rc == 1) FUZZ_CHECK(loaded.width() <= 8 && loaded.height() <= 8);
    return 0;
}
