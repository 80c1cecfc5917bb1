// The picture side of the detail screen without its host: the preview pane's labels and file
// kinds, the image edits on real JPEG files with EXIF, the brightness dialog and the photo edit
// window.
#include "brightnessdlg.h"
#include "lead.h"
#include "messagebox.h"
#include "numedit.h"
#include "photoeditdlg.h"
#include "photoimageedit.h"
#include "photopreviewlabels.h"
#include "picturetestutil.h"
#include "testenv.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QScrollBar>
#include <gtest/gtest.h>

using namespace picturetest;

namespace {

// Writes a picture of the widget for viewing by eye. The results of mkpath and save are not
// checked, so a screenshot that cannot be written does not fail a test.
void savePictureShot(QWidget& w, const QString& name)
{
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    w.grab().save(QStringLiteral(RZ_SCREENSHOT_DIR "/") + name);
}

// A site photo drawn in code: sky, ground, a survey pole and a board.
QString makeSitePhoto(const QString& path, QSize size, const std::map<std::string, std::string>& tags = {})
{
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(0, 0, size.width(), size.height() / 2, QColor(140, 180, 230));
    // The height minus its half, rather than the half again, covers the last pixel row when the
    // height is odd.
    p.fillRect(0, size.height() / 2, size.width(), size.height() - size.height() / 2, QColor(120, 95, 60));
    // The added 1 keeps the pole visible in images narrower than 40 pixels, where the division
    // gives 0; at 1600 it is 41 wide.
    p.fillRect(size.width() / 3, size.height() / 5, size.width() / 40 + 1, size.height() * 3 / 5, Qt::red);
    p.fillRect(size.width() / 2, size.height() * 3 / 5, size.width() / 4, size.height() / 5, QColor(30, 80, 40));
    p.setPen(Qt::white);
    p.drawText(QRect(size.width() / 2, size.height() * 3 / 5, size.width() / 4, size.height() / 5), Qt::AlignCenter,
               QStringLiteral("No.5 掘削"));
    // The painter has to finish before the image is read for saving.
    p.end();
    saveJpeg(image, path);
    // The tags go into the finished JPEG, so the file must have been saved first.
    if (!tags.empty()) tagExif(path, tags);
    return path;
}

// Answers message boxes from a function for as long as the object lives, so no box waits for a
// user. The destructor clears the script even when an ASSERT leaves the test early. Scopes must
// not be nested, because the inner one would clear the outer one's script.
struct ScriptedMessages {
    explicit ScriptedMessages(std::function<int(const ShownMessage&)> s) { MessageBoxScript::set(std::move(s)); }
    ~ScriptedMessages() { MessageBoxScript::clear(); }
};

TEST(PreviewLabels, PixelCountTypeWordAndFileKind)
{
    // The unit 万 is 10,000 pixels. 2500 x 2000 gives 500 of them. From 10 upwards no decimal is
    // shown, so 400 x 251 = 100,400 reads 10; below that there is one, so 200 x 251 = 50,200 reads
    // 5.0. Exactly 10,000 pixels are still written out in full.
    const struct {
        int w, h;
        const char* text;
    } counts[] = {{2500, 2000, "500 万画素"}, {250, 200, "5.0 万画素"}, {100, 100, "10000 画素"}, {9999, 1, "9999 画素"},
                  {0, 0, "0 画素"},        {400, 251, "10 万画素"}, {200, 251, "5.0 万画素"}};
    for (const auto& c : counts) EXPECT_EQ(CPixelCountLabel::PixelCountText(c.w, c.h), QString::fromUtf8(c.text)) << c.w << "x" << c.h;

    // Several format codes share one word, and a code without a word of its own, such as 7, gives
    // 形式不明.
    const struct {
        int code;
        const char* word;
    } words[] = {{98, "JPEG形式"}, {10, "JPEG形式"}, {3, "TIFF形式"}, {138, "TIFF形式"}, {6, "BMP形式"}, {75, "PNG形式"},
                 {2, "GIF形式"},   {91, "アイコン"}, {92, "カーソル"}, {131, "FAX形式"},  {15, "WMF形式"}, {7, "形式不明"}};
    for (const auto& c : words) EXPECT_EQ(CImageTypeLabel::TypeWordOfFormat(c.code), QString::fromUtf8(c.word)) << c.code;

    // The text comes from the path alone: the extension is matched without regard to case, and an
    // unlisted one such as xlsx is shown in capitals. An empty path means no picture.
    EXPECT_EQ(CImageTypeLabel::TextOfPath({}), QStringLiteral("画像なし"));
    EXPECT_EQ(CImageTypeLabel::TextOfPath(QStringLiteral("/a/b.JPEG")), QStringLiteral("種類  JPEG形式"));
    EXPECT_EQ(CImageTypeLabel::TextOfPath(QStringLiteral("/a/b.fkz")), QStringLiteral("種類  豆図形式"));
    EXPECT_EQ(CImageTypeLabel::TextOfPath(QStringLiteral("/a/b.ole")), QStringLiteral("種類  OLEリンク"));
    EXPECT_EQ(CImageTypeLabel::TextOfPath(QStringLiteral("/a/b.xlsx")), QStringLiteral("種類  XLSX形式"));

    // Only emb.xlsx and emb.ole are created. The workbook counts as an OLE object because an .ole
    // file of the same base name lies beside it, while a.xlsx without one is kFileKindOther. The
    // remaining paths are judged by extension without a file being there.
    const QString dir = TestEnv::makeFolder(QStringLiteral("kinds"));
    QFile(dir + "emb.xlsx").open(QIODevice::WriteOnly);
    QFile(dir + "emb.ole").open(QIODevice::WriteOnly);
    const struct {
        QString path;
        int kind;
    } kinds[] = {{{}, kFileKindNone},
                 {dir + "a.JPG", kFileKindRaster},
                 {dir + "a.tiff", kFileKindRaster},
                 {dir + "a.png", kFileKindRaster},
                 {dir + "a.fkz", kFileKindDrawing},
                 {dir + "a.ole", kFileKindOle},
                 {dir + "emb.xlsx", kFileKindOle},
                 {dir + "a.gif", kFileKindNoEdit},
                 {dir + "a.xlsx", kFileKindOther},
                 {dir + "noext", kFileKindNone}};
    for (const auto& k : kinds) EXPECT_EQ(PhotoFileKindOf(k.path), k.kind) << k.path.toStdString();
    // The extension is passed without its dot and in either case. Program and script types must be
    // refused, and so must an empty extension.
    EXPECT_TRUE(IsDesktopEditableExtension(QStringLiteral("JPG")));
    for (const char* bad : {"exe", "desktop", "sh", "bat", "py", ""})
        EXPECT_FALSE(IsDesktopEditableExtension(QString::fromLatin1(bad))) << bad;
}

TEST(PhotoImageEdit, EditsKeepExifAndResetTheOrientation)
{
    const std::map<std::string, std::string> tags = {{"Exif.Image.Orientation", "6"},
                                                     {"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"},
                                                     {"Exif.Image.Make", "SiteCam"}};
    // Stored 200 x 100 with orientation 6: shown (and edited) 100 x 200.
    const QString rotated = makeJpeg(TestEnv::root() + "/r.jpg", {200, 100}, tags);
    // Angles are in hundredths of a degree, positive to the right: 9000 is a quarter turn
    // clockwise. The return value is 1 on success and 0 on failure.
    ASSERT_EQ(CPhotoImageEdit::RotateFile(rotated, 9000), 1);
    // QImage does not apply the EXIF orientation when it loads by path, so size and pixels here
    // are those stored in the file.
    QImage r(rotated);
    EXPECT_EQ(r.size(), QSize(200, 100)) << "upright 100 x 200 turned right";
    auto exif = readExif(rotated);
    // The pixels themselves are upright now. If the tag stayed at 6, a viewer that honours it
    // would turn the picture once more.
    EXPECT_EQ(exif["Exif.Image.Orientation"], "1");
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"], "2024:05:06 07:08:09");
    EXPECT_EQ(exif["Exif.Image.Make"], "SiteCam");
    // Stored red top-left; orientation 6 shows it top-right; a right turn puts it bottom-right.
    EXPECT_TRUE(near(r.pixel(190, 90), Qt::red)) << QColor(r.pixel(190, 90)).name().toStdString();

    const QString cropped = makeJpeg(TestEnv::root() + "/c.jpg", {200, 100}, {{"Exif.Image.Make", "SiteCam"}});
    // The rectangle is left, top, width and height, here the top right quarter of 200 x 100, which
    // is the green one.
    ASSERT_EQ(CPhotoImageEdit::CropFile(cropped, QRect(100, 0, 100, 50)), 1);
    EXPECT_EQ(QImage(cropped).size(), QSize(100, 50));
    EXPECT_TRUE(near(QImage(cropped).pixel(50, 25), Qt::green));
    EXPECT_EQ(readExif(cropped)["Exif.Image.Make"], "SiteCam");

    const QString adjusted = TestEnv::root() + "/a.jpg";
    // An even grey loses little in JPEG compression, so one pixel in the middle can stand for the
    // whole adjustment.
    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(qRgb(100, 100, 100));
    saveJpeg(grey, adjusted);
    tagExif(adjusted, {{"Exif.Image.Make", "SiteCam"}});
    // The arguments are brightness, contrast and gamma, with gamma in hundredths, so 100 changes
    // nothing. Brightness is a percentage of 255: 20 gives 51, and 100 becomes 151. The tolerance
    // of 3 covers the JPEG loss.
    ASSERT_EQ(CPhotoImageEdit::AdjustFile(adjusted, 20, 0, 100), 1);
    EXPECT_NEAR(qRed(QImage(adjusted).pixel(32, 32)), 151, 3) << "brightness 20 adds 51";
    EXPECT_EQ(readExif(adjusted)["Exif.Image.Make"], "SiteCam");
    // Gamma 2.00 takes the square root of the scaled value: 255 x sqrt(100 / 255) is 159.7,
    // rounded to 160.
    EXPECT_EQ(CLead::AdjustedValue(100, 0, 0, 200), 160) << "gamma 2.00 brightens the middle";
}

TEST(PhotoImageEdit, AFileThatCannotBeWrittenIsLeftAsItWas)
{
    const QString path = makeJpeg(TestEnv::root() + "/ro.jpg", {80, 60}, {{"Exif.Image.Make", "SiteCam"}});
    // The whole file is compared byte for byte, so a rewrite with the same picture or a change to
    // the EXIF data would show as well.
    const QByteArray before = readFile(path);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup);
    EXPECT_EQ(CPhotoImageEdit::RotateFile(path, -9000), 0);
    EXPECT_EQ(CPhotoImageEdit::AdjustFile(path, 10, 10, 120), 0);
    EXPECT_EQ(CPhotoImageEdit::CropFile(path, QRect(0, 0, 10, 10)), 0);
    EXPECT_EQ(readFile(path), before);
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    EXPECT_EQ(CPhotoImageEdit::RotateFile(TestEnv::root() + "/missing.jpg", 9000), 0);
    // The file exists but cannot be decoded. The edit has to give up before it writes anything, or
    // the original content would be gone.
    writeFile(TestEnv::root() + "/broken.jpg", "not a picture");
    EXPECT_EQ(CPhotoImageEdit::RotateFile(TestEnv::root() + "/broken.jpg", 9000), 0);
    EXPECT_EQ(readFile(TestEnv::root() + "/broken.jpg"), QByteArray("not a picture"));
}

