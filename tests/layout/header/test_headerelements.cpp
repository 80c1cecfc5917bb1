// What the header editor's tools make and what its undo brings back, as the user works the
// mouse: new tables and free texts, fixed pictures that cannot be shown, undo of pictures
// placed since the editor opened and of a paper change, a font change, header names.
#include "frmhlayoutmake.h"
#include "frmselecthead.h"
#include "headerlibraryfixture.h"
#include "headerpaper.h"
#include "headerpictures.h"
#include "headerstore.h"
#include "modalrun.h"
#include "pipesentry.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDialog>
#include <QImageReader>
#include <QLineEdit>
#include <QTest>

using namespace headermodel;

#include "headereditingfixture.h"

namespace {

class HeaderElements : public HeaderEditing {
protected:
    void SetUp() override
    {
        HeaderEditing::SetUp();
        // Rounding off: the elements are where they are drawn.
        SaveProfileSetting(QStringLiteral("土木ペルシモ設定値"), QStringLiteral("Environment"), QStringLiteral("H丸め設定"), QStringLiteral("0"));
    }
    QString pictureFile(const QString& name, QSize size, const char* format = "PNG")
    {
        const QString path = TestEnv::root() + QLatin1Char('/') + name;
        QImage img(size, QImage::Format_RGB32);
        img.fill(Qt::darkCyan);
        EXPECT_TRUE(img.save(path, format));
        return path;
    }
    static QStringList stpic(const QString& folder) { return QDir(folder + QStringLiteral("/STPIC")).entryList(QDir::Files); }
};

// The table and free text tools make their elements as drawn and stay armed for the next one; a
// press on an element of the tool's kind takes it, a press below the header frame only drops
// the tool; a small picture keeps its size and the picture tool is dropped, placed or not.
TEST_F(HeaderElements, ToolsMakeNewElementsAndStayArmed)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    const size_t tables = e.document().tables.size(), texts = e.document().texts.size();

    e.action(QStringLiteral("tlbSetText"))->trigger();
    drag(e, {70, 31}, {188, 44});
    ASSERT_EQ(e.document().tables.size(), tables + 1);
    const HeaderTable& t = e.document().tables.back();
    EXPECT_NEAR(t.titleEdge - t.rect.left, t.rect.width / 5, 1e-6) << "a title column of a fifth";
    EXPECT_EQ(t.rows.size(), NewTableRows(t.rect.height).size());
    EXPECT_EQ(t.rows.size(), size_t(t.rect.height * 56.7 / 180)) << "rows of one 9-point line";
    EXPECT_EQ(e.editState(), 12) << "the table tool stays armed";
    EXPECT_TRUE(e.action(QStringLiteral("tlbSetText"))->isChecked());
    // A press on that table takes it and the move tool.
    drag(e, {150, 38}, {150, 38});
    EXPECT_EQ(e.selection(), (HeaderSelection{1, int(tables)}));
    EXPECT_EQ(e.editState(), 3);

    e.action(QStringLiteral("tlbInputText"))->trigger();
    drag(e, {100, 32}, {150, 40});
    ASSERT_EQ(e.document().texts.size(), texts + 1);
    const HeaderText& x = e.document().texts.back();
    EXPECT_EQ(x.text, QStringLiteral("入力してください。"));
    EXPECT_EQ(x.fontSize, 11);
    EXPECT_NEAR(x.rect.height, 220 / 56.7, 1e-6) << "one 11-point line, however far the drag went down";
    EXPECT_EQ(e.editState(), 14);
    auto* box = e.findChild<QLineEdit*>(QStringLiteral("txtFreeIn"));
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), box);
    QTest::keyClicks(nullptr, QStringLiteral("Tel"));
    EXPECT_EQ(e.document().texts.back().text, QStringLiteral("Tel")) << "typing replaces the prompt";

    // Pressed below the header frame: nothing is made, the tool is dropped.
    const HeaderDocument before = e.document();
    drag(e, {100, 70}, {150, 90});
    EXPECT_EQ(e.document(), before);
    EXPECT_EQ(e.editState(), 3);
    e.action(QStringLiteral("tlbSetText"))->trigger();
    drag(e, {100, 70}, {150, 90});
    EXPECT_EQ(e.document(), before);
    EXPECT_EQ(e.editState(), 3);

    // A small picture keeps its size; the tool is dropped after it and after a refused file.
    const QString logo = pictureFile(QStringLiteral("small.png"), {40, 20});
    frmHLayoutMake::s_pictureChooser = [logo](QWidget*) { return logo; };
    e.action(QStringLiteral("tlbSetPic"))->trigger();
    drag(e, {150, 8}, {160, 12});
    ASSERT_EQ(e.document().pictures.size(), 2u);
    EXPECT_NEAR(e.document().pictures.back().rect.width, 10, 0.5) << "as drawn, not stretched";
    EXPECT_NEAR(e.document().pictures.back().rect.height, 4, 0.5);
    EXPECT_EQ(e.editState(), 3);
    frmHLayoutMake::s_pictureChooser = [](QWidget*) { return QString(); };
    e.action(QStringLiteral("tlbSetPic"))->trigger();
    drag(e, {165, 8}, {175, 12});
    EXPECT_EQ(e.document().pictures.size(), 2u);
    EXPECT_EQ(e.editState(), 3);
    EXPECT_TRUE(e.action(QStringLiteral("tlbAicon"))->isChecked());
    answer(IDNO);
}

