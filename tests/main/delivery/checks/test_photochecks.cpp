// The check of one photo over a small work of the shipped standard: a table of (photo values,
// options) → rows, the item condition component's results, and the rule of item 9.
#include "largejpeg.h"
#include "quadrantpictures.h"
#include "../deliveryfixture.h"
#include "checkresultlist.h"
#include "hashchecklibrary.h"
#include "itemconditioncomponent.h"
#include "photoinfochecker.h"

#include <sys/stat.h>

using namespace deliverytest;

namespace {

const QString kCheckEdition = QStringLiteral("令和5年3月");
const QString kWarn = QStringLiteral("警告");
const QString kNote = QStringLiteral("注意");

// Item, content and severity of each row of one photo's check.
QList<QStringList> rowsOf(CCheckResultList& list)
{
    QList<QStringList> rows;
    for (int r = list.MoveFirst(); r > 0; r = list.MoveNext()) {
        const CheckResultRow& row = list.CurrentRow();
        rows << QStringList{row.Severity, row.Item, row.Content};
    }
    return rows;
}

// A work whose photos all have the items the standard requires filled; the standard's item 9
// required (its rule is then seen) and item 1085 limited to 0 and 1.
struct CheckWork : DeliveryWork {
    explicit CheckWork(int photos)
        : DeliveryWork(kCheckEdition, photos, [] {
              const QString standard = TestEnv::shippedStandardFolder(kCheckEdition) + QStringLiteral("/") + kStandardName + kCheckEdition + QStringLiteral(".MDB");
              execOn(standard, QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET Necessary = 0 WHERE ItemID = 9"));
              execOn(standard, QStringLiteral("UPDATE TBL_FORMAT_CATEGORY SET NecessaryCondEnableChar = '0,1' WHERE ItemID = 1085"));
          })
    {
        for (int n = 0; n < photos; ++n) {
            setPhoto(n, QStringLiteral("19"), QStringLiteral("工事"));
            setPhoto(n, QStringLiteral("18"), QStringLiteral("施工状況写真"));
            setPhoto(n, QStringLiteral("1"), QStringLiteral("道路土工"));
            setPhoto(n, QStringLiteral("2"), QStringLiteral("掘削工"));
            setPhoto(n, QStringLiteral("3"), QStringLiteral("掘削"));
            setPhoto(n, QStringLiteral("4"), QStringLiteral("写真") + QString::number(n + 1));
            // A day of May for every photo, however many rows a table has.
            setPhoto(n, QStringLiteral("6"), QStringLiteral("2024/05/") + QString::number(n % 31 + 1));
        }
    }
    PhotoCheckContext checkContext()
    {
        PhotoCheckContext c;
        c.definitions = store.get();
        c.albumFolder = folder;
        c.standardId = standardId();
        c.standardFolder = TestEnv::shippedStandardFolder(edition);
        c.standardDbName = kStandardName + edition;
        c.dateSeparator = QStringLiteral("-");
        return c;
    }
    void sql(const QString& text, const QVariantList& params)
    {
        pool->GetDatabase(folder + QStringLiteral("Photo.mdb"))->execute(text, params);
    }
    // A named drawing's file is made in the album folder (a picture), unless makeFile is false.
    void addReferenceRow(int n, int key, const QString& drawing, const QString& title, bool makeFile = true)
    {
        if (!drawing.isEmpty() && makeFile && !QFileInfo::exists(folder + drawing)) picturetest::makeJpeg(folder + drawing, QSize(40, 30));
        sql(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9) VALUES (?, ?, ?, ?)"),
            {photoIds[n], key, drawing.isEmpty() ? QVariant() : QVariant(drawing), title.isEmpty() ? QVariant() : QVariant(title)});
    }
    QString photoFile(int n) { return folder + scalar(QStringLiteral("SELECT PhotoFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") + QString::number(photoIds[n])).toString(); }
};

struct Options {
    int shootingDate = 0;
    int authenticity = 0;
    int omitCategory = 0;
};

QList<QStringList> checkPhoto(CheckWork& w, int n, const Options& o)
{
    PhotoCheckContext c = w.checkContext();
    c.omitCategoryByPhotoKind = o.omitCategory;
    CPhotoInfoChecker checker(c);
    checker.CheckShootingDate = o.shootingDate;
    checker.CheckAuthenticity = o.authenticity;
    CCheckResultList list;
    checker.CheckPhotoInfo(w.photoIds[n], &list);
    // Every row names the photo by its id and title.
    for (int r = list.MoveFirst(); r > 0; r = list.MoveNext()) {
        EXPECT_EQ(list.CurrentRow().PhotoId, QString::number(w.photoIds[n]));
        EXPECT_EQ(list.CurrentRow().Place, QStringLiteral("写真情報"));
        // ... and by its file, so that rows of equal titles can be told apart.
        EXPECT_EQ(list.CurrentRow().PhotoFile,
                  w.scalar(QStringLiteral("SELECT MasterFileName FROM TBL_PHOTO_MAIN WHERE PhotoID = ") + QString::number(w.photoIds[n])).toString());
        EXPECT_TRUE(list.CurrentRow().PhotoFile.startsWith(QStringLiteral("IMG_")));
    }
    return rowsOf(list);
}

}  // namespace