TEST(BrightnessDialog, FieldsBarsAndConfirmation)
{
    CBrightnessDlg dlg(quadrants({320, 240}), nullptr);
    // Each value is checked on its own: 150 and 600 are dropped and the defaults 0 and 1.00 stay,
    // while the contrast of -20 is taken.
    dlg.SetValues(150, -20, 600);  // brightness and gamma out of range: ignored
    dlg.show();
    EXPECT_EQ(dlg.brightnessEdit()->text(), QStringLiteral("0"));
    EXPECT_EQ(dlg.contrastEdit()->text(), QStringLiteral("-20"));
    EXPECT_EQ(dlg.gammaEdit()->text(), QStringLiteral("1.00"));
    EXPECT_EQ(dlg.contrastBar()->value(), -20);
    // The preview control takes brightness and contrast in tenths, so -20 becomes -200 and 100
    // becomes 1000. Gamma is passed on in hundredths as it is.
    EXPECT_EQ(dlg.preview()->GetPropAC(), -200);

    // A typed value out of range is pulled to the nearest limit, unlike one given to SetValues,
    // which is ignored. setText is followed by the handler because the tests drive the handlers
    // directly.
    dlg.brightnessEdit()->setText(QStringLiteral("150"));
    dlg.OnBrightnessChanged();
    EXPECT_EQ(dlg.brightnessEdit()->text(), QStringLiteral("100"));
    EXPECT_EQ(dlg.brightnessBar()->value(), 100);
    EXPECT_EQ(dlg.preview()->GetPropAE(), 1000);

    // "0." is left in the field and counts as 1.00, so that typing can go on to 0.5. "0.00" is
    // raised to the lowest gamma 0.01 and "7" lowered to 5.00. "1.5" is valid and keeps the text
    // as typed instead of becoming 1.50.
    const struct {
        const char* typed;
        const char* shown;
        int gamma;
    } gammas[] = {{"0.", "0.", 100}, {"0.00", "0.01", 1}, {"7", "5.00", 500}, {"1.5", "1.5", 150}};
    for (const auto& g : gammas) {
        dlg.gammaEdit()->setText(QString::fromLatin1(g.typed));
        dlg.OnGammaChanged();
        EXPECT_EQ(dlg.gammaEdit()->text(), QString::fromLatin1(g.shown)) << g.typed;
        EXPECT_EQ(dlg.preview()->GetPropAD(), g.gamma) << g.typed;
    }
    // The gamma bar counts in hundredths, so position 500 is 5.00; position 0 is raised to 0.01.
    dlg.OnHScroll(CBrightnessDlg::SB_THUMBTRACK, 0, dlg.gammaBar());
    EXPECT_EQ(dlg.gammaEdit()->text(), QStringLiteral("0.01"));
    dlg.OnHScroll(CBrightnessDlg::SB_THUMBTRACK, 500, dlg.gammaBar());
    EXPECT_EQ(dlg.gammaEdit()->text(), QStringLiteral("5.00"));
    dlg.OnHScroll(CBrightnessDlg::SB_THUMBPOSITION, 250, dlg.gammaBar());
    EXPECT_EQ(dlg.gammaEdit()->text(), QStringLiteral("5.00")) << "the end of a drag changes nothing";
    // A page step is 10, from -20 to -30. The position argument plays no part in line and page
    // steps, which start from the current value.
    dlg.OnHScroll(CBrightnessDlg::SB_PAGELEFT, 0, dlg.contrastBar());
    EXPECT_EQ(dlg.contrastEdit()->text(), QStringLiteral("-30"));
    dlg.OnHScroll(CBrightnessDlg::SB_LINERIGHT, 0, dlg.brightnessBar());
    EXPECT_EQ(dlg.brightnessEdit()->text(), QStringLiteral("100")) << "kept within -100..100";
    dlg.OnHScroll(CBrightnessDlg::SB_THUMBTRACK, 130, dlg.gammaBar());
    savePictureShot(dlg, QStringLiteral("brightnessdlg.png"));

    {
        ScriptedMessages answers([](const ShownMessage&) { return IDCANCEL; });
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible()) << "Cancel in the confirmation keeps the dialog";
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("明るさを変更します。よろしいですか？"));
    }
    {
        ScriptedMessages answers([](const ShownMessage&) { return IDOK; });
        // A plain 0 can stand in the field while typing and is refused only on accept. The script
        // would answer OK to a confirmation too, so the gamma message being the last one shows
        // that no confirmation followed it.
        dlg.gammaEdit()->setText(QStringLiteral("0"));
        dlg.OnGammaChanged();
        dlg.accept();
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("ガンマ値が不正です。"));
        dlg.gammaEdit()->setText(QStringLiteral("1.30"));
        dlg.OnGammaChanged();
        dlg.accept();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
    int b = 0, c = 0, g = 0;
    // The three values gather the steps above: brightness held at 100, contrast after one page
    // step, and the gamma typed last, 1.30 as 130.
    dlg.GetValues(&b, &c, &g);
    EXPECT_EQ(b, 100);
    EXPECT_EQ(c, -30);
    EXPECT_EQ(g, 130);
}

