#include "photoedithistory.h"

int CPhotoEditHistory::AddEntry(const PhotoEditEntry& entry)
{
    m_entries.push_front(entry);
    if (!m_groupOpen && int(m_entries.size()) > kMaxEntries) {
        const qint32 dropped = m_entries.back().kind;
        m_entries.pop_back();
        if (dropped == PhotoEditEntry::kGroupOpen) {
            while (!m_entries.empty()) {
                const qint32 kind = m_entries.back().kind;
                m_entries.pop_back();
                if (kind == PhotoEditEntry::kGroupClose) break;
            }
        }
    }
    return Count();
}

int CPhotoEditHistory::BeginGroup()
{
    m_groupOpen = true;
    return AddEntry({PhotoEditEntry::kGroupOpen, 0, 0, {}});
}

int CPhotoEditHistory::EndGroup(qint64 number, quint32 value, const QString& text)
{
    const int count = AddEntry({PhotoEditEntry::kGroupClose, number, value, text});
    m_groupOpen = false;
    return count;
}

int CPhotoEditHistory::PopEntry(PhotoEditEntry& entry)
{
    if (m_entries.empty()) return 0;
    entry = m_entries.front();
    m_entries.pop_front();
    return Count();
}
