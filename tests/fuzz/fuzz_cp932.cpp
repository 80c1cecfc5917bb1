// Code page 932 codec: the input decoded as bytes, and taken as UTF-16 text (unpaired surrogates
// included) encoded, measured and cut.
#include "cp932.h"
#include "fuzzsupport.h"

#include <algorithm>

namespace {
bool hasUnpairedSurrogate(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        else if (c.isSurrogate()) return true;
    }
    return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    bool ok = false;
    const QString decoded = cp932::decode(bytes, &ok);
    if (ok) {
        // Text read from code page 932 goes back into it and reads the same.
        bool back = false;
        const QByteArray again = cp932::encode(decoded, &back);
        FUZZ_CHECK(back);
        FUZZ_CHECK(cp932::decode(again) == decoded);
    } else {
        FUZZ_CHECK(decoded.contains(QChar::ReplacementCharacter));
    }

    const QString text = fuzz::utf16(data, size);
    char32_t bad = 0;
    const QByteArray encoded = cp932::encode(text, &ok, &bad);
    FUZZ_CHECK(ok == !cp932::hasNonCp932(text));
    FUZZ_CHECK(ok || bad != 0 || text.contains(QChar(0)));
    if (hasUnpairedSurrogate(text)) FUZZ_CHECK(!ok);
    if (ok) {
        // What was written reads back as a fixed point.
        const QString read = cp932::decode(encoded);
        FUZZ_CHECK(cp932::decode(cp932::encode(read)) == read);
    }
    const int length = cp932::byteLength(text);
    for (int max : {0, 1, 2, 3, length / 2, length - 1, length}) {
        const QString cut = cp932::cutToBytes(text, max);
        FUZZ_CHECK(text.startsWith(cut));
        FUZZ_CHECK(cp932::byteLength(cut) <= std::max(max, 0));
        // Never half a pair at the cut.
        if (!cut.isEmpty() && cut.size() < text.size())
            FUZZ_CHECK(!(cut.back().isHighSurrogate() && text.at(cut.size()).isLowSurrogate()));
    }
    FUZZ_CHECK(cp932::cutToBytes(text, length) == text);
    return 0;
}
