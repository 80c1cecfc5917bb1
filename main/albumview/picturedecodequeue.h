#pragma once
// The album view's picture decoding off the UI thread: requests wait in one queue ordered by
// their distance from the page the view shows (nearest first), a few workers take the nearest
// one each time they are free, and each decoded picture comes back to the UI thread as a signal.
// When the view moves on it gives every waiting request its new distance, and drops the ones of
// pages it no longer shows; a decode already running finishes and still reports.
//
// Create, request and re-rank on the UI thread; decoded and idle are emitted there too.
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSize>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <vector>

class CPictureDecodeQueue : public QObject {
    Q_OBJECT
public:
    struct Request {
        quint64 owner = 0;  // the page cache asking (its serial)
        int page = 0;
        int entry = -1;
        QString path;
        QSize target;
        bool trim = false;
        int distance = 0;  // smaller first; ties in the order asked
    };

    explicit CPictureDecodeQueue(QObject* parent = nullptr);
    ~CPictureDecodeQueue() override;

    void Add(Request request);
    // Each waiting request gets distance(owner, page); a negative one drops it.
    void Rank(const std::function<int(quint64 owner, int page)>& distance);
    // Drops the waiting requests of one page cache.
    void DropOwner(quint64 owner);
    // Requests waiting or being decoded.
    int Outstanding() const;

    // For tests: the pages in the order their decodes began; held workers start nothing until
    // released; the number of workers (the cores less one unless set, at least one).
    QList<int> DecodeLog() const;
    void ClearDecodeLog();
    void SetHeld(bool held);
    static void SetWorkerCount(int count);

signals:
    // A picture of a request (null when the file could not be read), with the file's change time
    // and size as they were before it was read.
    void decoded(quint64 owner, int page, int entry, const QString& path, QSize target, bool trim, const QImage& image,
                 qint64 modified, qint64 size);
    // Nothing waits and nothing is being decoded any more.
    void idle();

private:
    struct Shared;
    void startWorkers();
    void delivered();

    std::shared_ptr<Shared> m_shared;
    QThreadPool m_pool;
};
