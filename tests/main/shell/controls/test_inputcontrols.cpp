/*
 * Exercises input controls and small dialogs, mostly by sending them Qt events and comparing text,
 * state or stored settings afterwards. The number field gets input by typing, paste, context menu,
 * input method and drop, and a beep counter read before and after tells whether it was refused.
 * The history combo tests write to the application profile and read it back, using different
 * sections to stay apart. Dialogs run modally while a zero timer acts inside their loop. Trees,
 * button pictures, colours and a plain record are checked by direct calls.
 */
#include "appcontext.h"
#include "checktreectrl.h"
#include "datepickerdlg.h"
#include "historycombobox.h"
#include "imagebutton.h"
#include "messagebeep.h"
#include "messagebox.h"
#include "nameinputdialog.h"
#include "numcombobox.h"
#include "numedit.h"
#include "registry.h"
#include "rowspan.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include "qstringprint.h"

namespace {
// One row of the number field tables: the field's state, its switches, the input and the outcome.
// The input method test uses it too and there sends typed as one commit, whatever its length.
struct NumCase {
    const char* name;
    QString text;
    int selStart, selLength;  // selLength 0: cursor at selStart
    bool negative, decimal;
    QString typed;            // one key, or a paste when longer than one character
    QString expected;
    // Says whether the beep count went up, not by how much.
    bool beeps;
};
}  // namespace

TEST(NumEdit, TypingAndPastingTable)
{
    // Typing looks at the state of the field: a second point is refused unless the first is
    // selected, and a minus goes at position 0 alone, even before another minus. Pasting looks at
    // the characters: "12a" is refused whole, while "1.2.3" goes in with both points. With ".5" of
    // "1.5" selected, a typed point replaces both characters and leaves "1.".
    const NumCase cases[] = {
        {"minus at position 2 beeps", "12", 2, 0, true, true, "-", "12", true},
        {"minus at position 0", "12", 0, 0, true, true, "-", "-12", false},
        {"minus at 0 also before a minus", "-12", 0, 0, true, true, "-", "--12", false},
        {"second point beeps", "1.5", 3, 0, true, true, ".", "1.5", true},
        {"a point replacing the selected point", "1.5", 1, 2, true, true, ".", "1.", false},
        {"digits then a letter pastes nothing", "", 0, 0, true, true, "12a", "", true},
        {"two points pasted into an empty field", "", 0, 0, true, true, "1.2.3", "1.2.3", false},
        {"full-width digit refused", "", 0, 0, true, true, QStringLiteral("１"), "", true},
        {"point with decimals off", "1", 1, 0, true, false, ".", "1", true},
        {"minus with negatives off", "", 0, 0, false, true, "-", "", true},
        {"digit", "1", 1, 0, false, false, "7", "17", false},
    };
    for (const NumCase& c : cases) {
        SCOPED_TRACE(c.name);
        CNumEdit edit;
        edit.SetAllowNegative(c.negative);
        edit.SetAllowDecimal(c.decimal);
        edit.setText(c.text);
        // Has to follow setText, which moves the cursor to the end and drops a selection.
        if (c.selLength) edit.setSelection(c.selStart, c.selLength);
        else edit.setCursorPosition(c.selStart);
        // The count keeps running across cases, so each case compares with the value it started
        // from.
        const int beeps = MessageBeepCount();
        if (c.typed.size() == 1) {
            // Gives 0 for a character outside Latin-1, such as the full-width digit, which then
            // goes out as an unknown key. Others get their real key code, and in both cases the
            // event carries the character itself as its text.
            const char latin = c.typed[0].toLatin1();
            QKeyEvent press(QEvent::KeyPress, latin ? QKeySequence(QString(c.typed[0]).toUpper())[0].key() : Qt::Key_unknown,
                            Qt::NoModifier, c.typed);
            QApplication::sendEvent(&edit, &press);
        } else {
            // Longer input goes through the clipboard and the paste shortcut, so it meets the
            // paste filter instead of the key filter.
            QApplication::clipboard()->setText(c.typed);
            QTest::keySequence(&edit, QKeySequence::Paste);
        }
        EXPECT_EQ(edit.text(), c.expected);
        EXPECT_EQ(MessageBeepCount() > beeps, c.beeps);
    }
}

