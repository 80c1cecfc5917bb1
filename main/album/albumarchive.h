#pragma once
// The binary form in which album records are streamed to the clipboard and into album files:
// numbers little-endian without padding (short 2 bytes, long and flag 4, double 8), texts as a
// length prefix and their code page 932 bytes, arrays as a count and their elements.
//
// Length prefix of a text: one byte below 0xFF; else 0xFF and a 16-bit length below 0xFFFE;
// else 0xFF, 0xFFFF and a 32-bit length. Reading also takes the marker 0xFF 0xFFFE, after which
// a prefix counts UTF-16 code units. Count of an array: 16 bits, or 0xFFFF and 32 bits from
// 0xFFFF up.
//
// One archive either stores or loads. Reading past the end or a prefix that cannot be right
// marks the archive bad (ok() false); the value read is then 0 or empty and every later read
// gives the same, so a loader checks ok() once at the end. The device is not owned.
#include <QString>
#include <QtGlobal>

class QIODevice;

class CAlbumArchive {
public:
    enum Mode { Store, Load };
    CAlbumArchive(QIODevice* device, Mode mode);
    virtual ~CAlbumArchive() = default;
    CAlbumArchive(const CAlbumArchive&) = delete;
    CAlbumArchive& operator=(const CAlbumArchive&) = delete;

    bool IsStoring() const { return m_mode == Store; }
    bool IsLoading() const { return m_mode == Load; }
    bool ok() const { return m_ok; }

    // Write the value when storing, read it into the value when loading.
    void Exchange(qint16& value);
    void Exchange(qint32& value);
    void Exchange(double& value);
    void Exchange(QString& value);

    void WriteCount(qsizetype count);
    // The count read; 0 (and the archive bad) when it exceeds the bytes left, as every element
    // takes at least one byte.
    qsizetype ReadCount();

private:
    bool readRaw(char* data, qint64 size);
    void writeRaw(const char* data, qint64 size);
    quint8 readU8();
    quint16 readU16();
    quint32 readU32();
    void writeU8(quint8 v) { writeRaw(reinterpret_cast<const char*>(&v), 1); }
    void writeU16(quint16 v);
    void writeU32(quint32 v);
    qint64 bytesLeft() const;

    QIODevice* m_device;
    Mode m_mode;
    bool m_ok = true;
};

#include <QList>

// An array of records: its count, then each element's own Serialize. Loading replaces the list
// and stops at the first element that cannot be read (the archive is then bad).
template <class Record>
void SerializeArray(CAlbumArchive& ar, QList<Record>& list)
{
    if (ar.IsStoring()) {
        ar.WriteCount(list.size());
        for (Record& r : list) r.Serialize(ar);
        return;
    }
    list.clear();
    const qsizetype n = ar.ReadCount();
    for (qsizetype i = 0; i < n && ar.ok(); ++i) {
        Record r;
        r.Serialize(ar);
        if (ar.ok()) list.append(r);
    }
}
