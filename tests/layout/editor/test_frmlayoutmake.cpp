// The editor window: opening a layout from the chooser's three commands, the paper drawn, and
// quitting with or without a save, with the fixed pictures.
#include "editorfixture.h"

#include "frmlayout.h"
#include "frmlayoutmake.h"
#include "layoutselect.h"
#include "quorlancatalogue.h"
#include "registry.h"
#include "shotcheck.h"
#include "zave.h"

#include <QDir>
#include <QFile>
#include <QGraphicsView>
#include <QLineEdit>
#include <QTest>
#include <QScreen>
#include <QTimer>

using namespace layoutedit;

namespace {
void saveScreenshot(const QImage& image, const QString& name)
{
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    image.save(QStringLiteral(SCREENSHOT_DIR) + QLatin1Char('/') + name);
}

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Pixels of r near colour (each channel within 60).
int pixelsOf(const QImage& image, const QRect& r, const QColor& colour)
{
    int n = 0;
    const QRect area = r & image.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += shot::distance(image.pixel(x, y), colour) <= 60;
    return n;
}

QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files, QDir::Name); }

struct Editor : EditorRun {
    QString userFolder() const { return TestEnv::programFolder() + QStringLiteral("/User"); }
    QString stpic() const { return userFolder() + QStringLiteral("/STPIC"); }
    QString stpicBack() const { return userFolder() + QStringLiteral("/STPIC_BACK"); }
    std::unique_ptr<frmLayoutMake> open(int index, const QString& name)
    {
        auto f = std::make_unique<frmLayoutMake>(l, userFolder());
        f->setSet_Index(index);
        f->setSet_Name(name);
        EXPECT_TRUE(f->BeginLayoutEdit()) << shownTexts().join(QLatin1Char('|')).toStdString();
        f->show();
        return f;
    }
    // Answers the save question with `save` and every other message with its default.
    static void answer(int save)
    {
        MessageBoxScript::set([save](const ShownMessage& m) {
            return m.text == QStringLiteral("レイアウトのデータを登録しますか？") ? save : MessageBoxScript::defaultAnswer(m);
        });
    }
    static QString storedCode()
    {
        QString v;
        ZaVEGetRegData(QStringLiteral("レイアウトコード"), v);
        return v;
    }
};
}  // namespace

// The chooser's three commands: new (past the list's end), edit (a position with its name) and
// reference copy (a position without a name).
TEST_F(Editor, OpensNewEditedAndReferenceLayouts)
{
    EditLayout saved;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(2), saved));
    ASSERT_TRUE(SaveEditLayout(l, saved, 150));
    QStringList names;
    const int count = l.GetLayoutNM(names);
    struct Case {
        const char* name;
        int index;
        QString setName;
        QString codeText;
        size_t frames;
    } const cases[] = {
        {"new", count, {}, {}, 3},  // A4 portrait, its copies laid out
        {"edit", indexOf(150), saved.name, QStringLiteral(" 150"), 2},
        {"reference copy", indexOf(3), {}, QStringLiteral(" "), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open(c.index, c.setName);
        EXPECT_EQ(f->layoutCodeText(), c.codeText);
        EXPECT_EQ(f->nameBox()->text(), c.setName);
        EXPECT_EQ(f->editLayout().frames.size(), c.frames);
        EXPECT_EQ(f->LayoutEndCD(), 150);
        EXPECT_GT(f->paper().paperScale(), 20);
        EXPECT_EQ(f->paper().handles().size(), 8) << "frame 1 is selected";
    }
}

// Enter in the name box moves on as Tab does and does not close the editor.
TEST_F(Editor, EnterInTheNameBoxMovesOn)
{
    auto f = open(indexOf(1), QStringLiteral("x"));
    f->activateWindow();
    f->nameBox()->setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(f->focusWidget(), f->nameBox());
    QTest::keyClick(f->nameBox(), Qt::Key_Return);
    EXPECT_TRUE(f->isVisible());
    ASSERT_NE(f->focusWidget(), nullptr);
    EXPECT_NE(f->focusWidget(), f->nameBox());
}

