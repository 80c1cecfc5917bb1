#pragma once
// A named pipe that tells whether anything opened it to read. Opening a pipe to read waits for a
// writer: the sentry is that writer, waiting on a thread of its own, so code under test that opens
// the pipe by mistake reads an empty file and goes on (instead of waiting for good), and the
// sentry notes that it was opened.
#include <QFile>
#include <QString>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

class PipeSentry {
public:
    explicit PipeSentry(const QString& path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made) m_thread = std::thread([this] { watch(); });
    }
    ~PipeSentry() { stop(); }
    PipeSentry(const PipeSentry&) = delete;
    PipeSentry& operator=(const PipeSentry&) = delete;

    bool made() const { return m_made; }
    // Whether anything opened the pipe to read so far.
    bool opened() const { return m_openings.load() > 0; }

    // movedTo: where the pipe is now when the code under test moved it aside.
    void stop(const QString& movedTo = QString())
    {
        if (!m_thread.joinable()) return;
        m_stopping = true;
        // A reader of our own lets the sentry's waiting open return.
        const QByteArray at = movedTo.isEmpty() ? m_path : QFile::encodeName(movedTo);
        const int fd = ::open(at.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (fd >= 0) ::close(fd);
    }

private:
    void watch()
    {
        for (;;) {
            const int fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR) continue;
                return;
            }
            const bool stopping = m_stopping;
            ::close(fd);  // the reader sees the end of the file
            if (stopping) return;
            ++m_openings;
        }
    }

    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_openings{0};
    std::thread m_thread;
};