// A picture the program cannot show (or a drawing, or a pipe, under a picture's name) is refused
// with its message and leaves no file behind.
TEST_F(HeaderElements, PicturesThatCannotBeShownAreRefused)
{
    openLibraries();
    const QString whole = pictureFile(QStringLiteral("whole.png"), {300, 200});
    QByteArray bytes = readFile(whole);
    const QString cut = TestEnv::root() + QStringLiteral("/cut.png");
    {
        QFile f(cut);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.left(bytes.size() / 2));
    }
    const QString large = pictureFile(QStringLiteral("large.png"), {1200, 1000});
    // A drawing under a picture's name (its copy would keep the picture it names) and a pipe.
    const QString drawing = TestEnv::root() + QStringLiteral("/drawing.png");
    {
        QFile f(drawing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='60' height='30'>"
                "<image width='60' height='30' xlink:href='" + QFile::encodeName(large) + "'/></svg>");
    }
    PipeSentry pipe(TestEnv::root() + QStringLiteral("/pipe.png"));
    ASSERT_TRUE(pipe.made());
    const int limit = QImageReader::allocationLimit();
    struct Case {
        const char* name;
        QString file;
        int limitMb;  // the decode limit while the picture is placed
    } cases[] = {
        {"a PNG cut off before its end", cut, limit},
        {"larger than a picture may be decoded", large, 1},
        {"a drawing named as a picture", drawing, limit},
        {"a pipe named as a picture", TestEnv::root() + QStringLiteral("/pipe.png"), limit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmHLayoutMake e(&l, userFolder());
        e.Set_Index = 0;
        e.Set_EndIndex = 0;
        e.subHLayoutForm_Set();
        e.show();
        answer(IDOK);
        MessageBoxScript::clearShown();
        QImageReader::setAllocationLimit(c.limitMb);
        const QString file = c.file;
        frmHLayoutMake::s_pictureChooser = [file](QWidget*) { return file; };
        const MmRect f = e.document().frame;
        e.chooseTool(11);
        drag(e, {f.left + 5, f.top + 5}, {f.left + 45, f.top + 25});
        QImageReader::setAllocationLimit(limit);
        EXPECT_TRUE(e.document().pictures.empty());
        EXPECT_TRUE(stpic(userFolder()).isEmpty()) << stpic(userFolder()).join(u' ').toStdString();
        EXPECT_TRUE(MessageBoxScript::shownTexts().join(u'|').contains(QStringLiteral("画像ファイルを読み込めません。")));
        EXPECT_EQ(e.editState(), 3);
        answer(IDYES);
        e.ConfirmExit();
    }
    EXPECT_FALSE(pipe.opened());
}

