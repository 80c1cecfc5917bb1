#pragma once
// What the hand-run benchmarks that time a side against its floor share: the median of the runs,
// the machine's load beside each figure, and the two sides run in turn.
#include <QByteArray>
#include <QFile>

#include <algorithm>

namespace bench {

// The upper middle of an even count; 0 for no runs.
template <typename List>
double median(List v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The first line of /proc/loadavg, as it stands.
inline QByteArray loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed() : QByteArray("unknown");
}

// One run of both sides; the side that runs first alternates, since what one side reads is in
// the cache for the next. settle() runs, untimed, before each side.
template <typename Settle, typename Ours, typename Floor>
void runInTurn(int run, Settle settle, Ours ours, Floor floor)
{
    settle();
    if (run % 2) {
        ours();
        settle();
        floor();
    } else {
        floor();
        settle();
        ours();
    }
}

}  // namespace bench
