// The editor's small dialogs as a user types into them: opened from the editor's commands on an
// element clicked on the paper, keys typed into the real controls, the grid's editor opened and
// ended as the user likes, Enter on a focused OK, and what was typed found in the layout and, after
// a save, in the layout tables.
#include "editingfixture.h"

#include "frmsheetedit.h"
#include "fontsubstitution.h"
#include "gridtyping.h"
#include "layoututil.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

using namespace gridtyping;

namespace {
int yesToEveryQuestion(const ShownMessage&) { return IDYES; }

// Frame 1 of template 1 with one table of three 5 mm rows in its lower right corner.
void oneTable(EditLayout& e)
{
    shrinkContents(e, 0.5);
    const RectMm f = e.frames[0];
    LayoutSheetRecord t;
    t.left = f.width - 51.3, t.top = f.height - 30, t.width = 40, t.height = 15, t.titleWidth = 20;
    for (const char* title : {"工種", "種別", "細別"}) t.rows.push_back({5, QString::fromUtf8(title), QString::fromUtf8(title), 0});
    t.fontName = QStringLiteral("ＭＳ ゴシック");
    t.fontSize = 9;
    e.sheets.push_back(t);
}

// Runs `work` on the dialog the next command opens, inside its own modal loop as the user meets
// it, shown and active; the dialog must be closed by what `work` does.
void whenShown(const std::function<void(QDialog&)>& work)
{
    layoutdialogs::SetModalRunner([work](QDialog& d) {
        QTimer::singleShot(0, &d, [&d, work] {
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            work(d);
            if (d.isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                d.reject();
            }
        });
        d.exec();
    });
}

// A key pressed on what has the focus in the dialog.
void pressKey(QDialog& d, Qt::Key key)
{
    QWidget* w = d.focusWidget();
    ASSERT_TRUE(w);
    QTest::keyClick(w, key);
    QCoreApplication::processEvents();
}
}  // namespace

struct TypingInDialogs : Editing {
    // A left click on the middle of an element on the paper.
    static void clickElement(frmLayoutMake& f, int kind, int member)
    {
        const EditElements& e = f.elements();
        TwipRect r;
        if (kind == KindSheet) {
            const SheetElement& t = e.sheets[size_t(member)];
            r = {t.top, t.left, t.height, t.width};
        } else {
            r = e.memberRect(kind, member);
        }
        // Elements of frame 1 count from its corner.
        const TwipRect f1 = e.frames[1].rect;
        if (kind != KindFreeOut) r.left += f1.left, r.top += f1.top;
        PaperMouse m(f);
        const QPoint at = m.at(r.left + r.width / 2, r.top + r.height / 2);
        m.press(at);
        m.release(at);
        QCoreApplication::processEvents();
        ASSERT_EQ(f.elements().editKind, kind);
        ASSERT_EQ(f.elements().selectedIndex, member);
    }
    std::unique_ptr<frmLayoutMake> openActive(int index)
    {
        auto f = open(index, QStringLiteral("x"));
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        return f;
    }
    // The layout saved under a name by 終了 (every question answered yes), the editor closed and
    // the saved layout read back from the library.
    void saveAndReadBack(std::unique_ptr<frmLayoutMake>& f, const QString& name, EditLayout* stored)
    {
        f->nameBox()->setText(name);
        MessageBoxScript::set(yesToEveryQuestion);
        f->ConfirmQuit();
        ASSERT_TRUE(f->Saved()) << shownTexts().join(u'|').toStdString();
        const int code = TrimAtNull(f->layoutCodeText()).toInt();
        f.reset();
        ASSERT_TRUE(LoadEditLayout(l, indexOf(code), *stored));
    }
};

// Titles typed into the table dialog one after another, each edit ended the same way, are all
// kept, capitals and all; the dialog reopens with them and the saved layout holds them.
TEST_F(TypingInDialogs, TableTitlesTypedOneAfterAnotherAreKept)
{
    userLayout(150, oneTable);
    auto f = openActive(indexOf(150));
    const QStringList typed{QStringLiteral("ABC工種"), QStringLiteral("Def"), QStringLiteral("細別XYZ")};
    const Open opens[] = {Open::DoubleClick, Open::F2, Open::TypeStraight};
    QStringList titles;
    for (End end : {End::Enter, End::Tab, End::ClickOtherRow}) {
        SCOPED_TRACE(nameOf(end));
        titles.clear();
        for (const QString& t : typed) titles << t + QLatin1String(nameOf(end)).left(1);
        MessageBoxScript::clearShown();
        ASSERT_NO_FATAL_FAILURE(clickElement(*f, KindSheet, 1));
        whenShown([&](QDialog& d) {
            auto& sheet = dynamic_cast<frmSheetEdit&>(d);
            for (int row = 1; row <= 3; ++row)
                typeIntoCell(sheet.grid(), 1, row, titles[row - 1], opens[row - 1], end, row == 3 ? 1 : row + 1);
            if (end == End::Enter) {
                // Enter on the last row gives OK the focus; Enter there confirms.
                ASSERT_EQ(d.focusWidget(), sheet.okButton());
                pressKey(d, Qt::Key_Return);
            } else {
                QTest::mouseClick(sheet.okButton(), Qt::LeftButton);
            }
        });
        f->action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
        ASSERT_EQ(f->elements().sheets[1].rows.size(), 3u);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(f->elements().sheets[1].rows[size_t(i)].title, titles[i]);

        // Opened again, the dialog shows them.
        QStringList shown;
        ASSERT_NO_FATAL_FAILURE(clickElement(*f, KindSheet, 1));
        whenShown([&](QDialog& d) {
            auto& sheet = dynamic_cast<frmSheetEdit&>(d);
            for (int row = 1; row <= sheet.RowNum(); ++row) shown << sheet.Title(row);
            QTest::mouseClick(sheet.cancelButton(), Qt::LeftButton);
        });
        f->action(QStringLiteral("mnuE_SheetEdit"))->trigger();
        EXPECT_EQ(shown, titles);
    }

    // Saved, the layout tables hold the last titles.
    EditLayout stored;
    ASSERT_NO_FATAL_FAILURE(saveAndReadBack(f, QStringLiteral("表入力"), &stored));
    ASSERT_EQ(stored.sheets.size(), 1u);
    QStringList storedTitles;
    for (const auto& row : stored.sheets[0].rows) storedTitles << row.title;
    EXPECT_EQ(storedTitles, titles);
}

