// The header library read for the editor (system headers from the template library, then user
// headers), the layout's header copy made from a library header with its fixed pictures, and the
// picture-slot ratio rows a save writes.
#include "headerlibraryfixture.h"
#include "editingfixture.h"

#include "frmlayoutmake.h"
#include "layoutheaderlibrary.h"
#include "shotcheck.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>
#include <QGraphicsView>
#include <QImage>

using namespace layoutedit;

namespace {

using Library = HeaderLibraryRun;

}  // namespace

// System headers come first, then user headers; each keeps its own elements, rows add up to
// the table's height, the line style is turned into the editor's, and titles are cut at a NUL.
TEST_F(Library, SystemThenUserHeadersWithTheirElements)
{
    const QString user = userFile();
    header(user, 1, QStringLiteral("ユーザー"), 0, 0, 180, 20);
    table(user, 1, 1, 10, 2, 60, 14, 20, 4);
    row(user, 1, 1, 1, 6, QStringLiteral("  工種") + QChar(0) + QStringLiteral("残り"));
    row(user, 1, 1, 2, 6.5, QStringLiteral("測点"));
    table(user, 1, 2, 70, 2, 120, 14, 15, QVariant());
    header(templateFile(), 30001, QStringLiteral("標準A"), 0, 0, 180, 15);
    header(templateFile(), 30002, QStringLiteral("標準B"), 0, 0, 180, 15);
    text(templateFile(), 30002, 1, QStringLiteral("工事写真"), 0, 0, 50, 10);

    openLibraries();
    QStringList problems;
    const HeaderLibrary lib = ReadHeaderLibrary(&problems);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('|')).toStdString();
    const auto entries = HeaderContentEntries(lib);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("標準A"));
    EXPECT_EQ(entries[0].code, 30101);
    EXPECT_EQ(entries[1].code, 30102);
    EXPECT_EQ(entries[2].name, QStringLiteral("ユーザー"));
    EXPECT_EQ(entries[2].code, 101);

    ASSERT_EQ(lib.tables.size(), 2u);
    const LibraryTableRecord& t = lib.tables[0];
    EXPECT_DOUBLE_EQ(t.height, 12.5);  // stored 12, rows 6 + 6.5
    EXPECT_EQ(t.frameStyle, 5);        // dash-dot-dot
    ASSERT_EQ(t.rows.size(), 2u);
    EXPECT_EQ(t.rows[0].title, QStringLiteral("工種"));
    EXPECT_DOUBLE_EQ(lib.tables[1].height, 0);  // no rows
    EXPECT_EQ(lib.tables[1].frameStyle, 1);     // empty style: solid
    ASSERT_EQ(lib.texts.size(), 1u);
    EXPECT_EQ(lib.texts[0].groupNo, 30002);
}

// Headers at the top of the group numbers are listed and found again from their list entry.
TEST_F(Library, HighGroupNumbersKeepTheirEntries)
{
    header(templateFile(), 32668, QStringLiteral("高い番号"), 0, 0, 100, 10);
    header(templateFile(), 32767, QStringLiteral("最後"), 0, 0, 100, 10);
    openLibraries();
    const HeaderLibrary lib = ReadHeaderLibrary();
    const auto entries = HeaderContentEntries(lib);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].code, 32768);
    EXPECT_EQ(entries[1].code, 32867);
    for (const auto& e : entries) {
        const LayoutHeaderCopy copy = MakeHeaderCopy(lib, HeaderGroupOfContent(e.code), 0, 0, 150, userFolder());
        EXPECT_TRUE(copy.present);
        EXPECT_EQ(copy.name, e.name);
    }
}

