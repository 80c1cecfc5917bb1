// The two bulk settings over a real work: shooting dates from the EXIF dates of camera JPEGs
// (tagged with exiv2), and the representative and submission-frequency items of all photos.
#include "../deliveryfixture.h"
#include "exifdatebulksetter.h"
#include "itemvaluetext.h"
#include "representativephotobulkdlg.h"

#include "shotcheck.h"
#include "tabledef.h"

#include <QRadioButton>

using namespace deliverytest;

namespace {

const QString kBulkEdition = QStringLiteral("令和5年3月");

QString photoValue(DeliveryWork& w, int n, const QString& item)
{
    QString v;
    w.store->ItemValues()->GetPhotoItemValue(QString::number(w.photoIds[n]), item, &v, 0, 1);
    return v;
}

struct ExifRun {
    int source = 0;
    QList<int> sourcesSet;
    ExifDateWork work(DeliveryWork& w, CItemValueText* values = nullptr)
    {
        ExifDateWork x;
        x.albumFolder = w.folder;
        x.values = values ? values : w.store->ItemValues();
        x.importDateSource = [this] { return source; };
        x.setImportDateSource = [this](int s) {
            sourcesSet << s;
            source = s;
        };
        return x;
    }
};

const QString kConfirm = QStringLiteral(
    "画像ファイルのEXIF情報「撮影日時」を管理項目「撮影年月日」に一括設定します。\n\n画像ファイルにEXIF情報「撮影日時」が存在している場合、\n"
    "入力済みの日付データ(管理項目「撮影年月日」)を上書きいたします。\n\nよろしいですか？");

}  // namespace

TEST(ExifDateBulkSetter, EveryPhotoTakesItsFilesExifDate)
{
    DeliveryWork w(kBulkEdition, 3);
    // Photo 1's camera wrote a time as well; photo 3's file carries no EXIF date; photo 2 lies
    // in the trash.
    picturetest::tagExif(w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") +
                                             QString::number(w.photoIds[0])).toString(),
                         {{"Exif.Photo.DateTimeOriginal", "2006:05:03 10:20:30"}});
    picturetest::makeJpeg(w.folder + w.scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") +
                                              QString::number(w.photoIds[2])).toString(),
                          QSize(32, 24));
    ASSERT_EQ(w.store->MovePhotoToFolderEnd(QString::number(w.photoIds[1]), -2, -2), 0);
    for (int n = 0; n < 3; ++n) w.setPhoto(n, QStringLiteral("6"), QStringLiteral("2000/1/1"));

    ExifRun run;
    {
        // No: nothing changes and nothing more is asked.
        ScriptedMessages no([](const ShownMessage&) { return IDNO; });
        CExifDateBulkSetter setter(run.work(w));
        EXPECT_EQ(setter.Run(), 0);
        EXPECT_EQ(no.texts(), QStringList{kConfirm});
        EXPECT_EQ(photoValue(w, 0, QStringLiteral("6")), QStringLiteral("2000/1/1"));
    }
    ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
    CExifDateBulkSetter setter(run.work(w));
    EXPECT_EQ(setter.Run(), 1);
    EXPECT_EQ(photoValue(w, 0, QStringLiteral("6")), QStringLiteral("2006/5/3"));
    EXPECT_EQ(photoValue(w, 1, QStringLiteral("6")), QStringLiteral("2024/5/2"));
    EXPECT_EQ(photoValue(w, 2, QStringLiteral("6")), QStringLiteral("2000/1/1"));
    EXPECT_EQ(setter.LastWrittenCount(), 2);
    // The offer follows the pass, and Yes makes imports take the EXIF date.
    ASSERT_EQ(yes.texts().size(), 4);
    EXPECT_EQ(yes.texts()[1], QStringLiteral("設定が完了しました"));
    EXPECT_EQ(yes.texts()[2], QStringLiteral("環境設定「基本設定」-「取り込みファイル日付設定」\n\n「ファイルの更新日付を設定する」に設定されています。\n"
                                             "「EXIF情報の撮影日付を設定する」に変更しますか？"));
    EXPECT_EQ(run.sourcesSet, QList<int>{1});
    // Once imports take the EXIF date no second question follows.
    yes.texts();
    MessageBoxScript::clearShown();
    CExifDateBulkSetter(run.work(w)).Run();
    EXPECT_EQ(MessageBoxScript::shownTexts().size(), 2);
}