// Undo brings back a picture placed since the editor opened with its file; undoing a placing
// takes its file away, so the save keeps nothing of it; undo after a paper change keeps the
// paper the panel shows.
TEST_F(HeaderElements, UndoKeepsPictureFilesAndThePaper)
{
    userHeader();
    openLibraries();
    const QString logo = pictureFile(QStringLiteral("logo.png"), {60, 30});
    frmHLayoutMake::s_pictureChooser = [logo](QWidget*) { return logo; };
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    e.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&e));
    answer(IDYES);

    e.action(QStringLiteral("tlbSetPic"))->trigger();
    drag(e, {150, 8}, {170, 18});
    ASSERT_EQ(e.document().pictures.size(), 2u);
    const QString placed = PicturePath(userFolder(), e.document().pictures[1].fileName);
    const QByteArray bytes = readFile(placed);
    ASSERT_FALSE(bytes.isEmpty());
    const HeaderDocument withPicture = e.document();
    // Deleted with Del, brought back with Ctrl+U: the element and its file.
    QTest::mouseClick(e.paper(), Qt::LeftButton, {}, px(e, 160, 12));
    ASSERT_EQ(e.selection(), (HeaderSelection{3, 1}));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Delete);
    ASSERT_EQ(e.document().pictures.size(), 1u);
    EXPECT_FALSE(QFile::exists(placed));
    QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_U, Qt::ControlModifier);
    EXPECT_EQ(e.document(), withPicture);
    EXPECT_EQ(readFile(placed), bytes);
    EXPECT_FALSE(MessageBoxScript::shownTexts().contains(QStringLiteral("画像ファイルを元に戻せませんでした。")));
    // Undo of the placing: no element and no file.
    e.undo();
    EXPECT_EQ(e.document().pictures.size(), 1u);
    EXPECT_FALSE(QFile::exists(placed));

    // A table moved, the paper changed to A3 landscape, then undo: the move is taken back, the
    // paper stays.
    const HeaderDocument beforeMove = e.document();
    drag(e, {75, 15}, {80, 20});
    ASSERT_NE(e.document(), beforeMove);
    e.findChild<QComboBox*>(QStringLiteral("cmbPaperType"))->setCurrentIndex(0);
    e.findChild<QComboBox*>(QStringLiteral("cmbDirection"))->setCurrentIndex(1);
    e.undo();
    EXPECT_EQ(e.document().tables, beforeMove.tables);
    EXPECT_EQ(e.document().sizeCode, 5);
    EXPECT_EQ(e.document().direction, 1);

    ASSERT_TRUE(e.ConfirmExit());
    const auto saved = LoadHeader(1, userFolder());
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->sizeCode, 5);
    EXPECT_EQ(saved->direction, 1);
    EXPECT_EQ(saved->pictures.size(), 1u);
    EXPECT_FALSE(QFile::exists(userFolder() + QStringLiteral("/STPIC_BACK/") + QFileInfo(placed).fileName()));
}

// A font change keeps the free text's face unless another one is picked and gives the free
// text one line of the new size, inside the header frame.
TEST_F(HeaderElements, FontChangeKeepsTheFaceAndGivesTheLineHeight)
{
    userHeader();
    openLibraries();
    frmHLayoutMake e(&l, userFolder());
    loadUserHeader(e);
    e.paperPressed({30, 40});
    e.paperReleased({30, 40});
    ASSERT_EQ(e.selection().kind, 4);
    const QString face = e.document().texts[0].fontName;
    for (int points : {12, 72}) {
        SCOPED_TRACE(points);
        layoutdialogs::SetModalRunner([points](QDialog& d) {
            auto& dialog = static_cast<QFontDialog&>(d);
            QFont f = dialog.currentFont();
            f.setPointSize(points);
            dialog.setCurrentFont(f);
            d.accept();
        });
        e.action(QStringLiteral("mnuE_Font"))->trigger();
        const HeaderText& t = e.document().texts[0];
        EXPECT_EQ(t.fontSize, points);
        EXPECT_EQ(t.fontName, face);
        EXPECT_NEAR(t.rect.height, points * 20 / 56.7, 1e-6);
        EXPECT_LE(t.rect.bottom(), e.document().frame.bottom() + 1e-9);
        EXPECT_GE(t.rect.top, e.document().frame.top);
    }
    layoutdialogs::SetModalRunner({});
    answer(IDNO);
}

// Header names are told apart as typed; a shipped header changed with 修正 and saved twice does
// not make two user headers of one name.
TEST_F(HeaderElements, HeaderNamesAsTyped)
{
    userHeader();
    header(templateFile(), 30001, QStringLiteral("標準"), 0, 0, 180, 15);
    table(templateFile(), 30001, 1, 10, 2, 100, 12, 20);
    header(userFile(), 2, QStringLiteral("Road"), 10, 5, 190, 45);
    openLibraries();
    const struct {
        const char* name;
        QString typed;
        bool clash;
    } names[] = {{"another case", QStringLiteral("ROAD"), false}, {"the same", QStringLiteral("Road"), true}};
    for (const auto& n : names) {
        SCOPED_TRACE(n.name);
        EXPECT_EQ(HeaderNameClash(n.typed, -1), n.clash);
    }

    frmSelectHead w(nullptr, &l);
    answer(IDYES);
    int saves = 0;
    onEditor([&](frmHLayoutMake& e) {
        e.action(QStringLiteral("mnuF_Quit"))->trigger();
        if (e.isVisible()) {
            EXPECT_TRUE(MessageBoxScript::shownTexts().contains(QStringLiteral("同じヘッダー名が既にあります\r\nヘッダー名を変更してください")));
            answer(IDNO);
            e.action(QStringLiteral("mnuF_Quit"))->trigger();
            answer(IDYES);
        } else {
            ++saves;
        }
    });
    for (int i = 0; i < 2; ++i) {
        w.choose(0);
        w.action(QStringLiteral("mnuL_Edit"))->trigger();
    }
    EXPECT_EQ(saves, 1);
    int named = 0;
    for (const HeaderListEntry& h : ReadHeaderList()) named += h.name == QStringLiteral("標準") && !IsSystemGroup(h.group);
    EXPECT_EQ(named, 1);
}

}  // namespace
