// Album archive reader: any bytes loaded as arrays of layout records. What loads stores again,
// and that stored form loads and stores to the same bytes.
#include "albumarchive.h"
#include "cellinfo.h"
#include "fuzzsupport.h"
#include "layoutinfo.h"
#include "literaltextinfo.h"
#include "sheetcrdinfo.h"

#include <QBuffer>

namespace {

struct Records {
    QList<CLayoutInfo> layouts;
    QList<CSheetCrdInfo> sheets;
    QList<CCellInfo> cells;
    QList<CLiteralTextInfo> texts;

    void serialize(CAlbumArchive& ar)
    {
        SerializeArray(ar, layouts);
        SerializeArray(ar, sheets);
        SerializeArray(ar, cells);
        SerializeArray(ar, texts);
    }
};

QByteArray store(Records& r)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Store);
    r.serialize(ar);
    FUZZ_CHECK(ar.ok());
    return bytes;
}

bool load(const QByteArray& bytes, Records& r)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    CAlbumArchive ar(&buffer, CAlbumArchive::Load);
    r.serialize(ar);
    return ar.ok();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Records first;
    if (!load(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), first)) return 0;
    const QByteArray stored = store(first);
    Records second;
    FUZZ_CHECK(load(stored, second));
    FUZZ_CHECK(store(second) == stored);
    return 0;
}
