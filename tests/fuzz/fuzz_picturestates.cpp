// The layout library's note of its pictures: whatever the note holds, reading what was written of
// it reads the same, and any names written are read back as they were.
#include "fuzzsupport.h"
#include "picturestates.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray in(reinterpret_cast<const char*>(data), qsizetype(size));
    const PictureStates read = ParsePictureStates(in);
    FUZZ_CHECK(ParsePictureStates(PictureStatesText(read)) == read);

    // The input's NUL-separated pieces as names and states.
    PictureStates made;
    const QList<QByteArray> pieces = in.split('\0');
    for (qsizetype i = 0; i + 1 < pieces.size(); i += 2)
        made.insert(QString::fromUtf8(pieces[i]), QString::fromUtf8(pieces[i + 1]));
    FUZZ_CHECK(ParsePictureStates(PictureStatesText(made)) == made);
    return 0;
}
