// Picture slots and the exchange of pictures on a real album of each shipped edition: rows and
// files follow each other, a failed file step or a refused write leaves both (and the album) as
// they were, and a discard of the work brings every file back.
#include "providerfixture.h"

#include "filepath.h"

#include <sqlite3.h>

using namespace provider_test;

namespace {
QString figureFile(ProviderAlbum& album, int photo, int n)
{
    return album.scalar(QStringLiteral("SELECT ID_1136 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = ? AND No_101136 = ?"), {photo, n}).toString();
}
}  // namespace

TEST(ProviderPictures, TwoFiguresOfOnePhotoExchangeFilesAndRows)
{
    for (const QString& year : kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        ProviderAlbum album(year, QStringLiteral("album%1").arg(kIssueYears.indexOf(year)));
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg"));
        const QString ta = QString::number(a);
        ASSERT_EQ(album.pool->CommitAll(), 0);
        album.startFileStore();
        const QString f2 = QStringLiteral("P%1_2.jpg").arg(a), f3 = QStringLiteral("P%1_3.bmp").arg(a);
        album.writePicture(f2, Qt::green);
        album.writePicture(f3, Qt::blue);
        ASSERT_EQ(p.AddReferenceFigure(ta, f2), 1);
        ASSERT_EQ(p.AddReferenceFigure(ta, f3), 2);
        EXPECT_EQ(p.CountReferenceFigures(ta), 2);
        EXPECT_EQ(p.GetPictureFileName(a, 3), f3);

        ASSERT_EQ(p.RenamePhotoFiles(CFilePath(), CFilePath(), a, a, 2, 3, 0, 1), 1);
        const QString n2 = QStringLiteral("P%1_2.bmp").arg(a), n3 = QStringLiteral("P%1_3.jpg").arg(a);
        EXPECT_EQ(album.colourOf(n2), rgb(Qt::blue));
        EXPECT_EQ(album.colourOf(n3), rgb(Qt::green));
        EXPECT_FALSE(QFile::exists(album.folder + f2));
        EXPECT_FALSE(QFile::exists(album.folder + f3));
        EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_2.jpg").arg(a)), rgb(Qt::blue));
        EXPECT_EQ(album.colourOf(QStringLiteral("small/S_P%1_3.jpg").arg(a)), rgb(Qt::green));
        EXPECT_EQ(figureFile(album, a, 1), n2);
        EXPECT_EQ(figureFile(album, a, 2), n3);
        EXPECT_EQ(p.GetPendingChanges(), (QList<CPendingEntry>{{1, ta}}));
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT ExistReferencePic FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), {a}).toInt(), 1);
        EXPECT_EQ(album.files().filter(QStringLiteral("Dammy")), QStringList());

        // Discarding the work: the rows and the photo file store bring every file back.
        ASSERT_EQ(album.store.RestoreBackup(), 1);
        ASSERT_EQ(album.pool->RollbackAll(), 0);
        EXPECT_EQ(album.files(), (QStringList{f2, f3}));
        EXPECT_EQ(album.colourOf(f2), rgb(Qt::green));
        EXPECT_EQ(album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_REFERENCE")).toInt(), 0);
    }
}

// The shipped standards keep a drawing's title in item 9: each figure's title is written there
// under its own number and read back from it.
TEST(ProviderPictures, DrawingTitlesGoToTheShippedStandardsTitleItem)
{
    for (const QString& year : kIssueYears) {
        SCOPED_TRACE(year.toStdString());
        ProviderAlbum album(year, QStringLiteral("titles%1").arg(kIssueYears.indexOf(year)));
        CItemDefinitionTable& p = *album.provider;
        ASSERT_EQ(p.DrawingTitleItem(), 9);
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg"));
        const QString ta = QString::number(a);
        ASSERT_EQ(p.AddReferenceFigure(ta, QStringLiteral("P%1_2.jpg").arg(a)), 1);
        ASSERT_EQ(p.AddReferenceFigure(ta, QStringLiteral("P%1_3.jpg").arg(a)), 2);
        const QString titles[] = {QStringLiteral("平面図"), QStringLiteral("横断図,No.3")};
        for (int n = 1; n <= 2; ++n) {
            PictureInfo info{ta, n + 1};
            ASSERT_EQ(p.ReadPictureInfo(&info), 0);
            info.Title = titles[n - 1];
            ASSERT_EQ(p.WritePictureInfo(info), 0);
        }
        for (int n = 1; n <= 2; ++n) {
            EXPECT_EQ(album.scalar(QStringLiteral("SELECT ID_9 FROM TBL_PHOTO_REFERENCE WHERE PhotoID = ? AND No_101136 = ?"), {a, n}).toString(),
                      titles[n - 1]);
            PictureInfo back{ta, n + 1};
            ASSERT_EQ(p.ReadPictureInfo(&back), 0);
            EXPECT_EQ(back.Title, titles[n - 1]);
            EXPECT_EQ(back.File, QStringLiteral("P%1_%2.jpg").arg(a).arg(n + 1));
        }
    }
}

