/*
 * Keeps the list of albums, the id of the current one and a queue of album work still to be done.
 * Adding, copying or deleting an album changes this state and queues an operation; the code that
 * does the work on the files fetches it through TakeOperation. A deleted album stays in the list
 * until its operation is taken. Load and Save move the list and the current id, but not the queue,
 * between memory and one binary file, and must agree on its layout field by field.
 */
#include "albumset.h"

#include "regularfile.h"

#include "cp932.h"
#include "wholefilewrite.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace {

// Writes four bytes, lowest first, whatever the machine's own byte order; readInt is its
// counterpart.
void putInt(QByteArray& out, qint32 v)
{
    uchar b[4];
    qToLittleEndian(v, b);
    out.append(reinterpret_cast<const char*>(b), 4);
}

// Reads "Changer.dat" as the framework's archive lays it out; false at an early end.
class ChangerReader {
public:
    explicit ChangerReader(const QByteArray& data) : m_data(data) {}
    bool readInt(qint32* v)
    {
        // A failed read consumes nothing and leaves *v alone.
        if (m_data.size() - m_pos < 4) return false;
        *v = qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(m_data.constData() + m_pos));
        m_pos += 4;
        return true;
    }
    // One line: up to 0x0A, or up to 0x0D and the byte after it. A line cut by the end of the
    // data is taken when it holds something.
    bool readLine(QString* line)
    {
        const qsizetype start = m_pos;
        QByteArray bytes;
        while (m_pos < m_data.size()) {
            const char c = m_data[m_pos++];
            if (c == '\n') break;
            if (c == '\r') {
                if (m_pos < m_data.size()) ++m_pos;
                break;
            }
            bytes.append(c);
        }
        *line = cp932::decode(bytes);
        // Tests movement rather than content: an empty name followed by its line end is a valid
        // line, and only the end of the data gives false.
        return m_pos > start;
    }
    qsizetype left() const { return m_data.size() - m_pos; }

private:
    // Held by reference, so the byte array must outlive the reader.
    const QByteArray& m_data;
    qsizetype m_pos = 0;
};

}  // namespace

// A new set already holds the master album with id 0, the id that the current album falls back to.
CAlbumSet::CAlbumSet()
{
    CAlbumSetEntry master;
    master.id = 0;
    master.name = masterAlbumName();
    master.flag = 1;
    m_entries.append(master);
}

// Takes the largest id plus one and leaves gaps unfilled: 0, 1, 4 gives 5. Albums waiting for
// deletion are still in the list, so their ids are not handed out again yet. Queues nothing; the
// callers do that.
qint32 CAlbumSet::AddEntry(const QString& name, quint32 colour, qint32 order)
{
    qint32 id = 0;
    if (!m_entries.isEmpty()) {
        const qint32 largest = std::max_element(m_entries.cbegin(), m_entries.cend(),
                                                [](const CAlbumSetEntry& a, const CAlbumSetEntry& b) { return a.id < b.id; })
                                   ->id;
        // Adding 1 to the largest qint32 would overflow.
        if (largest < std::numeric_limits<qint32>::max()) {
            id = largest + 1;
        } else {
            // The largest id has no next one: the smallest free id above the master album's.
            QList<qint32> used;
            // With ids 0, 1, 2 and the maximum, the search from 1 stops at 3.
            for (const CAlbumSetEntry& e : m_entries) used.append(e.id);
            id = 1;
            while (used.contains(id)) ++id;
        }
    }
    m_entries.append(CAlbumSetEntry{id, name, colour, 0, order});
    return id;
}

// A negative order means "at the end": orders 0, 1, 5 give 6. A layout code below 1 is raised to 1
// in the queued operation.
qint32 CAlbumSet::AddAlbum(const QString& name, quint32 colour, qint32 order, qint32 layoutCode)
{
    if (order < 0 && !m_entries.isEmpty()) {
        order = std::max_element(m_entries.cbegin(), m_entries.cend(),
                                 [](const CAlbumSetEntry& a, const CAlbumSetEntry& b) { return a.order < b.order; })
                    ->order +
                1;
    }
    const qint32 id = AddEntry(name, colour, order);
    m_operations.append(AlbumSetOperation{AlbumSetOperation::Create, id, -1, std::max(layoutCode, 1)});
    return id;
}

// Unlike AddAlbum, takes the order as given, even a negative one. The new entry starts with flag
// 0, not with the source's flag.
qint32 CAlbumSet::CopyAlbum(const QString& name, quint32 colour, qint32 order, qint32 sourceId)
{
    const qint32 id = AddEntry(name, colour, order);
    m_operations.append(AlbumSetOperation{AlbumSetOperation::Copy, id, sourceId, 1});
    return id;
}

// Changes only what the list shows; id and flag stay and no operation is queued. Returns 0 for an
// unknown id.
int CAlbumSet::UpdateEntry(qint32 id, const QString& name, quint32 colour, qint32 order)
{
    for (CAlbumSetEntry& e : m_entries) {
        if (e.id != id) continue;
        e.name = name;
        e.colour = colour;
        e.order = order;
        return 1;
    }
    return 0;
}

// Only queues the deletion; the entry leaves m_entries when TakeOperation hands the operation out.
// The current album must not be one that is going away, hence the fall back to 0.
void CAlbumSet::DeleteAlbum(qint32 id)
{
    m_operations.append(AlbumSetOperation{AlbumSetOperation::Delete, id, -1, 1});
    if (id == m_currentId) m_currentId = 0;
}

