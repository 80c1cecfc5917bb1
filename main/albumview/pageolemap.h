#pragma once
// CPageOleMap: the pictures of one album page, decoded for their slots' size on one device, so
// that drawing the page only stretches small images. One entry per picture slot: frame 1 slot 1,
// frame 1 slot 2, ..., frame 2 slot 1, ...
//
// Build and ReloadSlot run on the UI thread: they read the album's tables there, decode the
// pictures in the global thread pool (QImage only; JPEGs decoded scaled), and return when every
// picture of the call is done. Decoded pictures are also kept in a process-wide cache bounded by
// its cost in bytes and keyed by path, modification time, file size, target size and trimming,
// so a page that comes back into view (or the next zoom step back) is not decoded again.
//
// An entry is one of: empty (the slot names no file), a picture, or a failure (the slot names a
// file that cannot be read, and its small image cannot either); the drawing shows a failure as a
// placeholder. An embedded object's slot is drawn from the picture file the object was rendered
// into, like a photo.
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class CVidavuDoc;
class CVidavuView;
class QPainter;

class CPageOleMap {
public:
    enum class State { Empty, Loaded, Failed };
    struct Entry {
        State state = State::Empty;
        QImage image;
        QString path;
    };

    CPageOleMap() = default;
    // Decodes the pictures of page for the painter's device (slot rectangles converted by the
    // view). Returns the number of entries that failed.
    int Build(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, int page);
    // Decodes one slot of a frame of this page again (after its picture changed). 0 when the
    // frame is not on the page.
    int ReloadSlot(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, qint32 frameItem, int slot);

    int Page() const { return m_page; }
    int Count() const { return int(m_entries.size()); }
    const Entry* At(int index) const { return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr; }

    // The bound of the shared cache, in bytes of decoded pixels (64 MiB unless set).
    static void SetSharedCacheLimit(qint64 bytes);
    static void ClearSharedCache();

    // One decode as the workers do it: the file (or its small image) trimmed and shrunk for the
    // target. Any thread.
    static QImage DecodeForSlot(const QString& path, QSize target, bool trim);

private:
    struct Job {
        int entry = -1;
        QString path;
        QSize target;
        bool trim = false;
    };
    bool jobFor(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, qint32 layout, qint32 frameItem, int slot,
                Job& job) const;
    void run(QList<Job>& jobs);

    int m_page = 0;
    QList<Entry> m_entries;
};
