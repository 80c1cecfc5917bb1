// Album clipboard reader: any bytes offered under each of the four formats. What a format
// accepts it writes again, and that content reads and writes to the same bytes; what it refuses
// leaves the holder as it was.
#include "clipboardtransfer.h"
#include "fuzzsupport.h"

#include <QBuffer>
#include <QMimeData>

namespace {

template <class T>
QByteArray bytesOf(const T& holder)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    const_cast<T&>(holder).Serialize(ar);
    FUZZ_CHECK(ar.ok());
    return buffer.data();
}

QByteArray listBytes(const QList<CFrameAllInfo>& pages)
{
    QByteArray b;
    for (const CFrameAllInfo& p : pages) b += bytesOf(p);
    return QByteArray::number(pages.size()) + b;
}

template <class Format, class Holder, class Bytes>
void check(const QByteArray& input, Holder& fresh, Bytes bytesOfHolder)
{
    const Format format;
    QMimeData data;
    data.setData(format.MimeType(), input);
    const QByteArray before = bytesOfHolder(fresh);
    if (!format.Get(fresh, &data)) {
        FUZZ_CHECK(bytesOfHolder(fresh) == before);
        return;
    }
    QMimeData again;
    FUZZ_CHECK(format.Put(fresh, &again) == 1);
    const QByteArray stored = again.data(format.MimeType());
    Holder second;
    FUZZ_CHECK(format.Get(second, &again));
    QMimeData third;
    FUZZ_CHECK(format.Put(second, &third) == 1);
    FUZZ_CHECK(third.data(format.MimeType()) == stored);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    QList<CFrameAllInfo> pages(1);
    check<CPageClipboardFormat>(input, pages, listBytes);
    CFrameAllInfo frames;
    check<CFrameClipboardFormat>(input, frames, [](const CFrameAllInfo& h) { return bytesOf(h); });
    CFrameTextInfo text;
    check<CFrameTextClipboardFormat>(input, text, [](const CFrameTextInfo& h) { return bytesOf(h); });
    CFrameSheetInfo sheet;
    check<CFrameSheetClipboardFormat>(input, sheet, [](const CFrameSheetInfo& h) { return bytesOf(h); });
    return 0;
}