// A library without the header tables (an older file) reads as empty with the failure named.
TEST_F(Library, AMissingPartIsNamedAndTheOtherRead)
{
    header(userFile(), 5, QStringLiteral("残る"), 0, 0, 100, 10);
    {
        db::Database d;
        d.open(templateFile());
        d.dropTable(QStringLiteral("ヘッダーライブラリ固定画像"));
        d.close();
    }
    openLibraries();
    QStringList problems;
    const HeaderLibrary lib = ReadHeaderLibrary(&problems);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].startsWith(QStringLiteral("ＤＢ読み込みエラー：")));
    ASSERT_EQ(lib.headers.size(), 1u);
    EXPECT_EQ(lib.headers[0].headerName, QStringLiteral("残る"));
}

// The copy of a library header: frame moved by the margins, elements at their paper places,
// pictures copied under the layout's own names (a missing one as a stand-in, a name leaving
// STPIC never read); saved with the layout and read back the same.
TEST_F(Library, ACopyIsMadeSavedAndReadBack)
{
    const QString user = userFile();
    QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    ASSERT_TRUE(logo.save(userFolder() + QStringLiteral("/STPIC/SPH00101.png")));
    header(user, 1, QStringLiteral("写真帳"), 5, 3, 185, 23);
    table(user, 1, 1, 100, 2, 150, 18, 30);
    for (int c = 1; c <= 3; ++c) row(user, 1, 1, c, c == 3 ? 6 : 5, QStringLiteral("行%1").arg(c));
    picture(user, 1, 1, QStringLiteral("\\STPIC\\SPH00101.png"), 2, 2, 30, 16);
    picture(user, 1, 2, QStringLiteral("\\STPIC\\SPH00102.jpg"), 32, 2, 60, 16);  // missing
    QImage outside(8, 8, QImage::Format_RGB32);
    outside.fill(Qt::red);
    ASSERT_TRUE(outside.save(userFolder() + QStringLiteral("/SPH00103.png")));
    picture(user, 1, 3, QStringLiteral("\\SPH00103.png"), 62, 2, 90, 16);  // not in STPIC
    text(user, 1, 1, QStringLiteral("工事写真帳"), 2, 16, 80, 20);
    openLibraries();

    const HeaderLibrary lib = ReadHeaderLibrary();
    const LayoutHeaderCopy copy = MakeHeaderCopy(lib, 1, 20, 17, 5, userFolder());
    ASSERT_TRUE(copy.present);
    EXPECT_DOUBLE_EQ(copy.left, 25);
    EXPECT_DOUBLE_EQ(copy.top, 20);
    EXPECT_DOUBLE_EQ(copy.right - copy.left, 180);
    ASSERT_EQ(copy.tables.size(), 1u);
    EXPECT_DOUBLE_EQ(copy.tables[0].bottom - copy.tables[0].top, 16);
    EXPECT_DOUBLE_EQ(copy.tables[0].left, 25 + 100) << "the frame's place and the table's place in it";
    EXPECT_DOUBLE_EQ(copy.tables[0].top, 20 + 2);
    ASSERT_EQ(copy.rows.size(), 3u);
    EXPECT_EQ(copy.rows[2].cellNo, 3);
    ASSERT_EQ(copy.texts.size(), 1u);
    EXPECT_EQ(copy.texts[0].fontSize, 9);
    EXPECT_EQ(copy.texts[0].fontName, QStringLiteral("ＭＳ 明朝"));
    ASSERT_EQ(copy.pictures.size(), 3u);
    EXPECT_EQ(copy.pictures[0].fileName, QStringLiteral("\\STPIC\\SPL00501.png"));
    EXPECT_EQ(copy.pictures[1].fileName, QStringLiteral("\\STPIC\\SPL00502.jpg"));
    const QImage copied(userFolder() + QStringLiteral("/STPIC/SPL00501.png"));
    ASSERT_FALSE(copied.isNull());
    EXPECT_EQ(copied.pixelColor(5, 5), QColor(0, 160, 0));
    EXPECT_FALSE(QImage(userFolder() + QStringLiteral("/STPIC/SPL00502.jpg")).isNull());
    EXPECT_EQ(QImage(userFolder() + QStringLiteral("/STPIC/SPL00503.png")), QImage(TestEnv::programFolder() + QStringLiteral("/NotFound.bmp")).convertToFormat(QImage::Format_RGB32))
        << "a picture outside STPIC is copied as the stand-in";

    // Saved with a layout: the copy reads back as it was made.
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    e.header = MakeHeaderCopy(lib, 1, 20, 17, 150, userFolder());
    ASSERT_TRUE(SaveEditLayout(l, e, 150)) << shownTexts().join(QLatin1Char('|')).toStdString();
    EditLayout back;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(150), back));
    EXPECT_EQ(back.header.name, QStringLiteral("写真帳"));
    EXPECT_EQ(back.header.tables.size(), 1u);
    EXPECT_EQ(back.header.rows.size(), 3u);
    EXPECT_EQ(back.header.pictures.size(), 3u);
    EXPECT_EQ(back.header.texts.size(), 1u);
}

