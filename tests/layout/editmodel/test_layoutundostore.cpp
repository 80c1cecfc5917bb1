// The editor's undo store over the editing steps: six levels, what a level brings back and when
// the history starts again.
#include "layoutclipboard.h"
#include "layoutundostore.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

#include <functional>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
std::string joined(const QStringList& l) { return l.join(QLatin1Char('|')).toStdString(); }
}  // namespace

// Seven recorded changes after opening keep six levels; five undos bring back the page after the
// second change, one step at a time, and then Undo is no longer offered.
TEST(LayoutUndoStore, SixLevelsOverCreateMoveResizeDeleteAndPaste)
{
    EditElements e = SmallPage();
    e.freeOut[1] = FreeText({6000, 1000, 200, 1500}, QStringLiteral("工事名"));
    e.freeOutCount = 1;
    LayoutUndoStore undo;
    LayoutClipboard clip;
    undo.restart(e);
    EXPECT_FALSE(undo.canUndo());
    auto changed = [&] {
        undo.markChanged();
        undo.push(e);
    };
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"create a text box", [&] {
             e.textBoxes[1] = {{1200, 100, 500, 2000}, true};
             e.textRows[1] = {150, 500};  // uneven rows
             e.textBoxCount = 1;
             changed();
         }},
        {"move the picture slot", [&] { e.pictures[1].rect.left += 300, changed(); }},
        {"resize the text box", [&] { e.textBoxes[1].rect.height = 400, changed(); }},
        {"delete the free text", [&] {
             e.editKind = KindFreeOut, e.selectedIndex = 1;
             ASSERT_TRUE(clip.Delete(e, undo));
         }},
        {"paste a copy of the text box", [&] {
             e.editKind = KindTextBox, e.selectedIndex = 1;
             ASSERT_TRUE(clip.Copy(e));
             ASSERT_TRUE(clip.Paste(e, undo));
         }},
        {"create an inside free text", [&] {
             e.freeIn[1] = FreeText({50, 1500, 200, 800}, QStringLiteral("備考"));
             e.freeInCount = 1;
             changed();
         }},
        {"move frame 1", [&] { e.frames[1].rect.top += 100, changed(); }},
    };
    std::vector<QStringList> after{Describe(e)};
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        step();
        after.push_back(Describe(e));
        ASSERT_NE(after.back(), after[after.size() - 2]) << "the step changed the page";
    }
    EXPECT_EQ(undo.depth(), 6);
    for (int back = 6; back >= 2; --back) {
        SCOPED_TRACE(back);
        ASSERT_TRUE(undo.canUndo());
        ASSERT_TRUE(undo.pop(e));
        EXPECT_EQ(Describe(e), after[size_t(back)]) << joined(Describe(e)) << "\n" << joined(after[size_t(back)]);
    }
    EXPECT_FALSE(undo.canUndo());
    EXPECT_EQ(undo.depth(), 1);
    EXPECT_FALSE(undo.pop(e));
    EXPECT_EQ(Describe(e), after[2]);
}

// A deleted free text comes back at its place with its text and font; its size as whole points,
// halves to even.
TEST(LayoutUndoStore, UndoOfADeletionBringsTheFreeTextBack)
{
    const struct {
        double size;
        double back;
    } cases[] = {{10.5, 10}, {11.5, 12}, {9, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        EditElements e = SmallPage();
        FreeTextElement t = FreeText({200, 400, 220, 1200}, QStringLiteral("撮影箇所"));
        t.fontName = QStringLiteral("ＭＳ 明朝"), t.fontSize = c.size, t.bold = true, t.italic = true, t.color = 0x0000FF;
        e.freeIn[1] = t;
        e.freeInCount = 1;
        LayoutUndoStore undo;
        LayoutClipboard clip;
        undo.restart(e);
        e.editKind = KindFreeIn, e.selectedIndex = 1;
        ASSERT_TRUE(clip.Delete(e, undo));
        EXPECT_EQ(e.freeInCount, 0);
        ASSERT_TRUE(undo.pop(e));
        EXPECT_EQ(e.freeInCount, 1);
        FreeTextElement expected = t;
        expected.fontSize = c.back;
        EXPECT_EQ(e.freeIn[1], expected);
        EXPECT_EQ(e.selectedIndex, 0);
        EXPECT_FALSE(undo.canUndo());
    }
}

// Only a marked change is stored, and a new start of the history leaves nothing to undo.
TEST(LayoutUndoStore, OnlyMarkedChangesAreStored)
{
    EditElements e = SmallPage();
    LayoutUndoStore undo;
    undo.restart(e);
    undo.push(e);  // a press and release without a move
    EXPECT_EQ(undo.depth(), 1);
    EXPECT_FALSE(undo.canUndo());
    e.pictures[1].rect.top = 300;
    undo.markChanged();
    undo.push(e);
    EXPECT_TRUE(undo.canUndo());
    undo.restart(e);  // the paper was changed
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(undo.pop(e));
    EXPECT_EQ(e.pictures[1].rect.top, 300);
}

// Tables come back with their rows, and their row labels are numbered through them again.
TEST(LayoutUndoStore, TablesComeBackWithTheirRowLabels)
{
    EditElements e = SmallPage();
    SheetElement a;
    a.top = 1100, a.left = 100, a.width = 1500, a.height = 400, a.titleX = 600;
    a.rows = {{200, QStringLiteral("工種")}, {200, QStringLiteral("測点")}};
    SheetElement b = a;
    b.left = 1700, b.titleX = 2200, b.fontName = QStringLiteral("ＭＳ ゴシック");
    b.rows.push_back({100, QStringLiteral("備考")});
    e.sheets = {SheetElement{}, a, b};
    e.sheetLabels = {LabelRange{}, {1, 2}, {3, 5}};
    e.sheetLabelCount = 5;
    LayoutUndoStore undo;
    LayoutClipboard clip;
    undo.restart(e);
    e.editKind = KindSheet, e.selectedIndex = 1;
    ASSERT_TRUE(clip.Delete(e, undo));
    ASSERT_EQ(e.sheetCount(), 1);
    EXPECT_EQ(e.sheets[1], b);
    EXPECT_EQ(e.sheetLabels[1], (LabelRange{1, 3}));
    EXPECT_EQ(e.sheetLabelCount, 3);
    ASSERT_TRUE(undo.pop(e));
    ASSERT_EQ(e.sheetCount(), 2);
    EXPECT_EQ(e.sheets[1], a);
    EXPECT_EQ(e.sheets[2], b);
    EXPECT_EQ(e.sheetLabels[1], (LabelRange{1, 2}));
    EXPECT_EQ(e.sheetLabels[2], (LabelRange{3, 5}));
    EXPECT_EQ(e.sheetLabelCount, 5);
}
