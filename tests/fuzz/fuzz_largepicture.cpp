// Large-picture header check: the input as a PNG, TIFF or BMP file. Its size is read from the header
// as the import and the photo code read it, checked against the bounds against decompression
// bombs, and a picture too large to decode whole that passes them is decoded reduced, as the
// small images are made, and converted to a JPEG at its own size as the delivery converts it.
#include "fuzzsupport.h"
#include "largepicture.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_largepicture";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);

    const QString path = fuzz::writeFile(QStringLiteral("picture.bin"), data, size);
    QImageReader reader(path);
    reader.setAutoTransform(false);
    const QByteArray format = reader.canRead() ? reader.format() : QByteArray();
    if (!IsBandedFormat(format)) return 0;
    const QSize stored = reader.size();
    if (!stored.isValid() || stored.isEmpty()) return 0;

    const qint64 bytes = QFileInfo(path).size();
    const QString refusal = PictureSizeRefusal(stored, bytes);
    const qint64 pixels = qint64(stored.width()) * stored.height();
    if (!refusal.isEmpty()) {
        FUZZ_CHECK(refusal.startsWith(QStringLiteral("画像が大きすぎるため、")) || refusal.startsWith(QStringLiteral("画像が壊れているため、")));
        return 0;
    }
    // What passes is within the bounds.
    FUZZ_CHECK(stored.width() <= kMaxPictureSide && stored.height() <= kMaxPictureSide);
    FUZZ_CHECK(pixels <= kMaxPicturePixels);
    if (!IsLargePicture(stored)) return 0;
    FUZZ_CHECK(pixels <= bytes * 10000);

    const QSize small = QSize(stored.width() / 64, stored.height() / 64).expandedTo(QSize(1, 1));
    QString why;
    const QImage image = ReadLargePicture(path, format, small, &why);
    // Named in the summaries' words, never the libraries' own.
    if (image.isNull()) FUZZ_CHECK(!why.isEmpty() && why.at(0).unicode() >= 0x3000);
    else FUZZ_CHECK(image.size() == small);

    // Converted at its own size a band at a time, as the delivery converts it, where the reduced
    // decode failed: a JPEG of the picture's size, or nothing left behind. A picture that decodes
    // is not converted here: every large one is over 16 MP, and writing that whole takes longer
    // under the sanitizers than an input may (the tests convert real ones).
    if (image.isNull() && pixels <= 20LL * 1000 * 1000) {
        const QString jpeg = fuzz::writeFile(QStringLiteral("converted.jpg"), nullptr, 0);
        // Turned by the input's last byte: the stage a turn goes through is read back whole.
        const auto turn = QImageIOHandler::Transformations(size > 0 ? data[size - 1] & 7 : 0);
        const QSize out = turn & QImageIOHandler::TransformationRotate90 ? stored.transposed() : stored;
        if (ConvertLargePictureToJpeg(path, format, jpeg, 80, &why, turn)) FUZZ_CHECK(QImageReader(jpeg).size() == out);
        else FUZZ_CHECK(!QFileInfo::exists(jpeg));
    }
    return 0;
}