// Ratio rows go out with the layout and come back per slot; a second save replaces them, so the
// layout still loads with one row a frame and slot.
TEST_F(Library, RatioRowsRoundTripAndAreReplacedOnSave)
{
    openLibraries();
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    ASSERT_FALSE(e.pictures.empty());
    ASSERT_FALSE(e.frames.empty());
    e.picOptions[1] = {true, 1.5f, true};
    ASSERT_TRUE(SaveEditLayout(l, e, 150)) << shownTexts().join(QLatin1Char('|')).toStdString();
    const QStringList first = rowsOf(46, 150);
    EXPECT_EQ(first.size(), qsizetype(e.frames.size() * e.pictures.size()));

    EditLayout back;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(150), back));
    EXPECT_TRUE(back.picOptions[1].fixedRatio);
    EXPECT_FLOAT_EQ(back.picOptions[1].ratio, 1.5f);
    EXPECT_TRUE(back.picOptions[1].frameLine);

    back.picOptions[1].ratio = 0.75f;
    ASSERT_TRUE(SaveEditLayout(l, back, 150));
    EXPECT_EQ(rowsOf(46, 150).size(), first.size());
    EditLayout third;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(150), third));
    EXPECT_FLOAT_EQ(third.picOptions[1].ratio, 0.75f);
}

// A library header copied into a layout is drawn on the editor's paper: its table lines in the
// table's colour, its picture and its text.
TEST_F(Library, ScreenshotOfACopiedLibraryHeader)
{
    const QString user = userFile();
    QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    ASSERT_TRUE(logo.save(userFolder() + QStringLiteral("/STPIC/SPH00101.png")));
    header(user, 1, QStringLiteral("写真帳"), 5, 0, 185, 20);
    table(user, 1, 1, 100, 1, 175, 19, 25);
    row(user, 1, 1, 1, 9, QStringLiteral("工種"));
    row(user, 1, 1, 2, 9, QStringLiteral("測点"));
    picture(user, 1, 1, QStringLiteral("\\STPIC\\SPH00101.png"), 2, 2, 32, 17);
    text(user, 1, 1, QStringLiteral("工事写真帳"), 36, 4, 95, 16);
    openLibraries();

    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    e.literals.clear();
    e.header = MakeHeaderCopy(ReadHeaderLibrary(), 1, 0, 0, 150, userFolder());
    ASSERT_TRUE(SaveEditLayout(l, e, 150));

    frmLayoutMake f(l, userFolder());
    f.setSet_Index(indexOf(150));
    f.setSet_Name(e.name);
    ASSERT_TRUE(f.BeginLayoutEdit());
    f.show();
    const QImage shot = f.grab().toImage();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    shot.save(QStringLiteral(SCREENSHOT_DIR "/layout_editor_library_header.png"));
    auto* view = f.findChild<QGraphicsView*>(QStringLiteral("fraBack"));
    ASSERT_NE(view, nullptr);
    const QRect paper = view->mapFromScene(f.paper().paperRect()).boundingRect().translated(shot::rectIn(view->viewport(), &f).topLeft());
    const double s = f.paper().paperScale() / 15;  // pixels a millimetre
    auto mm = [&](double l, double t, double r, double b) {
        return QRect(paper.left() + int(l * s), paper.top() + int(t * s), qMax(1, int((r - l) * s)), qMax(1, int((b - t) * s)));
    };
    EXPECT_TRUE(shot::HasColour(shot, mm(5 + 8, 5, 5 + 26, 12), QColor(0, 160, 0), 40));      // the picture
    EXPECT_TRUE(shot::HasColour(shot, mm(5 + 100, 0, 5 + 175, 20), QColor(255, 0, 0), 60, 0.08));  // red table lines
    EXPECT_TRUE(shot::HasInk(shot, mm(5 + 36, 2, 5 + 95, 18), Qt::white));                    // the text
    EXPECT_FALSE(shot::HasColour(shot, mm(5 + 36, 2, 5 + 95, 18), QColor(0, 160, 0), 40));    // no picture over the text
}

