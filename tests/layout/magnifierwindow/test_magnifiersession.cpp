// Sessions as a user has them: the header's fixed pictures placed, pasted and deleted with OK
// and with ｷｬﾝｾﾙ (files checked on disk), and the layout editor's ﾌﾚｰﾑ拡大 with the magnifier
// worked by the mouse, then OK or ｷｬﾝｾﾙ.
#include "editingfixture.h"
#include "frmsheetedit.h"
#include "largepicturefixture.h"
#include "magnifierwindowfixture.h"
#include "picturebounds.h"

#include <QImage>
#include <QTest>

#include <sys/resource.h>

using namespace magnifier;

namespace {
QString stpic() { return TestEnv::programFolder() + QStringLiteral("/User/STPIC/"); }
QString logo(QColor colour)
{
    const QString path = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("logo.bmp");
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "BMP");
    return path;
}
QByteArray contents(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A header with one fixed picture (file SPH00301.bmp) in a 4800 x 1440 twips frame.
std::unique_ptr<frmFrameMagnify> header()
{
    QDir().mkpath(stpic());
    QImage kept(40, 30, QImage::Format_RGB32);
    kept.fill(Qt::blue);
    kept.save(stpic() + QStringLiteral("SPH00301.bmp"), "BMP");
    auto m = std::make_unique<frmFrameMagnify>();
    m->setEditMode(1);
    m->setGroupNo(3);
    m->FrameInfo({480, 480, 9600, 2880}, 1);
    m->FixedPicInfo(1, {{480, 480, 960, 960}, 1, QStringLiteral("\\STPIC\\SPH00301.bmp"), QStringLiteral("/gone/kept.bmp")}, 1);
    return m;
}

// Places a fixed picture by mouse, pastes a copy of the first one and deletes the first one.
void editPictures(frmFrameMagnify& m, const QString& file)
{
    MagnifierMouse mouse{m};
    frmFrameMagnify::SetImageDialogRunner([file](QString& name, QWidget*) {
        name = file;
        return 1;
    });
    m.action(QStringLiteral("tlbSetFixPic"))->trigger();
    mouse.drag(100, 10, 150, 40);
    ASSERT_EQ(m.FixedPicCnt(), 2);
    mouse.drag(20, 20, 20, 20);
    ASSERT_EQ(m.model().SelKind, KindFixedPic);
    m.action(QStringLiteral("mnuE_Copy"))->trigger();
    m.action(QStringLiteral("mnuE_Past"))->trigger();
    ASSERT_EQ(m.FixedPicCnt(), 3);
    m.action(QStringLiteral("mnuE_Del"))->trigger();
    ASSERT_EQ(m.FixedPicCnt(), 2);
}
}  // namespace

struct MagnifierSession : ::testing::Test {
    void SetUp() override { SetRounding(false, QStringLiteral("0"), QStringLiteral("0")); }
    void TearDown() override
    {
        frmFrameMagnify::SetImageDialogRunner({});
        layoutdialogs::SetModalRunner({});
    }
};

// A picture cut short is not placed: the message names the file and says so; nothing is copied.
TEST_F(MagnifierSession, APictureCutShortIsNotPlaced)
{
    const QString whole = logo(Qt::green), cut = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("cut.bmp");
    {
        const QByteArray bytes = contents(whole);
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
    }
    auto m = header();
    m->show();
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    MagnifierMouse mouse{*m};
    frmFrameMagnify::SetImageDialogRunner([cut](QString& name, QWidget*) {
        name = cut;
        return 1;
    });
    m->action(QStringLiteral("tlbSetFixPic"))->trigger();
    mouse.drag(100, 10, 150, 40);
    EXPECT_EQ(m->FixedPicCnt(), 1);
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{QStringLiteral("画像ファイルを読み込めません。\r\n") + cut + QStringLiteral("\r\nファイルが途中で切れています。")});
    EXPECT_FALSE(QFileInfo::exists(stpic() + QStringLiteral("SPH00302.bmp")));
}

