#include "photoeraser.h"

#include "constructiontable.h"
#include "photodatabase.h"
#include "photosaveasidestore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// A name the album folder can hold: no folder part, no drive, nothing that leaves the folder.
bool isPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    for (const QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20) return false;
    return true;
}

QString titleOf(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

// The picture, its embedded-object companion and its small image ("small/S_<title>.jpg").
void addPicture(const QString& name, const QString& smallName, QStringList* out)
{
    if (name.isEmpty()) return;
    *out << name;
    if (!isPlainName(name)) return;
    *out << titleOf(name) + QStringLiteral(".ole");
    *out << (smallName.isEmpty() ? QStringLiteral("S_") + titleOf(name) + QStringLiteral(".jpg") : smallName);
}

}  // namespace

CPhotoEraser::CPhotoEraser(CPhotoDataBase* photos, const QString& albumFolder, CPhotoSaveAsideStore* store)
    : m_photos(photos), m_albumFolder(albumFolder), m_store(store)
{
}

QStringList CPhotoEraser::FileNames(qint32 photoId, const QString& standardName)
{
    QStringList names;
    PhotoRow row;
    if (m_photos->ReadPhotoById(photoId, &row, nullptr) == DAO_OK) addPicture(row.PhotoFileName, row.ThumbnailFileName, &names);

    QString tables, key;
    if (m_photos->ListFigureTables(standardName, &tables, &key) == DAO_OK) {
        const QString figureTable = JetBracketName(tables.section(QLatin1Char(','), 0, 0));
        if (!figureTable.isEmpty() &&
            m_photos->OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                                    QStringLiteral("SELECT ID_1136 FROM %1 WHERE PhotoID = %2 ORDER BY %3").arg(figureTable, QString::number(photoId), key)) == DAO_OK) {
            for (int n = m_photos->GetRecordCount(); n > 0; --n, m_photos->MoveNext()) {
                QString name;
                if (m_photos->GetRecordsetEx()->GetFieldString(QStringLiteral("ID_1136"), &name) == DAO_OK) addPicture(name, QString(), &names);
            }
            m_photos->CloseRecordset(0);
        }
    }

    if (m_photos->OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                                QStringLiteral("SELECT * FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = %1 ORDER BY SubIndex").arg(photoId)) == DAO_OK) {
        for (int n = m_photos->GetRecordCount(); n > 0; --n, m_photos->MoveNext()) {
            qint32 id = 0, sub = 0;
            QString name;
            if (m_photos->ReadPhotoTextRow(&id, &sub, &name) == DAO_OK && !name.isEmpty()) names << name;
        }
        m_photos->CloseRecordset(0);
    }
    names.removeDuplicates();
    return names;
}

int CPhotoEraser::ErasePhoto(qint32 photoId, const QString& standardName)
{
    m_kept.clear();
    if (!m_photos || !m_store || standardName.isNull()) return DAO_NULL_ARGUMENT;
    const QDir album(m_albumFolder);

    // Keep every file's state first; a file that cannot be kept is not deleted.
    QStringList doomed;
    for (const QString& name : FileNames(photoId, standardName)) {
        if (!isPlainName(name)) {
            m_kept << name;
            continue;
        }
        const bool small = name.startsWith(QLatin1String("S_"));
        const QString path = small ? album.filePath(QStringLiteral("small/") + name) : album.filePath(name);
        const QFileInfo info(path);
        if (!info.exists()) continue;
        if (!info.isFile() || m_store->PreUpdateFile(path) != 1) {
            m_kept << name;
            continue;
        }
        doomed << path;
    }

    const int rc = m_photos->DeletePhotoData(photoId, standardName, nullptr);
    if (rc != DAO_OK) {
        m_kept.clear();
        return rc;
    }
    for (const QString& path : doomed)
        if (!QFile::remove(path)) m_kept << QFileInfo(path).fileName();
    return m_kept.isEmpty() ? DAO_OK : kFilesKept;
}
