#pragma once
// Shared bits of the fuzz targets: a check that stops the run with its message (a finding), and a
// private folder for the readers that take a file.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                    \
    do {                                                                                    \
        if (!(cond)) {                                                                      \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
            std::abort();                                                                   \
        }                                                                                   \
    } while (0)

namespace fuzz {

// A folder of this process's own under /tmp (made once, removed at exit).
inline QString folder()
{
    static const QString path = [] {
        const QString p = QDir::tempPath() + QStringLiteral("/rz-fuzz-%1").arg(::getpid());
        QDir().mkpath(p);
        std::atexit([] { QDir(QDir::tempPath() + QStringLiteral("/rz-fuzz-%1").arg(::getpid())).removeRecursively(); });
        return p;
    }();
    return path;
}

inline QString writeFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = folder() + QLatin1Char('/') + name;
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

// The input read as UTF-16 (pairs of bytes, any values: unpaired surrogates included).
inline QString utf16(const uint8_t* data, size_t size)
{
    QString s(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(s.data(), data, size / 2 * 2);
    return s;
}

}  // namespace fuzz
