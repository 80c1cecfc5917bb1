#include "decodebudget.h"

#include <QMutexLocker>

#include <algorithm>
#include <unistd.h>

qint64 CDecodeBudget::ProcessTotalFor(qint64 machineBytes)
{
    // At the most, one decode of a 120-megapixel progressive photo in full colour resolution (a
    // phone's 108-megapixel panorama among them), and never two near the size a decode was held to
    // before there was one budget.
    constexpr qint64 kMost = 704LL * 1024 * 1024, kLeast = 256LL * 1024 * 1024;
    return std::clamp(machineBytes / 4, kLeast, kMost);
}

CDecodeBudget& CDecodeBudget::Process()
{
    static CDecodeBudget budget([] {
        const long pages = ::sysconf(_SC_PHYS_PAGES), pageSize = ::sysconf(_SC_PAGE_SIZE);
        return ProcessTotalFor(pages > 0 && pageSize > 0 ? qint64(pages) * pageSize : 0);
    }());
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

bool CDecodeBudget::take(qint64 bytes)
{
    if (bytes > m_total) return false;
    QMutexLocker lock(&m_lock);
    // In the order asked: a large decode is not passed over for good by smaller ones.
    const quint64 ticket = m_nextTicket++;
    while (ticket != m_serving || m_used + bytes > m_total) m_changed.wait(&m_lock);
    m_used += bytes;
    m_most = std::max(m_most, m_used);
    ++m_serving;
    m_changed.wakeAll();
    return true;
}

void CDecodeBudget::give(qint64 bytes)
{
    QMutexLocker lock(&m_lock);
    m_used -= bytes;
    m_changed.wakeAll();
}

bool CDecodeShare::Take(qint64 bytes)
{
    Q_ASSERT(m_held == 0);
    if (bytes < kUnbudgetedDecodeBytes) return true;
    if (!m_budget.take(bytes)) return false;
    m_held = bytes;
    return true;
}

void CDecodeShare::Release()
{
    if (m_held > 0) m_budget.give(m_held);
    m_held = 0;
}
