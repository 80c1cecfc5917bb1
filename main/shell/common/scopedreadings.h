#pragma once
// What a run of checks reads again and again (an opening reads the work's folder and notes for
// each of its checks), kept by name while at least one scope of the run lives and dropped when the
// last ends. Outside a scope nothing is kept: every read then reads anew.
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

template <typename Value>
class ScopedReadings {
public:
    void enter()
    {
        std::lock_guard lock(m_lock);
        ++m_depth;
    }
    void leave()
    {
        std::lock_guard lock(m_lock);
        if (--m_depth == 0) m_values.clear();
    }
    bool active()
    {
        std::lock_guard lock(m_lock);
        return m_depth > 0;
    }
    std::optional<Value> find(const QString& key)
    {
        std::lock_guard lock(m_lock);
        const auto it = m_values.constFind(key);
        if (it == m_values.cend()) return std::nullopt;
        return *it;
    }
    void keep(const QString& key, Value value)
    {
        std::lock_guard lock(m_lock);
        if (m_depth > 0) m_values.insert(key, std::move(value));
    }
    void forget(const QString& key)
    {
        std::lock_guard lock(m_lock);
        m_values.remove(key);
    }

private:
    std::mutex m_lock;
    int m_depth = 0;
    QHash<QString, Value> m_values;
};