TEST_F(MagnifierSession, HeaderPicturesWithOkAndCancel)
{
    for (const bool confirm : {true, false}) {
        QDir(stpic()).removeRecursively();
        auto m = header();
        ShowMagnifier(*m);
        EXPECT_TRUE(m->action(QStringLiteral("tlbSetFixPic"))->isVisible());
        EXPECT_FALSE(m->action(QStringLiteral("tlbSetPic"))->isVisible());
        EXPECT_FALSE(m->action(QStringLiteral("mnuE_TextEdit"))->isVisible());
        const QByteArray kept = contents(stpic() + QStringLiteral("SPH00301.bmp"));
        const QString file = logo(Qt::red);
        editPictures(*m, file);
        EXPECT_EQ(m->model().FixedPics[1].sPath, QStringLiteral("/STPIC/SPH00302.bmp"));
        EXPECT_EQ(m->model().FixedPics[1].iPicIndex, 2);
        EXPECT_EQ(m->model().FixedPics[2].sPath, QStringLiteral("/STPIC/SPH00303.bmp")) << "the paste copies the picture's file";
        EXPECT_FALSE(QFile::exists(stpic() + QStringLiteral("SPH00301.bmp"))) << "deleted";
        // The placed picture shows its red image, stretched to its box.
        const QImage shot = MagnifierShot(*m, confirm ? QStringLiteral("magnifier_header_pictures.png") : QStringLiteral("magnifier_header_cancel.png"));
        EXPECT_FALSE(shot.isNull());
        EXPECT_GT(CountColour(*m, 102, 12, 36, 26, QColor(255, 0, 0), 30), 200);
        // The keypad 0 gives the selected picture its image's ratio (400 x 300).
        MagnifierMouse{*m}.drag(120, 25, 120, 25);
        QTest::keyClick(m->picture(), Qt::Key_0, Qt::KeypadModifier);
        EXPECT_NEAR(m->model().FixedPics[1].fWidth / m->model().FixedPics[1].fHeight, 4.0 / 3, 1e-4);
        EXPECT_LT(m->model().FixedPics[1].fWidth, 45) << "narrower than drawn";
        if (confirm) {
            m->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            EXPECT_EQ(m->Status(), 1);
            MagnifyFixedPic f;
            ASSERT_EQ(m->FixedPicInfo(1, f), 2);
            EXPECT_NEAR(f.rect.left, 100, 0.01) << "model units of 48 twips";
            m.reset();
            EXPECT_TRUE(QFile::exists(stpic() + QStringLiteral("SPH00302.bmp")));
            EXPECT_TRUE(QFile::exists(stpic() + QStringLiteral("SPH00303.bmp")));
            EXPECT_FALSE(QFile::exists(stpic() + QStringLiteral("SPH00301.bmp")));
        } else {
            m->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            EXPECT_EQ(m->Status(), 2);
            m.reset();
            EXPECT_EQ(contents(stpic() + QStringLiteral("SPH00301.bmp")), kept) << "the header keeps its picture file";
            EXPECT_FALSE(QFile::exists(stpic() + QStringLiteral("SPH00302.bmp")));
            EXPECT_FALSE(QFile::exists(stpic() + QStringLiteral("SPH00303.bmp")));
        }
    }
}

// A header picture of a few hundred KB holding 16384 x 16384 pixels, with the program's own
// picture limits: the magnifier shows it at once, decoded within a bound (a whole decode takes a
// gigabyte).
TEST_F(MagnifierSession, AHugeHeaderPictureIsShownDecodedWithinABound)
{
    AllowLargePictures();
    QDir(stpic()).removeRecursively();
    QDir().mkpath(stpic());
    const QString huge = largepicture::quadrantsPng(QSize(16384, 16384));
    ASSERT_LT(QFileInfo(huge).size(), 4 * 1024 * 1024);
    ASSERT_TRUE(QFile::copy(huge, stpic() + QStringLiteral("SPH00301.png")));
    auto m = std::make_unique<frmFrameMagnify>();
    m->setEditMode(1);
    m->setGroupNo(3);
    m->FrameInfo({480, 480, 9600, 2880}, 1);
    m->FixedPicInfo(1, {{480, 480, 1920, 1920}, 1, QStringLiteral("\\STPIC\\SPH00301.png"), QStringLiteral("/gone/huge.png")}, 1);
    ShowMagnifier(*m);
    MagnifierShot(*m, QStringLiteral("magnifier_huge_header_picture.png"));
    // Its quadrants in its box (model units of 48 twips: 10, 10, 40, 40): red at the top left.
    EXPECT_GT(CountColour(*m, 12, 12, 16, 16, QColor(255, 0, 0), 30), 100);
    rusage use{};
    ASSERT_EQ(::getrusage(RUSAGE_SELF, &use), 0);
    EXPECT_LT(use.ru_maxrss, 600 * 1024) << "kilobytes at the most";
    m->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
}

TEST_F(MagnifierSession, CloseBoxTakesThePicturesBackToo)
{
    QDir(stpic()).removeRecursively();
    auto m = header();
    ShowMagnifier(*m);
    editPictures(*m, logo(Qt::green));
    m->close();
    EXPECT_EQ(m->Status(), 2);
    m.reset();
    EXPECT_TRUE(QFile::exists(stpic() + QStringLiteral("SPH00301.bmp")));
    EXPECT_EQ(QDir(stpic()).entryList(QDir::Files).size(), 1);
}