// Rounding settings as the rounding dialog leaves them, and values it never writes.
TEST_F(Editor, RoundingSettings)
{
    struct Case {
        const char* rounding;  // null: absent
        const char* coord;
        bool on;
        int unit;
        const char* coordAfter;
    } const cases[] = {
        {nullptr, nullptr, true, 2, ""}, {"0", "1", false, 0, "1"}, {"1", "2,1", true, 3, "2"},
        {"1", "0", true, 1, "0"},        {"1", "abc", true, 2, "abc"}, {"1", nullptr, true, 2, ""},
    };
    const QString app = QStringLiteral("土木ペルシモ設定値"), env = QStringLiteral("Environment");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rounding ? c.rounding : "(none)");
        SaveProfileSetting(app, env, QStringLiteral("L丸め設定"), c.rounding ? QString::fromUtf8(c.rounding) : QString());
        SaveProfileSetting(app, env, QStringLiteral("Layout_CreateCoord"), c.coord ? QString::fromUtf8(c.coord) : QString());
        auto f = open(indexOf(1), {});
        EXPECT_EQ(f->SnapOn(), c.on);
        EXPECT_EQ(f->SnapUnit(), c.unit);
        EXPECT_EQ(GetProfileSetting(app, env, QStringLiteral("Layout_CreateCoord")), QString::fromUtf8(c.coordAfter));
    }
}

// Quitting: the save question, the name check, the code the layout is saved under, and what the
// chooser gets back.
TEST_F(Editor, QuittingSavesUnderTheSettledCode)
{
    EditLayout user;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), user));
    ASSERT_TRUE(SaveEditLayout(l, user, 150));
    struct Case {
        const char* name;
        qint32 source;
        QString setName;
        QString typedName;
        int answer;
        bool closes;
        qint32 savedAs;  // 0: nothing saved
        const char* message;
    } const cases[] = {
        {"cancel keeps the editor", 150, QStringLiteral("L"), QStringLiteral("L"), IDCANCEL, false, 0, nullptr},
        {"no leaves without saving", 150, QStringLiteral("L"), QStringLiteral("L"), IDNO, true, 0, nullptr},
        {"blank name refused", 150, QStringLiteral("L"), QStringLiteral("   "), IDYES, false, 0, "レイアウト名が未入力です。"},
        {"edited user layout keeps its code", 150, QStringLiteral("L"), QStringLiteral("上書き"), IDYES, true, 150, nullptr},
        {"reference copy gets a new code", 2, {}, QStringLiteral("写し"), IDYES, true, 151, nullptr},
        // Every template is read only, also those past the first six codes.
        {"template gets a new code and a notice", 7, QStringLiteral("T"), QStringLiteral("テンプレート改"), IDYES, true, 152,
         "参照専用レイアウトです。新規登録をします。\r新レイアウトＮｏ  152"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = open(indexOf(c.source), c.setName);
        f->nameBox()->setText(c.typedName);
        answer(c.answer);
        l.setSaveFlg(false);
        f->ConfirmQuit();
        EXPECT_EQ(f->isVisible(), !c.closes);
        EXPECT_EQ(l.SaveFlg(), c.savedAs != 0);
        if (c.message) EXPECT_TRUE(shownTexts().contains(QString::fromUtf8(c.message))) << shownTexts().join(QLatin1Char('|')).toStdString();
        if (c.savedAs) {
            const int at = indexOf(c.savedAs);
            ASSERT_GE(at, 0);
            EXPECT_EQ(l.entries()[size_t(at)].LayoutNM, c.typedName);
            // The paper as the panel lists it and the centre at 3.0, also for a copy of a template.
            const Layout::ListEntry& saved = l.entries()[size_t(at)];
            EXPECT_EQ(saved.SizeCD, c.source == 7 ? 105 : 6);
            EXPECT_NEAR(saved.CenterX / 56.7, 3.0, 0.05);
            EXPECT_NEAR(saved.CenterY / 56.7, 148.5, 0.05);
            EXPECT_EQ(f->Set_Name(), c.typedName);
            EXPECT_EQ(storedCode(), QString::number(f->Set_Index()));
        }
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    }
}

