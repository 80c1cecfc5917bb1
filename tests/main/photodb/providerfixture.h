#pragma once
// A real album of a shipped standard edition for the work data provider: "Photo.mdb" made by
// CAlbumDatabaseCreator, the application pool registered, a provider keyed to the standard and
// the album folder, and an album side that records what the provider tells the document.
#include "albumdatabasecreator.h"
#include "albumeditions.h"
#include "daodatabasepool.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "photosaveasidestore.h"
#include "phototable.h"
#include "testenv.h"
#include "workalbumside.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QPair>
#include <gtest/gtest.h>
#include <memory>

namespace provider_test {

using album::kIssueYears;
using album::kStandardName;

// Frames of an album as the page store would hold them: frame number -> pictures and texts.
class RecordingAlbumSide : public IWorkAlbumSide {
public:
    struct Frame {
        qint32 photoId = 0;
        int places = 1;
        QMap<int, QString> pictures, extras;
        bool text = false;
    };
    QString prefix = QStringLiteral("P");
    QString textExtension = QStringLiteral(".RTF");
    CPhotoSaveAsideStore* store = nullptr;
    int titleLink = 0;
    QMap<int, Frame> frames;
    QList<QPair<int, QString>> notices;   // NotifyPhotosChanged
    QList<qint32> sentToLists;
    QList<QPair<qint32, int>> treeNotices;
    QList<QPair<int, int>> refreshedTexts;

    QString GetAlbumItemPath() const override { return prefix; }
    QString GetTextFileExtension() const override { return textExtension; }
    CPhotoSaveAsideStore* GetPhotoFileStore() override { return store; }
    int GetDrawingTitleLink() const override { return titleLink; }
    bool FindXmlLink(qint32 photoId, int* frame) override
    {
        for (auto it = frames.begin(); it != frames.end(); ++it)
            if (it->photoId == photoId) {
                *frame = it.key();
                return true;
            }
        return false;
    }
    int GetPicturePlaceCount(int frame) override { return frames.value(frame).places; }
    QString GetPictureFile(int frame, int n) override { return frames.value(frame).pictures.value(n); }
    QString GetPictureExFile(int frame, int n) override { return frames.value(frame).extras.value(n); }
    void SetPictureFile(int frame, int n, const QString& f) override { frames[frame].pictures[n] = f; }
    void SetPictureExFile(int frame, int n, const QString& f) override { frames[frame].extras[n] = f; }
    void SetFrameXmlId(int frame, const QString& id) override { frames[frame].photoId = id.toInt(); }
    int HasFrameText(qint32 photoId) override
    {
        int f = 0;
        return FindXmlLink(photoId, &f) && frames[f].text ? 1 : 0;
    }
    void RefreshTextFrameRows(int frame, int item) override { refreshedTexts.append({frame, item}); }
    void NotifyPhotosChanged(int kind, const QString& ids) override { notices.append({kind, ids}); }
    void SendToPhotoLists(qint32 id) override { sentToLists.append(id); }
    void PostTextToPhotoLists(int, const QString&) override {}
    void NotifyTreePanes(qint32 id, int flag) override { treeNotices.append({id, flag}); }
    void RefreshFramePicture(int, int) override {}
};

// One album: the folder, the pool (registered for the test's life) and the provider.
struct ProviderAlbum {
    QString folder;  // with a trailing "/"
    std::unique_ptr<CDaoDatabasePool> pool;
    std::unique_ptr<CItemDefinitionTable> provider;
    RecordingAlbumSide side;
    CPhotoSaveAsideStore store;

    explicit ProviderAlbum(const QString& issueYear, const QString& name = QStringLiteral("album"))
    {
        TestEnv::seedProgramFolder();
        folder = TestEnv::makeFolder(name);
        const QString standard = kStandardName + issueYear;
        EXPECT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(folder, TestEnv::shippedStandardFolder(issueYear), standard), 1);
        QDir().mkpath(folder + QStringLiteral("small"));
        pool = std::make_unique<CDaoDatabasePool>();
        EXPECT_EQ(pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(pool.get());
        provider = std::make_unique<CItemDefinitionTable>();
        provider->SetStandardFolder(TestEnv::shippedStandardFolder(issueYear));
        provider->SetStandardKey(standard);
        EXPECT_EQ(provider->LoadDefinitions(), 0);
        provider->SetDataFolder(folder);
        provider->SetAlbumSide(&side);
    }
    ~ProviderAlbum()
    {
        provider.reset();
        SetApplicationDatabasePool(nullptr);
        pool.reset();
    }
    // Starts the photo file store on the album folder (after the first save).
    void startFileStore()
    {
        // The store keeps the album's own database file beside the pictures' saved states.
        QFile album(folder + QStringLiteral("album00.ZAZOREDOZI"));
        EXPECT_TRUE(album.open(QIODevice::WriteOnly));
        album.close();
        EXPECT_EQ(store.CreateBackup(CFilePath(folder.chopped(1))), 1);
        side.store = &store;
    }
    QString photoDb() const { return folder + CPhotoTable::kFileName; }
    CDaoDatabase* database() { return pool->GetDatabase(photoDb()); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) { return database()->scalar(sql, params); }
    // A small real JPEG (or other format by extension) in the album folder, with its small image.
    void writePicture(const QString& name, Qt::GlobalColor colour, bool withSmall = true)
    {
        QImage img(16, 12, QImage::Format_RGB32);
        img.fill(colour);
        ASSERT_TRUE(img.save(folder + name));
        if (withSmall) {
            const QString title = QFileInfo(name).completeBaseName();
            ASSERT_TRUE(img.scaled(8, 6).save(folder + QStringLiteral("small/S_") + title + QStringLiteral(".jpg")));
        }
    }
    // The centre pixel's colour of a picture file (which content stands under a name).
    QRgb colourOf(const QString& path) const
    {
        QImage img(path.startsWith(QLatin1Char('/')) ? path : folder + path);
        return img.isNull() ? 0 : img.pixel(img.width() / 2, img.height() / 2) & 0xF0F0F0;
    }
    QStringList files(const QString& sub = QString()) const
    {
        QStringList l = QDir(folder + sub).entryList(QDir::Files | QDir::Hidden, QDir::Name);
        l.removeAll(CPhotoTable::kFileName);
        l.removeAll(QStringLiteral("album00.ZAZOREDOZI"));
        l.removeIf([](const QString& n) {
            return n.startsWith(QStringLiteral(".rzws")) || n.endsWith(QStringLiteral("-journal")) || n == QStringLiteral(".rzjournals");
        });
        return l;
    }
};

inline QRgb rgb(Qt::GlobalColor c) { return QColor(c).rgb() & 0xF0F0F0; }

}  // namespace provider_test
