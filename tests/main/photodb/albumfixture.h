#pragma once
// A new album of a shipped standard edition, as the document makes it (CAlbumDatabaseCreator),
// with the application's database pool registered: every operation under test borrows the
// album's "Photo.mdb" from the pool, inside its work-long transaction.
#include "albumdatabasecreator.h"
#include "albumeditions.h"
#include "daodatabasepool.h"
#include "database.h"
#include "phototable.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <memory>

namespace album {

class Album {
public:
    // <root>/<name>/ made for the edition; the pool is registered until the album goes.
    Album(const QString& issueYear, const QString& name = QString())
        : m_standard(kStandardName + issueYear)
    {
        m_standardFolder = TestEnv::shippedStandardFolder(issueYear);
        // Seeded once per test: later albums of the test find the shipped files there.
        if (!QFileInfo::exists(m_standardFolder + QLatin1Char('/') + m_standard + QStringLiteral(".MDB"))) TestEnv::seedProgramFolder();
        make(name.isEmpty() ? QStringLiteral("album%1").arg(kIssueYears.indexOf(issueYear)) : name);
    }
    // The same for a standard of the test's own (an item database <standardFolder>/<standard>.MDB).
    Album(const QString& standardFolder, const QString& standard, const QString& name)
        : m_standard(standard), m_standardFolder(standardFolder)
    {
        make(name);
    }
    ~Album()
    {
        SetApplicationDatabasePool(nullptr);
        if (m_pool) m_pool->CloseAll();
    }
    Album(const Album&) = delete;
    Album& operator=(const Album&) = delete;

    bool ok() const { return m_ok && photoDb(); }
    const QString& folder() const { return m_folder; }  // with its trailing "/"
    const QString& standard() const { return m_standard; }
    const QString& standardFolder() const { return m_standardFolder; }
    QString photoPath() const { return m_folder + CPhotoTable::kFileName; }
    CDaoDatabasePool& pool() { return *m_pool; }
    CDaoDatabase* photoDb() const { return m_pool ? m_pool->GetDatabase(photoPath()) : nullptr; }

    // Prepares a table object as the callers do: the folders set and the pool's file attached.
    template <typename T>
    void attach(T& table) const
    {
        table.SetFolder(m_folder);
        table.SetStandardFolder(m_standardFolder);
        table.AttachDatabase(photoDb());
    }
    // A statement on the pool's connection (inside the transaction).
    void exec(const QString& sql, const QVariantList& params = {}) const { photoDb()->execute(sql, params); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) const { return photoDb()->scalar(sql, params); }

    // The saved state again: discard and reopen the pool, as a new run of the program would.
    void reopen()
    {
        SetApplicationDatabasePool(nullptr);
        m_pool->CloseAll();
        openPool();
    }

private:
    void make(const QString& name)
    {
        m_folder = TestEnv::makeFolder(name);
        m_ok = CAlbumDatabaseCreator::EnsurePhotoDatabase(m_folder, m_standardFolder, m_standard) == 1;
        openPool();
    }
    void openPool()
    {
        m_pool = std::make_unique<CDaoDatabasePool>();
        m_pool->OpenWorkspace();
        SetApplicationDatabasePool(m_pool.get());
    }

    QString m_standard, m_standardFolder, m_folder;
    bool m_ok = false;
    std::unique_ptr<CDaoDatabasePool> m_pool;
};

}  // namespace album
