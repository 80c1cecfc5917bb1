// The delivery output dialog (171) and the order dialog (215) driven offscreen over a small work:
// the set written in the chosen order, validated and reported; bad destinations refused with
// their message and nothing written; a failed run never reported as completed; the settings
// taken from the album or the profile; the byte sizes; the pictures of both dialogs.
#include "outputdlgfixture.h"
#include "datacheckresultdlg.h"

#include <QAbstractItemModel>
#include <QTableView>

#include "albumsettingsfile.h"
#include "deliveryorderdlg.h"
#include "deliveryoutputdlg.h"
#include "deliveryoutputsettings.h"
#include "deliveryxmlwriter.h"
#include "fileutils.h"
#include "numcombobox.h"
#include "registrysettings.h"
#include "resourcestrings.h"
#include "shotcheck.h"
#include "stringtable.h"
#include "xmldocument.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>

using namespace deliverytest;

namespace {

const QString kOutCompleted = QStringLiteral("納品物の作成が完了しました。");

const QString kLaunchPath = QStringLiteral("HKEY_CURRENT_USER\\Software\\Launcher\\Entry");

// The output root of a destination (no launcher value: no index name, no empty brackets).
QString rootOf(const QString& destination) { return QDir(destination).filePath(QStringLiteral("写真納品物")); }

// A work of a few photos and its document; dialogs over it.
struct DialogWork {
    explicit DialogWork(int photos, const std::function<void()>& before = {}) : w(QStringLiteral("令和5年3月"), photos, before)
    {
        attachDocument(doc, w);
    }
    // As the main frame opens it.
    std::unique_ptr<CXmlOutputDlg> opened() { return std::make_unique<CXmlOutputDlg>(&doc, w.store.get()); }
    // Aimed at destination, the data check off (a test that wants it ticks it).
    std::unique_ptr<CXmlOutputDlg> dialog(const QString& destination)
    {
        auto dlg = opened();
        dlg->destination()->edit()->setText(destination);
        dlg->checkData()->setChecked(false);
        return dlg;
    }
    DeliveryWork w;
    CVidavuDoc doc;
};

// The folder the launcher was told of; empty when it was told of none.
QString launcherFolder()
{
    QString folder;
    if (!ReadRegistryPathValue(kLaunchPath + QStringLiteral("\\OutputDeliverFolder"), &folder)) return {};
    return QDir::cleanPath(folder);
}

struct OutputDialogRun {
    QStringList messages;
    int orderDialogs = 0;
    int result = -1;
};

// OK pressed on a prepared dialog; the order dialog answered with order (0: cancelled).
OutputDialogRun pressOkWithOrder(CXmlOutputDlg& dlg, int order, std::function<int(const ShownMessage&)> script = MessageBoxScript::defaultAnswer)
{
    ScriptedMessages messages(std::move(script));
    OnShown<CCreateOrderDlg> answer([order](CCreateOrderDlg* d) {
        if (order == 0) return d->reject();
        d->button(order)->setChecked(true);
        d->accept();
    });
    pressOk(dlg);
    OutputDialogRun r;
    r.messages = messages.texts();
    r.orderDialogs = answer.count;
    r.result = dlg.result();
    return r;
}

TEST(DeliveryOutputDialog, WritesTheValidatedSetInTheChosenOrderAndReportsCompletion)
{
    DialogWork work(3);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    const auto dlg = work.dialog(destination);
    dlg->SetLaunchPath(kLaunchPath);
    dlg->checkData()->setChecked(true);
    dlg->split()->setChecked(false);
    dlg->viewer()->setChecked(false);

    // The data check's findings (the sample work information is not filled) are shown in the
    // result list, closed by the user; the output goes on.
    int findings = 0;
    OnShown<CDataCheckResultDlg> results([&findings](CDataCheckResultDlg* d) {
        findings = d->grid()->model()->rowCount();
        d->accept();
    });
    const OutputDialogRun run = pressOkWithOrder(*dlg, 3);
    EXPECT_EQ(results.count, 1);
    EXPECT_GT(findings, 0);
    EXPECT_EQ(run.orderDialogs, 1);
    ASSERT_FALSE(run.messages.isEmpty());
    EXPECT_EQ(run.messages.last(), kOutCompleted) << run.messages.join(u'|').toStdString();
    EXPECT_EQ(run.result, QDialog::Accepted);

    const QString volume = rootOf(destination) + QStringLiteral("/写真納品物_[1]");
    EXPECT_EQ(filesBelow(volume), QStringList({QStringLiteral("INDEX_C.XML"), QStringLiteral("INDEX_C05.DTD"), QStringLiteral("PHOTO/PHOTO.XML"),
                                                QStringLiteral("PHOTO/PHOTO05.DTD"), QStringLiteral("PHOTO/PIC/P0000001.JPG"),
                                                QStringLiteral("PHOTO/PIC/P0000002.JPG"), QStringLiteral("PHOTO/PIC/P0000003.JPG")}));
    CXmlDocument photo;
    EXPECT_EQ(photo.Load(volume + QStringLiteral("/PHOTO/PHOTO.XML")), 0) << photo.LastErrorText().toStdString();
    CXmlDocument index;
    EXPECT_EQ(index.Load(volume + QStringLiteral("/INDEX_C.XML")), 0) << index.LastErrorText().toStdString();

    // The choices are kept in the profile and in the album; the launcher learns the photo folder.
    EXPECT_EQ(outputprofile::text(QStringLiteral("作成順")), QStringLiteral("3"));
    EXPECT_EQ(outputprofile::text(QStringLiteral("Path")), destination);
    EXPECT_EQ(outputprofile::number(QStringLiteral("CheckData"), -1), 1);
    const DeliveryOutputValues kept = DeliveryOutputValues::From(work.doc.DeliveryOutputSettings());
    EXPECT_EQ(kept.XmlOutputSaved, 1);
    EXPECT_EQ(kept.OutputPath, destination);
    EXPECT_EQ(launcherFolder(), volume + QStringLiteral("/PHOTO"));
}

// A text the run wrote otherwise than stored (a forbidden character replaced) is shown in the
// result list after the completion message, with its photo and item.
TEST(DeliveryOutputDialog, WhatTheRunChangedIsShownAfterItsCompletion)
{
    DialogWork work(1);
    work.w.setPhoto(0, QStringLiteral("4"), QStringLiteral("掘削①"));
    const QString destination = TestEnv::makeFolder(QStringLiteral("changed"));
    const auto dlg = work.dialog(destination);
    dlg->checkData()->setChecked(true);
    dlg->checkForbidden()->setChecked(true);
    dlg->replaceForbidden()->setChecked(true);
    dlg->split()->setChecked(false);
    dlg->viewer()->setChecked(false);
    QStringList lastRows;
    OnShown<CDataCheckResultDlg> results([&lastRows](CDataCheckResultDlg* d) {
        lastRows.clear();
        QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            lastRows << cells.join(u'|');
        }
        d->accept();
    });
    const OutputDialogRun run = pressOkWithOrder(*dlg, 1);
    ASSERT_FALSE(run.messages.isEmpty());
    EXPECT_TRUE(run.messages.contains(kOutCompleted)) << run.messages.join(u'|').toStdString();
    // The data check's list, then the list of what the run changed.
    ASSERT_EQ(results.count, 2);
    ASSERT_EQ(lastRows.size(), 1) << lastRows.join(u'\n').toStdString();
    EXPECT_TRUE(lastRows[0].contains(QStringLiteral("禁則文字を置換して出力しました。"))) << lastRows[0].toStdString();
    EXPECT_TRUE(lastRows[0].contains(QStringLiteral("[写真タイトル] 掘削(1)"))) << lastRows[0].toStdString();
}

