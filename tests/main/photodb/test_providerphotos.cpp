// The work data provider's photo operations on a real album of each shipped edition, through the
// application pool: the sorted photo list, picture columns, marks, the trash, the pending change
// notices, and a discard of the work that takes every change back.
#include "providerfixture.h"

#include "photodatabase.h"

using namespace provider_test;

TEST(ProviderPhotos, PhotoOperationsOnARealAlbumOfEachEdition)
{
    for (const QString& year : kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        ProviderAlbum album(year, QStringLiteral("album%1").arg(kIssueYears.indexOf(year)));
        CItemDefinitionTable& p = *album.provider;

        const int a = p.AddNewPhoto(QStringLiteral("DSC001.JPG"));
        const int b = p.AddNewPhoto(QStringLiteral("DSC002.JPG"));
        const int c = p.AddNewPhoto(QString());
        ASSERT_GT(a, 0);
        EXPECT_EQ(b, a + 1);
        EXPECT_EQ(c, a + 2);
        const QString ta = QString::number(a), tb = QString::number(b);

        // Picture columns: the small image name follows the file, the title its source.
        EXPECT_EQ(p.SetPhotoFiles(ta, QStringLiteral("/cam/DCIM"), QStringLiteral("DSC001.JPG"), QStringLiteral("P0000001.JPG"),
                                  QStringLiteral("橋梁下部.JPG"), 4000000),
                  0);
        EXPECT_EQ(p.SetPhotoFiles(tb, QString(), QString(), QString(), QString(), 0), 0);
        QString path, name, file, title;
        qint32 pixels = 0;
        EXPECT_EQ(p.GetPhotoFiles(ta, &path, &name, &file, &title, &pixels), 0);
        EXPECT_EQ(path, QStringLiteral("/cam/DCIM"));
        EXPECT_EQ(file, QStringLiteral("P0000001.JPG"));
        EXPECT_EQ(title, QStringLiteral("橋梁下部"));
        EXPECT_EQ(pixels, 4000000);
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ThumbnailFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {a}).toString(),
                  QStringLiteral("S_P0000001.jpg"));
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ThumbnailFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {b}).toString(), QString());
        EXPECT_EQ(p.GetPhotoFileName(ta), QStringLiteral("P0000001.JPG"));
        EXPECT_EQ(p.GetMasterFilePath(a), QStringLiteral("/cam/DCIM/DSC001.JPG"));
        EXPECT_EQ(p.GetPhotoFileName(QStringLiteral("999")), QString());
        EXPECT_EQ(p.CountPhotosWithFile(), 1);

        // The list in the requested order; n equal to the rows fails in the read, beyond gives 54.
        ASSERT_EQ(p.SetAlbumAttached(tb, 1), 1);
        EXPECT_EQ(p.SetAlbumAttached(QStringLiteral("999"), 1), 0);
        EXPECT_EQ(CItemDefinitionTable::IsPhotoNotInAlbum(album.database(), b), 0);
        EXPECT_EQ(CItemDefinitionTable::IsPhotoNotInAlbum(album.database(), a), 1);
        PhotoSortRequest byFileDesc{{1017}, {1}};
        ASSERT_EQ(p.OpenPhotosSorted(&byFileDesc), 0);
        QStringList order;
        for (int n = 0; n < 3; ++n) {
            QString id, f;
            ASSERT_EQ(p.GetPhotoFileAt(n, &id, &f), 0) << n;
            order << id;
        }
        // 1017 descending: "橋梁下部", "DSC002.JPG", "" (the new photo's name).
        EXPECT_EQ(order, (QStringList{ta, tb, QString::number(c)}));
        QString id, f;
        int delivered = -1;
        qint32 assort = 0;
        EXPECT_EQ(p.GetPhotoAt(0, &id, &f, &delivered, &assort), 0);
        EXPECT_EQ(delivered, 1);
        EXPECT_EQ(assort, -10);
        EXPECT_NE(p.GetPhotoAt(3, &id, &f, &delivered), 0);
        EXPECT_EQ(p.GetPhotoAt(4, &id, &f, &delivered), DAO_NO_ROW);
        PhotoSortRequest none;
        EXPECT_EQ(p.OpenPhotosSorted(&none), 0);
        EXPECT_EQ(p.GetPhotoFileAt(0, &id, &f), 0);
        EXPECT_EQ(id, ta);
        EXPECT_EQ(p.OpenPhotosSorted(nullptr), DAO_NULL_ARGUMENT);
        p.ClosePhotoList();
        EXPECT_EQ(p.GetPhotoFileAt(0, &id, &f), DAO_RECORDSET_NO_DATABASE);

        // A marked photo is hidden from its folders and shown again.
        const QString marked = p.AddMarkedPhoto(QStringLiteral("new.jpg"));
        ASSERT_EQ(marked, QString::number(c + 1));
        const qint32 hidden = album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {marked.toInt()}).toInt();
        EXPECT_EQ(hidden, CPhotoDataBase::HiddenFolderValue(-1));
        EXPECT_EQ(p.MarkPhotos(marked + QStringLiteral(",") + ta, 0), 0);
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT FolderIDAssort FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {marked.toInt()}).toInt(), -1);

        // The trash: photos with a file whose four folder columns are -2.
        EXPECT_EQ(CItemDefinitionTable::CountTrashPhotos(album.database()), 0);
        album.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = -2, FolderIDCustom = -2, FolderIDDate = -2, "
                                                 "FolderIDPosition = -2 WHERE PhotoID = ?"),
                                  {a});
        EXPECT_EQ(CItemDefinitionTable::CountTrashPhotos(album.database()), 1);
        QList<qint32> trash;
        EXPECT_EQ(CItemDefinitionTable::ReadTrashPhotoIds(album.database(), &trash), 0);
        EXPECT_EQ(trash, QList<qint32>{a});

        // Nothing above was saved: a discard takes every photo back.
        ASSERT_EQ(album.pool->RollbackAll(), 0);
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt(), 0);
    }
}