// Enter moves the focus from the entry to OK, and Enter on the focused OK confirms, in each of the
// editor's small dialogs.
TEST_F(TypingInDialogs, EnterOnAFocusedOkConfirms)
{
    auto f = openActive(indexOf(1));
    ASSERT_GE(f->elements().textBoxCount, 1);
    ASSERT_GE(f->elements().pictureCount, 1);

    // 行数設定: 7 typed into the row box.
    ASSERT_NO_FATAL_FAILURE(clickElement(*f, KindTextBox, 1));
    whenShown([](QDialog& d) {
        auto& rows = dynamic_cast<frmTextLine&>(d);
        rows.rowBox()->setFocus();
        QTest::keyClick(rows.rowBox(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(rows.rowBox(), QStringLiteral("7"));
        pressKey(d, Qt::Key_Return);
        ASSERT_EQ(d.focusWidget(), rows.okButton());
        pressKey(d, Qt::Key_Return);
    });
    f->action(QStringLiteral("mnuE_TextEdit"))->trigger();
    EXPECT_EQ(f->elements().textRows[1].size(), 7u);

    // 図情報編集: the frame line switched with the space bar, Tab on to OK, Enter.
    ASSERT_NO_FATAL_FAILURE(clickElement(*f, KindPicture, 1));
    const bool lineBefore = f->editLayout().picOptions[1].frameLine;
    whenShown([](QDialog& d) {
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* line = d.findChild<QCheckBox*>(QStringLiteral("chkPicFrame"));
        ASSERT_TRUE(ok && line);
        line->setFocus();
        pressKey(d, Qt::Key_Space);
        for (int i = 0; i < 12 && d.focusWidget() != ok; ++i) pressKey(d, Qt::Key_Tab);
        ASSERT_EQ(d.focusWidget(), ok);
        pressKey(d, Qt::Key_Return);
    });
    f->action(QStringLiteral("mnuV_Edit"))->trigger();
    EXPECT_NE(f->editLayout().picOptions[1].frameLine, lineBefore) << "confirmed by Enter on OK";
}

// The table's font dialog starts on the table's font and keeps its name when only the size is
// changed; its 色 sets the table's text colour. Both reach the layout tables.
TEST_F(TypingInDialogs, TheTableFontKeepsItsNameAndTakesAColour)
{
    userLayout(150, oneTable);
    auto f = openActive(indexOf(150));
    ASSERT_NO_FATAL_FAILURE(clickElement(*f, KindSheet, 1));
    QString startFamily;
    whenShown([&](QDialog& d) {
        if (auto* font = qobject_cast<QFontDialog*>(&d)) {
            startFamily = font->currentFont().family();
            auto* colour = font->findChild<QPushButton*>(QStringLiteral("fontColour"));
            ASSERT_TRUE(colour) << "the font dialog offers a colour";
            QTest::mouseClick(colour, Qt::LeftButton);
            // The size typed into the size box, Enter: the dialog's OK.
            QLineEdit* size = nullptr;
            for (QLineEdit* e : font->findChildren<QLineEdit*>())
                if (e->text() == QLatin1String("9")) size = e;
            ASSERT_TRUE(size);
            size->setFocus();
            QTest::keyClick(size, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(size, QStringLiteral("12"));
            QTest::keyClick(size, Qt::Key_Return);
        } else if (auto* colour = qobject_cast<QColorDialog*>(&d)) {
            // Blue typed as its HTML text, Enter.
            QLineEdit* html = nullptr;
            for (QLineEdit* e : colour->findChildren<QLineEdit*>())
                if (e->text().startsWith(u'#')) html = e;
            ASSERT_TRUE(html);
            html->setFocus();
            QTest::keyClick(html, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(html, QStringLiteral("#0000ff"));
            QTest::keyClick(html, Qt::Key_Return);
        } else if (auto* sheet = qobject_cast<frmSheetEdit*>(&d)) {
            QTest::mouseClick(sheet->fontButton(), Qt::LeftButton);
            QTest::mouseClick(sheet->okButton(), Qt::LeftButton);
        } else {
            d.reject();
        }
    });
    f->action(QStringLiteral("mnuE_SheetEdit"))->trigger();
    EXPECT_EQ(startFamily, SubstituteFontFamily(QStringLiteral("ＭＳ ゴシック"))) << "the dialog starts on the table's font";
    const SheetElement& t = f->elements().sheets[1];
    EXPECT_EQ(t.fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(t.fontSize, 12);
    EXPECT_EQ(t.color, 0xFF0000) << "blue, 0x00BBGGRR";

    EditLayout stored;
    ASSERT_NO_FATAL_FAILURE(saveAndReadBack(f, QStringLiteral("表の字"), &stored));
    ASSERT_EQ(stored.sheets.size(), 1u);
    EXPECT_EQ(stored.sheets[0].fontName, QStringLiteral("ＭＳ ゴシック"));
    EXPECT_EQ(stored.sheets[0].fontSize, 12);
    EXPECT_EQ(stored.sheets[0].fontColor, 0xFF0000);
}
