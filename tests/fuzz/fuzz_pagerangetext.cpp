// The page text of a print dialog: whatever it holds, the pages named lie within the album, once
// each and in order.
#include "fuzzsupport.h"
#include "pagerangetext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    // The first byte sets the album's pages, the rest is the text.
    const int first = 1 + (data[0] & 7);
    const int last = first + (data[0] >> 3);
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto pages = rz::pagesOfRangeText(text, first, last);
    if (!pages) return 0;
    for (int i = 0; i < pages->size(); ++i) {
        FUZZ_CHECK(pages->at(i) >= first && pages->at(i) <= last);
        FUZZ_CHECK(i == 0 || pages->at(i - 1) < pages->at(i));
    }
    return 0;
}