// Replaces the step that would run the brightness dialog modally. It puts the value into the real
// dialog and reports Accepted, so the rest of AdjustBrightness runs as it does for a user. Set
// brightness before calling AdjustBrightness.
class ScriptedEditDlg : public CPhotoEditDlg {
public:
    using CPhotoEditDlg::CPhotoEditDlg;
    int brightness = 0;

protected:
    int RunBrightnessDialog(CBrightnessDlg& dlg) override
    {
        dlg.SetValues(brightness, 0, 100);
        return QDialog::Accepted;
    }
};

TEST(PhotoEditWindow, ZoomStepsAndTheLSizeRatio)
{
    // The columns are the current factor, whether the picture is fitted, the scale it is really
    // shown at, the direction and the expected result. When fitted, the step starts from the shown
    // scale: 0.37 goes in to 0.5 and out to 0.25, whatever the factor says. A scale lying exactly
    // on a step moves to the next one, 0.25 to 0.5. Results stay between 0.1 and 4.0.
    const struct {
        float factor;
        bool fitted;
        float p;
        bool in;
        float expected;
    } steps[] = {{1.0f, true, 0.37f, true, 0.5f},  {1.0f, true, 0.37f, false, 0.25f}, {1.0f, false, 1.0f, true, 1.25f},
                 {4.0f, false, 4.0f, true, 4.0f},  {0.1f, false, 0.1f, false, 0.1f},  {1.0f, true, 0.05f, true, 0.1f},
                 {1.0f, true, 6.0f, false, 4.0f}, {2.0f, false, 2.0f, false, 1.5f}, {0.25f, true, 0.25f, true, 0.5f}};
    for (const auto& s : steps)
        EXPECT_FLOAT_EQ(CPhotoEditDlg::NextZoomFactor(s.factor, s.fitted, s.p, s.in), s.expected)
            << s.factor << " " << s.fitted << " " << s.p << " " << s.in;

    const QRectF bounds(0, 0, 1000, 1000);
    // The drag is 254 wide and 40 high. The width decides, and the height follows from the ratio:
    // 254 x 89 / 127 = 178.
    const QRectF l = CPhotoEditDlg::LSizeRect({10, 10}, {264, 50}, bounds);
    EXPECT_NEAR(l.width(), 254, 0.01);
    EXPECT_NEAR(l.height(), 178, 0.01) << "127 : 89";
    const QRectF tall = CPhotoEditDlg::LSizeRect({500, 500}, {480, 300}, bounds);
    EXPECT_NEAR(tall.width() / tall.height(), 127.0 / 89.0, 1e-4);
    EXPECT_NEAR(tall.bottom(), 500, 1e-6) << "grows from the anchor towards the mouse";
    // Only 100 units are left to the right of and below the anchor. The rectangle must shrink as a
    // whole to keep its ratio, to at most 100 x 70.1, rather than be cut off on one side.
    const QRectF clipped = CPhotoEditDlg::LSizeRect({900, 900}, {1200, 950}, bounds);
    EXPECT_LE(clipped.right(), 1000.0001);
    EXPECT_LE(clipped.bottom(), 1000.0001);
    EXPECT_NEAR(clipped.width() / clipped.height(), 127.0 / 89.0, 1e-4);
}