TEST(ExifDateBulkSetter, RefusedWritesAreReportedNotCompleted)
{
    DeliveryWork w(kBulkEdition, 2);
    DeliveryWork empty(kBulkEdition, 0);  // (the import sets its own message script)
    SetApplicationDatabasePool(w.pool.get());
    ExifRun run;
    run.source = 1;
    // Definitions without item 6: the photo database refuses every date.
    CItemDefinitionTable none;
    CItemValueText refusing(&none);
    refusing.SetDataFolder(w.folder);
    ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
    CExifDateBulkSetter setter(run.work(w, &refusing));
    setter.Run();
    ASSERT_EQ(yes.texts().size(), 2);
    EXPECT_EQ(yes.texts()[1], QStringLiteral("撮影年月日を設定できなかった写真があります。（2枚）\nそれらの写真は元の撮影年月日のままです。"));
    EXPECT_EQ(MessageBoxScript::shown()[1].icon(), unsigned(MB_ICONWARNING));

    // A work without photos: no wait window, the end message alone.
    SetApplicationDatabasePool(empty.pool.get());
    MessageBoxScript::clearShown();
    CExifDateBulkSetter(run.work(empty)).Run();
    EXPECT_EQ(yes.texts(), (QStringList{kConfirm, QStringLiteral("設定が完了しました")}));
}

TEST(RepresentativePhotoBulk, DialogOffersTheStandardsItemsAndConfirms)
{
    // The standard names its items its own way and lacks item 1085.
    DeliveryWork w(kBulkEdition, 2, [] {
        const QString standard = TestEnv::shippedStandardFolder(kBulkEdition) + QStringLiteral("/") + kStandardName + kBulkEdition + QStringLiteral(".MDB");
        execOn(standard, QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID = 1085"));
        execOn(standard, QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET ItemName = '頻度写真' WHERE ItemID = 1412"));
    });
    CRepresentativePhotoBulkDlg dlg(w.store.get());
    dlg.OnInitDialog();
    dlg.show();
    using D = CRepresentativePhotoBulkDlg;
    EXPECT_FALSE(dlg.radio(D::IDC_REPRESENTATIVE)->isEnabled());
    EXPECT_TRUE(dlg.radio(D::IDC_FREQUENCY)->isChecked());
    EXPECT_EQ(dlg.radio(D::IDC_FREQUENCY)->text(), QStringLiteral("頻度写真"));
    EXPECT_TRUE(dlg.radio(D::IDC_ZERO)->isChecked());
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    const QImage shot = dlg.grab().toImage();
    shot.save(QStringLiteral(RZ_SCREENSHOT_DIR "/representativebulk.png"));
    EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, shot));

    // No keeps the dialog open with the choice; Yes ends it with the choice.
    dlg.radio(D::IDC_BLANK)->setChecked(true);
    {
        ScriptedMessages no([](const ShownMessage&) { return IDNO; });
        dlg.accept();
        ASSERT_EQ(no.texts().size(), 1);
        EXPECT_EQ(no.texts()[0], QStringLiteral("以下の内容で写真情報を一括設定します。\r\n \r\n 設定対象： 頻度写真 \r\n 設定値：(空欄) \r\n \r\n よろしいですか？"));
        EXPECT_EQ(MessageBoxScript::shown()[0].defaultButtonIndex(), 1);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_TRUE(dlg.radio(D::IDC_BLANK)->isChecked());
    }
    ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.GetTargetItemId(), 1412);
    EXPECT_EQ(dlg.GetValue(), -1);
}

