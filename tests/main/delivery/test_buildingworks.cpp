// The building-works submission dialog (1129), its writer and the error list: the numbered
// folder tree with JPEG pictures, 8-bit BMP drawings and Shift-JIS explanation texts; volumes
// that keep the folder numbers; Retry that looks again; a failed count that is not "no photos";
// the settings and the pictures of the dialogs.
#include "outputdlgfixture.h"

#include "buildingworksdlg.h"
#include "buildingworkswriter.h"
#include "cp932.h"
#include "deliveryoutputdlg.h"
#include "deliveryoutputsettings.h"
#include "fileutils.h"
#include "numcombobox.h"
#include "shotcheck.h"

#include <QCheckBox>
#include <QProcess>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <optional>

using namespace deliverytest;

namespace {

const QString kBwCompleted = QStringLiteral("納品物の作成が完了しました。");

struct BwFolder {
    qint32 no;
    qint32 parent;
    qint32 level;
    qint32 order;
    const char* name;
    QList<int> photos;  // indexes into the work's photos, in chain order
};

// Replaces the work's classification tree by folders and links the photos into them.
void makeTree(DeliveryWork& w, const QList<BwFolder>& folders)
{
    CDaoDatabase* tree = w.pool->GetDatabase(w.folder + QStringLiteral("TreeFrm.mdb"));
    CDaoDatabase* photo = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    ASSERT_TRUE(tree && photo);
    tree->execute(QStringLiteral("DELETE FROM TBL_PHOTO_MNG_TREE_CATEGORY"));
    photo->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = -1, PrePhotoID = -1, NextPhotoID = -1"));
    for (const BwFolder& f : folders) {
        tree->execute(QStringLiteral("INSERT INTO TBL_PHOTO_MNG_TREE_CATEGORY (FolderNo, LevelCode, ParentFolderNo, ViewOder, Name, Attribute) "
                                     "VALUES (?, ?, ?, ?, ?, 0)"),
                      {f.no, f.level, f.parent, f.order, QString::fromUtf8(f.name)});
        for (int i = 0; i < f.photos.size(); ++i) {
            const qint32 id = w.photoIds[f.photos[i]];
            const qint32 pre = i > 0 ? w.photoIds[f.photos[i - 1]] : -1;
            const qint32 next = i + 1 < f.photos.size() ? w.photoIds[f.photos[i + 1]] : -1;
            photo->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET FolderIDAssort = ?, PrePhotoID = ?, NextPhotoID = ? WHERE PhotoID = ?"),
                           {f.no, pre, next, id});
        }
    }
}

QString volumeOf(const QString& root, int n) { return root + QStringLiteral("/写真納品物_[") + QString::number(n) + QLatin1Char(']'); }