// Sets 0 first, so an id that is unknown or waiting for deletion ends up as the master album.
void CAlbumSet::SetCurrentAlbum(qint32 id)
{
    m_currentId = 0;
    for (const AlbumSetOperation& op : m_operations)
        if (op.kind == AlbumSetOperation::Delete && op.albumId == id) return;
    for (const CAlbumSetEntry& e : m_entries)
        if (e.id == id) {
            m_currentId = id;
            return;
        }
}

// Three digits is a minimum width, not a limit: 7 gives ".PA007" and 1234 gives ".PA1234".
QString CAlbumSet::GetAlbumSuffix(qint32 id)
{
    if (id == 0) return QStringLiteral(".ZAZOREDOZI");
    return QStringLiteral(".PA%1").arg(id, 3, 10, QLatin1Char('0'));
}

// Numbered like GetAlbumSuffix, so 7 gives ".RT007".
QString CAlbumSet::GetTextSuffix(qint32 id)
{
    if (id == 0) return QStringLiteral(".RTF");
    return QStringLiteral(".RT%1").arg(id, 3, 10, QLatin1Char('0'));
}

// If several entries share an order, the first in the list wins. *isCurrent is only ever set to 1,
// so the caller must clear it beforehand.
int CAlbumSet::GetEntryByOrder(qint32 order, CAlbumSetEntry* entry, int* isCurrent) const
{
    for (const CAlbumSetEntry& e : m_entries) {
        if (e.order != order) continue;
        if (entry) *entry = e;
        if (isCurrent && e.id == m_currentId) *isCurrent = 1;
        return 1;
    }
    return 0;
}

// Falls back to the first entry when the current id is not in the list. With an empty list *entry
// stays untouched.
void CAlbumSet::GetCurrentEntry(CAlbumSetEntry* entry) const
{
    if (!entry || m_entries.isEmpty()) return;
    for (const CAlbumSetEntry& e : m_entries)
        if (e.id == m_currentId) {
            *entry = e;
            return;
        }
    *entry = m_entries.first();
}

// Hands out the oldest operation of one kind and removes it from the queue; the other kinds keep
// their order. Returns the album id, or -1 when none is left, so a caller can loop until -1.
// *value receives the layout code for Create and the source id for Copy, and is not written for
// Delete.
qint32 CAlbumSet::TakeOperation(qint32 kind, qint32* value)
{
    for (qsizetype i = 0; i < m_operations.size(); ++i) {
        // Copied, because the element is removed from the queue before its fields are used.
        const AlbumSetOperation op = m_operations[i];
        if (op.kind != kind) continue;
        m_operations.removeAt(i);
        if (value) {
            if (kind == AlbumSetOperation::Create) *value = op.layoutCode;
            else if (kind == AlbumSetOperation::Copy) *value = op.sourceId;
        }
        if (kind == AlbumSetOperation::Delete) {
            for (qsizetype k = 0; k < m_entries.size(); ++k)
                if (m_entries[k].id == op.albumId) {
                    m_entries.removeAt(k);
                    break;
                }
        }
        return op.albumId;
    }
    return -1;
}

// A file that is missing or cannot be opened returns 1 and keeps the present list; any other
// refusal or a broken layout returns 0.
int CAlbumSet::Load(const QString& albumFolder)
{
    // Never a pipe, a device or a link out of the folder: those read as a list that is no list.
    QByteArray data;
    FileRefusal refusal = FileRefusal::None;
    if (!ReadRegularFile(QDir(albumFolder).filePath(fileName()), &data, albumFolder, &refusal))
        return refusal == FileRefusal::Missing || refusal == FileRefusal::Unopenable ? 1 : 0;
    ChangerReader in(data);
    qint32 version = 0, count = 0;
    if (!in.readInt(&version) || !in.readInt(&count)) return 0;
    // Each entry takes at least 4 + 1 + 12 bytes: a larger count cannot be right.
    if (count < 0 || qint64(count) * 17 > in.left()) return 0;
    // Collected apart from m_entries, so data that breaks off halfway leaves the present list
    // whole.
    QList<CAlbumSetEntry> entries;
    for (qint32 i = 0; i < count; ++i) {
        CAlbumSetEntry e;
        qint32 colour = 0;
        if (!in.readInt(&e.id) || !in.readLine(&e.name) || !in.readInt(&colour) || !in.readInt(&e.flag) ||
            !in.readInt(&e.order))
            return 0;
        e.colour = quint32(colour);
        entries.append(e);
    }
    qint32 current = 0;
    if (!in.readInt(&current)) return 0;
    // The list has to be in place first: SetCurrentAlbum looks the id up in it and falls back to 0
    // if it is absent.
    m_entries = entries;
    SetCurrentAlbum(current);
    return 1;
}

// Writes version, count, entries and current id in the order Load reads them. An album waiting for
// deletion is still written as long as its operation has not been taken.
int CAlbumSet::Save(const QString& albumFolder) const
{
    QByteArray out;
    putInt(out, 1);
    putInt(out, qint32(m_entries.size()));
    for (const CAlbumSetEntry& e : m_entries) {
        putInt(out, e.id);
        // A name is one line of the file: a line break in it would shift every field after it.
        QString name = e.name;
        name.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        out.append(cp932::encode(cp932::toCp932Forms(name)));
        out.append('\n');
        putInt(out, qint32(e.colour));
        putInt(out, e.flag);
        putInt(out, e.order);
    }
    putInt(out, m_currentId);

    const QString path = QDir(albumFolder).filePath(fileName());
    // A link at the name is never written through: the list takes its place.
    CWholeFileSave file(path);
    if (!file.open(QIODevice::WriteOnly)) return 0;
    // A short write is cancelled, so the incomplete list is never committed.
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return 0;
    }
    return CommitWholeFile(file, out.size()) ? 1 : 0;
}