// The photo's own picture goes to an empty figure slot of another photo; with a folder standing
// at the target name the move fails and nothing changes, neither files nor rows nor notices.
TEST(ProviderPictures, MainPictureToAnotherPhotosSlotAndAFailedRename)
{
    for (bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "target name taken by a folder" : "free target");
        ProviderAlbum album(kIssueYears.first(), blocked ? QStringLiteral("blocked") : QStringLiteral("free"));
        CItemDefinitionTable& p = *album.provider;
        const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), b = p.AddNewPhoto(QStringLiteral("b.jpg"));
        const QString ta = QString::number(a), tb = QString::number(b);
        const QString fa = QStringLiteral("P%1_1.jpg").arg(a);
        album.writePicture(fa, Qt::red);
        ASSERT_EQ(p.SetPhotoFiles(ta, QStringLiteral("/cam"), QStringLiteral("a.jpg"), fa, QStringLiteral("a.jpg"), 100), 0);
        const QString target = QStringLiteral("P%1_2.jpg").arg(b);
        if (blocked) QDir().mkpath(album.folder + target);
        album.side.frames[1] = {a, 1, {{1, fa}}, {{1, QStringLiteral("a.jpg")}}, false};

        const int rc = p.ExchangeMainPicture(a, b, 2);
        if (blocked) {
            EXPECT_EQ(rc, CItemDefinitionTable::kFilesFailed);
            EXPECT_EQ(album.colourOf(fa), rgb(Qt::red));
            EXPECT_TRUE(QFile::exists(album.folder + QStringLiteral("small/S_P%1_1.jpg").arg(a)));
            EXPECT_EQ(p.GetPhotoFileName(ta), fa);
            EXPECT_EQ(p.CountReferenceFigures(tb), 0);
            EXPECT_TRUE(p.GetPendingChanges().isEmpty());
            EXPECT_EQ(album.side.frames[1].pictures[1], fa);
            EXPECT_EQ(album.files().filter(QStringLiteral(".rzundo")), QStringList());
            continue;
        }
        EXPECT_EQ(rc, 1);
        EXPECT_FALSE(QFile::exists(album.folder + fa));
        EXPECT_EQ(album.colourOf(target), rgb(Qt::red));
        EXPECT_TRUE(QFile::exists(album.folder + QStringLiteral("small/S_P%1_2.jpg").arg(b)));
        EXPECT_EQ(p.GetPhotoFileName(ta), QString());
        EXPECT_EQ(p.GetPictureFileName(b, 2), target);
        PictureInfo moved{tb, 2};
        EXPECT_EQ(p.ReadPictureInfo(&moved), 0);
        EXPECT_EQ(moved.MasterName, QStringLiteral("a.jpg"));
        EXPECT_EQ(moved.PixelCount, 100);
        EXPECT_EQ(p.GetPendingChanges(), (QList<CPendingEntry>{{3, ta}, {1, tb}}));
        // The frame of photo A now shows its (empty) own picture.
        EXPECT_EQ(album.side.frames[1].pictures[1], QString());
    }
}

// A refused write leaves every row of the exchange as it was and the album untouched.
TEST(ProviderPictures, ARefusedWriteLeavesRowsAndAlbumAsTheyWere)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    const int a = p.AddNewPhoto(QStringLiteral("a.jpg")), b = p.AddNewPhoto(QStringLiteral("b.jpg"));
    const QString ta = QString::number(a), tb = QString::number(b);
    ASSERT_EQ(p.SetPhotoFiles(ta, QString(), QStringLiteral("a.jpg"), QStringLiteral("A.JPG"), QString(), 1), 0);
    ASSERT_EQ(p.SetPhotoFiles(tb, QString(), QStringLiteral("b.jpg"), QStringLiteral("B.JPG"), QString(), 2), 0);
    ASSERT_EQ(p.AddReferenceFigure(tb, QStringLiteral("P%1_2.jpg").arg(b)), 1);
    ASSERT_EQ(album.pool->CommitAll(), 0);
    ASSERT_EQ(album.pool->CloseAll(), 0);
    // The engine refuses photo A's new file name: the second write of the exchange fails after
    // the first (photo B's figure) was written.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(album.photoDb().toUtf8().constData(), &raw), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(raw,
                           QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF PhotoFileName ON TBL_PHOTO_MAIN WHEN NEW.PhotoFileName "
                                          "LIKE 'P%1_%%' BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                               .arg(a)
                               .toUtf8()
                               .constData(),
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(raw);
    album.side.frames[1] = {a, 2, {{1, QStringLiteral("A.JPG")}}, {}, false};

    const int rc = p.ExchangePictures(ta, 1, tb, 2);
    EXPECT_NE(rc, 0);
    EXPECT_EQ(p.GetPhotoFileName(ta), QStringLiteral("A.JPG"));
    EXPECT_EQ(p.GetPictureFileName(b, 2), QStringLiteral("P%1_2.jpg").arg(b));
    EXPECT_EQ(album.side.frames[1].pictures, (QMap<int, QString>{{1, QStringLiteral("A.JPG")}}));
}