TEST(BuildingWorks, DialogWritesNumberedFoldersPicturesDrawingsAndTexts)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    makeTree(w, {{1, 0, 0, 1, "工事A", {}}, {2, 1, 1, 1, "着手前", {0, 1}}, {3, 1, 1, 2, "空", {}}, {4, 1, 1, 3, "完成", {}},
                 {5, 4, 2, 1, "細/部", {2}}});
    w.setPhoto(0, QStringLiteral("4"), QStringLiteral("全景/北"));
    w.setPhoto(1, QStringLiteral("4"), QString());
    w.setPhoto(2, QStringLiteral("4"), QStringLiteral("完成"));
    w.addDrawing(0, QStringLiteral("fig.png"));
    CDaoDatabase* photo = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    for (int k = 1; k <= 2; ++k)
        photo->execute(QStringLiteral("INSERT INTO TBL_PHOTO_EXPLANATION (PhotoID, No_101411, ID_1411) VALUES (?, ?, ?)"),
                       {w.photoIds[0], k, k == 1 ? QStringLiteral("説明一") : QStringLiteral("説明二")});
    CVidavuDoc doc;
    attachDocument(doc, w);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    CSubmissionOutputDlg dlg(&doc, w.store.get());
    dlg.destination()->edit()->setText(destination);
    dlg.categoryTree()->setChecked(true);
    dlg.folderNames()->setChecked(true);
    dlg.itemNames()->setChecked(true);
    dlg.split()->setChecked(false);
    dlg.viewer()->setChecked(false);
    ScriptedMessages messages;
    pressOk(dlg);
    EXPECT_EQ(messages.texts(), QStringList{kBwCompleted});
    EXPECT_EQ(dlg.result(), QDialog::Accepted);

    const QString root = QDir(destination).filePath(dlg.outputFolderName());
    const QString v = volumeOf(root, 1);
    EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_工事A/001_着手前/01_全景／北.BMP"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/001_着手前/01_全景／北.JPG"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/001_着手前/01_全景／北.TXT"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/001_着手前/02.JPG"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/001_着手前/02.TXT"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/002_完成/001_細／部/01_完成.JPG"),
                                              QStringLiteral("写真納品物_[1]/001_工事A/002_完成/001_細／部/01_完成.TXT")}));
    const QString first = v + QStringLiteral("/001_工事A/001_着手前/01_全景／北");
    EXPECT_TRUE(readAll(first + QStringLiteral(".JPG")).startsWith("\xFF\xD8"));
    const QByteArray bmp = readAll(first + QStringLiteral(".BMP"));
    ASSERT_GE(bmp.size(), 30);
    EXPECT_TRUE(bmp.startsWith("BM"));
    EXPECT_EQ(quint8(bmp[28]), 8);  // bits per pixel
    // Labels padded to 16 bytes (the longest label name is 12 bytes), folders from the top.
    const QString labels = QStringLiteral("写真-大分類     ：工事A\r\n写真区分        ：着手前\r\n");
    EXPECT_EQ(readAll(first + QStringLiteral(".TXT")), cp932::encode(labels + QStringLiteral("\r\n説明一\r\n説明二\r\n")));
    EXPECT_EQ(readAll(v + QStringLiteral("/001_工事A/001_着手前/02.TXT")), cp932::encode(labels));
    EXPECT_EQ(readAll(v + QStringLiteral("/001_工事A/002_完成/001_細／部/01_完成.TXT")),
              cp932::encode(QStringLiteral("写真-大分類     ：工事A\r\n写真区分        ：完成\r\n工種            ：細／部\r\n")));
    // No work folder and no hidden folder is left.
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("写真納品物_[1]")});
    EXPECT_FALSE(QFileInfo::exists(ProgramFolder() + QStringLiteral("/User/BuildingDeliv")));
    // The settings are kept for the album and in the profile.
    const DeliveryOutputValues kept = DeliveryOutputValues::From(doc.DeliveryOutputSettings());
    EXPECT_EQ(kept.BuildingOutputSaved, 1);
    EXPECT_EQ(kept.OutputTargetTree, 0);
    EXPECT_EQ(kept.OutputFolderNames, 1);
    EXPECT_EQ(outputprofile::number(QStringLiteral("TargetTree"), -1), 0);
    EXPECT_EQ(outputprofile::number(QStringLiteral("OutConstTitle"), -1), 1);
}

