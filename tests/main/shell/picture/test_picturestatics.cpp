// The picture static, the album thumbnail static, the folder path field and the file-manager
// launcher.
#include "albumthumbstatic.h"
#include "dibstatic.h"
#include "explorerlauncher.h"
#include "folderpathedit.h"
#include "messagebox.h"
#include "picturestrings.h"
#include "picturetestutil.h"
#include "stringtable.h"
#include "testenv.h"

#include <QApplication>
#include <QFocusEvent>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace picturetest;

namespace {

// Drives the picture widgets and the launcher without a user: widgets are grabbed into images and
// their coloured pixels counted, message boxes are answered by a script, and the file manager is
// replaced by a shell command. countNear serves the caption test, where glyph edges are blended
// and only a number of matching pixels can be relied on. The message script and the file manager
// setting are static and outlive a test, so the fixtures set them before each test and put them
// back afterwards.
int countNear(const QImage& image, QColor colour, int tolerance = 30)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += near(image.pixel(x, y), colour, tolerance);
    return n;
}

TEST(DibStatic, SamePathIsNotReloadedWithoutForce)
{
    CDibStatic s;
    // Less 1 on each side the client area is 100x75, exactly a quarter of the 400x300 photo.
    s.resize(102, 77);
    const QString path = makeJpeg(TestEnv::root() + "/Photo.jpg", {400, 300});
    ASSERT_EQ(s.LoadPicture(path), 1);
    EXPECT_EQ(QSize(s.Picture().Width(), s.Picture().Height()), QSize(100, 75)) << "client size less 1 on each side";

    // The file changes under the same name to a picture of another size, so the width tells
    // whether a later call read it again: 100 means kept, 40 means reloaded.
    makeJpeg(path, {40, 30});
    EXPECT_EQ(s.LoadPicture(TestEnv::root() + "/PHOTO.JPG"), 1);
    EXPECT_EQ(s.Picture().Width(), 100) << "other case, same path: kept";
    EXPECT_EQ(s.LoadPicture(path, 1, 1), 1);
    EXPECT_EQ(s.Picture().Width(), 40) << "forced";
    s.ClearPicture();
    EXPECT_FALSE(s.HasPicture());
}

TEST(DibStatic, CaptionFollowsItsModeAndIsEmbossedWhenDisabled)
{
    CDibStatic s;
    s.resize(160, 60);
    // The block characters fill their cells, which gives large areas of the pure text colour to
    // count.
    s.SetCaption(QStringLiteral("写真なし ████"));
    s.SetCaptionAlignment(Qt::AlignCenter);
    s.SetTextColor(QColor(255, 0, 255));

    EXPECT_GT(countNear(s.grab().toImage(), QColor(255, 0, 255)), 20) << "mode 3 without a picture";
    s.SetCaptionMode(1);
    ASSERT_EQ(s.LoadPicture(makeJpeg(TestEnv::root() + "/p.jpg", {160, 60}), 0), 1);
    EXPECT_EQ(countNear(s.grab().toImage(), QColor(255, 0, 255)), 0) << "mode 1 hides it over a picture";
    s.SetCaptionMode(3);
    EXPECT_GT(countNear(s.grab().toImage(), QColor(255, 0, 255)), 20) << "mode 3 draws it over the picture";

    s.setEnabled(false);
    EXPECT_GT(countNear(s.grab().toImage(), QColor(255, 0, 255)), 20) << "disabled with a picture: plain";
    // The embossed look needs both conditions, disabled and no picture. The text colour then
    // disappears, and the caption is drawn in the palette's dark and light shades instead.
    s.ClearPicture();
    const QImage embossed = s.grab().toImage();
    EXPECT_EQ(countNear(embossed, QColor(255, 0, 255)), 0);
    // The tolerance is narrower than the default 30, so that other greys of the palette are less
    // likely to be counted.
    EXPECT_GT(countNear(embossed, s.palette().color(QPalette::Dark), 8), 20);
    EXPECT_GT(countNear(embossed, s.palette().color(QPalette::Light), 8), 20);
}

TEST(AlbumThumbStatic, ShowsThumbOnlyForAnAlbumInformationFileBesideItsFolder)
{
    CAlbumThumbStatic s;
    s.resize(82, 62);
    const QString folder = TestEnv::makeFolder("works/Album1");
    // The album's folder is the information file's path without its extension, and thumb.jpg is
    // looked for inside it. The capital extension is accepted.
    const QString info = TestEnv::root() + "/works/Album1.PEX";
    writeFile(info, "info");
    EXPECT_EQ(s.ShowAlbumThumbnail(info), 0) << "no thumb.jpg";
    EXPECT_FALSE(s.HasPicture());

    makeJpeg(folder + "thumb.jpg", {160, 120});
    EXPECT_EQ(s.ShowAlbumThumbnail(info), 1);
    EXPECT_TRUE(s.HasPicture());
    // The folder and its thumb.jpg are still there, yet this name is refused. A refusal also drops
    // the picture shown before, so no other album's thumbnail stays on view.
    EXPECT_EQ(s.ShowAlbumThumbnail(TestEnv::root() + "/works/Album1.zaz"), 0);
    EXPECT_FALSE(s.HasPicture()) << "cleared";
    EXPECT_EQ(s.ShowAlbumThumbnail(TestEnv::root() + "/works/Missing.pex"), 0);
}

class FolderPathEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterPictureStrings();
        // The script reads the member at the time of each message, so a test can change the answer
        // between two calls.
        MessageBoxScript::set([this](const ShownMessage&) { return answer; });
        MessageBoxScript::clearShown();
    }
    // The script holds a pointer to this fixture object, which is destroyed after the test, so it
    // must not stay installed.
    void TearDown() override { MessageBoxScript::clear(); }
    int answer = IDNO;
};

