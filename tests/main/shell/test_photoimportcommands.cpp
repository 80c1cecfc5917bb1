// The main frame's photo import: files dropped on a photo list reach the import through the
// application context and come into the album's real "Photo.mdb".
#include "albumdatabasecreator.h"
#include "aphotoviewex.h"
#include "apptestfixture.h"
#include "appcontext.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "messagebox.h"
#include "photodeleter.h"
#include "phototable.h"
#include "vidavuview.h"
#include "workphotostore.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>

namespace {

class PhotoImportCommands : public StartedApp {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        StartedApp::SetUp();
        ASSERT_TRUE(start());
        const QString year = QStringLiteral("令和5年3月");
        const QString standard = QStringLiteral("デジタル写真管理情報基準") + year;
        album = TestEnv::makeFolder(QStringLiteral("album"));
        ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(album, TestEnv::shippedStandardFolder(year), standard), 1);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(album), 1);
        doc()->SetStandard(TestEnv::shippedStandardFolder(year), standard);
        doc()->SetAlbumFolder(album);
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        MessageBoxScript::clear();
        StartedApp::TearDown();
    }
    int photoCount()
    {
        return GetApplicationDatabasePool()->GetDatabase(album + CPhotoTable::kFileName)->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
    }
    QString picture(const QString& name)
    {
        const QString path = TestEnv::makeFolder(QStringLiteral("camera")) + name;
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImageWriter(path, "jpeg").write(image);
        return path;
    }
    QString album;
};

}  // namespace

TEST_F(PhotoImportCommands, DroppedFilesAreImportedIntoTheUnsortedFolder)
{
    ASSERT_NE(GetAppContext(), nullptr);
    EXPECT_EQ(GetAppContext()->ImportDroppedFiles({picture(QStringLiteral("a.jpg")), picture(QStringLiteral("b.png"))}), 1);
    EXPECT_EQ(photoCount(), 2);
    EXPECT_EQ(frame()->GetImportedPhotoIds(), QList<qint32>({1, 2}));
    EXPECT_TRUE(QFileInfo(album + QStringLiteral("small")).isDir());
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    // Nothing to import: nothing taken.
    EXPECT_EQ(GetAppContext()->ImportDroppedFiles({}), 0);
}

TEST_F(PhotoImportCommands, ImportCommandsWaitForAnAlbumAndTheSortingView)
{
    doc()->SetAlbumFolder(QString());
    frame()->OnImportPhotoFiles();  // no album: no dialog, nothing
    EXPECT_EQ(photoCount(), 0);
    EXPECT_EQ(GetAppContext()->ImportDroppedFiles({picture(QStringLiteral("c.jpg"))}), 0);
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());
    EXPECT_FALSE(QFileInfo(QStringLiteral("small")).exists()) << "no folder made beside the program";
}

TEST_F(PhotoImportCommands, EmptyTrashDeletesTheTrashPhotosAndSaysSo)
{
    ASSERT_EQ(GetAppContext()->ImportDroppedFiles({picture(QStringLiteral("keep.jpg")), picture(QStringLiteral("gone.jpg"))}), 1);
    auto* db = GetApplicationDatabasePool()->GetDatabase(album + CPhotoTable::kFileName);
    // A photo is in the trash when all four folder columns hold -2.
    ASSERT_GE(db->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = -2, FolderIDPosition = -2, "
                                        "FolderIDDate = -2, FolderIDCustom = -2 WHERE PhotoID = 2")), 0);
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDYES : IDOK; });
    ASSERT_TRUE(frame()->runCommand(ID_EMPTY_TRASH));
    EXPECT_EQ(photoCount(), 1);
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().last().text, QStringLiteral("削除処理が完了しました"));
}

// Deleting for good keeps the files in the document's photo file store: discarding the album
// brings them back.
TEST_F(PhotoImportCommands, FilesDeletedForGoodComeBackWhenTheAlbumIsDiscarded)
{
    ASSERT_EQ(GetAppContext()->ImportDroppedFiles({picture(QStringLiteral("keep.jpg")), picture(QStringLiteral("gone.jpg"))}), 1);
    auto* db = GetApplicationDatabasePool()->GetDatabase(album + CPhotoTable::kFileName);
    const QString name = db->scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = 2")).toString();
    const QStringList files = CPhotoDeleter::PhotoFiles(album, 2, name);
    ASSERT_GE(files.size(), 2) << "the photo and its small image";
    {
        QFile albumFile(album + QStringLiteral("Album.ZAZOREDOZI"));  // the store keeps the album file with the files
        ASSERT_TRUE(albumFile.open(QIODevice::WriteOnly));
        albumFile.write("album");
    }
    ASSERT_EQ(doc()->BeginPhotoFileStore(), 1);
    ASSERT_TRUE(CPhotoDeleter::FileStoreProvider());
    EXPECT_EQ(CPhotoDeleter::FileStoreProvider()(), doc()->GetPhotoFileStore()) << "the photo lists delete through the same store";
    ASSERT_GE(db->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = -2, FolderIDPosition = -2, "
                                        "FolderIDDate = -2, FolderIDCustom = -2 WHERE PhotoID = 2")), 0);
    MessageBoxScript::set([](const ShownMessage& m) { return m.buttons() == MB_YESNO ? IDYES : IDOK; });
    ASSERT_TRUE(frame()->runCommand(ID_EMPTY_TRASH));
    EXPECT_EQ(photoCount(), 1);
    for (const QString& f : files) EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    ASSERT_EQ(doc()->DiscardPhotoFileStore(), 1);
    for (const QString& f : files) EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_EQ(doc()->GetPhotoFileStore(), nullptr);
}

TEST_F(PhotoImportCommands, PhotoListsJumpToTheAlbumViewAndRegisterDrawingsThroughTheFrame)
{
    ASSERT_TRUE(CAPhotoViewEx::AlbumJumper());
    ASSERT_NE(frame()->GetAlbumView(), nullptr);
    CAPhotoViewEx::AlbumJumper()(7);
    EXPECT_EQ(frame()->GetAlbumView()->lastJumpPhoto(), 7);
    ASSERT_EQ(GetAppContext()->ImportDroppedFiles({picture(QStringLiteral("a.jpg")), picture(QStringLiteral("b.jpg"))}), 1);
    ASSERT_TRUE(CAPhotoViewEx::ReferenceDrawingRegistrar());
    EXPECT_EQ(CAPhotoViewEx::ReferenceDrawingRegistrar()(2, 1), 1);
    EXPECT_EQ(photoCount(), 1);
    EXPECT_EQ(frame()->GetWorkPhotoStore()->CountReferenceFigures(QStringLiteral("1")), 1);
}