// 中断 in the progress window, confirmed: the earlier set stays whole and the user learns that
// nothing was written.
TEST(BuildingWorks, AnInterruptedRunLeavesTheEarlierSetWhole)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    makeTree(w, {{1, 0, 0, 1, "A", {0, 1, 2}}});
    CVidavuDoc doc;
    attachDocument(doc, w);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    const auto run = [&](bool interrupt) {
        CSubmissionOutputDlg dlg(&doc, w.store.get());
        dlg.destination()->edit()->setText(destination);
        dlg.split()->setChecked(false);
        dlg.viewer()->setChecked(false);
        ScriptedMessages messages;
        std::optional<InterruptOnShow> press;
        if (interrupt) press.emplace();
        pressOk(dlg);
        if (press) EXPECT_EQ(press->pressed, 1);
        return std::pair{messages.texts(), QDir(destination).filePath(dlg.outputFolderName())};
    };
    const auto [first, root] = run(false);
    ASSERT_EQ(first, QStringList{kBwCompleted});
    const QStringList earlier = filesBelow(root);
    ASSERT_EQ(earlier.size(), 3);
    const auto [messages, again] = run(true);
    ASSERT_EQ(again, root);
    EXPECT_EQ(messages, QStringList({QLatin1Char('\'') + root + QStringLiteral("'\nの中にある古いデータは全て削除されます。"),
                                     QStringLiteral("出力処理を中断します\nよろしいですか？"),
                                     QStringLiteral("納品物の作成を中断しました。納品物は出力されていません。")}));
    EXPECT_EQ(filesBelow(root), earlier);
    EXPECT_EQ(QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("写真納品物_[1]")});
}

TEST(BuildingWorks, VolumesKeepTheFolderNumbersAndCarryTheViewer)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    makeTree(w, {{1, 0, 0, 1, "A", {0}}, {2, 0, 0, 2, "B", {1}}, {3, 0, 0, 3, "C", {2}}});
    QDir().mkpath(ProgramFolder() + QStringLiteral("/Orlavue"));
    QFile viewer(ProgramFolder() + QStringLiteral("/Orlavue/Orlavue.exe"));
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.write("viewer");
    viewer.close();
    const qint64 photoSize = GetAllocatedSize(CFilePath(w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") + QString::number(w.photoIds[0])).toString()));
    const QString root = TestEnv::makeFolder(QStringLiteral("out")) + QStringLiteral("写真納品物_[]");
    ScriptedMessages messages;
    // Pictures are converted in a folder of the run, not in the program folder (which an
    // installed copy cannot write).
    const QString user = ProgramFolder() + QStringLiteral("/User");
    ASSERT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), user}), 0);
    CBuildingDelivWriter writer(w.folder, w.store.get());
    writer.SetInteractive(false);
    writer.SetOutputRoot(root);
    writer.SetTargetTree(0);
    writer.SetVolumeSplit(photoSize + photoSize / 2, true);
    writer.SetViewerOutput(true);
    const CBuildingDelivWriter::Result result = writer.Run();
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), user});
    EXPECT_EQ(result, CBuildingDelivWriter::Result::Completed);
    EXPECT_EQ(messages.texts(), QStringList{kBwCompleted});
    // One photo a volume; B and C keep their numbers although their volumes begin with them.
    EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG"), QStringLiteral("写真納品物_[1]/Orlavue.exe"),
                                              QStringLiteral("写真納品物_[2]/002_B/01.JPG"), QStringLiteral("写真納品物_[2]/Orlavue.exe"),
                                              QStringLiteral("写真納品物_[3]/003_C/01.JPG"), QStringLiteral("写真納品物_[3]/Orlavue.exe")}));
    // Splitting off: everything in volume 1.
    CBuildingDelivWriter whole(w.folder, w.store.get());
    whole.SetInteractive(false);
    whole.SetOutputRoot(root);
    whole.SetTargetTree(0);
    whole.SetVolumeSplit(1, false);
    EXPECT_EQ(whole.Run(), CBuildingDelivWriter::Result::Completed);
    EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG"), QStringLiteral("写真納品物_[1]/002_B/01.JPG"),
                                              QStringLiteral("写真納品物_[1]/003_C/01.JPG")}));
}