using EditorMagnifier = Editing;

TEST_F(EditorMagnifier, FrameMagnifyCommandWithOkAndCancel)
{
    SetRounding(true, QStringLiteral("0"), QStringLiteral("0"));
    userLayout(150, [](EditLayout& e) { shrinkContents(e, 0.5); });
    for (const bool confirm : {false, true}) {
        auto f = open(indexOf(150), QStringLiteral("x"));
        const int pictures = f->elements().pictureCount, boxes = f->elements().textBoxCount;
        ASSERT_LT(pictures, 10);
        int seen = 0;
        layoutdialogs::SetModalRunner([&](QDialog& d) {
            if (auto* rows = qobject_cast<frmTextLine*>(&d)) {
                rows->ok();
                return;
            }
            auto& m = dynamic_cast<frmFrameMagnify&>(d);
            ++seen;
            ShowMagnifier(m);
            EXPECT_EQ(m.PictureCnt(), pictures);
            // A new picture slot and a new text box in the lower right corner of the frame.
            const MagnifyRect fr = m.frame();
            MagnifierMouse mouse{m};
            m.action(QStringLiteral("mnuE_Pic"))->trigger();
            mouse.drag(fr.width - 25, fr.height - 30, fr.width - 2, fr.height - 18);
            m.action(QStringLiteral("mnuE_Text"))->trigger();
            mouse.drag(fr.width - 25, fr.height - 15, fr.width - 2, fr.height - 5);
            EXPECT_EQ(m.PictureCnt(), pictures + 1);
            EXPECT_EQ(m.TextCnt(), boxes + 1);
            MagnifierShot(m, confirm ? QStringLiteral("magnifier_from_editor.png") : QStringLiteral("magnifier_from_editor_cancel.png"));
            m.findChild<QPushButton*>(confirm ? QStringLiteral("cmdOK") : QStringLiteral("cmdCancel"))->click();
        });
        f->action(QStringLiteral("mnuE_FraMagnify"))->trigger();
        EXPECT_EQ(seen, 1);
        EXPECT_EQ(f->elements().pictureCount, confirm ? pictures + 1 : pictures);
        EXPECT_EQ(f->elements().textBoxCount, confirm ? boxes + 1 : boxes);
        if (confirm) {
            const QImage image = shot(*f, QStringLiteral("layout_editor_after_magnifier_ok.png"));
            EXPECT_FALSE(image.isNull());
        }
    }
}

// The template's frame, 175 mm wide, reaches the magnifier as 175 mm (not 174.988 mm from the
// display twips), so a table there may be as wide as the frame (表設定 offers 175, not 174).
TEST_F(EditorMagnifier, FrameReachesTheMagnifierInWholeMillimetres)
{
    SetRounding(true, QStringLiteral("0"), QStringLiteral("0"));
    userLayout(151, [](EditLayout& e) {
        shrinkContents(e, 0.5);
        ASSERT_NEAR(e.frames[0].width, 175, 0.02);
    });
    auto f = open(indexOf(151), QStringLiteral("x"));
    float width = 0, left = -1;
    double offered = 0;
    layoutdialogs::SetModalRunner([&](QDialog& d) {
        if (auto* sheet = qobject_cast<frmSheetEdit*>(&d)) {
            offered = sheet->SheetWidth_Max();
            sheet->hide();
            return;
        }
        if (auto* rows = qobject_cast<frmTextLine*>(&d)) {
            rows->ok();
            return;
        }
        auto& m = dynamic_cast<frmFrameMagnify&>(d);
        ShowMagnifier(m);
        width = m.frame().width;
        // A table drawn from the frame's left edge, then its settings.
        MagnifierMouse mouse{m};
        m.action(QStringLiteral("mnuE_Sheet"))->trigger();
        mouse.drag(0, m.frame().height - 20, 40, m.frame().height - 5);
        ASSERT_EQ(m.SheetCnt(), 1);
        left = m.model().Sheets[1].fLeft;
        mouse.drag(20, m.frame().height - 12, 20, m.frame().height - 12);
        ASSERT_EQ(m.model().SelKind, magnifier::KindSheet);
        m.action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        m.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
    });
    f->action(QStringLiteral("mnuE_FraMagnify"))->trigger();
    EXPECT_FLOAT_EQ(width, 175);
    ASSERT_GE(left, 0);
    EXPECT_EQ(offered, std::trunc(175 - left)) << "the room from the table's left edge to the frame's right edge";
}
