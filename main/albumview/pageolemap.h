#pragma once
// CPageOleMap: the pictures of one album page, decoded for their slots' size on one device, so
// that drawing the page only stretches small images. One entry per picture slot: frame 1 slot 1,
// frame 1 slot 2, ..., frame 2 slot 1, ...
//
// Build and ReloadSlot run on the UI thread: they read the album's tables there, decode the
// pictures in the global thread pool (QImage only; JPEGs decoded scaled), and return when every
// picture of the call is done (printing and the page image need them all). Request is the
// screen's way: it reads the same, but hands what the shared cache lacks to the view's decode
// queue and returns at once; those entries wait as pending until Deliver fills them. Decoded pictures are also kept in a process-wide cache bounded by
// its cost in bytes and keyed by path, modification time, file size, target size, trimming and
// whether it was read for paper (the screen's may be a stand-in, paper's never),
// so a page that comes back into view (or the next zoom step back) is not decoded again.
//
// An entry is one of: empty (the slot names no file), pending (being decoded), a picture, or a failure (the slot names a
// file that cannot be read, and on the screen its small image cannot either; on paper the small
// image never stands in); the drawing shows a failure as a placeholder with why on paper, a
// pending one as a plain grey field. An embedded object's slot is drawn from the picture file the object was rendered
// into, like a photo.
#include "picturefile.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

class CPictureDecodeQueue;
class CVidavuDoc;
class CVidavuView;
class QPaintDevice;
class QPainter;

class CPageOleMap {
public:
    enum class State { Empty, Loaded, Failed, Pending };
    struct Entry {
        State state = State::Empty;
        QImage image;
        QString path;
        QString why;  // Failed: why the file is not read (on paper: why it is not printed as itself)
        bool noRoom = false;  // Failed on paper for the room the memory limit leaves now
    };

    CPageOleMap();
    // Decodes the pictures of page for the painter's device (slot rectangles converted by the
    // view). Returns the number of entries that failed.
    int Build(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, int page);
    // Decodes one slot of a frame of this page again (after its picture changed). 0 when the
    // frame is not on the page.
    int ReloadSlot(const CVidavuView& view, const QPainter& painter, CVidavuDoc& doc, qint32 frameItem, int slot);

    // The screen's build: pictures in the shared cache at once, the others asked of the queue
    // with the distance given. The number of entries left pending.
    int Request(const CVidavuView& view, const QPaintDevice* screen, CVidavuDoc& doc, int page, CPictureDecodeQueue& queue,
                int distance);
    // A decoded picture for a pending entry (null: the file could not be read). False when the
    // entry no longer waits for that file.
    bool Deliver(int entry, const QString& path, const QImage& image);
    int PendingCount() const;
    // Which cache a queued request belongs to (unique for the life of the program).
    quint64 Serial() const { return m_serial; }

    int Page() const { return m_page; }
    int Count() const { return int(m_entries.size()); }
    const Entry* At(int index) const { return index >= 0 && index < m_entries.size() ? &m_entries[index] : nullptr; }

    // The bound of the shared cache, in bytes of decoded pixels (64 MiB unless set).
    // The file was rewritten: what the shared cache holds of it goes (its change time may not
    // have moved on a coarse clock).
    static void ForgetFile(const QString& path);
    static void SetSharedCacheLimit(qint64 bytes);
    static void ClearSharedCache();
    // A picture decoded elsewhere kept in the shared cache (UI thread).
    static void KeepDecoded(const QString& path, QSize target, bool trim, const QImage& image);
    // Kept only when the file still has the change time and size it had when it was read.
    static void KeepDecoded(const QString& path, QSize target, bool trim, const QImage& image, qint64 modified, qint64 size);

    // One decode as the workers do it: the file (or its small image) trimmed and shrunk for the
    // target. Any thread.
    static QImage DecodeForSlot(const QString& path, QSize target, bool trim);
    // The same for paper (a printer, a PDF): the picture itself or why not, never its small image.
    static OutputPicture DecodeForPaper(const QString& path, QSize target, bool trim);

private:
    struct Job {
        int entry = -1;
        QString path;
        QSize target;
        bool trim = false;
        bool output = false;  // for paper: decoded by DecodeForPaper, cached apart from the screen's
    };
    bool jobFor(const CVidavuView& view, const QPaintDevice* device, bool mirror, CVidavuDoc& doc, qint32 layout, qint32 frameItem,
                int slot, Job& job) const;
    // The page's jobs, its entries made empty; false when the page has no slots.
    bool pageJobs(const CVidavuView& view, const QPaintDevice* device, bool mirror, CVidavuDoc& doc, int page, QList<Job>& jobs);
    // The entries the shared cache answers; the indexes of the jobs it could not.
    QList<int> fromSharedCache(const QList<Job>& jobs);
    void run(QList<Job>& jobs);

    quint64 m_serial = 0;
    int m_page = 0;
    QList<Entry> m_entries;
};