TEST(BuildingWorks, MissingPhotoRetryAbortAndIgnore)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    makeTree(w, {{1, 0, 0, 1, "A", {0, 1}}});
    const QString file = w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") + QString::number(w.photoIds[0])).toString();
    const QByteArray kept = readAll(file);
    const QString root = TestEnv::makeFolder(QStringLiteral("out")) + QStringLiteral("写真納品物_[]");
    QString target = root;
    const auto run = [&](int answer, bool restoreOnRetry) {
        ASSERT_TRUE(QFile::remove(file));
        ScriptedMessages messages([&](const ShownMessage& m) {
            if (m.buttons() != MB_ABORTRETRYIGNORE) return int(IDOK);
            if (restoreOnRetry) {
                QFile f(file);
                f.open(QIODevice::WriteOnly);
                f.write(kept);
            }
            return int(answer);
        });
        CBuildingDelivWriter writer(w.folder, w.store.get());
        writer.SetInteractive(false);
        writer.SetOutputRoot(target);
        writer.SetTargetTree(0);
        writer.Run();
        ASSERT_FALSE(messages.texts().isEmpty());
        EXPECT_TRUE(messages.texts()[0].startsWith(QStringLiteral("画像 'A/")) || messages.texts()[0].startsWith(QStringLiteral("画像 '001_A/")))
            << messages.texts()[0].toStdString();
    };
    {
        SCOPED_TRACE("retry after the file came back");
        run(IDRETRY, true);
        EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG"), QStringLiteral("写真納品物_[1]/001_A/02.JPG")}));
    }
    {
        SCOPED_TRACE("ignore: the photo is left out without a gap");
        run(IDIGNORE, false);
        EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG")}));
        QFile f(file);
        f.open(QIODevice::WriteOnly);
        f.write(kept);
    }
    {
        SCOPED_TRACE("abort: nothing new is put in place");
        run(IDABORT, false);
        EXPECT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG")}));
    }
    {
        SCOPED_TRACE("abort into a folder the run made: the folder goes again");
        target = TestEnv::makeFolder(QStringLiteral("fresh")) + QStringLiteral("写真納品物_[市道]");
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(kept);
        f.close();
        run(IDABORT, false);
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

// A photo that is a drawing (SVG text under its ".JPG" name, naming an outside picture) is drawn
// from its own text, with or without a stored small image (which may be the icon that stood in
// for it): a real JPEG with nothing of the outside picture and nothing of the small image.
TEST(BuildingWorks, APhotoThatIsADrawingGoesOutAsAPictureOfItsOwn)
{
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    QImage green(40, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    ASSERT_TRUE(green.save(elsewhere + QStringLiteral("/secret.png")));
    const QByteArray drawing = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='400' height='300'>"
                               "<rect width='400' height='300' fill='#0000ff'/><image width='400' height='300' xlink:href='"
                               + QFile::encodeName(elsewhere + QStringLiteral("/secret.png")) + "'/></svg>";
    for (const bool withSmall : {true, false}) {
        SCOPED_TRACE(withSmall ? "with its small image" : "without a small image");
        DeliveryWork w(QStringLiteral("令和5年3月"), 1);
        makeTree(w, {{1, 0, 0, 1, "A", {0}}});
        const QString name = w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") + QString::number(w.photoIds[0])).toString();
        {
            QFile f(w.folder + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(drawing) == drawing.size());
        }
        const QString small = w.folder + QStringLiteral("small/S_") + QFileInfo(name).completeBaseName() + QStringLiteral(".jpg");
        QFile::remove(small);
        QImage yellow(160, 120, QImage::Format_RGB32);
        yellow.fill(Qt::yellow);
        if (withSmall) ASSERT_TRUE(yellow.save(small, "JPG"));
        const QString root = TestEnv::makeFolder(withSmall ? QStringLiteral("out-small") : QStringLiteral("out-drawn")) + QStringLiteral("写真納品物_[]");
        ScriptedMessages messages;
        CBuildingDelivWriter writer(w.folder, w.store.get());
        writer.SetInteractive(false);
        writer.SetOutputRoot(root);
        writer.SetTargetTree(0);
        writer.Run();
        ASSERT_EQ(filesBelow(root), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG")})) << messages.texts().join(u'|').toStdString();
        const QString out = volumeOf(root, 1) + QStringLiteral("/001_A/01.JPG");
        ASSERT_TRUE(readAll(out).startsWith("\xFF\xD8"));
        const QImage picture(out);
        ASSERT_FALSE(picture.isNull());
        const QRgb centre = picture.pixel(picture.width() / 2, picture.height() / 2);
        EXPECT_TRUE(qBlue(centre) > 200 && qGreen(centre) < 80 && qRed(centre) < 80) << std::hex << centre;
    }
}

TEST(BuildingWorks, NoPhotosAndAFailedCountAreToldApart)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    makeTree(w, {{1, 0, 0, 1, "A", {0}}});
    const QString root = TestEnv::makeFolder(QStringLiteral("out")) + QStringLiteral("写真納品物_[]");
    const auto run = [&] {
        ScriptedMessages messages;
        CBuildingDelivWriter writer(w.folder, w.store.get());
        writer.SetInteractive(false);
        writer.SetOutputRoot(root);
        writer.SetTargetTree(0);
        writer.Run();
        return messages.texts();
    };
    CDaoDatabase* photo = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    photo->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 1"));
    EXPECT_EQ(run(), QStringList{QStringLiteral("電子納品提出対象の画像がありません。")});
    photo->dropTable(QStringLiteral("TBL_PHOTO_MAIN"));
    EXPECT_EQ(run(), QStringList{QStringLiteral("データベースエラーが発生しました\n処理を中断します")});
    EXPECT_FALSE(QFileInfo::exists(root));
}

TEST(BuildingWorks, DialogSettingsAndEnabling)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    CVidavuDoc doc;
    attachDocument(doc, w);
    outputprofile::setNumber(QStringLiteral("TargetTree"), 1);
    outputprofile::setNumber(QStringLiteral("OutConstInfo"), 0);
    outputprofile::setNumber(QStringLiteral("OutConstTitle"), 1);
    outputprofile::setText(QStringLiteral("XMLビューア"), QStringLiteral("1"));
    // The saved viewer choice shows only when a viewer is there to copy.
    QDir(ProgramFolder() + QStringLiteral("/Orlavue")).removeRecursively();
    {
        CSubmissionOutputDlg without(&doc, w.store.get());
        EXPECT_FALSE(without.viewer()->isChecked());
        EXPECT_FALSE(without.viewer()->isEnabled());
    }
    QDir().mkpath(ProgramFolder() + QStringLiteral("/Orlavue"));
    QFile viewer(ProgramFolder() + QStringLiteral("/Orlavue/Orlavue.exe"));
    ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
    viewer.close();
    CSubmissionOutputDlg dlg(&doc, w.store.get());
    EXPECT_TRUE(dlg.viewer()->isEnabled());
    EXPECT_TRUE(dlg.customTree()->isChecked());
    EXPECT_FALSE(dlg.folderNames()->isChecked());
    EXPECT_TRUE(dlg.itemNames()->isChecked());
    EXPECT_FALSE(dlg.itemNames()->isEnabled());
    EXPECT_TRUE(dlg.viewer()->isChecked());
    dlg.folderNames()->setChecked(true);
    EXPECT_TRUE(dlg.itemNames()->isEnabled());
    dlg.folderNames()->setChecked(false);
    // A volume of 49 is refused while splitting, without an icon.
    dlg.destination()->edit()->setText(TestEnv::makeFolder(QStringLiteral("out")));
    dlg.split()->setChecked(true);
    dlg.mediaSize()->setEditText(QStringLiteral("49"));
    {
        ScriptedMessages messages;
        pressOk(dlg);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("分割サイズは 50 MB以上を指定してください。"));
        EXPECT_EQ(MessageBoxScript::shown()[0].icon(), 0u);
    }
    // Output into the work's own folder is refused, with the warning icon.
    const QString destination = dlg.destination()->edit()->text();
    dlg.destination()->edit()->setText(w.folder);
    dlg.mediaSize()->setEditText(QStringLiteral("123"));
    {
        ScriptedMessages messages;
        pressOk(dlg);
        ASSERT_EQ(MessageBoxScript::shown().size(), 1);
        EXPECT_EQ(MessageBoxScript::shown()[0].text, QStringLiteral("指定したフォルダには出力できません。再度パスを指定してください。"));
        EXPECT_EQ(MessageBoxScript::shown()[0].icon(), unsigned(MB_ICONWARNING));
    }
    EXPECT_FALSE(QFileInfo::exists(w.folder + dlg.outputFolderName()));
    // Nothing is stored before the checks pass; then the custom tree is stored back as 3 and the
    // typed volume size is remembered.
    EXPECT_EQ(outputprofile::number(QStringLiteral("TargetTree"), -1), 1);
    dlg.destination()->edit()->setText(destination);
    dlg.viewer()->setChecked(false);
    {
        ScriptedMessages messages;
        pressOk(dlg);
        EXPECT_FALSE(messages.texts().isEmpty());
    }
    EXPECT_EQ(outputprofile::number(QStringLiteral("TargetTree"), -1), 3);
    const DeliveryOutputValues kept = DeliveryOutputValues::From(doc.DeliveryOutputSettings());
    EXPECT_EQ(kept.OutputTargetTree, 3);
    EXPECT_EQ(kept.OutputMediaCapacity, QStringLiteral("123"));
    EXPECT_EQ(outputprofile::text(QStringLiteral("メディア容量0")), QStringLiteral("123"));
    EXPECT_EQ(dlg.mediaSize()->itemText(0), QStringLiteral("123"));
}

