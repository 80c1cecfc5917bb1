#include "decodebudget.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>

#include <algorithm>
#include <unistd.h>

namespace {
std::atomic<bool> g_ending{false};
thread_local std::shared_ptr<const CDecodeStop> t_stop;

QMutex& endLock()
{
    static QMutex lock;
    return lock;
}
std::vector<std::function<void()>>& endWaits()
{
    static std::vector<std::function<void()>> waits;
    return waits;
}

bool onWindowThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The first line of a control file as a number of bytes; 0 for "max", none, or a value no
// machine has (v1 writes its unlimited as the largest page-aligned number).
qint64 limitIn(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    const QByteArray line = f.readLine(64).trimmed();
    bool ok = false;
    const qint64 bytes = line.toLongLong(&ok);
    return ok && bytes > 0 && bytes < (qint64(1) << 60) ? bytes : 0;
}

// A number of bytes named in a group's memory.stat.
qint64 statIn(const QByteArray& stat, const QByteArray& name)
{
    for (const QByteArray& line : stat.split('\n'))
        if (line.startsWith(name + ' ')) return line.mid(name.size() + 1).trimmed().toLongLong();
    return 0;
}

// What the group at dir holds now less its file cache (given back under pressure); -1 unread.
qint64 heldIn(const QString& dir, bool unified)
{
    QFile usage(dir + (unified ? QStringLiteral("/memory.current") : QStringLiteral("/memory.usage_in_bytes")));
    if (!usage.open(QIODevice::ReadOnly)) return -1;
    bool ok = false;
    const qint64 used = usage.readLine(64).trimmed().toLongLong(&ok);
    if (!ok) return -1;
    QFile statFile(dir + QStringLiteral("/memory.stat"));
    const QByteArray stat = statFile.open(QIODevice::ReadOnly) ? statFile.read(64 * 1024) : QByteArray();
    const qint64 cache = unified ? statIn(stat, "active_file") + statIn(stat, "inactive_file")
                                 : statIn(stat, "total_active_file") + statIn(stat, "total_inactive_file");
    return std::max<qint64>(0, used - cache);
}

// What the process itself holds of its own (its resident anonymous pages).
qint64 OwnMemory()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.read(16 * 1024).split('\n'))
        if (line.startsWith("RssAnon:")) return line.mid(8).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

struct GroupLimit {
    qint64 limit = 0;
    QString dir;
    bool unified = false;
};

// The smallest limit set on the group at path (relative to the hierarchy's root) and above it.
void smallestUp(const QString& hierarchy, QString group, const QString& file, bool unified, GroupLimit* smallest)
{
    for (;;) {
        if (const qint64 limit = limitIn(hierarchy + group + u'/' + file); limit > 0 && (smallest->limit == 0 || limit < smallest->limit))
            *smallest = {limit, hierarchy + group, unified};
        if (group.isEmpty() || group == QLatin1String("/")) break;
        group.truncate(std::max<qsizetype>(0, group.lastIndexOf(u'/')));
    }
}
}  // namespace

CDecodeStopScope::CDecodeStopScope(std::shared_ptr<const CDecodeStop> stop) : m_previous(std::move(t_stop)) { t_stop = std::move(stop); }

CDecodeStopScope::~CDecodeStopScope() { t_stop = std::move(m_previous); }

bool DecodeStopped() { return (t_stop && t_stop->Stopped()) || (g_ending.load() && !onWindowThread()); }

void OnEndOfBackgroundDecodes(std::function<void()> wait)
{
    QMutexLocker lock(&endLock());
    endWaits().push_back(std::move(wait));
}

void EndBackgroundDecodes()
{
    g_ending.store(true);
    CDecodeBudget::Process().wakeWaiting();
    std::vector<std::function<void()>> waits;
    {
        QMutexLocker lock(&endLock());
        waits = endWaits();
    }
    for (const auto& wait : waits) wait();
    // None is left; a run started again in the same process (a test's) decodes as before.
    g_ending.store(false);
}