TEST_F(FolderPathEditTest, LeavingTheFieldMakesTheTextAFullPath)
{
    CFolderPathEdit edit;
    const QString saved = QDir::currentPath();
    // Relative text is resolved against the current directory, which belongs to the whole process
    // and is therefore put back below.
    QDir::setCurrent(TestEnv::root());
    edit.setText("out/./data/../delivery");
    QFocusEvent out(QEvent::FocusOut);
    // The event is sent directly, so the test needs neither a visible window nor real focus.
    QApplication::sendEvent(&edit, &out);
    QDir::setCurrent(saved);
    EXPECT_EQ(edit.text(), TestEnv::root() + "/out/delivery");
}

TEST_F(FolderPathEditTest, MissingFolderIsCreatedOnlyWhenTheUserSaysYes)
{
    const QString folder = TestEnv::root() + "/new/deep/folder";
    EXPECT_EQ(CFolderPathEdit::EnsureFolderExists(folder), 0);
    EXPECT_FALSE(QFileInfo::exists(folder));
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, "フォルダが見つかりません。新規に作成しますか？");
    EXPECT_EQ(MessageBoxScript::shown()[0].buttons(), unsigned(MB_YESNO));

    answer = IDYES;
    EXPECT_EQ(CFolderPathEdit::EnsureFolderExists(folder), 1);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(CFolderPathEdit::EnsureFolderExists(folder), 1);
    // The refused and the accepted call asked once each, and the third found the folder and added
    // nothing.
    EXPECT_EQ(MessageBoxScript::shown().size(), 2) << "an existing folder asks nothing";

    // A plain file stands where a parent folder would be needed, so creation fails even though the
    // answer is still yes. The failure message comes after the question, hence the last one is
    // checked.
    writeFile(TestEnv::root() + "/afile", "x");
    EXPECT_EQ(CFolderPathEdit::EnsureFolderExists(TestEnv::root() + "/afile/sub"), 0);
    EXPECT_EQ(MessageBoxScript::shown().last().text, "フォルダの作成に失敗しました。");
}

// The file manager is a script that writes its arguments, one a line, into a FIFO: reading the
// FIFO waits for the started program itself.
class ExplorerLauncherTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fifo = TestEnv::root() + "/args.fifo";
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The shell takes the first argument after the script as $0, so the FIFO's path stays out
        // of "$@", which holds just what the launcher appends.
        CExplorerLauncher::SetFileManager("/bin/sh", {"-c", "printf '%s\\n' \"$@\" > \"$0\"", fifo});
    }
    void TearDown() override { CExplorerLauncher::SetFileManager({}); }
    // Opening the FIFO waits for the script to open its end, and reading lasts until the script
    // closes it. Call this only after a successful Open, or it waits forever. Empty arguments are
    // dropped, and one containing a line break would count as two.
    QStringList argumentsReceived()
    {
        QFile f(fifo);
        if (!f.open(QIODevice::ReadOnly)) return {"<no fifo>"};
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
    QString fifo;
};

TEST_F(ExplorerLauncherTest, TheFolderIsOneArgumentWhateverItsName)
{
    // If a shell ever parsed this name, its touch commands would leave the files looked for below.
    // The final slash is cut off so that the name can be compared with the argument received.
    const QString folder = TestEnv::makeFolder("現場 写真; touch pwned $(touch pwned2) `x` 'q\"").chopped(1);
    CExplorerLauncher launcher;
    const QRect place(0, 0, 400, 300);
    ASSERT_EQ(launcher.Open(folder, &place), CExplorerLauncher::kOpened);
    EXPECT_EQ(argumentsReceived(), QStringList({folder}));
    EXPECT_FALSE(QFileInfo::exists(TestEnv::root() + "/pwned"));
    EXPECT_FALSE(QFileInfo::exists("pwned2"));
    EXPECT_EQ(launcher.Close(), CExplorerLauncher::kNoWindowRecorded) << "no window is looked for here";
}

TEST_F(ExplorerLauncherTest, AFileOrMissingPathOpensTheRoot)
{
    writeFile(TestEnv::root() + "/photo.jpg", "x");
    CExplorerLauncher launcher;
    // The path exists but is not a folder, and "/" is passed in its place instead of an error.
    ASSERT_EQ(launcher.Open(TestEnv::root() + "/photo.jpg"), CExplorerLauncher::kOpened);
    EXPECT_EQ(argumentsReceived(), QStringList({"/"}));
}

TEST(ExplorerLauncher, AProgramThatCannotStartGives100)
{
    CExplorerLauncher::SetFileManager(TestEnv::root() + "/no-such-file-manager");
    CExplorerLauncher launcher;
    EXPECT_EQ(launcher.Open(TestEnv::root()), CExplorerLauncher::kStartFailed);
    // This test has no fixture to restore the setting. An empty program name brings back the
    // default, which the next line checks.
    CExplorerLauncher::SetFileManager({});
    EXPECT_EQ(CExplorerLauncher::FileManagerProgram(), "xdg-open");
}

TEST(ExplorerLauncher, VersionClasses)
{
    // Each row is major version, minor version and expected class. Pairs outside the known list,
    // such as 6.4 and 11.0, give -2 rather than the nearest class.
    const int cases[][3] = {{5, 0, 1}, {5, 1, 2}, {5, 2, 3}, {6, 0, 4}, {6, 1, 5}, {6, 2, 6}, {6, 3, 7}, {10, 0, 8}, {6, 4, -2}, {11, 0, -2}};
    for (const auto& c : cases) EXPECT_EQ(OsVersionClassOf(c[0], c[1]), c[2]) << c[0] << "." << c[1];
    EXPECT_EQ(GetOsVersionClass(), -2);
}

}  // namespace
