#pragma once
// A named pipe that tells whether anything opened it to read. Opening a pipe to read waits for a
// writer: the sentry is that writer, waiting on a thread of its own, so code under test that opens
// the pipe by mistake reads an empty file and goes on (instead of waiting for good), and the
// sentry notes that it was opened.
//
// The sentry holds the pipe itself (an O_PATH descriptor), not its name: the code under test may
// move the pipe aside and put the restored file in its place before the watching thread first
// runs, and the sentry must never open that file and count it as the pipe being read.
#include <QByteArray>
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
    explicit PipeSentry(const QString& path)
    {
        const QByteArray name = QFile::encodeName(path);
        if (::mkfifo(name.constData(), 0600) != 0) return;
        m_pipe = ::open(name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        struct stat st;
        if (m_pipe < 0 || ::fstat(m_pipe, &st) != 0 || !S_ISFIFO(st.st_mode)) return;
        m_self = "/proc/self/fd/" + QByteArray::number(m_pipe);
        m_made = true;
        m_thread = std::thread([this] { watch(); });
    }
    ~PipeSentry()
    {
        stop();
        if (m_pipe >= 0) ::close(m_pipe);
    }
    PipeSentry(const PipeSentry&) = delete;
    PipeSentry& operator=(const PipeSentry&) = delete;

    bool made() const { return m_made; }
    // Whether anything opened the pipe to read so far.
    bool opened() const { return m_openings.load() > 0; }

    // Works wherever the code under test moved the pipe, and after it removed it.
    void stop()
    {
        if (!m_thread.joinable()) return;
        m_stopping = true;
        // A reader of our own lets the sentry's waiting open return.
        const int fd = ::open(m_self.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (fd >= 0) ::close(fd);
    }

private:
    void watch()
    {
        for (;;) {
            const int fd = ::open(m_self.constData(), O_WRONLY | O_CLOEXEC);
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

    int m_pipe = -1;
    QByteArray m_self;
    bool m_made = false;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_openings{0};
    std::thread m_thread;
};