qint64 CDecodeBudget::ProcessTotalFor(qint64 machineBytes, qint64 limitBytes)
{
    // At the most, one decode of a 120-megapixel progressive photo in full colour resolution (a
    // phone's 108-megapixel panorama among them), and never two near the size a decode was held to
    // before there was one budget.
    constexpr qint64 kMost = 704LL * 1024 * 1024, kLeast = 256LL * 1024 * 1024, kLeastLimited = 64LL * 1024 * 1024;
    const qint64 machine = std::clamp(machineBytes / 4, kLeast, kMost);
    if (limitBytes <= 0 || (machineBytes > 0 && limitBytes >= machineBytes)) return machine;
    return std::min(machine, std::max(limitBytes - KeptBesidesDecodes(), kLeastLimited));
}

qint64 CDecodeBudget::RoomUnderLimit(qint64 limitBytes, qint64 groupHeld, qint64 sharesTaken, qint64 grownSince)
{
    const qint64 notYetHeld = sharesTaken - std::clamp<qint64>(grownSince, 0, sharesTaken);
    return limitBytes - std::max<qint64>(0, groupHeld) - KeptBesidesDecodes() - notYetHeld;
}

QString CDecodeBudget::RefusalText()
{
    const qint64 limit = MemoryLimit();
    const qint64 mb = (limit > 0 ? limit : Process().Total()) / (1024 * 1024);
    return (limit > 0 ? QStringLiteral("メモリの上限（%1 MB）に空きが足りません。") : QStringLiteral("作業領域の上限（%1 MB）に空きが足りません。")).arg(mb) +
           QStringLiteral("ほかの写真の読込みや編集が終わってから、または使っていないプログラムを閉じてから、やり直してください。");
}

qint64 CDecodeBudget::MemoryLimit(const QString& procCgroup, const QString& root, qint64* held)
{
    if (held) *held = -1;
    QFile f(procCgroup);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    GroupLimit smallest;
    // "0::/user.slice/..." for the unified hierarchy (at root, or at root/unified beside v1's),
    // "4:memory:/..." for v1's memory controller.
    const QString unified = QFileInfo::exists(root + QStringLiteral("/cgroup.controllers")) || !QFileInfo::exists(root + QStringLiteral("/unified"))
                                ? root
                                : root + QStringLiteral("/unified");
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QList<QByteArray> parts = raw.trimmed().split(':');
        if (parts.size() < 3) continue;
        const QString group = QString::fromUtf8(raw.trimmed().mid(parts[0].size() + parts[1].size() + 2));
        if (!group.startsWith(u'/') || group.contains(QLatin1String("/../")) || group.endsWith(QLatin1String("/.."))) continue;
        if (parts[0] == "0" && parts[1].isEmpty()) smallestUp(unified, group, QStringLiteral("memory.max"), true, &smallest);
        else if (parts[1].split(',').contains("memory")) smallestUp(root + QStringLiteral("/memory"), group, QStringLiteral("memory.limit_in_bytes"), false, &smallest);
    }
    if (held && smallest.limit > 0) *held = heldIn(smallest.dir, smallest.unified);
    return smallest.limit;
}

CDecodeBudget& CDecodeBudget::Process()
{
    static CDecodeBudget budget = [] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        const qint64 machine = pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0;
        const qint64 limit = MemoryLimit();
        const qint64 total = ProcessTotalFor(machine, limit);
        if (limit <= 0 || (machine > 0 && limit >= machine)) return CDecodeBudget(total);
        // Under the limit, the room is read again whenever a large share is asked for: what the
        // group held as the program started says nothing of what it holds now. Called with the
        // budget's lock held.
        return CDecodeBudget(total, [limit, ownAtFirst = qint64(0)](qint64 sharesTaken) mutable {
            const qint64 own = OwnMemory();
            if (sharesTaken == 0) ownAtFirst = own;
            qint64 held = -1;
            const qint64 again = MemoryLimit(QStringLiteral("/proc/self/cgroup"), QStringLiteral("/sys/fs/cgroup"), &held);
            // Where what the group holds cannot be read, what the process holds is taken instead.
            if (held < 0) held = own;
            return RoomUnderLimit(again > 0 ? std::min(limit, again) : limit, held, sharesTaken, own - ownAtFirst);
        });
    }();
    return budget;
}

qint64 CDecodeBudget::InUse() const
{
    QMutexLocker lock(&m_lock);
    return m_used;
}

qint64 CDecodeBudget::MostInUse() const
{
    QMutexLocker lock(&m_lock);
    return m_most;
}