// A save the database refuses leaves the layout, the saved flag, the chooser's value and the
// fixed pictures as they were, and the editor open.
TEST_F(Editor, ARefusedSaveChangesNothing)
{
    writeFile(stpic() + QStringLiteral("/SPL15001.jpg"), "before");
    EditLayout user;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), user));
    ASSERT_TRUE(SaveEditLayout(l, user, 150));
    ZaVESetRegData(QStringLiteral("レイアウトコード"), QStringLiteral("3"));
    const QStringList before = rowsOf(3, 150);
    auto f = open(indexOf(150), user.name);
    f->editLayout().frames.pop_back();
    f->nameBox()->setText(QStringLiteral("変更"));
    answer(IDYES);
    l.setSaveFlg(false);
    SetSaveFault([](int table) { return table != 3; });
    f->ConfirmQuit();
    EXPECT_TRUE(f->isVisible());
    EXPECT_FALSE(l.SaveFlg());
    EXPECT_EQ(storedCode(), QStringLiteral("3"));
    EXPECT_EQ(rowsOf(3, 150), before);
    EXPECT_EQ(l.entries()[size_t(indexOf(150))].LayoutNM, user.name);
    EXPECT_EQ(fileBytes(stpic() + QStringLiteral("/SPL15001.jpg")), QByteArray("before")) << "the pictures as they were";
    MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
}

// Each template in the editor, as a person sees it: the paper, its frames in blue, text boxes with
// their rows in red, and frame 1's handles.
TEST_F(Editor, ScreenshotsOfEachTemplate)
{
    for (qint32 code = 1; code <= 7; ++code) {
        SCOPED_TRACE(code);
        auto f = open(indexOf(code), QStringLiteral("x"));
        const QImage shot = f->grab().toImage();
        saveScreenshot(shot, QStringLiteral("layout_editor_template%1.png").arg(code));
        auto* view = f->findChild<QGraphicsView*>(QStringLiteral("fraBack"));
        ASSERT_TRUE(view);
        EXPECT_TRUE(shot::VisibleInside(view, f.get()));
        // Frame 1, a picture slot and a text box at the places the scene puts them.
        auto onShot = [&](const QRectF& sceneRect) {
            return view->mapFromScene(sceneRect).boundingRect().translated(shot::rectIn(view->viewport(), f.get()).topLeft());
        };
        const QRect frame = onShot(f->paper().elementRect(SelKind::Frame, 1));
        const QRect pic = onShot(f->paper().elementRect(SelKind::Picture, 1));
        // The outline of frame 1 runs round it: blue along every edge.
        EXPECT_GE(pixelsOf(shot, QRect(frame.left() - 2, frame.top() + 6, 5, frame.height() - 12), QColor(0, 0, 255)), frame.height() / 2);
        EXPECT_GE(pixelsOf(shot, QRect(frame.left() + 6, frame.bottom() - 2, frame.width() - 12, 5), QColor(0, 0, 255)), frame.width() / 2);
        // The picture slot is hatched in blue, its copies in the other frames are not.
        EXPECT_GE(pixelsOf(shot, pic.adjusted(2, 2, -2, -2), QColor(0, 0, 255)), pic.width() * pic.height() / 20);
        const TextItem* box = nullptr;
        for (const TextItem& t : f->editLayout().texts)
            if (t.index <= kMaxTextBoxIndex) box = &t;
        ASSERT_TRUE(box);
        const QRect text = onShot(f->paper().elementRect(SelKind::TextBox, box->index));
        // The text box is outlined in red (its rows: TextBoxRowsAreOneLineARowInEveryFrame).
        EXPECT_GE(pixelsOf(shot, text.adjusted(-1, -1, 1, 1), QColor(255, 0, 0)), text.width() + text.height());
        // The paper is white where nothing stands: the strip below the last frame's bottom margin.
        const QRect paper = onShot(f->paper().paperRect());
        EXPECT_TRUE(shot::HasColour(shot, QRect(paper.left() + 4, paper.bottom() - 6, paper.width() - 8, 4), Qt::white));
        // Eight handles round frame 1.
        EXPECT_EQ(f->paper().handles().size(), 8);
    }
}

