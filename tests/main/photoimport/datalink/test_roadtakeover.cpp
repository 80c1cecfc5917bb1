// The takeover of an older product's photo data as the user meets it: the program started for a
// book whose shared folder holds the XML product's data asks, makes the album and fills it from
// that data; started after a takeover that was cut short, it offers to take it up again.
#include "datalinkfixture.h"
#include "roadfixture.h"

#include "daodatabasepool.h"
#include "database.h"
#include "olddata.h"
#include "zave.h"
#include "zavelocalbook.h"

using namespace road;

namespace {

class RoadTakeover : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        qputenv("RZ_RUNTIME_DIR", (TestEnv::root() + QStringLiteral("/run")).toLocal8Bit());
        qputenv("RZ_QUIT_AFTER_START", "1");
        qputenv("GTEST_FILTER", "-*");
        ZaVELocalBookRequest request;
        request.serverRoot = TestEnv::serverFolder();
        request.bookName = QStringLiteral("旧データの工事");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(request);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        launchPath = made.launchPath;
        ASSERT_EQ(ZaVESetMenuRegPath(launchPath), ZAVE_OK);
        ASSERT_EQ(ZaVEOpenSharedFolder(shared), ZAVE_OK);
        ZaVESetRegData(QStringLiteral("AppLaunchParam"), QStringLiteral("K263QE050900"));
        ZaVECloseSharedFolder();
        ZaVEEnd();
        // The old input data's folder and choice name standard 1.
        linktest::writeBytes(TestEnv::programFolder() + "/ConvertStandardID.ini", "[A]\r\n1=1\r\n");
        // The old data: one photo with its title.
        linktest::writeBytes(shared + "/Quistal.pxm", "old");
        linktest::xmlDataSet(shared,
                             linktest::inputData({}, linktest::file("1", "PIC/a.jpg", linktest::item("4", "旧写真"))), {"PIC/a.jpg"});
        MessageBoxScript::set([this](const ShownMessage& m) {
            messages << m.text;
            // The user agrees to the conversion and to taking it up again.
            if (m.text.contains(QStringLiteral("コンバートを行ってもよろしいですか")) || m.text.contains(QStringLiteral("やり直しますか")))
                return int(IDYES);
            return MessageBoxScript::defaultAnswer(m);
        });
    }
    void TearDown() override
    {
        stop();
        MessageBoxScript::clear();
        qunsetenv("RZ_QUIT_AFTER_START");
        qunsetenv("GTEST_FILTER");
        qunsetenv("RZ_RUNTIME_DIR");
    }
    void start()
    {
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start"), 120);
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), launchPath})) << messages.join(u'|').toStdString();
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        watchdog.disarm();
    }
    void stop()
    {
        if (!app) return;
        watchdog.arm(QStringLiteral("exit"), 60);
        app->ExitInstance();
        app.reset();
        watchdog.disarm();
    }
    int oldPhotos()
    {
        CDaoDatabase* photos = GetPooledFolderDatabase(app->GetDocument()->GetAlbumFolder(), QStringLiteral("Photo.mdb"));
        return photos ? photos->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ID_4 = ?"), {QStringLiteral("旧写真")}).toInt() : -1;
    }
    QString old() const { return shared + QStringLiteral("/OldPhotoData"); }

    Watchdog watchdog;
    DialogCloser dialogs;
    std::unique_ptr<CVidavuApp> app;
    QString launchPath, shared;
    QStringList messages;
};

}  // namespace

TEST_F(RoadTakeover, TheFirstStartFillsTheNewAlbumFromTheOldData)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(messages.contains(QStringLiteral("コンバートが完了しました"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(app->GetDocument()->GetPathName(), shared + "/Velmora.pex");
    EXPECT_EQ(oldPhotos(), 1);
    EXPECT_FALSE(QFileInfo::exists(old()));
    EXPECT_FALSE(QFileInfo::exists(shared + "/Quistal.pxm"));
}

// A first start whose import failed keeps the old data aside; once the cause is gone the next
// start offers to take it up again and ends the takeover.
TEST_F(RoadTakeover, AStartAfterATakeoverCutShortTakesItUpAgain)
{
    // The data set's photo database is missing at the first start: the import is refused.
    QFile::rename(shared + "/Quistal/VivedIvu.mdb", shared + "/VivedIvu.mdb.away");
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(messages.contains(QStringLiteral("データリンクは途中で中断されました。"))) << messages.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(old() + "/Quistal/pht.xml").isFile());
    stop();
    ASSERT_TRUE(QFile::rename(shared + "/VivedIvu.mdb.away", old() + "/Quistal/VivedIvu.mdb"));
    EXPECT_EQ(OldData::PendingOldDataKind(shared), 2);

    messages.clear();
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(messages.contains(QStringLiteral("コンバートが完了しました"))) << messages.join(u'|').toStdString();
    EXPECT_EQ(oldPhotos(), 1);
    EXPECT_FALSE(QFileInfo::exists(old()));
}
