// The parts of a picture file that hold its metadata: the input as a file's bytes. The walk of
// its segments, chunks or directories stays inside the file, gathers no more than its bound,
// gives a file of the same kind, and the metadata reader reads what it gathered.
#include "fuzzsupport.h"
#include "imagecomments.h"
#include "metadataparts.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray parts = MetadataPartsOf(bytes);
    FUZZ_CHECK(parts.size() <= kMaxMetadataBytes + 12);
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) FUZZ_CHECK(parts.startsWith("\x89PNG\r\n\x1A\n") && parts.endsWith("IEND\xAE\x42\x60\x82"));
    if (bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP") FUZZ_CHECK(parts.left(4) == "RIFF" && parts.mid(8, 4) == "WEBP");
    if (!parts.isEmpty()) FUZZ_CHECK(parts.left(2) == bytes.left(2));
    CImageComments comments;
    if (!comments.ReadFromData(parts)) FUZZ_CHECK(comments.IsEmpty());
    // The same read from a file by its descriptor, as the readers read an opened file.
    const QString path = fuzz::writeFile(QStringLiteral("picture.bin"), data, size);
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::ReadOnly));
    FUZZ_CHECK(MetadataBytesOf(file) == parts);
    return 0;
}