TEST(DeliveryOutputDialog, LauncherValueNamesThePhotoFolderOfTheStandard)
{
    // A standard whose pictures lie in "DATA/PIC": the photo XML and the launcher's folder follow it.
    DialogWork work(1, [] {
        execOn(ProgramFolder() + QStringLiteral("/XML/Tree/Template/StandardList.mdb"),
               QStringLiteral("UPDATE TBL_STANDARD_ID_DELIVER SET PicFolderName = 'DATA/PIC' WHERE StandardID = 2"));
    });
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    const auto dlg = work.dialog(destination);
    dlg->SetLaunchPath(kLaunchPath);
    const OutputDialogRun run = pressOkWithOrder(*dlg, 1);
    EXPECT_EQ(run.messages, QStringList{kOutCompleted});
    const QString launcher = launcherFolder();
    EXPECT_EQ(launcher, rootOf(destination) + QStringLiteral("/写真納品物_[1]/DATA"));
    EXPECT_TRUE(QFileInfo(launcher + QStringLiteral("/PHOTO.XML")).isFile());
}

TEST(DeliveryOutputDialog, FailedRunIsNotReportedAsCompleted)
{
    // The photo template is gone: the writer fails, nothing is put in place, the dialog stays.
    DialogWork work(2, [] { QFile::remove(standardXmlFolder(QStringLiteral("令和5年3月")) + QStringLiteral("/PHOTO/PHOTO.XML")); });
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    const auto dlg = work.dialog(destination);
    dlg->SetLaunchPath(kLaunchPath);
    const OutputDialogRun run = pressOkWithOrder(*dlg, 1);
    EXPECT_FALSE(run.messages.contains(kOutCompleted)) << run.messages.join(u'|').toStdString();
    EXPECT_EQ(run.messages.last(), QStringLiteral("納品物を作成できませんでした。"));
    EXPECT_NE(run.result, QDialog::Accepted);
    EXPECT_TRUE(filesBelow(destination).isEmpty()) << filesBelow(destination).join(u'|').toStdString();
    EXPECT_EQ(launcherFolder(), QString());
}

