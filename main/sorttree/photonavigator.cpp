/*
 * Keeps an in-memory list of photo entries addressed by index, and turns stored file names into
 * paths under the album folder when asked.
 */
#include "photonavigator.h"

#include <QFileInfo>

QString CPhotoNavigator::albumPath(const QString& name) const
{
    // Adds a slash only if the folder lacks a separator; an empty folder leaves the name relative.
    QString base = m_albumFolder;
    if (!base.isEmpty() && !base.endsWith(u'/') && !base.endsWith(u'\\')) base += u'/';
    return base + name;
}

int CPhotoNavigator::FindEntry(quint32 photoId) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].photoId == photoId) return i;
    return -1;
}

bool CPhotoNavigator::GetEntryFlags(int index, EntryFlags* flags) const
{
    if (!valid(index) || !flags) return false;
    *flags = m_entries[index].flags;
    return true;
}

QString CPhotoNavigator::GetThumbnailPath(int index) const
{
    if (!valid(index) || m_entries[index].file.isEmpty()) return {};
    // The extension is replaced from the last dot on: "P1.a.tif" gives "small/S_P1.a.jpg".
    return albumPath(QStringLiteral("small/S_") + QFileInfo(m_entries[index].file).completeBaseName() + QStringLiteral(".jpg"));
}

QString CPhotoNavigator::GetFilePath(int index) const { return valid(index) ? albumPath(m_entries[index].file) : QString(); }

void CPhotoNavigator::AddEntry(const QString& text, const QString& file, quint32 photoId, quint32 slot, const EntryFlags& flags)
{
    m_entries.append({text, file, photoId, slot, flags});
}
