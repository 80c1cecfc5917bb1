// The main frame's photo import: files dropped on a photo list reach the import through the
// application context and come into the album's real "Photo.mdb".
#include "aphotoviewex.h"
#include "appcontext.h"
#include "cameramemolibrary.h"
#include "cmdui.h"
#include "cp932.h"
#include "registrysettings.h"
#include "treecategorytable.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "messagebox.h"
#include "openworkfixture.h"
#include "photodeleter.h"
#include "phototable.h"
#include "vidavuview.h"
#include "workphotostore.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>

namespace {

class PhotoImportCommands : public StartedAppWithWork {
protected:
    PhotoImportCommands() : StartedAppWithWork(WorkDatabases::Trees) {}
    int photoCount()
    {
        return GetApplicationDatabasePool()->GetDatabase(album + CPhotoTable::kFileName)->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt();
    }
    QString picture(const QString& name)
    {
        const QString path = TestEnv::makeFolder(QStringLiteral("camera")) + name;
        QImage image(120, 90, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImageWriter(path).write(image);  // of the kind its name says
        return path;
    }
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

TEST_F(PhotoImportCommands, CameraMemoCommandsStartTheListEditorWithTheClassificationNames)
{
    QList<QStringList> started;  // program, then the arguments
    CameraMemoEditorStarter() = [&](const QString& program, const QStringList& arguments) {
        started << (QStringList{program} + arguments);
        return true;
    };
    auto enabled = [&](int id) {
        QAction action;
        CCmdUI ui(id, &action);
        EXPECT_TRUE(frame()->runUpdate(ui));
        return action.isEnabled();
    };
    // Without the maker's editor both are greyed and start nothing.
    for (const int id : {ID_CAMERA_MEMO_NEW, ID_CAMERA_MEMO_SEND}) {
        EXPECT_FALSE(enabled(id)) << id;
        frame()->runCommand(id);
    }
    EXPECT_TRUE(started.isEmpty());

    const QString tool = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("tool")));
    ASSERT_TRUE(WriteRegistryPathValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\VsxCameraMemo.exe\\Path"), tool));
    QFile editorFile(tool + QStringLiteral("/VsxMemoListEditor.exe"));
    ASSERT_TRUE(editorFile.open(QIODevice::WriteOnly));
    editorFile.close();
    // The album's classification tree, two branches sharing a work type name.
    {
        const QString folder = TestEnv::makeFolder(QStringLiteral("memoalbum"));
        CTreeCategoryTable tree;
        tree.SetFolder(folder);
        ASSERT_EQ(tree.CreateCategoryTreeFile(QStringLiteral("TreeFrm.mdb")), 0);
        ASSERT_EQ(tree.OpenDatabase(folder + QStringLiteral("TreeFrm.mdb"), false, false), 0);
        QHash<QString, qint32> numbers;
        const std::tuple<const char*, int, const char*> nodes[] = {
            {"工事", 0, nullptr}, {"着手前", 1, "工事"}, {"道路土工", 2, "着手前"}, {"完成", 1, "工事"}, {"道路土工", 2, "完成"}, {"掘削工", 3, "道路土工"}};
        for (const auto& [name, level, parent] : nodes) {
            CategoryNodeRecord r;
            r.Name = QString::fromUtf8(name);
            r.LevelCode = level;
            r.ParentFolderNo = parent ? numbers.value(QString::fromUtf8(parent)) : 0;
            ASSERT_EQ(tree.AddNode(&r), 0);
            numbers[r.Name] = r.FolderNo;
        }
        tree.CloseDatabase();
        doc()->SetAlbumFolder(folder);
    }
    EXPECT_TRUE(enabled(ID_CAMERA_MEMO_NEW));
    EXPECT_TRUE(enabled(ID_CAMERA_MEMO_SEND));
    frame()->runCommand(ID_CAMERA_MEMO_NEW);
    frame()->runCommand(ID_CAMERA_MEMO_SEND);
    CameraMemoEditorStarter() = nullptr;
    ASSERT_EQ(started.size(), 2);
    EXPECT_EQ(started[0], QStringList{editorFile.fileName()});
    ASSERT_EQ(started[1].size(), 2);
    EXPECT_EQ(started[1][0], editorFile.fileName());
    QFile list(started[1][1]);
    EXPECT_EQ(QFileInfo(list).fileName(), QStringLiteral("CamMemList.mta"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QByteArray expected = cp932::encode(QStringLiteral("//**0 S-JIS\r\n//**1 大分類\r\n工事\r\n//**2 区分\r\n着手前\r\n完成\r\n"
                                                             "//**3 工種\r\n道路土工\r\n//**4 種別\r\n掘削工\r\n//**5 細別\r\n"));
    EXPECT_EQ(list.readAll(), expected);
}