TEST(DeliveryOutputDialog, BadDestinationsAreRefusedWithNothingWritten)
{
    DialogWork work(1);
    const QString album = work.w.folder;
    struct Case {
        const char* name;
        std::function<QString()> destination;  // prepares and gives the destination text
        std::function<void(CXmlOutputDlg&)> set;
        QString message;
        int answer = IDOK;  // to the folder question
    };
    const QString immutable = TestEnv::makeFolder(QStringLiteral("immutable"));
    const Case cases[] = {
        {"system folder", [] { return QStringLiteral("/usr/share/納品"); }, {}, QStringLiteral("指定したフォルダには出力できません。再度パスを指定してください。")},
        {"inside the album folder", [album] { return album + QStringLiteral("sub"); }, {},
         QStringLiteral("指定したフォルダには出力できません。再度パスを指定してください。")},
        {"album folder itself", [album] { return album; }, {}, QStringLiteral("指定したフォルダには出力できません。再度パスを指定してください。")},
        {"not writable", [immutable] { return immutable; }, {},
         QStringLiteral("保存先が読み取り専用です。書き込み可能な状態に設定してから実行して下さい。")},
        {"missing folder declined", [] { return TestEnv::root() + QStringLiteral("/missing/out"); }, {},
         QStringLiteral("フォルダが見つかりません。新規に作成しますか？"), IDNO},
        {"volume of 49 MB", [] { return TestEnv::makeFolder(QStringLiteral("vol49")); },
         [](CXmlOutputDlg& d) {
             d.split()->setChecked(true);
             d.mediaSize()->setEditText(QStringLiteral("49"));
         },
         QStringLiteral("分割サイズは 50 MB以上を指定してください。")},
        {"no volume size", [] { return TestEnv::makeFolder(QStringLiteral("vol0")); },
         [](CXmlOutputDlg& d) {
             d.split()->setChecked(true);
             d.mediaSize()->setEditText(QString());
         },
         QStringLiteral("メディア容量を入力してください。")},
    };
    ASSERT_EQ(QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), immutable}), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString destination = c.destination();
        const auto dlg = work.dialog(destination);
        if (c.set) c.set(*dlg);
        const int answer = c.answer;
        const OutputDialogRun run = pressOkWithOrder(*dlg, 1, [answer](const ShownMessage& m) { return m.buttons() == MB_YESNO ? answer : IDOK; });
        EXPECT_EQ(run.messages.value(run.messages.size() - 1), c.message) << run.messages.join(u'|').toStdString();
        EXPECT_EQ(run.orderDialogs, 0);
        EXPECT_NE(run.result, QDialog::Accepted);
        EXPECT_FALSE(QFileInfo::exists(rootOf(destination)));
    }
    QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), immutable});
    EXPECT_FALSE(QFileInfo::exists(TestEnv::root() + QStringLiteral("/missing")));
    // The volume of 50 MB is taken.
    const auto dlg = work.dialog(TestEnv::makeFolder(QStringLiteral("vol50")));
    dlg->split()->setChecked(true);
    dlg->mediaSize()->setEditText(QStringLiteral("50"));
    EXPECT_EQ(pressOkWithOrder(*dlg, 1).messages, QStringList{kOutCompleted});
    EXPECT_EQ(outputprofile::text(QStringLiteral("メディア容量0")), QStringLiteral("50"));
}