TEST(PhotoChecks, PhotoValuesGiveTheirFindings)
{
    struct Case {
        const char* name;
        std::function<void(CheckWork&, int)> setUp;
        Options options;
        QList<QStringList> rows;
    };
    const QString exifDiffers = QStringLiteral("EXIF情報(撮影日付)と異なる値が設定されています。");
    const QString noExif = QStringLiteral("画像ファイルにEXIF情報(撮影日付)がありません。");
    const QString required = QStringLiteral("必須項目が記入されていません。");
    const QList<Case> cases = {
        {"all required items filled", [](CheckWork&, int) {}, {1, 0, 0}, {}},
        {"title empty", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("4"), QString()); }, {},
         {{kWarn, "[写真タイトル] ", required}}},
        {"title too long",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("4"), QString(128, QChar(0x5DE5))); }, {},
         {{kWarn, QStringLiteral("[写真タイトル] ") + QString(128, QChar(0x5DE5)), QStringLiteral("文字数が不正です。")}}},
        {"shooting date differs from the file's EXIF date",
         [](CheckWork& w, int n) {
             picturetest::tagExif(w.photoFile(n), {{"Exif.Photo.DateTimeOriginal", "2024:05:20 08:00:00"}});
             w.setPhoto(n, QStringLiteral("6"), QStringLiteral("2024/05/09"));
         },
         {1, 0, 0}, {{kWarn, "[撮影年月日]", exifDiffers + QStringLiteral("2024/05/09|( EXIF：2024/05/20 )")}}},
        {"shooting date differs, not asked for",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("6"), QStringLiteral("2024/05/09")); }, {0, 0, 0}, {}},
        {"photo file missing", [](CheckWork& w, int n) { QFile::remove(w.photoFile(n)); }, {1, 0, 0},
         {{kWarn, "[撮影年月日] ", noExif}}},
        {"missing file without a date still reported",
         [](CheckWork& w, int n) {
             QFile::remove(w.photoFile(n));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_6 = NULL WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {1, 0, 0}, {{kWarn, "[撮影年月日] ", required}, {kWarn, "[撮影年月日] ", noExif}}},
        {"authenticity library missing", [](CheckWork&, int) { QFile::remove(CHashCheckLibrary::LibraryPath()); }, {0, 1, 0},
         {{kWarn, "[写真情報]", QStringLiteral("【信憑性確認結果】エラー：-900")}}},
        {"left out of the delivery", [](CheckWork& w, int n) {
             w.setPhoto(n, QStringLiteral("4"), QString());
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET DeliverItemPhoto = 1 WHERE PhotoID = ?"), {w.photoIds[n]});
         }, {1, 1, 0}, {}},
        {"work types filled for a classification that omits them",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("18"), QStringLiteral("安全管理写真")); }, {},
         {{kNote, "[工種] 道路土工", QStringLiteral("記入は不要です。")},
          {kNote, "[種別] 掘削工", QStringLiteral("記入は不要です。")},
          {kNote, "[細別] 掘削", QStringLiteral("記入は不要です。")}}},
        {"the same with the work types left out of the delivery",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("18"), QStringLiteral("安全管理写真")); }, {0, 0, 1}, {}},
        {"work type empty where it applies", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("2"), QString()); }, {},
         {{kWarn, "[種別] ", QStringLiteral("記入が必要です。")}}},
        {"representative flag outside its values", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("1085"), QStringLiteral("2")); }, {},
         {{kWarn, "[代表写真] 2", QStringLiteral("内容が不正です。")}}},
        // The public standard's rules: its value lists, the two flags required of every photo,
        // the characters a strict reader refuses, a stored date that is no date.
        {"classification outside the standard's list",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("19"), QStringLiteral("工事写真")); }, {},
         {{kWarn, "[写真-大分類] 工事写真", QStringLiteral("内容が不正です。")}}},
        {"representative flag empty", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("1085"), QString()); }, {},
         {{kWarn, "[代表写真] ", required}}},
        {"submission flag outside its values", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("1412"), QStringLiteral("2")); }, {},
         {{kWarn, "[提出頻度写真] 2", QStringLiteral("内容が不正です。")}}},
        {"submission flag empty", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("1412"), QString()); }, {},
         {{kWarn, "[提出頻度写真] ", required}}},
        {"title a strict Shift_JIS reader refuses", [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("4"), QStringLiteral("∑合計")); }, {},
         {{kWarn, "[写真タイトル] ∑合計", QStringLiteral("データ表現が不正です。")},
          {kWarn, "[写真タイトル] ∑合計", QStringLiteral("禁則文字が入力されています。")}}},
        {"stored shooting date that is no date",
         [](CheckWork& w, int n) { w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ID_6 = 'abc' WHERE PhotoID = ?"), {w.photoIds[n]}); }, {},
         {{kWarn, "[撮影年月日] abc", QStringLiteral("データ表現が不正です。")}}},
        {"delivery-run items are never tested",
         [](CheckWork& w, int n) {
             w.setPhoto(n, QStringLiteral("1096"), QStringLiteral("xyz"));
             w.setPhoto(n, QStringLiteral("1124"), QString(20, QLatin1Char('x')));
         },
         {}, {}},
        {"drawing title empty where a drawing is named",
         [](CheckWork& w, int n) { w.addReferenceRow(n, 1, QStringLiteral("zu.jpg"), QString()); }, {},
         {{kWarn, "[参考図タイトル] ", required}}},
        // What the delivery leaves out or refuses: a drawing whose file is gone, a drawing and a
        // photo file that only bear a picture's name.
        {"drawing whose file is gone",
         [](CheckWork& w, int n) { w.addReferenceRow(n, 1, QStringLiteral("gone.jpg"), QStringLiteral("位置図"), false); }, {},
         {{kWarn, "[参考図ファイル] gone.jpg", QStringLiteral("参考図ファイルが存在しません。")}}},
        {"drawing that is no picture",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("メモ.jpg"), "メモ");
             w.addReferenceRow(n, 1, QStringLiteral("メモ.jpg"), QStringLiteral("位置図"), false);
         },
         {}, {{kWarn, "[参考図ファイル] メモ.jpg", QStringLiteral("ファイルの内容が画像ではありません。")}}},
        {"photo file that is no picture",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("メモ.JPG"), "メモ");
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'メモ.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] メモ.JPG", QStringLiteral("ファイルの内容が画像ではありません。")}}},
        // Judged as the delivery judges them: a photo by whether it decodes whole, a drawing's
        // name by whether it stays inside the album folder, a pipe never opened.
        {"photo file cut short",
         [](CheckWork& w, int n) {
             const QByteArray whole = picturetest::readFile(w.photoFile(n));
             picturetest::writeFile(w.folder + QStringLiteral("cut.JPG"), whole.left(whole.size() / 3));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'cut.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] cut.JPG", QStringLiteral("画像が途中で切れているか、壊れています。")}}},
        // Whole when every scanline decodes: a photo whose last two bytes (its end marker) went
        // missing is delivered; one cut in its scan with an end marker after the cut, brought in
        // by a road that could not decode it (its pixel count 0), is not.
        {"photo file without its end marker",
         [](CheckWork& w, int n) {
             const QByteArray whole = picturetest::readFile(w.photoFile(n));
             picturetest::writeFile(w.folder + QStringLiteral("endless.JPG"), whole.left(whole.size() - 2));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'endless.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {}},
        {"photo file cut in its scan, an end marker after the cut",
         [](CheckWork& w, int n) {
             const QByteArray whole = picturetest::readFile(w.photoFile(n));
             const qsizetype scan = whole.indexOf("\xFF\xDA");
             QByteArray cut = whole.left(scan + (whole.size() - scan) / 2);
             while (cut.endsWith('\xFF')) cut.chop(1);
             picturetest::writeFile(w.folder + QStringLiteral("cutscan.JPG"), cut + QByteArray("\xFF\xD9", 2));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'cutscan.JPG', MasterFileNumberOfPixels = 0 WHERE PhotoID = ?"),
                   {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] cutscan.JPG", QStringLiteral("画像が途中で切れているか、壊れています。")}}},
        // A valid JPEG no road reads (its decode would pass the memory budget): named as the import
        // names it, as the delivery refuses it.
        {"photo file too large to read",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("giant.JPG"), progressiveJpegDeclaring(20000));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'giant.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] giant.JPG", QStringLiteral("画像が大きすぎるため、読み込めません（読込むための作業領域が上限を超えます）。")}}},
        // A BMP above the 16.7 megapixels a reader decodes whole is read in bands: whole as it is,
        // cut short when it is.
        {"whole BMP above the readers' limit",
         [](CheckWork& w, int n) {
             ASSERT_TRUE(quadrants::writeBmp(w.folder + QStringLiteral("large.BMP"), QSize(5002, 3400)));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'large.BMP', MasterFileNumberOfPixels = 0 WHERE PhotoID = ?"),
                   {w.photoIds[n]});
         },
         {}, {}},
        {"BMP above the readers' limit cut short",
         [](CheckWork& w, int n) {
             const QString path = w.folder + QStringLiteral("cutlarge.BMP");
             ASSERT_TRUE(quadrants::writeBmp(path, QSize(5002, 3400)));
             ASSERT_TRUE(QFile::resize(path, QFileInfo(path).size() - 100000));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'cutlarge.BMP', MasterFileNumberOfPixels = 0 WHERE PhotoID = ?"),
                   {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] cutlarge.BMP", QStringLiteral("画像が途中で切れているか、壊れています。")}}},
        // A phone's HEIC under a ".JPG" name: named by its kind, as the import and the delivery name it.
        {"HEIC named .JPG",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("phone.JPG"),
                                    QByteArray("\x00\x00\x00\x18" "ftypheic" "\x00\x00\x00\x00" "mif1heic" "\x00\x00\x00\x0c" "meta\x00\x00\x00\x00", 36));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'phone.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] phone.JPG", QStringLiteral("読み込めない種類の画像です（HEIC、AVIF、JPEG XL）。")}}},
        {"JPEG XL named .JPG",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("xl.JPG"), QByteArray("\xFF\x0A\xFA\x7F\x01\x90\x08\x06\x01\x00\x48\x00", 12));
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'xl.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] xl.JPG", QStringLiteral("読み込めない種類の画像です（HEIC、AVIF、JPEG XL）。")}}},
        // A PNG under a ".JPG" name is a picture: the delivery converts it by its content.
        {"PNG named .JPG",
         [](CheckWork& w, int n) {
             QImage png(16, 12, QImage::Format_RGB32);
             png.fill(Qt::green);
             png.save(w.folder + QStringLiteral("png.JPG"), "PNG");
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'png.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {}},
        {"photo file of zero bytes",
         [](CheckWork& w, int n) {
             picturetest::writeFile(w.folder + QStringLiteral("empty.JPG"), QByteArray());
             w.sql(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET PhotoFileName = 'empty.JPG' WHERE PhotoID = ?"), {w.photoIds[n]});
         },
         {}, {{kWarn, "[写真ファイル日本語名] empty.JPG", QStringLiteral("ファイルの内容が画像ではありません。")}}},
        {"drawings named by paths out of the album",
         [](CheckWork& w, int n) {
             w.addReferenceRow(n, 1, QStringLiteral("../../../../etc/hostname"), QStringLiteral("位置図"), false);
             w.addReferenceRow(n, 2, QStringLiteral("/etc/passwd"), QStringLiteral("平面図"), false);
         },
         {},
         {{kWarn, "[参考図ファイル] ../../../../etc/hostname", QStringLiteral("参考図ファイルが存在しません。")},
          {kWarn, "[参考図ファイル] /etc/passwd", QStringLiteral("参考図ファイルが存在しません。")}}},
        {"drawing that is a pipe",
         [](CheckWork& w, int n) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(w.folder + QStringLiteral("pipe.jpg")).constData(), 0600), 0);
             w.addReferenceRow(n, 1, QStringLiteral("pipe.jpg"), QStringLiteral("位置図"), false);
         },
         {}, {{kWarn, "[参考図ファイル] pipe.jpg", QStringLiteral("ファイルの内容が画像ではありません。")}}},
        {"photo kind outside the standard's list",
         [](CheckWork& w, int n) { w.setPhoto(n, QStringLiteral("18"), QStringLiteral("施工状況")); }, {},
         {{kWarn, "[写真区分] 施工状況", QStringLiteral("内容が不正です。")}}},
        {"drawing titles of rows with and without a drawing",
         [](CheckWork& w, int n) {
             w.addReferenceRow(n, 1, QStringLiteral("zu.jpg"), QStringLiteral("位置図"));
             w.addReferenceRow(n, 2, QString(), QString());
         },
         {}, {}},
    };
    CheckWork w(int(cases.size()));
    ScriptedMessages messages;
    for (int i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        c.setUp(w, i);
        EXPECT_EQ(checkPhoto(w, i, c.options), c.rows) << c.name;
    }
    EXPECT_TRUE(messages.texts().isEmpty());
}

// The item condition component's rules and the length test's character lengths are kept from
// photo to photo of one checker: each photo still gets the rows a checker of its own gives it.
TEST(PhotoChecks, KeptRulesAndLengthsGiveEachPhotoItsOwnRows)
{
    CheckWork w(4);
    w.setPhoto(0, QStringLiteral("1085"), QStringLiteral("2"));
    w.setPhoto(0, QStringLiteral("4"), QString(128, QChar(0x5DE5)));
    w.setPhoto(2, QStringLiteral("1085"), QStringLiteral("2"));
    w.setPhoto(2, QStringLiteral("4"), QString());
    w.addReferenceRow(2, 1, QStringLiteral("zu.jpg"), QString());
    w.setPhoto(3, QStringLiteral("18"), QString());
    w.setPhoto(3, QStringLiteral("1085"), QStringLiteral("1"));
    QList<QList<QStringList>> alone;
    for (int n = 0; n < 4; ++n) alone << checkPhoto(w, n, {});
    EXPECT_EQ(alone[1], QList<QStringList>());
    EXPECT_TRUE(alone[0].contains(QStringList({kWarn, "[代表写真] 2", QStringLiteral("内容が不正です。")})));

    CPhotoInfoChecker checker(w.checkContext());
    for (const int n : {0, 1, 2, 3, 2, 1, 0}) {
        CCheckResultList list;
        checker.CheckPhotoInfo(w.photoIds[n], &list);
        EXPECT_EQ(rowsOf(list), alone[n]) << "photo " << n;
    }
}

namespace {
// A component that answers with fixed results, or fails at one of its two calls.
struct ScriptedComponent : IItemConditionComponent {
    QList<ItemConditionResult> results;
    int failAt = 0;  // 1 the folder, 2 the judgement
    int SetStandardFolder(const QString&) override { return failAt == 1 ? -1 : 0; }
    int JudgeItems(const CDaoRecordset* row, qint32, QList<ItemConditionResult>* out) override
    {
        EXPECT_NE(row, nullptr);
        *out = results;
        return failAt == 2 ? -1 : 0;
    }
};

struct FactoryOverride {
    explicit FactoryOverride(ItemConditionComponentMaker maker) : saved(ItemConditionComponentFactory())
    {
        ItemConditionComponentFactory() = std::move(maker);
    }
    ~FactoryOverride() { ItemConditionComponentFactory() = saved; }
    ItemConditionComponentMaker saved;
};
}  // namespace

TEST(PhotoChecks, ComponentResultsBecomeRowsBeforeTheItemFindings)
{
    CheckWork w(1);
    w.setPhoto(0, QStringLiteral("4"), QString());
    const QList<ItemConditionResult> results = {
        {1, QStringLiteral("a"), 2, 0}, {2, QStringLiteral("b"), 4, 0}, {3, QStringLiteral("c"), 3, 1}, {4, QStringLiteral("d"), 1, 0}};
    for (const int failAt : {0, 1, 2}) {
        FactoryOverride f([&](const QList<ItemDefinition>&, const QString&) {
            auto c = std::make_unique<ScriptedComponent>();
            c->results = results;
            c->failAt = failAt;
            return std::unique_ptr<IItemConditionComponent>(std::move(c));
        });
        const QStringList title = {kWarn, "[写真タイトル] ", QStringLiteral("必須項目が記入されていません。")};
        for (const int omit : {0, 1}) {
            QList<QStringList> expected;
            if (failAt == 0) {
                if (!omit) expected << QStringList{kNote, "[工種] a", QStringLiteral("記入は不要です。")};
                expected << QStringList{kNote, "[種別] b", QStringLiteral("記入は不要です。")};
                expected << QStringList{kWarn, "[写真タイトル] d", QStringLiteral("記入が必要です。")};
            }
            expected << title;
            EXPECT_EQ(checkPhoto(w, 0, {0, 0, omit}), expected) << "fail at " << failAt << ", omit " << omit;
        }
    }
    // No component at all: the photo is checked without it.
    FactoryOverride none({});
    EXPECT_EQ(checkPhoto(w, 0, {}).size(), 1);
}

// The shipped standard's repeat groups 付加情報 (photo) and 工種-工法型式 (work) are elements
// with child elements; their members are checked once per occurrence through the group, and the
// group itself is reported only where the standard requires it and it has no occurrence.
TEST(PhotoChecks, RepeatGroupMembersOfTheShippedStandardAreCheckedOnce)
{
    CheckWork w(1);
    const QString overlong(128, QChar(0x5DE5));
    const QString length = QStringLiteral("文字数が不正です。");
    const QString required = QStringLiteral("必須項目が記入されていません。");

    // One drawing whose spare text is too long, one without a title.
    picturetest::makeJpeg(w.folder + QStringLiteral("zu1.jpg"), QSize(40, 30));
    w.sql(QStringLiteral("INSERT INTO TBL_PHOTO_REFERENCE (PhotoID, No_101136, ID_1136, ID_9, ID_1140) VALUES (?, ?, ?, ?, ?)"),
          {w.photoIds[0], 1, QStringLiteral("zu1.jpg"), QStringLiteral("位置図"), overlong});
    w.addReferenceRow(0, 2, QStringLiteral("zu2.jpg"), QString());
    EXPECT_EQ(checkPhoto(w, 0, {}),
              (QList<QStringList>{{kWarn, QStringLiteral("[付加情報予備] ") + overlong, length}, {kWarn, "[参考図タイトル] ", required}}));

    // The work's rows of 工種-工法型式: the members of each occurrence, once; none at all: the
    // required group.
    const auto groupRows = [&] {
        PhotoCheckContext c = w.checkContext();
        CPhotoInfoChecker checker(c);
        CCheckResultList list;
        checker.CheckWorkInfo(&list);
        QList<QStringList> rows;
        for (const QStringList& r : rowsOf(list))
            if (r[1].startsWith(QStringLiteral("[工種")) || r[1].startsWith(QStringLiteral("[工法型式"))) rows << r;
        return rows;
    };
    // The group hangs under the work's main row: without it the walk never reaches the group.
    w.setWork(QStringLiteral("1009"), QStringLiteral("工事"));
    EXPECT_EQ(groupRows(), (QList<QStringList>{{kWarn, "[工種-工法型式] ", required}}));
    const auto addWorkType = [&](int key, const QString& type, const QString& method) {
        w.pool->GetDatabase(w.folder + QStringLiteral("Construction.mdb"))
            ->execute(QStringLiteral("INSERT INTO TBL_CONSTRUCT_KOUSYU (No_101047, ID_1047, ID_1048) VALUES (?, ?, ?)"), {key, type, method});
    };
    addWorkType(1, QStringLiteral("道路改良"), QStringLiteral("切土"));
    addWorkType(2, overlong, QStringLiteral("盛土"));
    EXPECT_EQ(groupRows(), (QList<QStringList>{{kWarn, QStringLiteral("[工種] ") + overlong, length}}));
}

// One checker serves a whole run: a photo's findings do not depend on the photos checked before
// it with the same checker.
TEST(PhotoChecks, OneCheckerOverManyPhotosGivesEachPhotoItsOwnFindings)
{
    CheckWork w(3);
    w.setPhoto(1, QStringLiteral("4"), QString());
    w.addReferenceRow(2, 1, QStringLiteral("zu.jpg"), QString());
    QList<QList<QStringList>> fresh;
    for (int n = 0; n < 3; ++n) fresh << checkPhoto(w, n, {});
    EXPECT_TRUE(fresh[0].isEmpty());
    EXPECT_EQ(fresh[1].size(), 1);
    EXPECT_EQ(fresh[2].size(), 1);
    CPhotoInfoChecker checker(w.checkContext());
    for (const int n : {2, 0, 1, 2, 0}) {
        CCheckResultList list;
        checker.CheckPhotoInfo(w.photoIds[n], &list);
        EXPECT_EQ(rowsOf(list), fresh[n]) << "photo " << n;
    }
    // The work closed and opened again under the same checker: it reads the file anew, not
    // through the database object it used before.
    ASSERT_EQ(w.pool->CommitAll(), 0);
    w.pool->CloseAll();
    for (const int n : {1, 2}) {
        CCheckResultList list;
        checker.CheckPhotoInfo(w.photoIds[n], &list);
        EXPECT_EQ(rowsOf(list), fresh[n]) << "photo " << n << " after the close";
    }
}

// The work-information grids keep empty rows to type into: a row without any value beside a
// filled one is no missing value; only when every row is empty is the item reported, once.
TEST(PhotoChecks, EmptyGridRowsOfTheWorkAreNoMissingValues)
{
    CheckWork w(1);
    const auto gridRows = [&] {
        PhotoCheckContext c = w.checkContext();
        CPhotoInfoChecker checker(c);
        CCheckResultList list;
        checker.CheckWorkInfo(&list);
        QList<QStringList> rows;
        for (const QStringList& row : rowsOf(list))
            for (const char* item : {"[工種] ", "[工法型式] ", "[住所コード] ", "[住所] "})
                if (row[1].startsWith(QString::fromUtf8(item))) rows << row;
        return rows;
    };
    const QString required = QStringLiteral("必須項目が記入されていません。");
    // The grids hang under the work's main row.
    w.setWork(QStringLiteral("1009"), QStringLiteral("工事"));
    for (int key = 1; key <= 3; ++key)
        for (const char* item : {"1047", "1048", "1049", "1050"}) w.setWork(QString::fromLatin1(item), QString(), key);
    EXPECT_EQ(gridRows(), QList<QStringList>({{kWarn, "[工種] ", required}, {kWarn, "[工法型式] ", required},
                                              {kWarn, "[住所コード] ", required}, {kWarn, "[住所] ", required}}));
    w.setWork(QStringLiteral("1047"), QStringLiteral("道路土工"), 2);
    w.setWork(QStringLiteral("1048"), QStringLiteral("掘削"), 2);
    w.setWork(QStringLiteral("1049"), QStringLiteral("13101"), 1);
    w.setWork(QStringLiteral("1050"), QStringLiteral("東京都千代田区"), 1);
    EXPECT_EQ(gridRows(), QList<QStringList>());
}