// The chooser's three commands run the editor and show what it saved: 修正 renames a user layout
// in place, 参照作成 adds a copy, 新規作成 without a picture slot leaves the list as it was.
TEST_F(Editor, TheChooserRunsTheEditorAndShowsItsResult)
{
    EditLayout user;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), user));
    user.name = QStringLiteral("元の名前");
    ASSERT_TRUE(SaveEditLayout(l, user, 150));
    struct Case {
        const char* name;
        void (frmLayout::*command)();
        qint32 chosen;  // the entry chosen before the command (0: none)
        QString typed;
        int countChange;
        qint32 savedAs;
    } const cases[] = {
        {"edit", &frmLayout::mnuL_Edit_Click, 150, QStringLiteral("改名"), 0, 150},
        {"reference copy", &frmLayout::mnuL_Make_Click, 3, QStringLiteral("写真１枚の写し"), 1, 151},
        {"new", &frmLayout::mnuL_New_Click, 0, QStringLiteral("新しい"), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frmLayout chooser(l);
        ASSERT_TRUE(chooser.InitForm());
        const int before = chooser.layoutCount();
        if (c.chosen) chooser.optLayout_Click(indexOf(c.chosen));
        bool ran = false, centred = false;
        QString centreInfo;
        SetLayoutEditorRunner([&](QWidget* parent, int& index, QString& name) {
            frmLayoutMake editor(l, userFolder(), parent);
            editor.setSet_Index(index);
            editor.setSet_Name(name);
            // Once the editor is on screen, the person types a name and quits.
            QTimer::singleShot(0, &editor, [&] {
                ran = editor.isVisible();
                const QPoint off = editor.frameGeometry().center() - editor.screen()->availableGeometry().center();
                centred = std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1;
                centreInfo = QStringLiteral("%1,%2 %3x%4 on %5x%6").arg(editor.frameGeometry().x()).arg(editor.frameGeometry().y()).arg(editor.frameGeometry().width()).arg(editor.frameGeometry().height()).arg(editor.screen()->availableGeometry().width()).arg(editor.screen()->availableGeometry().height());
                editor.nameBox()->setText(c.typed);
                editor.ConfirmQuit();
            });
            editor.subForm_Set();
            index = editor.Set_Index();
            name = editor.Set_Name();
        });
        answer(IDYES);
        (chooser.*c.command)();
        SetLayoutEditorRunner({});
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
        EXPECT_TRUE(ran);
        EXPECT_TRUE(centred) << "the editor opens in the middle of the screen: " << centreInfo.toStdString();
        EXPECT_EQ(chooser.layoutCount(), before + c.countChange);
        if (c.savedAs) {
            EXPECT_EQ(chooser.currentIndex(), indexOf(c.savedAs)) << "the saved layout is chosen";
            EXPECT_EQ(l.entries()[size_t(indexOf(c.savedAs))].LayoutNM, c.typed);
            EXPECT_TRUE(l.SaveFlg());
        }
    }
}

// A library with no layout at all still opens the editor on a new layout.
TEST_F(LayoutRun, TheEditorOpensOnAnEmptyLibrary)
{
    const QString templates = TestEnv::programFolder() + QStringLiteral("/Template/Template.PHO");
    ASSERT_TRUE(QFile::remove(templates));
    quorlan::QuorlanCatalogue::createFile(templates, quorlan::TemplateLibrary);
    Layout l;
    ASSERT_TRUE(l.OpenLayoutDB());
    QStringList names;
    ASSERT_EQ(l.GetLayoutNM(names), 0);
    frmLayoutMake f(l, TestEnv::programFolder() + QStringLiteral("/User"));
    f.setSet_Index(0);
    EXPECT_TRUE(f.BeginLayoutEdit());
    EXPECT_EQ(f.editLayout().frames.size(), 3u) << "frame 1 and its copies";
    EXPECT_EQ(f.editLayout().paper.heightMm, 297);
    EXPECT_EQ(f.LayoutEndCD(), 100);
    l.CloseLayoutDB();
}