TEST(RepresentativePhotoBulk, AllPhotosTakeTheValueAndOnlyAWrittenOneIsCompleted)
{
    // Item 1412 lives in a table of its own, which loses its column after the import.
    DeliveryWork w(kBulkEdition, 3, [] {
        execOn(TestEnv::shippedStandardFolder(kBulkEdition) + QStringLiteral("/") + kStandardName + kBulkEdition + QStringLiteral(".MDB"),
               QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET DBTableName = 'TBL_PHOTO_FREQ' WHERE ItemID = 1412"));
    });
    w.setPhoto(0, QStringLiteral("1085"), QStringLiteral("0"));
    using D = CRepresentativePhotoBulkDlg;
    const auto choose = [](int item, int value) {
        return [item, value](D& dlg) {
            dlg.radio(item)->setChecked(true);
            dlg.radio(value)->setChecked(true);
            dlg.accept();
            return dlg.result();
        };
    };
    ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
    EXPECT_EQ(RunRepresentativePhotoSetting(w.store.get(), w.folder, nullptr, choose(D::IDC_REPRESENTATIVE, D::IDC_ONE)), 0);
    EXPECT_EQ(yes.texts().last(), QStringLiteral("設定が完了しました。"));
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_1085 = '1'")).toInt(), 3);

    // The blank choice stores no value at all.
    EXPECT_EQ(RunRepresentativePhotoSetting(w.store.get(), w.folder, nullptr, choose(D::IDC_REPRESENTATIVE, D::IDC_BLANK)), 0);
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_1085 IS NULL")).toInt(), 3);
    for (int n = 0; n < 3; ++n) EXPECT_EQ(photoValue(w, n, QStringLiteral("1085")), QString());

    // A table name of the standard that is not a plain name is refused and nothing is written.
    ItemDefinition item;
    ASSERT_EQ(w.store->FindItem(1085, 1, &item), 0);
    CDaoDatabase* db = w.pool->GetDatabase(w.folder + QStringLiteral("Photo.mdb"));
    item.DBTableName = QStringLiteral("TBL_PHOTO_MAIN SET ID_4 = 'x' --");
    EXPECT_EQ(SetPhotoItemForAllPhotos(db, item, 0), 2);
    EXPECT_EQ(w.scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_1085 IS NULL")).toInt(), 3);
    item.DBTableName = QStringLiteral("TBL_NOT_THERE");
    EXPECT_EQ(SetPhotoItemForAllPhotos(db, item, 0), 2);

    // A write the database refuses (the item's column is gone) is reported, not completed.
    ASSERT_FALSE(db->findTable(QStringLiteral("TBL_PHOTO_FREQ")).isEmpty());
    db->dropTable(QStringLiteral("TBL_PHOTO_FREQ"));
    db::TableDef freq(QStringLiteral("TBL_PHOTO_FREQ"));
    freq.appendField({QStringLiteral("PhotoID"), db::FieldType::Long, 0});
    db->createTable(freq);
    MessageBoxScript::clearShown();
    EXPECT_EQ(RunRepresentativePhotoSetting(w.store.get(), w.folder, nullptr, choose(D::IDC_FREQUENCY, D::IDC_ZERO)), 3);
    EXPECT_EQ(yes.texts(), (QStringList{QStringLiteral("以下の内容で写真情報を一括設定します。\r\n \r\n 設定対象： 提出頻度写真 \r\n 設定値：0 \r\n \r\n よろしいですか？"),
                                        QStringLiteral("写真情報を一括設定できませんでした。写真情報は変更されていません。")}));
}

TEST(RepresentativePhotoBulk, StandardWithoutEitherItemRefuses)
{
    DeliveryWork w(kBulkEdition, 1, [] {
        execOn(TestEnv::shippedStandardFolder(kBulkEdition) + QStringLiteral("/") + kStandardName + kBulkEdition + QStringLiteral(".MDB"),
               QStringLiteral("DELETE FROM TBL_FORMAT_CATEGORY WHERE ItemID IN (1085, 1412)"));
    });
    ScriptedMessages messages;
    int runs = 0;
    EXPECT_EQ(RunRepresentativePhotoSetting(w.store.get(), w.folder, nullptr, [&](CRepresentativePhotoBulkDlg&) { return ++runs; }), 1);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("現在選択中の基準に「代表写真」「提出頻度写真」の項目が存在しないため、この機能は使用できません。")});
}
