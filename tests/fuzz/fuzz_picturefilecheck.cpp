// Whole-picture check of the layout program: the input as a picture file under one of a few
// names (its first byte picks the name). The check ends with one of its states, and a file it
// calls whole is one a picture reader recognises.
#include "fuzzsupport.h"
#include "picturefilecheck.h"

#include <QGuiApplication>
#include <QImageReader>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_picturefilecheck";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    if (size < 1) return 0;
    static const char* const kNames[] = {"in.jpg", "in.png", "in.bmp", "in.dat"};
    const QString path = fuzz::writeFile(QLatin1String(kNames[data[0] % 4]), data + 1, size - 1);
    const PictureFileState state = CheckPictureFile(path);
    FUZZ_CHECK(state == PictureFileState::Whole || state == PictureFileState::CutShort || state == PictureFileState::NotAPicture);
    if (state == PictureFileState::Whole) FUZZ_CHECK(!QImageReader::imageFormat(path).isEmpty());
    return 0;
}