TEST(PhotoEditWindow, ZoomRotateCutAndSaveOverThePhoto)
{
    const QString path = makeSitePhoto(TestEnv::root() + "/photo.jpg", {1600, 1200},
                                       {{"Exif.Photo.DateTimeOriginal", "2024:05:06 07:08:09"}, {"Exif.Image.Make", "SiteCam"}});
    // The flag says whether the screen shows drawings instead of photos; false here, so saving
    // goes over the photo file itself.
    ScriptedEditDlg dlg(path, false, 7, 1);
    dlg.resize(1000, 760);
    dlg.show();
    ASSERT_TRUE(dlg.InitDialog());
    EXPECT_TRUE(dlg.isFitted());
    EXPECT_FALSE(dlg.button(1172)->isEnabled()) << "CUT waits for a selection";
    EXPECT_FALSE(dlg.button(1183)->isEnabled()) << "参考図 needs the detail screen";
    // The scale is in percent. A 1600 x 1200 photo cannot fit a 1000 x 760 window at full size, so
    // it must be below 100.
    const float fitted = dlg.imageView()->GetProp9B();
    EXPECT_LT(fitted, 100.0f);

    dlg.ZoomIn();
    EXPECT_FALSE(dlg.isFitted());
    // The expected step is computed from the measured scale, because the fitted scale depends on
    // the window's layout and is not a fixed number.
    const float first = CPhotoEditDlg::NextZoomFactor(1.0f, true, fitted / 100.0f, true);
    EXPECT_GT(first, fitted / 100.0f);
    EXPECT_FLOAT_EQ(dlg.zoomFactor(), first) << "from the fitted display to the next table step";
    EXPECT_EQ(dlg.statusText(), QString::asprintf("倍率 %d %%", int(first * 100)));
    // More steps than the table needs: the factor must stop at 4.0, and the zoom-in button and
    // menu action are then disabled. The loop below does the same down to 0.1.
    for (int i = 0; i < 8; ++i) dlg.ZoomIn();
    EXPECT_FLOAT_EQ(dlg.zoomFactor(), 4.0f);
    EXPECT_FALSE(dlg.button(1184)->isEnabled());
    EXPECT_FALSE(dlg.action(32922)->isEnabled());
    for (int i = 0; i < 9; ++i) dlg.ZoomOut();
    EXPECT_FLOAT_EQ(dlg.zoomFactor(), 0.1f);
    EXPECT_FALSE(dlg.button(1169)->isEnabled());

    // A left click zooms in at the clicked point, a right click out.
    dlg.ToggleFit();
    ASSERT_TRUE(dlg.isFitted());
    // Press and release at the same point make a click; a drag would make a selection instead.
    dlg.OnMouseDown(Qt::LeftButton, 300, 300);
    dlg.OnMouseUp(Qt::LeftButton, 300, 300);
    EXPECT_GT(dlg.zoomFactor(), fitted / 100.0f);
    const float afterClick = dlg.zoomFactor();
    dlg.OnMouseDown(Qt::RightButton, 300, 300);
    dlg.OnMouseUp(Qt::RightButton, 300, 300);
    EXPECT_LT(dlg.zoomFactor(), afterClick);

    // Four left turns bring the angle back to 0, yet the window still counts as modified: the flag
    // records that an edit was made and is not worked out from the angle.
    for (int i = 0; i < 4; ++i) dlg.RotateLeft();
    EXPECT_EQ(dlg.rotationAngle(), 0);
    EXPECT_TRUE(dlg.isModified());
    dlg.RotateRight();
    EXPECT_EQ(dlg.rotationAngle(), 9000);
    // The quarter turn swaps the sides, so the 1600 x 1200 photo is now 1200 wide.
    EXPECT_EQ(dlg.imageView()->GetBitmapWidth(), 1200.0f);

    // An L-size selection, then CUT.
    dlg.ToggleFit();
    // ToggleFit switches whichever way the display stands, so a second call may be needed to be
    // sure of the fitted view before the drag is measured.
    if (!dlg.isFitted()) dlg.ToggleFit();
    dlg.SetSelectionKind(true);
    CLead* v = dlg.imageView();
    // Mouse positions are in view coordinates, so the drag starts 20 inside the top left corner of
    // the displayed picture, not of the window.
    const float x0 = v->GetDstLeft() + 20, y0 = v->GetDstTop() + 20;
    dlg.OnMouseDown(Qt::LeftButton, x0, y0);
    dlg.OnMouseMove(Qt::LeftButton, x0 + 254, y0 + 40);
    dlg.OnMouseUp(Qt::LeftButton, x0 + 254, y0 + 40);
    ASSERT_TRUE(dlg.hasSelection());
    EXPECT_TRUE(dlg.button(1172)->isEnabled());
    EXPECT_NEAR(dlg.selection().width() / dlg.selection().height(), 127.0 / 89.0, 0.01);
    savePictureShot(dlg, QStringLiteral("photoeditdlg_selection.png"));
    // Taken before Cut, which drops the selection. selection() is in picture pixels, not screen
    // pixels, so its size can be compared with the bitmap after the cut; 1.5 allows for rounding
    // to whole pixels.
    const QSizeF cutSize = dlg.selection().size();
    {
        ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
        dlg.Cut();
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("選択した範囲を切り取ります。よろしいですか？"));
    }
    EXPECT_TRUE(dlg.wasCut());
    EXPECT_FALSE(dlg.hasSelection());
    EXPECT_NEAR(dlg.imageView()->GetBitmapWidth(), cutSize.width(), 1.5);
    EXPECT_NEAR(dlg.imageView()->GetBitmapHeight(), cutSize.height(), 1.5);

    dlg.brightness = 30;
    dlg.AdjustBrightness();
    int b = 0;
    // Null may be passed for the values that are not wanted.
    dlg.GetAdjustments(&b, nullptr, nullptr);
    EXPECT_EQ(b, 30);
    EXPECT_EQ(dlg.imageView()->GetPropAE(), 300);
    savePictureShot(dlg, QStringLiteral("photoeditdlg.png"));

    {
        ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
        EXPECT_TRUE(dlg.CloseWindow());
        EXPECT_EQ(MessageBoxScript::shown().back().text, QStringLiteral("上書き保存します。よろしいですか？"));
    }
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // Reading the file again shows that the cut reached the disk and not only the view.
    const QImage saved(path);
    EXPECT_NEAR(saved.width(), cutSize.width(), 1.5);
    auto exif = readExif(path);
    EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"], "2024:05:06 07:08:09") << "EXIF kept after a cut";
    EXPECT_EQ(exif["Exif.Image.Make"], "SiteCam");
}