TEST(ProviderPhotos, WithoutThePoolsDatabaseEachOperationSaysSo)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    p.SetDataFolder(TestEnv::makeFolder(QStringLiteral("empty")));
    PhotoSortRequest none;
    EXPECT_EQ(p.OpenPhotosSorted(&none), DAO_FAILED);
    EXPECT_EQ(p.AddNewPhoto(QStringLiteral("a.jpg")), -1);
    EXPECT_EQ(p.AddMarkedPhoto(QStringLiteral("a.jpg")), QStringLiteral("-1"));
    EXPECT_EQ(p.CountPhotosWithFile(), -1);
    EXPECT_EQ(p.SetAlbumAttached(QStringLiteral("1"), 1), 0);
    EXPECT_EQ(p.MarkPhotos(QStringLiteral("1"), 1), DAO_FAILED);
    EXPECT_EQ(p.GetPhotoFileName(QStringLiteral("1")), QString());
}

// The pending notices: one entry per PhotoID (the last kind wins), handed on by kind in the order
// 3, 1, 4, 2, and kept until cleared.
TEST(ProviderPhotos, PendingChangesAreJoinedByKindAndFlushedInOrder)
{
    struct Case {
        const char* name;
        QList<QPair<int, QString>> added;
        QList<QPair<int, QString>> flushed;
    };
    const QList<Case> cases = {
        {"same photo twice keeps the last kind", {{2, "7"}, {3, "7"}}, {{3, "7"}}},
        {"kinds 1 and 3: kind 3 first", {{1, "7"}, {3, "9"}, {1, "8"}}, {{3, "9"}, {1, "7,8"}}},
        {"all four kinds in their order", {{2, "1"}, {4, "2"}, {1, "3"}, {3, "4"}}, {{3, "4"}, {1, "3"}, {4, "2"}, {2, "1"}}},
        {"unknown kinds are ignored", {{5, "1"}, {0, "2"}}, {}},
        {"texts compare exactly", {{1, "07"}, {1, "7"}}, {{1, "07,7"}}},
    };
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.ClearPendingChanges();
        album.side.notices.clear();
        for (const auto& [kind, text] : c.added) p.AddPendingChange(kind, text);
        p.FlushPendingChanges();
        EXPECT_EQ(album.side.notices, c.flushed);
        // Flushing keeps the list: a second flush tells the same again.
        album.side.notices.clear();
        p.FlushPendingChanges();
        EXPECT_EQ(album.side.notices, c.flushed);
    }
    p.ClearPendingChanges();
    EXPECT_TRUE(p.GetPendingChanges().isEmpty());
}

// A photo is unused while it holds no item value, no picture file and no frame text; the
// necessary-item recheck reports an incomplete photo.
TEST(ProviderPhotos, UnusedPhotosAndTheNecessaryRecheck)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    const int id = p.AddNewPhoto(QString());
    ASSERT_GT(id, 0);
    EXPECT_TRUE(p.HasNoItemValues(id));
    EXPECT_EQ(p.IsPhotoUnused(id), 1);

    album.writePicture(QStringLiteral("P%1_3.png").arg(id), Qt::red, false);
    EXPECT_EQ(p.IsPhotoUnused(id), 0);
    QFile::remove(album.folder + QStringLiteral("P%1_3.png").arg(id));
    album.writePicture(QStringLiteral("P%1_30.png").arg(id + 1), Qt::red, false);  // another photo's picture
    EXPECT_EQ(p.IsPhotoUnused(id), 1);
    album.side.frames[1] = {id, 1, {}, {}, true};
    EXPECT_EQ(p.IsPhotoUnused(id), 0);
    album.side.frames.clear();

    album.database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_4 = ? WHERE PhotoID = ?"), {QStringLiteral("護岸工"), id});
    EXPECT_FALSE(p.HasNoItemValues(id));
    EXPECT_EQ(p.IsPhotoUnused(id), 0);

    int incomplete = -1;
    EXPECT_TRUE(p.RecheckPhotoNecessaryFlag(id, &incomplete));
    EXPECT_EQ(incomplete, 1);
    p.SetDataFolder(TestEnv::makeFolder(QStringLiteral("none")));
    EXPECT_FALSE(p.RecheckPhotoNecessaryFlag(id, &incomplete));
    EXPECT_FALSE(p.HasNoItemValues(id));
}
