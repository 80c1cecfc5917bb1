// Camera memo buffers: the first two bytes are the count the reader reports, the rest is split
// into the name and the value buffer. The walk stays inside them and keeps names and values
// paired.
#include "cameramemobuffers.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    const int count = data[0] | (data[1] << 8);
    const QByteArray rest(reinterpret_cast<const char*>(data + 2), qsizetype(size - 2));
    const QByteArray names = rest.left(rest.size() / 2), values = rest.mid(rest.size() / 2);
    QStringList n{QStringLiteral("old")}, v;
    SplitCameraMemoBuffers(count, names, values, &n, &v);
    FUZZ_CHECK(n.size() == v.size());
    FUZZ_CHECK(n.size() <= count);
    FUZZ_CHECK(n.size() <= names.count('\0'));
    for (const QString& name : n) FUZZ_CHECK(!name.isEmpty());
    return 0;
}