TEST(NumEdit, ContextMenuPasteIsFilteredToo)
{
    // The field holds "5" with the cursor behind it, so an accepted "1.2" gives "51.2", and a
    // refused paste leaves "5".
    const struct {
        const char* clipboard;
        const char* expected;
        bool beeps;
    } cases[] = {{"12a", "5", true}, {"1.2", "51.2", false}, {"１", "5", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        CNumEdit edit;
        edit.show();
        edit.setText("5");
        QApplication::clipboard()->setText(QString::fromUtf8(c.clipboard));
        const int beeps = MessageBeepCount();
        bool clicked = false;
        // The menu runs its own loop: its paste item is clicked as a user would, once it is up.
        QTimer::singleShot(0, [&clicked] {
            // Runs while sendEvent below is still waiting in the menu's loop. Without a menu it
            // leaves clicked false, and the assertion reports that.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            // The action's text may go on with its shortcut, so just its start is compared. The
            // ampersand is part of the text, as the mark of the access key.
            for (QAction* a : menu->actions())
                if (a->text().startsWith(QLatin1String("&Paste")) && a->isEnabled()) {
                    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                    clicked = true;
                    return;
                }
            // Closes a menu that has no usable paste item; otherwise its loop would go on and the
            // test would hang.
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
        // Returns once the menu is closed, by which time the timer's function has run.
        QApplication::sendEvent(&edit, &event);
        ASSERT_TRUE(clicked) << "the menu offers an enabled paste item";
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(MessageBeepCount() > beeps, c.beeps);
    }
}

// What an input method commits is held to the same filter as a typed key, its full-width digits,
// point and minus sign taken as their ASCII forms; a commit the field cannot hold is refused
// whole with a beep. The combo's field is reached through the combo, as the input method
// reaches it.
TEST(NumEdit, InputMethodCommitsAreFilteredAsTypedInTheirAsciiForms)
{
    // The digit that a key press or paste may not bring in as full-width is accepted here, since a
    // commit is converted first: a full-width point and 5 behind "1" give "1.5". The rules on
    // position and switches then apply to the converted text, so the long sound mark is a minus at
    // the start and refused with negatives off. One kana refuses the digit beside it as well.
    const NumCase cases[] = {
        {"full-width digits", "1", 1, 0, true, true, QStringLiteral("２３"), "123", false},
        {"full-width point and digit", "1", 1, 0, true, true, QStringLiteral("．５"), "1.5", false},
        {"full-width minus at the start", "7", 0, 0, true, true, QStringLiteral("－"), "-7", false},
        {"full-width minus after the start", "7", 1, 0, true, true, QStringLiteral("－"), "7", true},
        {"long sound mark the minus key gives", "7", 0, 0, true, true, QStringLiteral("ー"), "-7", false},
        {"minus sign", "7", 0, 0, true, true, QStringLiteral("\u2212"), "-7", false},
        {"long sound mark where no minus goes", "7", 0, 0, false, true, QStringLiteral("ー"), "7", true},
        {"a second point", "1.5", 3, 0, true, true, QStringLiteral("．"), "1.5", true},
        {"a point replacing the selected point", "1.5", 1, 1, true, true, QStringLiteral("．"), "1.5", false},
        {"point with decimals off", "1", 1, 0, true, false, QStringLiteral("．"), "1", true},
        {"kana", "1", 1, 0, true, true, QStringLiteral("あ"), "1", true},
        {"digits then kana: nothing of it", "1", 1, 0, true, true, QStringLiteral("２あ"), "1", true},
        {"full-width letter", "1", 1, 0, true, true, QStringLiteral("ａ"), "1", true},
        {"ideographic full stop", "1", 1, 0, true, true, QStringLiteral("。"), "1", true},
    };
    // Runs the whole table twice, on a field of its own and on the field inside a combo.
    for (const bool inCombo : {false, true}) {
        for (const NumCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (inCombo ? " (combo)" : ""));
            CNumComboBox combo;
            CNumEdit own;
            // Text, cursor and switches are set on the field itself, but the events go to target,
            // which for the combo is the combo and not its field. The cast gives both branches of
            // the choice the common type QWidget*.
            CNumEdit* edit = inCombo ? combo.numEdit() : &own;
            QWidget* target = inCombo ? static_cast<QWidget*>(&combo) : &own;
            edit->SetAllowNegative(c.negative);
            edit->SetAllowDecimal(c.decimal);
            edit->setText(c.text);
            if (c.selLength) edit->setSelection(c.selStart, c.selLength);
            else edit->setCursorPosition(c.selStart);
            // A widget that answers false here gets no input method at all, and the filter would
            // never be reached in use.
            QInputMethodQueryEvent query(Qt::ImEnabled);
            QApplication::sendEvent(target, &query);
            EXPECT_TRUE(query.value(Qt::ImEnabled).toBool()) << "the input method can be on";
            const int beeps = MessageBeepCount();
            // Composition text alone, with nothing committed: the field's text must not change
            // yet.
            QInputMethodEvent preedit(c.typed, {});
            QApplication::sendEvent(target, &preedit);
            // A composition is not the text yet (one replacing a selection takes the selection
            // away, as in any field).
            if (!c.selLength) EXPECT_EQ(edit->text(), c.text) << "a composition is not the text yet";
            // Its composition text is empty, which ends the composition, and the commit string is
            // what goes into the field.
            QInputMethodEvent commit;
            commit.setCommitString(c.typed);
            QApplication::sendEvent(target, &commit);
            EXPECT_EQ(edit->text(), c.expected);
            EXPECT_EQ(MessageBeepCount() > beeps, c.beeps);
        }
    }
}

TEST(NumEdit, ComboForwardsItsSwitchesAndAListStaysUnfiltered)
{
    CNumComboBox combo;
    combo.SetAllowDecimal(false);
    // The point is refused and the digits around it stay, so "1.5" becomes "15". This shows the
    // switch set on the combo arriving at its field.
    QTest::keyClicks(combo.lineEdit(), "1.5");
    EXPECT_EQ(combo.currentText(), "15");
    // Built with false, the combo has no number field, so numEdit() gives null and callers have to
    // allow for that.
    CNumComboBox list(nullptr, false);
    EXPECT_EQ(list.numEdit(), nullptr);
}

namespace {
// Reads the stored value directly rather than through a combo, so the tests see what was really
// written.
QString profileValue(const QString& section, const QString& key) { return GetProfileSetting(AppProfileName(), section, key); }
}

TEST(HistoryCombo, EntryFormatWithoutPlaceholderIsIgnored)
{
    HistoryComboBox combo;
    // Turned off so that the destructor writes nothing to the profile behind the test's back.
    combo.SetSaveOnDestroy(0);
    combo.SetSection("OldVerAlbum");
    // Without a %d there is no place for the entry number. Loading, saving and adding then all
    // return 0.
    combo.SetEntryFormat("OldPath");
    EXPECT_EQ(combo.Load(), 0);
    EXPECT_EQ(combo.Save(), 0);
    EXPECT_EQ(combo.AddItem("x"), 0);
}

TEST(HistoryCombo, NewestFirstNoDuplicatesAndMaximum)
{
    HistoryComboBox combo;
    combo.SetSaveOnDestroy(0);
    combo.SetSection("LastUsedAlbum");
    combo.SetEntryFormat("ZazPath%d");
    EXPECT_EQ(combo.SetMaxCount(3), 0);
    // A maximum of 0 is refused and leaves the earlier 3 in force, as the three entries below
    // show.
    EXPECT_EQ(combo.SetMaxCount(0), -1);
    combo.SetRefreshOnAdd(1);
    // After "/c" the list is /c, /b, /a. "/A" matches "/a" regardless of case, so it replaces it
    // at the front: /A, /c, /b. "/d" then pushes out the oldest, "/b", leaving /d, /A, /c.
    for (const char* p : {"/a", "/b", "/c", "/A", "/d"}) combo.AddItem(p);
    EXPECT_EQ(combo.entries(), (QStringList{"/d", "/A", "/c"}));
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.Save(), 1);
    // Keys are numbered from 1 with the newest first, so the order survives saving.
    EXPECT_EQ(profileValue("LastUsedAlbum", "ZazPath1"), "/d");
    EXPECT_EQ(profileValue("LastUsedAlbum", "ZazPath3"), "/c");
    HistoryComboBox again;
    again.SetSaveOnDestroy(0);
    again.SetSection("LastUsedAlbum");
    again.SetEntryFormat("ZazPath%d");
    // More than the three that were stored: the missing keys must not come back as empty entries.
    again.SetMaxCount(5);
    EXPECT_EQ(again.Load(), 1);
    EXPECT_EQ(again.entries(), (QStringList{"/d", "/A", "/c"}));
}

TEST(HistoryCombo, ChangedSectionSavesTheEntriesThere)
{
    // Written straight to the profile, so the load below has one entry to find.
    SaveProfileSetting(AppProfileName(), "OldVerAlbum", "OldPath1", "/old");
    HistoryComboBox combo;
    combo.SetSaveOnDestroy(0);
    combo.SetSection("OldVerAlbum");
    combo.SetEntryFormat("OldPath%d");
    combo.SetMaxCount(5);
    ASSERT_EQ(combo.Load(), 1);
    // Changing the section after loading keeps the entries in memory, so the save writes them
    // under the new section with the same key format.
    combo.SetSection("Other");
    EXPECT_EQ(combo.Save(), 1);
    EXPECT_EQ(profileValue("Other", "OldPath1"), "/old");
}

TEST(HistoryCombo, DestroyWritesOnlyWhenAsked)
{
    {
        // The inner block matters: the destructor runs at its end, and no Save() is called. With
        // saving on destruction off, the key reads back empty.
        HistoryComboBox combo;
        combo.SetSection("Quiet");
        combo.SetEntryFormat("P%d");
        combo.SetSaveOnDestroy(0);
        combo.AddItem("/x");
    }
    EXPECT_EQ(profileValue("Quiet", "P1"), "");
    {
        // SetSaveOnDestroy is not called here, so this also fixes the default: a combo saves when
        // destroyed.
        HistoryComboBox combo;
        combo.SetSection("Loud");
        combo.SetEntryFormat("P%d");
        combo.AddItem("/x");
    }
    EXPECT_EQ(profileValue("Loud", "P1"), "/x");
}

TEST(DatePicker, PresetDateOkCancelAndPosition)
{
    int y = 0, m = 0, d = 0;
    {
        DatePickerDlg dlg;
        dlg.SetDate(2024, 1, 31);
        // A position with -1 in it is not used, which is why the dialog must not end up at a
        // height of 300.
        dlg.SetPosition(-1, 300);
        // With a null pointer for the month, GetDate returns 0.
        EXPECT_EQ(dlg.GetDate(&y, nullptr, &d), 0);
        // exec() blocks, so the checks and the choice are queued beforehand and run once its loop
        // has started. With the dialog as context, the call is dropped if the dialog goes away
        // first.
        QTimer::singleShot(0, &dlg, [&dlg] {
            EXPECT_EQ(dlg.calendar()->selectedDate(), QDate(2024, 1, 31));
            EXPECT_EQ(dlg.calendar()->minimumDate(), QDate(1900, 1, 1));
            EXPECT_EQ(dlg.calendar()->maximumDate(), QDate(2099, 12, 31));
            // Chosen and then rejected: GetDate must still give 31 January.
            dlg.calendar()->setSelectedDate(QDate(2024, 2, 3));
            dlg.reject();
        });
        EXPECT_EQ(dlg.exec(), QDialog::Rejected);
        EXPECT_NE(dlg.pos().y(), 300);
        ASSERT_EQ(dlg.GetDate(&y, &m, &d), 1);
        EXPECT_EQ(QDate(y, m, d), QDate(2024, 1, 31));
    }
    // A second dialog with the same choice, this time accepted, so the new date comes back. Its
    // position has no -1 and has to be kept exactly.
    DatePickerDlg dlg;
    dlg.SetDate(2024, 1, 31);
    dlg.SetPosition(120, 80);
    QTimer::singleShot(0, &dlg, [&dlg] {
        EXPECT_EQ(dlg.pos(), QPoint(120, 80));
        dlg.calendar()->setSelectedDate(QDate(2024, 2, 3));
        dlg.accept();
    });
    EXPECT_EQ(dlg.exec(), QDialog::Accepted);
    dlg.GetDate(&y, &m, &d);
    EXPECT_EQ(QDate(y, m, d), QDate(2024, 2, 3));
}

namespace {
// root > a > (a1, a2), root > plain > p1
struct Tree {
    // The tree owns its items; the pointers below are just handles for the cases and are not
    // deleted here.
    CheckTreeCtrl tree;
    QTreeWidgetItem *root, *a, *a1, *a2, *plain, *p1;
    explicit Tree(int rules)
    {
        // The rules are set before the first item goes in.
        tree.Init(rules);
        root = tree.InsertCheckItem("root");
        a = tree.InsertCheckItem("a", root);
        a1 = tree.InsertCheckItem("a1", a);
        a2 = tree.InsertCheckItem("a2", a);
        plain = tree.InsertPlainItem("plain", root);
        p1 = tree.InsertCheckItem("p1", plain);
    }
    // One entry per item in a fixed order: the check state, or "-" for an item without a box,
    // followed by B when bold. "0B 0B 1B 0 - 0" is a1 checked, with root and a unchecked but bold.
    QString states() const
    {
        QString s;
        for (auto* i : {root, a, a1, a2, plain, p1})
            s += (tree.GetCheck(i) < 0 ? "-" : QString::number(tree.GetCheck(i))) + (tree.IsBold(i) ? "B" : "") + " ";
        return s.trimmed();
    }
};
}  // namespace

TEST(CheckTree, RulesTable)
{
    // The cases show the bits at work: 2 spreads a check down to the children, 4 checks a parent
    // as soon as one child is checked, and 8 leaves the parent checked when its last child is
    // unchecked. Without 4 a parent waits for all its children. Bold marks the way up to a checked
    // item even where the ancestors stay unchecked, as under "plain", which has no box.
    struct Case {
        const char* name;
        int rules;
        std::function<void(Tree&)> run;
        QString expected;  // root a a1 a2 plain p1
        // Counts checked items, not bold ones: "0B 0B 1B 0 - 0" gives 1.
        int count;
    } cases[] = {
        {"any-child rule checks every ancestor with a box", 2 | 4, [](Tree& t) { t.tree.OnStateIconClick(t.a1); }, "1B 1B 1B 0 - 0", 3},
        {"all-children rule waits for the last child", 2, [](Tree& t) { t.tree.OnStateIconClick(t.a1); }, "0B 0B 1B 0 - 0", 1},
        {"all-children rule, both children", 2, [](Tree& t) { t.tree.OnStateIconClick(t.a1); t.tree.OnStateIconClick(t.a2); },
         "1B 1B 1B 1B - 0", 4},  // a child without a box counts as not unchecked
        {"flag 8: unchecking the last leaf keeps the parent", 2 | 4 | 8,
         [](Tree& t) { t.tree.OnStateIconClick(t.a1); t.tree.OnStateIconClick(t.a1); }, "1B 1B 0 0 - 0", 2},
        {"an ancestor without a box stops the walk", 2 | 4, [](Tree& t) { t.tree.OnStateIconClick(t.p1); }, "0B 0 0 0 -B 1B", 1},
        {"spreading down checks the subtree", 2 | 4, [](Tree& t) { t.tree.OnStateIconClick(t.a); }, "1B 1B 1B 1B - 0", 4},
        {"without spreading only the item", 4, [](Tree& t) { t.tree.OnStateIconClick(t.a); }, "1B 1B 0 0 - 0", 2},
        {"uncheck branch with flag 8 keeps the item", 2 | 4 | 8,
         [](Tree& t) { t.tree.CheckBranch(t.a); t.tree.UncheckBranch(t.a); }, "1B 1B 0 0 - 0", 2},
        {"uncheck branch without flag 8 updates the ancestors", 2 | 4,
         [](Tree& t) { t.tree.CheckBranch(t.a); t.tree.UncheckBranch(t.a); }, "0 0 0 0 - 0", 0},
        {"check branch gives a box to children without one", 2 | 4, [](Tree& t) { t.tree.CheckBranch(t.root); },
         "1B 1B 1B 1B 1B 1B", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs a tree with nothing checked.
        Tree t(c.rules);
        c.run(t);
        EXPECT_EQ(t.states(), c.expected);
        EXPECT_EQ(t.tree.GetCheckedCount(), c.count);
    }
    // Counting must also work on a tree without Init or items.
    CheckTreeCtrl empty;
    EXPECT_EQ(empty.GetCheckedCount(), 0);
}

TEST(ImageButton, PicturesAndCaptionByState)
{
    QImage pic(32, 20, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    CImageButton one("仕分けモードで起動");
    one.resize(120, 90);
    one.LoadBitmaps(pic);
    // With one picture every state falls back to index 0. With two, the second serves the pushed
    // state and disabled still uses the first; a third is needed for disabled to have its own.
    EXPECT_EQ(one.pictureIndexFor(CImageButton::Pushed), 0);
    EXPECT_EQ(one.pictureIndexFor(CImageButton::Disabled), 0);
    // The left edge is (120 - 32) / 2 = 44. The height takes off another 15, so the top is 55 / 2
    // = 27 in whole pixels.
    EXPECT_EQ(one.pictureRectFor(CImageButton::Normal), QRect((120 - 32) / 2, (90 - 20 - 15) / 2, 32, 20));
    // Picture and caption both move by one pixel right and down when pushed, so they keep their
    // distance.
    EXPECT_EQ(one.pictureRectFor(CImageButton::Pushed), one.pictureRectFor(CImageButton::Normal).translated(1, 1));
    EXPECT_EQ(one.captionRectFor(CImageButton::Pushed), one.captionRectFor(CImageButton::Normal).translated(1, 1));
    EXPECT_EQ(one.captionColorFor(CImageButton::Disabled), QColor(Qt::white));
    CImageButton two;
    two.LoadBitmaps(pic, pic);
    EXPECT_EQ(two.pictureIndexFor(CImageButton::Pushed), 1);
    EXPECT_EQ(two.pictureIndexFor(CImageButton::Disabled), 0);
    CImageButton three;
    three.LoadBitmaps(pic, pic, pic);
    EXPECT_EQ(three.pictureIndexFor(CImageButton::Disabled), 2);
    CImageButton none("x");
    // -1 stands for no picture, and painting has to cope with it: grab() makes the button draw
    // itself.
    EXPECT_EQ(none.pictureIndexFor(CImageButton::Normal), -1);
    EXPECT_FALSE(none.grab().isNull());
}

namespace {
// Replaces the colour choice with a prepared answer, so no dialog opens and the test does not wait
// for a user.
class ScriptedNameDialog : public NameInputDialog {
public:
    // Unset means the user cancelled; a value means that colour was picked.
    std::optional<quint32> answer;
protected:
    bool chooseColour(quint32, quint32* chosen) override
    {
        // On cancel the output is left untouched, so the caller has to go by the return value.
        if (!answer) return false;
        *chosen = *answer;
        return true;
    }
};
}  // namespace

TEST(NameInput, StartingColourIsAPrimary)
{
    // The colour is random, so many draws are checked. Each of the three bytes must be 0 or 255,
    // and black and white are excluded, which leaves six colours.
    for (int i = 0; i < 200; ++i) {
        const quint32 c = NameInputDialog::RandomPrimaryColour();
        EXPECT_NE(c, 0u);
        EXPECT_NE(c, 0xFFFFFFu);
        for (int shift : {0, 8, 16}) EXPECT_TRUE(((c >> shift) & 0xFF) == 0 || ((c >> shift) & 0xFF) == 0xFF);
    }
}

TEST(NameInput, EmptyNameIsRefusedBlanksAreNot)
{
    // Message boxes are answered by the script instead of waiting for a user, and clearing the
    // shown list makes the count below belong to this test alone.
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    MessageBoxScript::clearShown();
    ScriptedNameDialog dlg;
    dlg.setName("");
    dlg.show();
    // With an empty name accept() shows one message and keeps the dialog open.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(MessageBoxScript::shown().size(), 1);
    EXPECT_EQ(MessageBoxScript::shown()[0].text, "アルバム名を入力してください");
    // Two blanks are accepted and come back unchanged, so the name is not trimmed.
    dlg.nameEdit()->setText("  ");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.name(), "  ");
    // The script is shared by the whole process, so it is cleared for the tests that follow.
    MessageBoxScript::clear();
}

TEST(NameInput, CancelledColourDialogKeepsTheColour)
{
    ScriptedNameDialog dlg;
    dlg.setColour(0x00FF00);
    // No answer is set yet, so this call counts as cancelled and the colour stays. The second call
    // has one and takes it over.
    dlg.OnChangeColour();
    EXPECT_EQ(dlg.colour(), 0x00FF00u);
    dlg.answer = 0x123456;
    dlg.OnChangeColour();
    EXPECT_EQ(dlg.colour(), 0x123456u);
}

TEST(RowSpan, AssignmentCopiesEveryField)
{
    CRowSpan a;
    a.label = "1017";
    a.textIndex = 2;
    a.firstRow = 3;
    // Above 65535, so a row number cut to 16 bits would show up here.
    a.lastRow = 70000;
    CRowSpan b;
    EXPECT_TRUE(b.label.isEmpty());
    EXPECT_EQ(b.lastRow, 0);
    // b already exists, so this runs the assignment and not the copy constructor.
    b = a;
    EXPECT_EQ(b.label, "1017");
    EXPECT_EQ(b.textIndex, 2);
    EXPECT_EQ(b.firstRow, 3);
    EXPECT_EQ(b.lastRow, 70000);
}

// A drop reaches the text without the key and paste filters (as the middle-button paste of the
// X11 selection does): letters in it are taken back with a beep, digits stay.
TEST(NumEdit, DroppedTextIsHeldToNumberCharacters)
{
    // The drop lands behind "12". "34" stays, but a single letter takes back the whole drop, so
    // the 7 in "7a" is lost with it. A minus is taken back when negatives are off, and a
    // full-width digit is not converted as it would be from an input method.
    const struct {
        const char* dropped;
        bool negative;
        const char* expected;
        bool beeps;
    } cases[] = {{"7a", true, "12", true}, {"34", true, "1234", false}, {"-", false, "12", true}, {"１", true, "12", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dropped);
        CNumEdit edit;
        edit.SetAllowNegative(c.negative);
        edit.show();
        edit.setText("12");
        edit.setCursorPosition(2);
        // The events below hold just a pointer to this data, so it has to outlive them.
        QMimeData data;
        data.setText(QString::fromUtf8(c.dropped));
        const QPoint at(edit.width() - 2, edit.height() / 2);  // behind the text
        const int beeps = MessageBeepCount();
        // A drop follows the order enter, move, drop, as in a real drag: the field first accepts
        // the data, then follows the position, and inserts the text last.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &move);
        QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&edit, &drop);
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.expected));
        EXPECT_EQ(MessageBeepCount() > beeps, c.beeps);
    }
}
