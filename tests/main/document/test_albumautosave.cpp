// The main frame's auto-save timer and the album's launcher entry, over the started program
// with a real sample album: the timer's step saves the album, a new album first says that its
// index name will be asked, and the index question's modes and answers.
#include "albumchange.h"
#include "appcontext.h"
#include "daodatabasepool.h"
#include "fileutils.h"
#include "mainframe.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "resourcestrings.h"
#include "samplebook.h"
#include "testenv.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace {

// The sample change held in the open album, not yet saved.
const QString kUnsaved = QStringLiteral("rows 6 with the new files");
const QString kFirstSaveNote = QStringLiteral("自動保存が有効になっています。\n初回保存時にはインデックス名称を入力してください。");

class AutoSaveAlbum : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        SampleBook made;
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(6, &made));
        folder = made.infoFile.chopped(4);
        photoId = albumchange::firstPhotoId(folder);
        photoFile = albumchange::photoFile(folder, photoId);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        C_QZMenuIndex::SetAnswerer([this](const QString&, short mode) {
            askedModes.append(mode);
            return answer;
        });
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), made.launchPath}));
        QCoreApplication::sendPostedEvents();
        doc = app->GetDocument();
        ASSERT_EQ(doc->GetAlbumFolder(), folder);
        doc->SetAutoSaveEnabled(true);
        // A change that only a save puts on disk.
        ASSERT_TRUE(albumchange::apply(folder, photoId, photoFile, doc->GetPhotoFileStore()));
        ZaVESetRegData(QStringLiteral("AppLaunchParam"), QString());
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        app.reset();
        C_QZMenuIndex::SetAnswerer({});
        MessageBoxScript::clear();
        SetDiskSpaceQuery({});
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }
    QString saved() const { return albumchange::read(folder, photoFile).which(); }
    QString launchValue() const
    {
        QString value;
        ZaVEGetRegData(QStringLiteral("AppLaunchParam"), value);
        return value;
    }
    QStringList shown() const
    {
        QStringList out;
        for (const ShownMessage& m : MessageBoxScript::shown()) out << m.text;
        return out;
    }

    QString folder, photoFile;
    qint32 photoId = 0;
    short answer = C_QZMenuIndex::AnswerSave;
    QList<short> askedModes;
    std::unique_ptr<CVidavuApp> app;
    CVidavuDoc* doc = nullptr;
};

}  // namespace

// The timer's step saves an indexed album without asking (auto-save without confirmation saves
// even where the question would have been cancelled), and with confirmation asks in mode 6.
TEST_F(AutoSaveAlbum, TheTimersStepSavesTheAlbum)
{
    answer = C_QZMenuIndex::AnswerCancel;
    ASSERT_EQ(saved(), kUnsaved);
    app->GetMainFrame()->OnAutoSaveTick();
    EXPECT_EQ(saved(), QStringLiteral("after"));
    EXPECT_TRUE(askedModes.isEmpty());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(u'|').toStdString();
    EXPECT_EQ(launchValue(), QStringLiteral("ALBUM00"));
    EXPECT_FALSE(doc->IsAutoSaving());

    doc->SetAutoSaveConfirm(true);
    app->GetMainFrame()->OnAutoSaveTick();
    EXPECT_EQ(askedModes, QList<short>{6});
    EXPECT_EQ(doc->autoSaveCount(), 2);
}

// A new album's first auto-save says the index name will be asked, then asks it in mode 5 as an
// ordinary save does: cancelling it saves nothing.
TEST_F(AutoSaveAlbum, ANewAlbumsFirstAutoSaveAsksForTheIndexName)
{
    doc->SetNewAlbumFlags();
    answer = C_QZMenuIndex::AnswerCancel;
    app->GetMainFrame()->OnAutoSaveTick();
    EXPECT_EQ(shown(), QStringList{kFirstSaveNote});
    ASSERT_FALSE(MessageBoxScript::shown().isEmpty());
    EXPECT_EQ(MessageBoxScript::shown().first().flags, unsigned(MB_OK | MB_ICONINFORMATION));
    EXPECT_EQ(askedModes, QList<short>{5});
    EXPECT_EQ(saved(), kUnsaved);
    EXPECT_EQ(doc->IsNotYetIndexed(), 1);

    answer = C_QZMenuIndex::AnswerSave;
    app->GetMainFrame()->OnAutoSaveTick();
    EXPECT_EQ(saved(), QStringLiteral("after"));
    EXPECT_EQ(doc->IsNotYetIndexed(), 0);
}

struct IndexCase {
    bool newAlbum;
    int reRegister;
    short answer;
    QList<short> modes;
    int result;
    bool saved;
};

class RegisterIndex : public AutoSaveAlbum, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(RegisterIndex, AsksByTheAlbumsStateAndSaves)
{
    const IndexCase& c = GetParam();
    if (c.newAlbum) doc->SetNewAlbumFlags();
    answer = c.answer;
    EXPECT_EQ(doc->RegisterAlbumIndex(c.reRegister), c.result);
    EXPECT_EQ(askedModes, c.modes);
    EXPECT_EQ(saved(), c.saved ? QStringLiteral("after") : kUnsaved);
    EXPECT_EQ(launchValue(), c.saved ? QStringLiteral("ALBUM00") : QString());
}

// A new album is asked in mode 5 whatever the flag; an indexed one in mode 6 only when asked
// to register again, else saved without a question.
INSTANTIATE_TEST_SUITE_P(Cases, RegisterIndex,
                         ::testing::Values(IndexCase{true, 1, C_QZMenuIndex::AnswerSave, {5}, 0, true},
                                           IndexCase{true, 0, C_QZMenuIndex::AnswerCancel, {5}, -90, false},
                                           IndexCase{false, 0, C_QZMenuIndex::AnswerSave, {6}, 0, true},
                                           IndexCase{false, 1, C_QZMenuIndex::AnswerCancel, {}, 0, true}));

// Without room on the album's drive the launcher values are written but nothing is saved.
TEST_F(AutoSaveAlbum, RegisteringWithoutRoomSavesNothing)
{
    SetDiskSpaceQuery([](const QString&) {
        DiskSpaceInfo d;
        d.valid = true;
        d.volume = QStringLiteral("/data");
        d.bytesTotal = qint64(1) << 34;
        d.bytesAvailable = d.bytesFree = 1024;
        return d;
    });
    EXPECT_EQ(doc->RegisterAlbumIndex(1), -16);
    EXPECT_EQ(saved(), kUnsaved);
    EXPECT_EQ(launchValue(), QString());
    QString display;
    ZaVEGetRegData(QStringLiteral("DisplayDataName"), display);
    EXPECT_EQ(display, QStringLiteral("ALBUM00.JPG"));
}
