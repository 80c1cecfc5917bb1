#include "workownfiles.h"

#include "albumdatabasecreator.h"
#include "albumset.h"

#include <QFileInfo>

namespace {
const QString kSmall = QStringLiteral("small");
const QString kBackup = QStringLiteral("Backup");
const QString kTextDraw = QStringLiteral("textDraw");
}  // namespace

CWorkOwnFiles::CWorkOwnFiles(const QString& albumFolder, const QString& prefix, const QString& settingsCopy) : m_prefix(prefix)
{
    for (const QString& name : WorkDatabaseNames()) m_databases.insert(name);
    if (!prefix.isEmpty()) {
        // The albums the list names, the master album always.
        CAlbumSet set;
        set.Load(albumFolder);
        m_databases.insert(prefix + CAlbumSet::GetAlbumSuffix(0));
        for (const CAlbumSetEntry& entry : set.entries()) m_databases.insert(prefix + CAlbumSet::GetAlbumSuffix(entry.id));
    }
    for (const QString& name : std::as_const(m_databases)) {
        m_album.insert(name);
        m_album.insert(name + QStringLiteral("-journal"));
    }
    // The store keeps copies of the album list and the settings copy as of the databases.
    m_copied = m_databases;
    for (const QString& name : {CAlbumSet::fileName(), settingsCopy})
        if (!name.isEmpty()) m_copied.insert(name);
    for (const QString& name : {QStringLiteral("album.pck"), QStringLiteral("album.chk"), CAlbumSet::fileName(), settingsCopy})
        if (!name.isEmpty()) m_album.insert(name);
}

void CWorkOwnFiles::AddRecordedNames(const QStringList& names)
{
    for (const QString& name : names) {
        const QString file = QFileInfo(name).fileName();
        if (file.isEmpty()) continue;
        m_album.insert(file);
        m_titles.insert(QFileInfo(file).completeBaseName());
    }
}

void CWorkOwnFiles::AddRecordedNumbers(const QList<qint64>& numbers)
{
    for (const qint64 n : numbers) m_numbers.insert(n);
}

// The prefix, a number the records hold, "_" and a slot: an item file of the album (a photo, a
// drawing, its object or text), of whatever kind its one suffix names.
bool CWorkOwnFiles::isItemFile(const QString& stem) const
{
    if (m_prefix.isEmpty() || m_numbers.isEmpty() || !stem.startsWith(m_prefix)) return false;
    const QString rest = stem.mid(m_prefix.size());
    const qsizetype underscore = rest.indexOf(u'_');
    if (underscore <= 0) return false;
    bool ok = false;
    const qint64 number = rest.left(underscore).toLongLong(&ok);
    if (!ok || !m_numbers.contains(number)) return false;
    // One kind at most: a user's copy of it ("….JPG.bak") is no item file.
    const QString slotAndKind = rest.mid(underscore + 1);
    const qsizetype dot = slotAndKind.indexOf(u'.');
    if (dot >= 0 && slotAndKind.indexOf(u'.', dot + 1) >= 0) return false;
    const QString slot = dot < 0 ? slotAndKind : slotAndKind.left(dot);
    if (slot.isEmpty()) return false;
    for (const QChar c : slot)
        if (c < u'0' || c > u'9') return false;
    return true;
}

bool CWorkOwnFiles::Holds(Place place, const QString& name, bool folder) const
{
    switch (place) {
    case Place::Work:
        return true;
    case Place::Album:
        if (folder) return IsOwnFolder(place, name);
        return m_album.contains(name) || isItemFile(name);
    case Place::Small: {
        if (folder || !name.startsWith(QLatin1String("S_")) || !name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive)) return false;
        const QString title = name.mid(2, name.size() - 6);
        // The small image of an item file, or of a photo the photo table names.
        return isItemFile(title) || m_titles.contains(title);
    }
    case Place::Backup: {
        if (folder) return false;
        if (name == QLatin1String("LEFTWHOLE.TXT") || name == QLatin1String("REPLACED.TXT")) return true;
        QString copied = name;
        if (copied.endsWith(QLatin1String(".part"))) copied.chop(5);
        return (copied.startsWith(QLatin1String("SV_")) || copied.startsWith(QLatin1String("OP_"))) && m_copied.contains(copied.mid(3));
    }
    case Place::TextDraw:
        return !folder && m_album.contains(name);
    case Place::Other:
        break;
    }
    return false;
}

bool CWorkOwnFiles::IsOwnFolder(Place place, const QString& name)
{
    return place == Place::Work || (place == Place::Album && (name == kSmall || name == kBackup || name == kTextDraw));
}

CWorkOwnFiles::Place CWorkOwnFiles::Below(Place place, const QString& name)
{
    if (place != Place::Album) return Place::Other;
    if (name == kSmall) return Place::Small;
    if (name == kBackup) return Place::Backup;
    if (name == kTextDraw) return Place::TextDraw;
    return Place::Other;
}