TEST(BuildingWorks, PicturesOfTheSubmissionDialogAndTheErrorList)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    CVidavuDoc doc;
    attachDocument(doc, w);
    CSubmissionOutputDlg dlg(&doc, w.store.get());
    dlg.destination()->edit()->setText(TestEnv::root());
    dlg.destination()->RefreshDriveInfo();
    dlg.folderNames()->setChecked(true);
    dlg.show();
    const QImage picture = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    ASSERT_TRUE(picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/building-submission-dialog.png")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("提出データの作成"));
    EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
    for (const char* caption : {"保存先", "保存先の情報", "出力設定", "対象ツリー", "工種仕分けツリー", "カスタム仕分けツリー", "説明文",
                                "説明文に仕分けフォルダ名称を出力する", "オプション設定", "データ分割", "分割して出力する", "MB", "出力情報",
                                "Orlavueを一緒に出力する", "参照", "OK", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    EXPECT_TRUE(shot::HasInk(picture, shot::rectIn(dlg.destination()->spaceLabel(), &dlg), dlg.palette().color(QPalette::Window)));

    const QList<OutputErrorRow> rows = {OutputErrorRow::Make(QStringLiteral("001_工事"), QStringLiteral("a/b"), QStringLiteral("出力パスが長すぎる為、フォルダを作成できませんでした。")),
                                        OutputErrorRow::Make(QStringLiteral("01_x.JPG"), QStringLiteral("c"), QStringLiteral("主画像をJPEGに変換できませんでした。"))};
    COutputErrorListDlg list;
    list.SetErrorRows(&rows);
    list.show();
    const QImage listPicture = list.grab().toImage();
    ASSERT_TRUE(listPicture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/building-error-list.png")));
    ASSERT_EQ(list.grid()->rowCount(), 2);
    EXPECT_EQ(list.grid()->item(1, 2)->text(), QStringLiteral("主画像をJPEGに変換できませんでした。"));
    EXPECT_EQ(list.grid()->horizontalHeaderItem(1)->text(), QStringLiteral("フォルダパス"));
    EXPECT_TRUE(shot::HasInk(listPicture, shot::rectIn(list.grid()->viewport(), &list), list.grid()->palette().color(QPalette::Base)));
}

TEST(BuildingWorks, NamesAndLabels)
{
    EXPECT_EQ(CBuildingDelivWriter::PhotoFileName(9, 2, QString()), QStringLiteral("09.JPG"));
    EXPECT_EQ(CBuildingDelivWriter::PhotoFileName(123, 3, QStringLiteral("a/b")), QStringLiteral("123_a／b.JPG"));
    EXPECT_EQ(CBuildingDelivWriter::PhotoFileName(1, 3, QStringLiteral("%1")), QStringLiteral("001_%1.JPG"));
    EXPECT_EQ(CBuildingDelivWriter::FolderName(2, QStringLiteral("基礎")), QStringLiteral("002_基礎"));
    // A longest name of 8 bytes pads to 12.
    const auto labels = CBuildingDelivWriter::MakeItemLabels({{1, QStringLiteral("工種")}, {18, QStringLiteral("写真区分")}});
    EXPECT_EQ(labels.value(18), QStringLiteral("写真区分    ："));
    EXPECT_EQ(labels.value(1), QStringLiteral("工種        ："));
    const OutputErrorRow cut = OutputErrorRow::Make(QString(300, QChar(0x3042)), QString(), QString());
    EXPECT_EQ(cp932::byteLength(cut.Name), 254);
}

TEST(BuildingWorks, KilledOutputLeavesNoCompleteLookingSet)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    makeTree(w, {{1, 0, 0, 1, "A", {0}}, {2, 0, 0, 2, "B", {1}}, {3, 0, 0, 3, "C", {2}}});
    w.pool->CommitAll();
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("out")) + QStringLiteral("写真納品物_[]");
    const auto deliver = [&](const QStringList& extra, const QString& killPoint) {
        const DeliverRun run = runDeliver(QStringList{QStringLiteral("--building-tree"), QStringLiteral("0")} + extra + QStringList{w.folder, out}, killPoint);
        EXPECT_TRUE(run.finished) << run.output.toStdString();
        return std::pair{run.status == QProcess::NormalExit ? run.exitCode : -1, run.output};
    };
    const auto [firstCode, firstOutput] = deliver({}, {});
    ASSERT_EQ(firstCode, 0) << firstOutput.toStdString();
    const QStringList earlier = filesBelow(out);
    ASSERT_EQ(earlier.size(), 3);
    // One photo a volume from here on.
    const QStringList split = {QStringLiteral("--split-mb"), QStringLiteral("0")};
    for (const QString& point : {QStringLiteral("building-photo@2"), QStringLiteral("building-aside@1"), QStringLiteral("building-place@1"),
                                 QStringLiteral("building-place@2")}) {
        SCOPED_TRACE(point.toStdString());
        const auto [code, output] = deliver(split, point);
        EXPECT_EQ(code, -1) << output.toStdString();
        QStringList now = filesBelow(out);
        now.erase(std::remove_if(now.begin(), now.end(), [](const QString& f) { return f.startsWith(u'.'); }), now.end());
        // Either the earlier set as it was, or no volume 1: never a set that looks complete.
        if (QFileInfo::exists(out + QStringLiteral("/写真納品物_[1]"))) EXPECT_EQ(now, earlier);
        // The earlier set was never lost: it is in place again once the next run recovers it.
        ASSERT_TRUE(CDeliveryXmlWriter::RecoverEarlierSet(out, nullptr));
        now = filesBelow(out);
        now.erase(std::remove_if(now.begin(), now.end(), [](const QString& f) { return f.startsWith(u'.'); }), now.end());
        EXPECT_EQ(now, earlier);
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/.deliver-previous")));
    }
    const auto [nextCode, nextOutput] = deliver(split, {});
    ASSERT_EQ(nextCode, 0) << nextOutput.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("写真納品物_[1]"), QStringLiteral("写真納品物_[2]"), QStringLiteral("写真納品物_[3]")}));
    EXPECT_EQ(filesBelow(out), QStringList({QStringLiteral("写真納品物_[1]/001_A/01.JPG"), QStringLiteral("写真納品物_[2]/002_B/01.JPG"),
                                             QStringLiteral("写真納品物_[3]/003_C/01.JPG")}));
}

}  // namespace