// A user library from before the ratio table still takes a save: the ratio rows are left out.
TEST_F(Library, ALibraryWithoutTheRatioTableStillSaves)
{
    {
        db::Database d;
        d.open(userFile());
        d.dropTable(QStringLiteral("画像比率"));
        d.close();
    }
    openLibraries();
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    e.picOptions[1].frameLine = true;
    ASSERT_TRUE(SaveEditLayout(l, e, 150)) << shownTexts().join(QLatin1Char('|')).toStdString();
    EditLayout back;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(150), back));
    EXPECT_TRUE(back.picOptions[1].frameLine);
    EXPECT_FALSE(back.picOptions[1].fixedRatio);
}

// Leaving a library header for another content takes the copy's fixed pictures along; quitting
// without a save brings them back.
TEST_F(Library, AHeaderLeftBehindTakesItsPicturesAlong)
{
    const QString user = userFile();
    QDir().mkpath(userFolder() + QStringLiteral("/STPIC"));
    QImage logo(40, 20, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    ASSERT_TRUE(logo.save(userFolder() + QStringLiteral("/STPIC/SPH00101.png")));
    header(user, 1, QStringLiteral("写真帳"), 5, 3, 185, 23);
    picture(user, 1, 1, QStringLiteral("\\STPIC\\SPH00101.png"), 2, 2, 30, 16);
    openLibraries();
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    e.literals.clear();  // no header line: the header content is the library header
    e.header = MakeHeaderCopy(ReadHeaderLibrary(), 1, 20, 17, 150, userFolder());
    ASSERT_TRUE(SaveEditLayout(l, e, 150));
    const QString copy = userFolder() + QStringLiteral("/STPIC/SPL15001.png");
    ASSERT_TRUE(QFileInfo::exists(copy));
    // As the picture came from the server a while ago.
    const QDateTime stored = QDateTime::currentDateTime().addDays(-3).addMSecs(-123);
    {
        QFile f(copy);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(stored, QFileDevice::FileModificationTime));
    }

    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    auto f = std::make_unique<frmLayoutMake>(l, userFolder());
    f->setSet_Index(indexOf(150));
    f->setSet_Name(e.name);
    ASSERT_TRUE(f->BeginLayoutEdit());
    f->show();
    f->panel()->setCurrentIndex(1);
    QComboBox* content = f->headerContentList();
    ASSERT_EQ(content->currentText(), QStringLiteral("写真帳"));
    pickInPopup(content, content->findText(QStringLiteral("日付")));
    EXPECT_FALSE(f->editLayout().header.present);
    EXPECT_FALSE(QFileInfo::exists(copy)) << "the copy's picture went with it";
    EXPECT_TRUE(QFileInfo::exists(userFolder() + QStringLiteral("/STPIC/SPH00101.png"))) << "the library's own stays";

    // 終了 without a save: the picture comes back from the backup.
    MessageBoxScript::set([](const ShownMessage&) { return IDNO; });
    f->ConfirmQuit();
    EXPECT_TRUE(QFileInfo::exists(copy));
    // The one that was there, not one changed here, which the next save would send.
    EXPECT_EQ(QFileInfo(copy).lastModified(), stored);
}
