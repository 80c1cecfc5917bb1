// Batch album creation over the sample album's work, its photos filed by hand: the filters and
// orders decide which photos fill the new album's frames; a layout choice given up; an album
// whose database cannot be closed is kept; the settings dialog with its stored choices.
#include "albumviewfixture.h"
#include "programfolder.h"
#include "batchcreatesettingdlg.h"
#include "database.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "layoutprogram.h"
#include "photoitemrowstore.h"
#include "shotcheck.h"
#include "workspace.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRadioButton>

using namespace albumviewtest;

namespace {

class BatchCreation : public SampleAlbumView {
protected:
    void SetUp() override
    {
        // A lock held by another connection fails at once instead of after the usual wait.
        db::setDefaultBusyTimeout(0);
        openAlbum(6);
        // The placement reads the photos' files through the main window's store.
        attachPhotoStore();
        qputenv("RZ_PROGRAM_DIR", TestEnv::programFolder().toLocal8Bit());
        LayoutProgramHost host;
        host.anotherCopyBusy = [] { return false; };
        host.launchPath = [this] { return launchPath; };
        SetLayoutProgramHost(host);
        answerLayout("1");
        fileByHand();
    }
    void TearDown() override
    {
        SetLayoutProgramHost({});
        qunsetenv("RZ_PROGRAM_DIR");
        SampleAlbumView::TearDown();
        db::setDefaultBusyTimeout(2000);
    }
    // The layout program stands in by a script that answers with the library code (nothing: the
    // choice is given up).
    static void answerLayout(const QByteArray& code)
    {
        const QString program = TestEnv::programFolder() + QStringLiteral("/Plexor");
        QFile::remove(program);
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        if (!code.isEmpty()) f.write("printf '" + code + "\\r\\n' > '" + UserDataFilePath(QStringLiteral("LayoutSelect.ini")).toUtf8() + "'\n");
        f.close();
        f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ReadOwner);
    }
    void setItem(int photo, const char* item, const QString& value)
    {
        CItemDefinitionTable defs;
        defs.SetStandardFolder(doc->GetStandardFolder());
        defs.SetStandardKey(doc->GetStandardDbName());
        ASSERT_EQ(defs.LoadDefinitions(), 0);
        CPhotoItemRowStore rows;
        CItemValueText values(&defs);
        values.SetDataFolder(doc->GetAlbumFolder());
        values.SetPhotoStore(&rows);
        ASSERT_EQ(values.SetPhotoItemValue(ids[photo], QString::fromLatin1(item), value, 0, 1), 0) << item;
    }
    // Photos 0 and 1 lie in one folder of the tree but are filed under different work types.
    void fileByHand()
    {
        CItemDefinitionTable defs;
        defs.SetDataFolder(doc->GetAlbumFolder());
        PhotoSortRequest byId;
        ASSERT_EQ(defs.OpenPhotosSorted(&byId), 0);
        QString id, file;
        int delivered = 0;
        for (int n = 0; defs.GetPhotoAt(n, &id, &file, &delivered) == 0; ++n) ids << id;
        defs.ClosePhotoList();
        ASSERT_EQ(ids.size(), 6);
        const char* kinds[6] = {"土工", "舗装工", "土工", "舗装工", "土工", "排水"};
        for (int i = 0; i < 6; ++i) setItem(i, "1", QString::fromUtf8(kinds[i]));
        // The representative photos are 1 and 4 (the sample marks its own ones).
        for (int i = 0; i < 6; ++i) setItem(i, "1085", i == 1 || i == 4 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The PhotoIDs the album's frames show, in album order, as photo numbers 0 to 5.
    QList<int> placed() const
    {
        QList<int> out;
        CAlbumPageStore* store = doc->GetPageStore();
        for (int i = 0; i < store->GetItemCount(); ++i) {
            QString xml;
            store->GetXmlIdText(store->GetItem(i), xml);
            // Frames left over hold empty photos of their own.
            if (ids.contains(xml)) out << int(ids.indexOf(xml));
        }
        return out;
    }
    QString albumFile() const { return QDir(doc->GetAlbumFolder()).filePath(doc->GetAlbumItemPath() + QStringLiteral(".ZAZOREDOZI")); }

    QStringList ids;
};

TEST_F(BatchCreation, FiltersAndOrderChooseThePlacedPhotos)
{
    struct Case {
        const char* name;
        int order, representative, delivery;
        const char* workType;  // 工種; null: not specified
        QList<int> expected;
    };
    // By shooting date the sample's photos come 0, 1, then 4, 5 (taken a week later), then 2, 3.
    const Case cases[] = {
        {"every photo by date", 2, 0, 0, nullptr, {0, 1, 4, 5, 2, 3}},
        // Photo 1 shares photo 0's folder but not its work type.
        {"one work type", 2, 0, 0, "土工", {0, 4, 2}},
        {"a typed work type not in the list", 2, 0, 0, "排水", {5}},
        {"representative photos", 2, 1, 0, nullptr, {1, 4}},
        {"all but representative photos", 2, 2, 0, nullptr, {0, 5, 2, 3}},
        {"work type and representative", 2, 1, 0, "土工", {4}},
        {"no photo left out of the delivery", 2, 0, 2, nullptr, {}},
        {"only the layout", 3, 0, 0, nullptr, {}},
    };
    for (const Case& c : cases) {
        MessageBoxScript::clearShown();
        BatchCreateSettings s;
        s.creationOrder = c.order;
        s.representative = c.representative;
        s.delivery = c.delivery;
        if (c.workType) {
            s.levelSpecified[2] = true;
            s.levelText[2] = QString::fromUtf8(c.workType);
        }
        EXPECT_EQ(RunBatchAlbumCreation(doc.get(), s, view.get()), 1) << c.name;
        EXPECT_EQ(placed(), c.expected) << c.name;
        EXPECT_GE(doc->GetPageCount(), 1) << c.name;
        EXPECT_EQ(shownTexts().contains(QStringLiteral("該当する写真はありませんでした")), c.expected.isEmpty() && c.order != 3) << c.name;
        EXPECT_TRUE(doc->IsAlbumCreated());
    }
}

TEST_F(BatchCreation, WorkTypeOrderPlacesEveryPhotoOfTheTree)
{
    BatchCreateSettings s;
    s.creationOrder = 0;
    ASSERT_EQ(RunBatchAlbumCreation(doc.get(), s, view.get()), 1);
    QList<int> got = placed();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (QList<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(BatchCreation, AGivenUpLayoutChoice)
{
    answerLayout({});
    const int pages = doc->GetPageCount();
    BatchCreateSettings s;
    s.creationOrder = 2;
    // Recreating the album: nothing happens.
    EXPECT_EQ(RunBatchAlbumCreation(doc.get(), s, view.get()), 0);
    EXPECT_EQ(doc->GetPageCount(), pages);
    EXPECT_TRUE(shownTexts().isEmpty());
    // A new album is made with the standard three-frame layout.
    s.newAlbum = true;
    EXPECT_EQ(RunBatchAlbumCreation(doc.get(), s, view.get()), 1);
    EXPECT_TRUE(shownTexts().contains(QStringLiteral("「3フレーム標準」でアルバムを作成します。")));
    EXPECT_EQ(placed(), (QList<int>{0, 1, 4, 5, 2, 3}));
}

// The old album's rows are rolled back, never committed, before its file goes (its last save is
// what a discard brings back): another connection reading the file, which would keep a commit
// from going through, does not stop the run.
TEST_F(BatchCreation, TheOldAlbumIsRolledBackNotCommittedBeforeItGoes)
{
    db::Database reader;
    reader.open(albumFile());
    reader.beginTransaction();
    auto rows = reader.openRecordset(QStringLiteral("SELECT * FROM sqlite_master"));
    BatchCreateSettings s;
    s.creationOrder = 2;
    const int result = RunBatchAlbumCreation(doc.get(), s, view.get());
    rows.reset();
    reader.rollbackTransaction();
    reader.close();
    EXPECT_EQ(result, 1) << shownTexts().join(u'|').toStdString();
    EXPECT_FALSE(shownTexts().contains(QStringLiteral("アルバムのクローズに失敗しました。")));
}

TEST_F(BatchCreation, SettingsDialogKeepsTheChoicesAndStartsAtUnspecified)
{
    // The sample album counts as made: this is an album before that.
    doc->SetAlbumCreated(false);
    {
        // Before the album is made only a new one can be.
        CBatchCreateSettingDlg first(doc.get());
        EXPECT_TRUE(first.group(0)->button(1)->isChecked());
        EXPECT_FALSE(first.group(0)->button(0)->isEnabled());
    }
    doc->SetAlbumCreated(true);
    {
        CBatchCreateSettingDlg dlg(doc.get());
        // The album exists: recreating it is offered first.
        EXPECT_TRUE(dlg.group(0)->button(0)->isChecked());
        EXPECT_TRUE(dlg.group(0)->button(0)->isEnabled());
        for (int level = 0; level < 5; ++level) EXPECT_EQ(dlg.levelList(level)->currentText(), QStringLiteral("（特定しない）"));
        dlg.group(1)->button(2)->setChecked(true);
        dlg.group(2)->button(1)->setChecked(true);
        dlg.group(4)->button(2)->setChecked(true);
        dlg.levelList(2)->setEditText(QStringLiteral("手入力の工種"));
        dlg.accept();
        const BatchCreateSettings s = dlg.settings();
        EXPECT_EQ(s.creationOrder, 2);
        EXPECT_EQ(s.representative, 1);
        EXPECT_EQ(s.submission, 0);
        EXPECT_EQ(s.delivery, 2);
        EXPECT_TRUE(s.levelSpecified[2]);
        EXPECT_EQ(s.levelText[2], QStringLiteral("手入力の工種"));
        EXPECT_FALSE(s.levelSpecified[0]);
    }
    CBatchCreateSettingDlg again(doc.get());
    EXPECT_TRUE(again.group(1)->button(2)->isChecked());
    EXPECT_TRUE(again.group(2)->button(1)->isChecked());
    EXPECT_TRUE(again.group(4)->button(2)->isChecked());
    EXPECT_EQ(again.levelList(2)->currentIndex(), 0);
    again.show();
    QCoreApplication::processEvents();
    const QImage picture = again.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    ASSERT_TRUE(picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/album-batch-settings.png")));
    for (const char* caption : {"現在のアルバムを作り直す", "新しいアルバムを作成する", "工種順", "撮影箇所順", "撮影日付順", "大分類", "細別名",
                                "「代表写真」が「1」の写真", "「提出頻度写真」が「1」以外の写真", "電子納品対象外写真", "作成", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&again, QString::fromUtf8(caption))) << caption;
}

}  // namespace
