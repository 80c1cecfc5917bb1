#include "cameramemobuffers.h"

#include "cp932.h"

namespace {
// The next zero-terminated text from pos; pos moves past its zero. False at the buffer's end or
// when no zero follows.
bool nextText(const QByteArray& buffer, qsizetype& pos, QByteArray* text)
{
    if (pos >= buffer.size()) return false;
    const qsizetype zero = buffer.indexOf('\0', pos);
    if (zero < 0) return false;
    *text = buffer.mid(pos, zero - pos);
    pos = zero + 1;
    return true;
}
}  // namespace

void SplitCameraMemoBuffers(int count, const QByteArray& names, const QByteArray& values, QStringList* outNames, QStringList* outValues)
{
    outNames->clear();
    outValues->clear();
    qsizetype namePos = 0, valuePos = 0;
    for (int i = 0; i < count; ++i) {
        QByteArray name, value;
        if (!nextText(names, namePos, &name) || !nextText(values, valuePos, &value)) break;
        if (name.isEmpty()) continue;
        *outNames << cp932::decode(name);
        *outValues << cp932::decode(value);
    }
}