int CDecodeBudget::ForegroundWaiting() const
{
    QMutexLocker lock(&m_lock);
    return m_foregroundWaiting;
}

quint64 CDecodeBudget::SharesTaken() const
{
    QMutexLocker lock(&m_lock);
    return m_taken;
}

void CDecodeBudget::wakeWaiting()
{
    QMutexLocker lock(&m_lock);
    m_changed.wakeAll();
}

bool CDecodeBudget::fits(qint64 bytes) const
{
    return m_used + bytes <= m_total && (!m_room || bytes <= m_room(m_used));
}

qint64 CDecodeBudget::backgroundHeld() const
{
    qint64 held = 0;
    for (const Running& r : m_running) held += r.bytes;
    return held;
}

CDecodeBudget::Taken CDecodeBudget::take(qint64 bytes, bool foreground, std::atomic<bool>* yield)
{
    // Under a memory limit the whole budget is what the limit leaves the program: beyond it is
    // beyond the limit's room, not a size refused for its own sake.
    if (bytes > m_total) return m_room ? Taken::NoRoom : Taken::TooLarge;
    QMutexLocker lock(&m_lock);
    if (foreground) {
        // Before any background decode: those holding what is needed are asked for it back, the
        // largest first, and give it at their next row.
        ++m_foregroundWaiting;
        while (!fits(bytes)) {
            if (backgroundHeld() == 0) {
                // No background decode holds what could be given back: the limit has no room for
                // it beside what is held.
                --m_foregroundWaiting;
                m_changed.wakeAll();
                return Taken::NoRoom;
            }
            std::sort(m_running.begin(), m_running.end(), [](const Running& a, const Running& b) { return a.bytes > b.bytes; });
            qint64 freed = std::min(m_total - m_used, m_room ? m_room(m_used) : m_total);
            for (Running& r : m_running) {
                if (freed >= bytes) break;
                r.yield->store(true);
                freed += r.bytes;
            }
            m_changed.wait(&m_lock);
        }
        --m_foregroundWaiting;
    } else {
        // In the order asked: a large decode is not passed over for good by smaller ones.
        const quint64 ticket = m_nextTicket++;
        m_queue.push_back(ticket);
        while (m_queue.front() != ticket || m_foregroundWaiting > 0 || !fits(bytes)) {
            const bool refused = m_queue.front() == ticket && m_foregroundWaiting == 0 && m_used == 0;
            if (refused || DecodeStopped()) {
                m_queue.erase(std::find(m_queue.begin(), m_queue.end(), ticket));
                m_changed.wakeAll();
                return refused ? Taken::NoRoom : Taken::Stopped;
            }
            // A stop is not signalled to the budget: it is looked at again now and then.
            m_changed.wait(&m_lock, 100);
        }
        m_queue.pop_front();
        if (DecodeStopped()) {
            m_changed.wakeAll();
            return Taken::Stopped;
        }
        yield->store(false);
        m_running.push_back({yield, bytes});
    }
    m_used += bytes;
    ++m_taken;
    m_most = std::max(m_most, m_used);
    m_changed.wakeAll();
    return Taken::Yes;
}

void CDecodeBudget::give(qint64 bytes, std::atomic<bool>* yield)
{
    QMutexLocker lock(&m_lock);
    m_used -= bytes;
    std::erase_if(m_running, [yield](const Running& r) { return r.yield == yield; });
    m_changed.wakeAll();
}

bool CDecodeShare::Take(qint64 bytes)
{
    Q_ASSERT(m_held == 0);
    m_tooLarge = m_noRoom = false;
    if (bytes < kUnbudgetedDecodeBytes) return !DecodeStopped();
    switch (m_budget.take(bytes, onWindowThread(), &m_yield)) {
    case CDecodeBudget::Taken::Yes: m_held = bytes; return true;
    case CDecodeBudget::Taken::TooLarge: m_tooLarge = true; return false;
    case CDecodeBudget::Taken::NoRoom: m_tooLarge = m_noRoom = true; return false;
    case CDecodeBudget::Taken::Stopped: return false;
    }
    return false;
}

void CDecodeShare::Release()
{
    if (m_held > 0) m_budget.give(m_held, &m_yield);
    m_held = 0;
}