TEST(PhotoEditWindow, CloseWithoutChangesAndAFailedSave)
{
    const QString path = makeSitePhoto(TestEnv::root() + "/p.jpg", {640, 480});
    {
        CPhotoEditDlg dlg(path, false, 1, 1);
        ASSERT_TRUE(dlg.InitDialog());
        // Zooming changes only the display, so it must not lead to a question about saving. The
        // script would answer Yes, but the empty list proves that nothing was shown.
        dlg.ZoomIn();
        ScriptedMessages any([](const ShownMessage&) { return IDYES; });
        EXPECT_TRUE(dlg.CloseWindow());
        EXPECT_TRUE(MessageBoxScript::shown().isEmpty()) << "nothing changed: nothing asked";
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    {
        const QByteArray before = readFile(path);
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        CPhotoEditDlg dlg(path, false, 1, 1);
        ASSERT_TRUE(dlg.InitDialog());
        // The turn makes the window modified; without it CloseWindow would not try to save, and
        // the read-only file would never matter.
        dlg.RotateRight();
        ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
        EXPECT_FALSE(dlg.CloseWindow()) << "a failed save keeps the window open";
        EXPECT_NE(dlg.result(), QDialog::Accepted);
        // The mask leaves only the icon bits, so the check does not depend on which buttons the
        // box has.
        EXPECT_EQ(MessageBoxScript::shown().back().flags & MB_ICONMASK, unsigned(MB_ICONERROR));
        EXPECT_EQ(readFile(path), before);
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    {
        CPhotoEditDlg dlg(TestEnv::root() + "/gone.jpg", false, 1, 1);
        ScriptedMessages ok([](const ShownMessage&) { return IDOK; });
        // A photo that cannot be loaded makes InitDialog return false after a message that names
        // the file.
        EXPECT_FALSE(dlg.InitDialog());
        EXPECT_TRUE(MessageBoxScript::shown().back().text.contains(QStringLiteral("gone.jpg")));
    }
}

TEST(PhotoEditWindow, SaveAsReferenceDrawing)
{
    const QString path = makeSitePhoto(TestEnv::root() + "/p.jpg", {640, 480}, {{"Exif.Image.Make", "SiteCam"}});
    CPhotoEditDlg dlg(path, false, 3, 2);
    QString handed;
    QSize handedSize;
    std::string make;
    // Runs inside SaveAsDrawing. The file exists only until that call ends, so its size and EXIF
    // data have to be read here and not after it.
    dlg.SetDrawingHandler([&](const QString& file) {
        handed = file;
        handedSize = QImage(file).size();
        make = readExif(file)["Exif.Image.Make"];
        return 1;
    });
    ASSERT_TRUE(dlg.InitDialog());
    EXPECT_TRUE(dlg.button(1183)->isEnabled());
    dlg.RotateRight();
    {
        ScriptedMessages yes([](const ShownMessage&) { return IDYES; });
        dlg.SaveAsDrawing();
    }
    EXPECT_TRUE(handed.endsWith(QStringLiteral("/SubFile.jpg")));
    EXPECT_EQ(handedSize, QSize(480, 640));
    EXPECT_EQ(make, "SiteCam");
    EXPECT_FALSE(QFile::exists(handed)) << "the window's file is removed after the hand-over";
    EXPECT_EQ(dlg.photoCount(), 3);
    // Once the handler has returned 1, the work counts as saved, so the window no longer reports
    // changes although the photo was not written.
    EXPECT_FALSE(dlg.isModified());
    EXPECT_EQ(QImage(path).size(), QSize(640, 480)) << "the photo itself is untouched";

    CPhotoEditDlg drawings(path, true, 3, 2);
    // The handler is set here too, so the disabled button comes from the drawings flag alone.
    drawings.SetDrawingHandler([](const QString&) { return 1; });
    ASSERT_TRUE(drawings.InitDialog());
    EXPECT_FALSE(drawings.button(1183)->isEnabled()) << "not while the screen shows drawings";
}

}  // namespace
