/*
 * Moves record fields to or from a device, one Exchange call serving both directions as the mode
 * decides, so reading must follow the order of writing. Numbers are little-endian on any machine;
 * texts and counts carry a length that widens when needed. The first failure clears m_ok and
 * nothing here sets it again: later writes do nothing and later reads give zero or empty values.
 */
#include "albumarchive.h"

#include "cp932.h"

#include <QIODevice>
#include <QtEndian>
#include <cstring>

CAlbumArchive::CAlbumArchive(QIODevice* device, Mode mode) : m_device(device), m_mode(mode)
{
    if (!m_device) m_ok = false;
}

bool CAlbumArchive::readRaw(char* data, qint64 size)
{
    // Testing m_ok first also keeps a null device from being used, since the constructor has
    // cleared it.
    if (!m_ok || m_device->read(data, size) != size) {
        m_ok = false;
        // The number readers decode their buffer without checking the result, so it must hold
        // zeros after a failed or short read.
        std::memset(data, 0, size_t(size));
        return false;
    }
    return true;
}

void CAlbumArchive::writeRaw(const char* data, qint64 size)
{
    if (!m_ok || m_device->write(data, size) != size) m_ok = false;
}

quint8 CAlbumArchive::readU8()
{
    quint8 v = 0;
    readRaw(reinterpret_cast<char*>(&v), 1);
    return v;
}

quint16 CAlbumArchive::readU16()
{
    uchar b[2];
    readRaw(reinterpret_cast<char*>(b), 2);
    return qFromLittleEndian<quint16>(b);
}

quint32 CAlbumArchive::readU32()
{
    uchar b[4];
    readRaw(reinterpret_cast<char*>(b), 4);
    return qFromLittleEndian<quint32>(b);
}

void CAlbumArchive::writeU16(quint16 v)
{
    uchar b[2];
    qToLittleEndian(v, b);
    writeRaw(reinterpret_cast<const char*>(b), 2);
}

void CAlbumArchive::writeU32(quint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    writeRaw(reinterpret_cast<const char*>(b), 4);
}

qint64 CAlbumArchive::bytesLeft() const
{
    if (!m_device || m_device->isSequential()) return m_device ? m_device->bytesAvailable() : 0;
    return m_device->size() - m_device->pos();
}

void CAlbumArchive::Exchange(qint16& value)
{
    if (IsStoring()) writeU16(quint16(value));
    else value = qint16(readU16());
}

void CAlbumArchive::Exchange(qint32& value)
{
    if (IsStoring()) writeU32(quint32(value));
    else value = qint32(readU32());
}

void CAlbumArchive::Exchange(double& value)
{
    uchar b[8];
    if (IsStoring()) {
        qToLittleEndian(value, b);
        writeRaw(reinterpret_cast<const char*>(b), 8);
    } else {
        readRaw(reinterpret_cast<char*>(b), 8);
        value = qFromLittleEndian<double>(b);
    }
}

void CAlbumArchive::Exchange(QString& value)
{
    if (IsStoring()) {
        const QByteArray bytes = cp932::encode(cp932::toCp932Forms(value));
        // The length counts encoded bytes, not characters, so it is taken after the encoding.
        const qsizetype n = bytes.size();
        // 300 bytes are written as FF 2C 01. The 16-bit form stops below 0xFFFE because the reader
        // takes that value as the mark of a UTF-16 text.
        if (n < 0xFF) {
            writeU8(quint8(n));
        } else if (n < 0xFFFE) {
            writeU8(0xFF);
            writeU16(quint16(n));
        } else {
            writeU8(0xFF);
            writeU16(0xFFFF);
            writeU32(quint32(n));
        }
        writeRaw(bytes.constData(), n);
        return;
    }
    value.clear();
    bool wide = false;
    quint32 n = readU8();
    if (n == 0xFF) {
        n = readU16();
        if (n == 0xFFFE) {  // a UTF-16 text: its own prefix follows
            wide = true;
            n = readU8();
            if (n == 0xFF) {
                n = readU16();
                if (n == 0xFFFF) n = readU32();
            }
        } else if (n == 0xFFFF) {
            n = readU32();
        }
    }
    if (!m_ok) return;
    const qint64 bytes = wide ? qint64(n) * 2 : qint64(n);
    // Checked before allocating, since a damaged length could ask for gigabytes. The value stays
    // empty.
    if (bytes > bytesLeft()) {
        m_ok = false;
        return;
    }
    QByteArray data(bytes, Qt::Uninitialized);
    if (!readRaw(data.data(), bytes)) return;
    if (wide) {
        QString s(qsizetype(n), Qt::Uninitialized);
        for (quint32 i = 0; i < n; ++i)
            s[i] = QChar(qFromLittleEndian<quint16>(reinterpret_cast<const uchar*>(data.constData()) + 2 * i));
        value = s;
    } else {
        value = cp932::decode(data);
    }
}

void CAlbumArchive::WriteCount(qsizetype count)
{
    // 65535 itself takes the long form, as 0xFFFF announces a 32-bit count.
    if (count < 0xFFFF) {
        writeU16(quint16(count));
    } else {
        writeU16(0xFFFF);
        writeU32(quint32(count));
    }
}

qsizetype CAlbumArchive::ReadCount()
{
    qsizetype n = readU16();
    if (n == 0xFFFF) n = readU32();
    if (!m_ok) return 0;
    // This assumes at least one byte per element; a larger count fails and returns 0, so a loop
    // over it does not start.
    if (n > bytesLeft()) {
        m_ok = false;
        return 0;
    }
    return n;
}
