#pragma once
// An album of a shipped standard edition with the application pool over it and a work photo
// store keyed to it, as the main frame hands it to the import; camera JPEGs drawn in code.
#include "albumdatabasecreator.h"
#include "albumeditions.h"
#include "daodatabasepool.h"
#include "database.h"
#include "importrun.h"
#include "picturetestutil.h"
#include "photoregistrar.h"
#include "recordset.h"
#include "testenv.h"
#include "workphotostore.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace importtest {

struct ImportAlbum {
    QString folder;  // with a trailing "/"
    std::unique_ptr<CDaoDatabasePool> pool;
    std::unique_ptr<CWorkPhotoStore> store;
    CHeadlessAlbumSide side;

    explicit ImportAlbum(const QString& edition = album::kIssueYears.last(), const QString& name = QStringLiteral("album"))
    {
        TestEnv::seedProgramFolder();
        folder = TestEnv::makeFolder(name);
        if (!folder.endsWith(u'/')) folder += u'/';
        const QString standard = album::kStandardName + edition;
        EXPECT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(folder, TestEnv::shippedStandardFolder(edition), standard), 1);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(folder), 1);
        QDir().mkpath(folder + QStringLiteral("small"));
        pool = std::make_unique<CDaoDatabasePool>();
        EXPECT_EQ(pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(pool.get());
        store = std::make_unique<CWorkPhotoStore>();
        store->SetStandardFolder(TestEnv::shippedStandardFolder(edition));
        store->SetStandardKey(standard);
        EXPECT_EQ(store->LoadDefinitions(), 0);
        store->SetDataFolder(folder);
        store->SetAlbumSide(&side);
    }
    ~ImportAlbum()
    {
        store.reset();
        SetApplicationDatabasePool(nullptr);
        pool.reset();
    }
    RegistrarSettings settings(int treeMode = 0) const
    {
        RegistrarSettings s;
        s.albumFolder = folder;
        s.activeTreeMode = treeMode;
        return s;
    }
    CDaoDatabase* database() { return pool->GetDatabase(folder + QStringLiteral("Photo.mdb")); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return database()->scalar(sql, params); }
    int photoCount() { return scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(); }
    QList<qint32> ints(const QString& sql)
    {
        QList<qint32> out;
        auto rs = database()->openRecordset(sql, db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) out << rs->value(0).toInt();
        return out;
    }
    // Every file of the album folder and "small" that is a picture or a small image.
    QStringList storedFiles() const
    {
        QStringList out = QDir(folder).entryList({QStringLiteral("P*_*")}, QDir::Files, QDir::Name);
        for (const QString& s : QDir(folder + QStringLiteral("small")).entryList(QDir::Files, QDir::Name)) out << QStringLiteral("small/") + s;
        return out;
    }
};

// A camera JPEG: size, optional DateTimeOriginal and maker.
inline QString cameraJpeg(const QString& path, QSize size, const std::string& dateTime = "2024:05:03 10:20:30",
                          const std::string& make = "TESTCAM")
{
    std::map<std::string, std::string> tags{{"Exif.Image.Make", make}};
    if (!dateTime.empty()) tags["Exif.Photo.DateTimeOriginal"] = dateTime;
    return picturetest::makeJpeg(path, size, tags);
}

}  // namespace importtest