TEST(DeliveryOutputDialog, TooLittleSpaceOrNoMediumStopsBeforeTheOrder)
{
    DialogWork work(1);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    struct Case {
        const char* name;
        bool valid;
        qint64 available;
        QString message;
    };
    const qint64 needed = GetAllocatedSize(CFilePath(work.w.folder));
    const Case cases[] = {
        // Named with the destination and the room left and needed.
        {"no room for the album folder", true, needed,
         StringTable::text(IDS_DISK_SPACE_SHORT) + QStringLiteral("（%1：空き %2 バイト、必要 %3 バイト）")
                                                      .arg(QDir::toNativeSeparators(QDir::cleanPath(destination)), QString::number(needed + kFreeSpaceReserve),
                                                           QString::number(needed + kFreeSpaceReserve + 1))},
        {"no free space reported", false, 0, QStringLiteral("ディスクが挿入されていません。")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetDiskSpaceQuery([c](const QString&) {
            DiskSpaceInfo i;
            i.valid = c.valid;
            i.volume = QStringLiteral("/");
            i.bytesTotal = i.bytesFree = i.bytesAvailable = c.available + kFreeSpaceReserve;
            i.clusterSize = 4096;
            return i;
        });
        const OutputDialogRun run = pressOkWithOrder(*work.dialog(destination), 1);
        SetDiskSpaceQuery({});
        EXPECT_EQ(run.messages, QStringList{c.message});
        EXPECT_EQ(run.orderDialogs, 0);
        EXPECT_FALSE(QFileInfo::exists(rootOf(destination)));
    }
}

TEST(DeliveryOutputDialog, OldOutputIsClearedOnlyAfterTheQuestion)
{
    DialogWork work(1);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    QDir().mkpath(rootOf(destination) + QStringLiteral("/old"));
    QFile(rootOf(destination) + QStringLiteral("/old/a.txt")).open(QIODevice::WriteOnly);
    for (const int answer : {IDCANCEL, IDOK}) {
        const OutputDialogRun run = pressOkWithOrder(*work.dialog(destination), 1, [answer](const ShownMessage& m) { return m.buttons() == MB_OKCANCEL ? answer : IDOK; });
        ASSERT_FALSE(run.messages.isEmpty());
        EXPECT_EQ(run.messages.first(), QLatin1Char('\'') + rootOf(destination) + QStringLiteral("'\nの中にある古いデータは全て削除されます。"));
        EXPECT_EQ(QFileInfo::exists(rootOf(destination) + QStringLiteral("/old/a.txt")), answer == IDCANCEL);
        EXPECT_EQ(run.messages.last() == kOutCompleted, answer == IDOK);
    }
}

namespace {
// A completed run, then a file of the user's put beside its set: the folder's files and the
// set's PHOTO.XML as they then are.
void writeEarlierSet(DialogWork& work, const QString& destination, QStringList* files, QByteArray* xml)
{
    ASSERT_EQ(pressOkWithOrder(*work.dialog(destination), 1).messages.last(), kOutCompleted);
    ASSERT_TRUE(picturetest::writeFile(rootOf(destination) + QStringLiteral("/memo.txt"), "earlier"));
    *files = filesBelow(rootOf(destination));
    *xml = readAll(rootOf(destination) + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML"));
}
}  // namespace

// A run that stops (a character no rule replaces, a circled digit without replacement) after the
// question leaves the earlier set and everything else of the folder as it was; the next run
// that completes replaces them.
TEST(DeliveryOutputDialog, TheEarlierSetStaysUntilTheNewOneStands)
{
    DialogWork work(2);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    QStringList earlier;
    QByteArray earlierXml;
    ASSERT_NO_FATAL_FAILURE(writeEarlierSet(work, destination, &earlier, &earlierXml));
    ASSERT_EQ(earlier.size(), 7);
    for (const QString& title : {QStringLiteral("髙橋邸前"), QStringLiteral("掘削①")}) {
        SCOPED_TRACE(title.toStdString());
        work.w.setPhoto(1, QStringLiteral("4"), title);
        const OutputDialogRun run = pressOkWithOrder(*work.dialog(destination), 1);
        ASSERT_GE(run.messages.size(), 3) << run.messages.join(u'|').toStdString();
        EXPECT_TRUE(run.messages.first().endsWith(QStringLiteral("の中にある古いデータは全て削除されます。")));
        EXPECT_TRUE(run.messages[1].startsWith(QStringLiteral("Shift_JISで出力できない文字があるため"))) << run.messages[1].toStdString();
        EXPECT_EQ(run.messages.last(), QStringLiteral("納品物を作成できませんでした。"));
        EXPECT_EQ(filesBelow(rootOf(destination)), earlier);
        EXPECT_EQ(readAll(rootOf(destination) + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), earlierXml);
    }
    work.w.setPhoto(1, QStringLiteral("4"), QStringLiteral("高橋邸前"));
    EXPECT_EQ(pressOkWithOrder(*work.dialog(destination), 1).messages.last(), kOutCompleted);
    EXPECT_FALSE(QFileInfo::exists(rootOf(destination) + QStringLiteral("/memo.txt")));
    EXPECT_NE(readAll(rootOf(destination) + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), earlierXml);
}

// 中断 pressed in the progress window and confirmed: the photos written so far are no set, so the
// earlier set and the rest of the folder stay as they were, and the user is told nothing was
// written.
TEST(DeliveryOutputDialog, AnInterruptedRunLeavesTheEarlierSetWhole)
{
    DialogWork work(3);
    const QString destination = TestEnv::makeFolder(QStringLiteral("out"));
    QStringList earlier;
    QByteArray earlierXml;
    ASSERT_NO_FATAL_FAILURE(writeEarlierSet(work, destination, &earlier, &earlierXml));
    work.w.setPhoto(0, QStringLiteral("4"), QStringLiteral("変更後"));
    InterruptOnShow interrupt;
    const OutputDialogRun run = pressOkWithOrder(*work.dialog(destination), 1);
    EXPECT_EQ(interrupt.pressed, 1);
    EXPECT_TRUE(run.messages.contains(QStringLiteral("出力処理を中断します\nよろしいですか？"))) << run.messages.join(u'|').toStdString();
    EXPECT_EQ(run.messages.last(), QStringLiteral("納品物の作成を中断しました。納品物は出力されていません。"));
    EXPECT_EQ(filesBelow(rootOf(destination)), earlier);
    EXPECT_EQ(readAll(rootOf(destination) + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), earlierXml);
    EXPECT_EQ(QDir(rootOf(destination)).entryList({QStringLiteral(".deliver-*")}, QDir::AllEntries | QDir::Hidden), QStringList());
}

TEST(DeliveryOutputDialog, SettingsComeFromTheAlbumOrTheProfile)
{
    DialogWork work(1);
    outputprofile::setText(QStringLiteral("Path"), QStringLiteral("/profile/path"));
    outputprofile::setText(QStringLiteral("データ分割"), QStringLiteral("0"));
    outputprofile::setText(QStringLiteral("禁則文字チェック"), QStringLiteral("0"));
    outputprofile::setNumber(QStringLiteral("CheckData"), 0);
    // Saved by the building-works dialog: path, split, capacity and viewer from the album; the
    // checks from the profile.
    DeliveryOutputValues v;
    v.BuildingOutputSaved = 1;
    v.OutputPath = TestEnv::root();
    v.OutputSplit = 1;
    v.OutputMediaCapacity = QStringLiteral("47");
    v.OutputViewer = 1;
    v.OutputCheckData = 1;
    v.To(&work.doc.DeliveryOutputSettings());
    // A viewer beside the program, so that the saved choice of it can show.
    ASSERT_TRUE(QDir().mkpath(XmlViewerFolder()));
    {
        const auto dlg = work.opened();
        EXPECT_EQ(dlg->destination()->edit()->text(), TestEnv::root());
        EXPECT_TRUE(dlg->split()->isChecked());
        EXPECT_EQ(dlg->mediaSize()->currentText(), QStringLiteral("4700"));
        EXPECT_TRUE(dlg->mediaSize()->isEnabled());
        EXPECT_TRUE(dlg->viewer()->isChecked());
        EXPECT_FALSE(dlg->checkData()->isChecked());
        EXPECT_FALSE(dlg->checkForbidden()->isChecked());
        // With the data check clear its options are greyed, their ticks kept.
        EXPECT_FALSE(dlg->checkExifDate()->isEnabled());
        EXPECT_FALSE(dlg->checkForbidden()->isEnabled());
        EXPECT_FALSE(dlg->replaceForbidden()->isEnabled());
        // The needed space on opening leaves the viewer out.
        EXPECT_EQ(dlg->destination()->sizeLabel()->text(), QStringLiteral("約 ") + FormatByteSize(GetAllocatedSize(CFilePath(work.w.folder))));
    }
    // Nothing saved: the profile, with the empty path giving the user's documents folder (a
    // folder the user may write, never the file system's root).
    DeliveryOutputValues none;
    none.To(&work.doc.DeliveryOutputSettings());
    outputprofile::setText(QStringLiteral("Path"), QString());
    const auto dlg = work.opened();
    EXPECT_EQ(dlg->destination()->edit()->text(), DefaultDeliveryDestination());
    EXPECT_NE(DefaultDeliveryDestination(), QStringLiteral("/"));
    EXPECT_TRUE(QFileInfo(DefaultDeliveryDestination()).isWritable());
    EXPECT_FALSE(dlg->split()->isChecked());
    EXPECT_FALSE(dlg->mediaSize()->isEnabled());
    EXPECT_EQ(dlg->mediaSize()->currentText(), QStringLiteral("650"));
}

TEST(DeliveryOutputDialog, OrderDialogKeepsTheOrderAndAsksForOne)
{
    for (const auto& [stored, expected] : {std::pair{QString(), 1}, {QStringLiteral("4"), 4}, {QStringLiteral("7"), 1}, {QStringLiteral("x"), 1}}) {
        outputprofile::setText(QStringLiteral("作成順"), stored);
        CCreateOrderDlg dlg;
        EXPECT_EQ(dlg.Order, expected) << stored.toStdString();
        EXPECT_TRUE(dlg.button(expected)->isChecked());
    }
    CCreateOrderDlg dlg;
    dlg.button(5)->setChecked(true);
    dlg.accept();
    EXPECT_EQ(dlg.Order, 5);
    EXPECT_EQ(outputprofile::text(QStringLiteral("作成順")), QStringLiteral("5"));
    // None ticked: asked for, the dialog stays open.
    CCreateOrderDlg none;
    none.findChild<QButtonGroup*>()->setExclusive(false);
    for (int v = 1; v <= 5; ++v) none.button(v)->setChecked(false);
    ScriptedMessages messages;
    none.show();
    none.accept();
    EXPECT_EQ(messages.texts(), QStringList{QStringLiteral("作成順を選択してください。")});
    EXPECT_TRUE(none.isVisible());
}

TEST(DeliveryOutputDialog, ByteSizes)
{
    const std::pair<qint64, const char*> cases[] = {{0, "0.0 バイト"},      {1023, "1023.0 バイト"}, {1536, "1.5 KB"},
                                                    {1048576, "1.0 MB"}, {1073741824, "1.0 GB"}, {1099511627776 * 1536 / 1024, "1.5 TB"},
                                                    {1099511627776LL * 2048, "2048.0 TB"}};
    for (const auto& [bytes, text] : cases) EXPECT_EQ(FormatByteSize(bytes), QString::fromUtf8(text)) << bytes;
    EXPECT_EQ(GroupDigits(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(GroupDigits(123456), QStringLiteral("123,456"));
}

TEST(DeliveryOutputDialog, DriveTypesInTheUsersWords)
{
    const struct {
        const char* type;
        const char* device;
        bool removable;
        const char* shown;
    } cases[] = {
        {"ext4", "/dev/nvme0n1p2", false, "ローカル ディスク"},
        {"overlay", "overlay", false, "ローカル ディスク"},
        {"vfat", "/dev/sdb1", true, "リムーバブル ディスク"},
        {"exfat", "/dev/sdc1", true, "リムーバブル ディスク"},
        {"iso9660", "/dev/sr0", true, "CD/DVD ドライブ"},
        {"udf", "/dev/sr0", true, "CD/DVD ドライブ"},
        {"cifs", "//server/share", false, "ネットワーク ドライブ"},
        {"nfs4", "server:/export", false, "ネットワーク ドライブ"},
        {"fuse.sshfs", "user@host:", false, "ネットワーク ドライブ"},
        {"", "", false, "不明"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DriveTypeName(c.type, c.device, c.removable), QString::fromUtf8(c.shown)) << c.type << " " << c.device;
}

TEST(DeliveryOutputDialog, PicturesOfBothDialogs)
{
    DialogWork work(1);
    const auto opened = work.opened();
    CXmlOutputDlg& dlg = *opened;
    dlg.destination()->edit()->setText(TestEnv::root());
    dlg.destination()->RefreshDriveInfo();
    dlg.show();
    const QImage picture = dlg.grab().toImage();
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    ASSERT_TRUE(picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/delivery-output-dialog.png")));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("提出データ作成"));
    EXPECT_TRUE(shot::ControlsShown(&dlg, &dlg, picture));
    for (const char* caption : {"保存先", "保存先の情報", "メディアの種類：", "空き容量：", "必要な容量：", "オプション設定", "データチェック", "禁則文字",
                                "データ分割", "出力情報", "XML入力情報をチェックする", "分割して出力する", "MB", "XMLビューアを一緒に出力する", "参照", "OK", "ｷｬﾝｾﾙ"})
        EXPECT_TRUE(shot::CaptionShown(&dlg, QString::fromUtf8(caption))) << caption;
    // The drive information is filled: the drive's type in the user's words (not the file
    // system's name), the free space in bytes, the needed space.
    const QStringList driveTypes = {QStringLiteral("ローカル ディスク"), QStringLiteral("リムーバブル ディスク"), QStringLiteral("CD/DVD ドライブ"),
                                    QStringLiteral("ネットワーク ドライブ")};
    EXPECT_TRUE(driveTypes.contains(dlg.destination()->typeLabel()->text())) << dlg.destination()->typeLabel()->text().toStdString();
    EXPECT_TRUE(dlg.destination()->spaceLabel()->text().endsWith(QStringLiteral(" バイト)"))) << dlg.destination()->spaceLabel()->text().toStdString();
    EXPECT_TRUE(dlg.destination()->sizeLabel()->text().startsWith(QStringLiteral("約 ")));
    EXPECT_TRUE(shot::HasInk(picture, shot::rectIn(dlg.destination()->spaceLabel(), &dlg), dlg.palette().color(QPalette::Window)));
    EXPECT_TRUE(shot::HasInk(picture, shot::rectIn(dlg.destination()->edit(), &dlg), dlg.palette().color(QPalette::Base)));

    CCreateOrderDlg order(&dlg);
    order.show();
    const QImage orderPicture = order.grab().toImage();
    ASSERT_TRUE(orderPicture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/delivery-order-dialog.png")));
    EXPECT_TRUE(shot::ControlsShown(&order, &order, orderPicture));
    for (const char* caption : {"作成順", "工種順", "測定箇所順", "日付順", "アルバム順", "カスタム仕分け順"})
        EXPECT_TRUE(shot::CaptionShown(&order, QString::fromUtf8(caption))) << caption;
}

}  // namespace