// Diagram rows change photos in one step; rows of PhotoID 0 stay where they are.
TEST(ProviderPictures, DiagramRowsChangePhotosWithoutPassingThroughZero)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    CDaoDatabase* d = album.database();
    for (int id : {0, 7, 7, 9}) d->execute(QStringLiteral("INSERT INTO TBL_PHOTO_DIAGRAM (PhotoID) VALUES (?)"), {id});
    EXPECT_EQ(p.SwapDiagramPhotoIds(7, 9), 1);
    auto count = [&](int id) { return album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_DIAGRAM WHERE PhotoID = ?"), {id}).toInt(); };
    EXPECT_EQ(count(0), 1);
    EXPECT_EQ(count(9), 2);
    EXPECT_EQ(count(7), 1);
}

// Text files 1 and 3 of one photo and 2 of another change owners, files and rows alike.
TEST(ProviderPictures, TextFilesChangeOwners)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(album.folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("P7_1.RTF"), "a1");
    write(QStringLiteral("P7_3.RTF"), "a3");
    write(QStringLiteral("P9_2.RTF"), "b2");
    p.WritePhotoMngText(7, 1, QStringLiteral("P7_1.RTF"));
    p.WritePhotoMngText(7, 3, QStringLiteral("P7_3.RTF"));
    p.WritePhotoMngText(9, 2, QStringLiteral("P9_2.RTF"));
    EXPECT_EQ(p.SwapPhotoTextFiles(7, 9), 1);
    EXPECT_EQ(album.files(), (QStringList{"P7_2.RTF", "P9_1.RTF", "P9_3.RTF"}));
    QFile f(album.folder + QStringLiteral("P9_3.RTF"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "a3");
    auto rows = [&](int id) {
        return album.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = ?"), {id}).toInt();
    };
    EXPECT_EQ(rows(7), 1);
    EXPECT_EQ(rows(9), 2);
    EXPECT_EQ(album.scalar(QStringLiteral("SELECT TextFileName FROM TBL_PHOTO_MNG_TEXT WHERE PhotoID = 9 AND SubIndex = 3")).toString(),
              QStringLiteral("P9_3.RTF"));
}

// A prefix holding "[" and "]" is a name, not a pattern: the files still change owners.
TEST(ProviderPictures, TextFilesChangeOwnersUnderABracketedPrefix)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    album.side.prefix = QStringLiteral("[1]");
    for (const char* name : {"[1]7_1.RTF", "[1]9_2.RTF"}) {
        QFile f(album.folder + QString::fromLatin1(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    p.WritePhotoMngText(7, 1, QStringLiteral("[1]7_1.RTF"));
    p.WritePhotoMngText(9, 2, QStringLiteral("[1]9_2.RTF"));
    EXPECT_EQ(p.SwapPhotoTextFiles(7, 9), 1);
    EXPECT_EQ(album.files(), (QStringList{"[1]7_2.RTF", "[1]9_1.RTF"}));
}

// Figure 3 and 1 of three are deleted; figure 2 becomes figure 1 under its new name.
TEST(ProviderPictures, RelocatedFiguresAreDeletedAndTheRestRenumbered)
{
    ProviderAlbum album(kIssueYears.last());
    CItemDefinitionTable& p = *album.provider;
    const int a = p.AddNewPhoto(QStringLiteral("a.jpg"));
    const QString ta = QString::number(a);
    const QList<Qt::GlobalColor> colours = {Qt::red, Qt::green, Qt::blue};
    for (int n = 1; n <= 3; ++n) {
        const QString name = QStringLiteral("P%1_%2.jpg").arg(a).arg(n + 1);
        album.writePicture(name, colours[n - 1]);
        ASSERT_EQ(p.AddReferenceFigure(ta, name), n);
    }
    EXPECT_EQ(p.RelocatePhoto(ta, {3, 1}), 0);
    EXPECT_EQ(album.files(), QStringList{QStringLiteral("P%1_2.jpg").arg(a)});
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_2.jpg").arg(a)), rgb(Qt::green));
    EXPECT_EQ(album.files(QStringLiteral("small")), QStringList{QStringLiteral("S_P%1_2.jpg").arg(a)});
    EXPECT_EQ(p.CountReferenceFigures(ta), 1);
    EXPECT_EQ(figureFile(album, a, 1), QStringLiteral("P%1_2.jpg").arg(a));

    // A figure moved out becomes a photo of its own with its picture.
    const int q = p.MoveFigureToNewPhoto(ta, 1);
    ASSERT_GT(q, a);
    EXPECT_EQ(p.CountReferenceFigures(ta), 0);
    EXPECT_EQ(album.colourOf(QStringLiteral("P%1_1.jpg").arg(q)), rgb(Qt::green));
    EXPECT_EQ(p.GetPhotoFileName(QString::number(q)), QStringLiteral("P%1_1.jpg").arg(q));
}