// A user layout with a table in its frames and a header copy with a fixed picture, as drawn.
TEST_F(Editor, ScreenshotOfTablesAndHeaderCopy)
{
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(QColor(0, 160, 0));
    QDir().mkpath(stpic());
    ASSERT_TRUE(logo.save(stpic() + QStringLiteral("/SPL15001.jpg"), "JPEG"));
    EditLayout e;
    ASSERT_TRUE(LoadEditLayout(l, indexOf(1), e));
    LayoutSheetRecord s;
    s.left = 116, s.top = 60, s.width = 59, s.height = 20, s.titleWidth = 20;
    s.rows = {{10, QStringLiteral("工種"), QString(), 0}, {10, QStringLiteral("測点"), QString(), 0}};
    e.sheets = {s};
    e.texts.front().rect.height = 55;  // the text box above the table
    e.literals.clear();
    e.header.present = true;
    e.header.name = QStringLiteral("標準");
    e.header.left = 25, e.header.top = 1, e.header.right = 200, e.header.bottom = 13;
    // the copy's elements at their places on the paper
    e.header.pictures.push_back({1, QStringLiteral("\\STPIC\\SPL15001.jpg"), 25 + 150, 1, 25 + 175, 1 + 12});
    e.header.texts.push_back({1, QStringLiteral("工事写真帳"), QStringLiteral("ＭＳ 明朝"), 14, true, false, 0, 6, 25 + 60, 1, 25 + 140, 1 + 12});
    ASSERT_TRUE(SaveEditLayout(l, e, 150));

    auto f = open(indexOf(150), e.name);
    ASSERT_EQ(f->editLayout().sheets.size(), 1u);
    ASSERT_EQ(f->editLayout().header.pictures.size(), 1u);
    EXPECT_EQ(f->nameBox()->cursorPosition(), 0) << "a long name shows its beginning";
    const QImage shot = f->grab().toImage();
    saveScreenshot(shot, QStringLiteral("layout_editor_tables_header.png"));
    auto* view = f->findChild<QGraphicsView*>(QStringLiteral("fraBack"));
    auto onShot = [&](const QRectF& sceneRect) {
        return view->mapFromScene(sceneRect).boundingRect().translated(shot::rectIn(view->viewport(), f.get()).topLeft());
    };
    const QRect paper = onShot(f->paper().paperRect());
    const double s_ = f->paper().paperScale() / 15;  // pixels a millimetre
    auto mm = [&](double l, double t, double r, double b) {
        return QRect(paper.left() + int(l * s_), paper.top() + int(t * s_), int((r - l) * s_), int((b - t) * s_));
    };
    // The fixed picture stands in its place in green; the header's text is drawn.
    EXPECT_TRUE(shot::HasColour(shot, mm(25 + 152, 1 + 2, 25 + 173, 1 + 10), QColor(0, 160, 0), 40));
    EXPECT_TRUE(shot::HasInk(shot, mm(25 + 60, 1, 25 + 140, 13), Qt::white));
    // The table's rows carry their titles in frame 1.
    const QRect table = onShot(f->paper().elementRect(SelKind::Sheet, 1));
    EXPECT_TRUE(shot::HasInk(shot, table.adjusted(2, 2, -table.width() / 2, -2), Qt::white));
}

// A layout saved and reopened by 修正 (its frame copies laid out again on the first show) is
// saved again with every frame where it was.
TEST_F(Editor, AReopenedLayoutKeepsItsFramesWhereTheyWereSaved)
{
    for (const qint32 source : {1, 7}) {
        SCOPED_TRACE(source);
        answer(IDYES);
        auto f = open(indexOf(source), QString());
        QCoreApplication::processEvents();
        f->nameBox()->setText(QStringLiteral("写し"));
        f->ConfirmQuit();
        ASSERT_TRUE(f->Saved());
        const qint32 code = f->layoutCodeText().trimmed().toInt();
        EditLayout first;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(code), first));
        auto g = open(indexOf(code), QStringLiteral("写し"));
        QCoreApplication::processEvents();
        g->ConfirmQuit();
        ASSERT_TRUE(g->Saved());
        EditLayout second;
        ASSERT_TRUE(LoadEditLayout(l, indexOf(code), second));
        ASSERT_EQ(second.frames.size(), first.frames.size());
        for (size_t n = 0; n < first.frames.size(); ++n) {
            EXPECT_NEAR(second.frames[n].left, first.frames[n].left, 1e-6) << "frame " << n + 1;
            EXPECT_NEAR(second.frames[n].top, first.frames[n].top, 1e-6) << "frame " << n + 1;
        }
        MessageBoxScript::set(&MessageBoxScript::defaultAnswer);
    }
}
