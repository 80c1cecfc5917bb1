#pragma once
// A real album data folder made by CAlbumDatabaseCreator for one shipped standard edition, with
// the application's database pool registered over it for the life of the object (the work-long
// transaction). Rows are written and read through the pool's databases.
#include "albumdatabasecreator.h"
#include "albumeditions.h"
#include "daodatabasepool.h"
#include "database.h"
#include "testenv.h"

#include <QStringList>
#include <QVariantMap>
#include <memory>

namespace album {

class PooledAlbum {
public:
    explicit PooledAlbum(const QString& edition, const QString& name = QStringLiteral("album"), bool withTrees = true)
        : m_edition(edition)
    {
        TestEnv::seedProgramFolder();
        m_folder = TestEnv::makeFolder(name + QString::number(kIssueYears.indexOf(edition)));
        m_ok = CAlbumDatabaseCreator::EnsurePhotoDatabase(m_folder, standardFolder(), standardName()) == 1;
        if (withTrees) m_ok = m_ok && CAlbumDatabaseCreator::EnsureTreeDatabases(m_folder) == 1;
        openPool();
    }
    ~PooledAlbum() { closePool(); }

    bool ok() const { return m_ok; }
    QString folder() const { return m_folder; }
    QString standardFolder() const { return TestEnv::shippedStandardFolder(m_edition); }
    QString standardName() const { return kStandardName + m_edition; }
    CDaoDatabasePool* pool() const { return m_pool.get(); }
    CDaoDatabase* database(const QString& file = QStringLiteral("Photo.mdb")) const { return m_pool->GetDatabase(m_folder + file); }

    // Closes the pool (unsaved changes are rolled back) and opens a new one, as a reopening does.
    void reopen()
    {
        closePool();
        openPool();
    }

    // A photo row: PhotoID, PhotoFileName "P<id>.JPG" and the given columns.
    void addPhoto(qint32 id, const QVariantMap& columns = {}, const QString& file = QStringLiteral("Photo.mdb"))
    {
        QVariantMap all = columns;
        all.insert(QStringLiteral("PhotoID"), id);
        if (!all.contains(QStringLiteral("PhotoFileName"))) all.insert(QStringLiteral("PhotoFileName"), QStringLiteral("P%1.JPG").arg(id));
        insert(QStringLiteral("TBL_PHOTO_MAIN"), all, file);
    }
    void insert(const QString& table, const QVariantMap& columns, const QString& file = QStringLiteral("Photo.mdb"))
    {
        QStringList names, marks;
        QVariantList values;
        for (auto it = columns.begin(); it != columns.end(); ++it) {
            names << it.key();
            marks << QStringLiteral("?");
            values << it.value();
        }
        database(file)->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(u','), marks.join(u',')), values);
    }
    QVariant scalar(const QString& sql, const QVariantList& params = {}, const QString& file = QStringLiteral("Photo.mdb")) const
    {
        return database(file)->scalar(sql, params);
    }
    // The first column of every row of sql, as ints.
    QList<qint32> ints(const QString& sql, const QString& file = QStringLiteral("Photo.mdb")) const
    {
        QList<qint32> out;
        auto rs = database(file)->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toInt();
        return out;
    }

private:
    void openPool()
    {
        m_pool = std::make_unique<CDaoDatabasePool>();
        m_pool->OpenWorkspace();
        SetApplicationDatabasePool(m_pool.get());
    }
    void closePool()
    {
        SetApplicationDatabasePool(nullptr);
        m_pool.reset();
    }

    QString m_edition;
    QString m_folder;
    bool m_ok = false;
    std::unique_ptr<CDaoDatabasePool> m_pool;
};

}  // namespace album
