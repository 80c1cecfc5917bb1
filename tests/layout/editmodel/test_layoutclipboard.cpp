// The editor's clipboard slot: transfers between members, the paste step and its pull-back at the
// area's edge, refused pastes, and the picture slot exchange that keeps the photo slot 2.
#include "layoutclipboard.h"
#include "pagefixture.h"

#include <gtest/gtest.h>

using namespace layoutedit;
using namespace layoutedit::test;

namespace {
// Exercises a clipboard that lives inside the page itself: member kClipMember (12) of each element
// array is the slot, and it stays hidden. Copy and Cut fill the slot, and Paste moves it on by 200
// twips and then copies it into a new member, so repeated pastes walk across the page. Tables are
// held apart, in clipSheet(). Cut, Delete and a successful Paste add one level to the
// LayoutUndoStore, while Copy and a refused Paste add none; the tests call restart first to have a
// base level.
TwipRect memberAt(int m) { return {float(100 * m), float(100 * m), 300, 400}; }
const TwipRect kSlot{1000, 1000, 300, 400};

// Members 1-3 shown at memberAt(m), 4-11 hidden, the slot filled and hidden.
EditElements membersOf(int kind)
{
    EditElements e = SmallPage();
    for (int m = 1; m <= kClipMember; ++m) {
        const bool shown = m <= 3;
        const TwipRect r = m == kClipMember ? kSlot : memberAt(m);
        // The member number in the text makes each text different, so a copy from the wrong member
        // shows up.
        e.freeOut[size_t(m)] = FreeText(r, QStringLiteral("文字%1").arg(m));
        e.freeOut[size_t(m)].shown = shown;
        // The slot's title position differs from that of the members, which tells a copied picture
        // from one left in place.
        e.pictures[size_t(m)] = {r, shown, qint16(m == kClipMember ? 2 : 1)};
        e.textBoxes[size_t(m)] = {r, shown};
    }
    e.setCount(kind, 3);
    return e;
}
}  // namespace

TEST(LayoutClipboard, TransferBetweenMembers)
{
    // A transfer into the slot leaves the source shown; one between members hides it. Out of the
    // slot, the slot's rectangle first moves from 1000 to 1200, and the destination and the slot
    // both end there. A picture going into a member already shown skips that step, so both stay at
    // 1000.
    struct Case {
        const char* name;
        int kind, dest, src;
        bool destShownBefore;
        TwipRect destRect;
        bool destShown, srcShown;
        // Expected rectangle of the slot itself; kSlot means the transfer left it alone.
        TwipRect slotAfter;
        int selected;  // 0: the selection is not touched
    } const cases[] = {
        {"into the slot: the element stays", KindFreeOut, 12, 3, false, memberAt(3), false, true, memberAt(3), 0},
        {"paste: the slot steps first", KindFreeOut, 4, 12, false, {1200, 1200, 300, 400}, true, false, {1200, 1200, 300, 400}, 4},
        {"text box paste", KindTextBox, 4, 12, false, {1200, 1200, 300, 400}, true, false, {1200, 1200, 300, 400}, 4},
        {"picture paste into a hidden member steps", KindPicture, 4, 12, false, {1200, 1200, 300, 400}, true, false,
         {1200, 1200, 300, 400}, 4},
        {"picture paste into a shown member does not step", KindPicture, 2, 12, true, kSlot, true, false, kSlot, 2},
        {"between members: the element moves", KindTextBox, 1, 2, true, memberAt(2), true, false, kSlot, 0},
        {"from the hidden spare: the destination is blanked", KindPicture, 10, 11, true, memberAt(10), false, false, kSlot, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = membersOf(c.kind);
        // This matters for member 10, which membersOf leaves hidden; members 1 and 2 are shown
        // already. Being shown first, member 10 proves that the transfer from the hidden spare
        // hides it while its rectangle stays.
        if (c.destShownBefore && c.dest != kClipMember) {
            e.freeOut[size_t(c.dest)].shown = e.pictures[size_t(c.dest)].shown = e.textBoxes[size_t(c.dest)].shown = true;
        }
        LayoutClipboard clip;
        clip.Transfer(e, c.kind, c.dest, c.src);
        EXPECT_EQ(e.memberRect(c.kind, c.dest), c.destRect);
        EXPECT_EQ(e.memberShown(c.kind, c.dest), c.destShown);
        // When the slot is the source, the next check covers it.
        if (c.src != kClipMember) EXPECT_EQ(e.memberShown(c.kind, c.src), c.srcShown);
        EXPECT_FALSE(e.memberShown(c.kind, kClipMember));
        EXPECT_EQ(e.memberRect(c.kind, kClipMember), c.slotAfter);
        if (c.selected) {
            EXPECT_EQ(e.editKind, c.kind);
            EXPECT_EQ(e.selectedIndex, c.selected);
        }
        // The source keeps its text even when it is hidden, so both sides can be compared after
        // the transfer.
        if (c.kind == KindFreeOut) EXPECT_EQ(e.freeOut[size_t(c.dest)].text, e.freeOut[size_t(c.src)].text);
        // The spare's title position was 1 before, so the transfer resets the source as well.
        if (c.kind == KindPicture && c.src == 11) EXPECT_EQ(e.pictures[11].titlePos, 0);
    }
}

// Each paste of one copy lands 200 twips further right and down and is selected; where the step
// would carry it past the far edge of its area it starts on the near edge instead.
TEST(LayoutClipboard, PasteStepsAndStartsAgainAtTheEdge)
{
    // The two directions are handled apart. In the second row 2800 + 200 + 1500 = 4500 passes the
    // right limit of 4400, so left starts again at 440 while top still steps to 1200. Inside frame
    // 1 the near edge is 0, or 154 for a picture with its title above. A title below counts
    // towards the far edge: 700 + 1000 + 154 = 1854 passes 1800, so top becomes 0.
    struct Case {
        const char* name;
        int kind;
        TwipRect source;
        qint16 titlePos;
        std::vector<TwipRect> pasted;
    } const cases[] = {
        {"outside free text, three pastes", KindFreeOut, {1000, 1000, 200, 1500}, 0,
         {{1200, 1200, 200, 1500}, {1400, 1400, 200, 1500}, {1600, 1600, 200, 1500}}},
        {"outside free text at the right of the printable area", KindFreeOut, {1000, 2800, 200, 1500}, 0,
         {{1200, 440, 200, 1500}, {1400, 640, 200, 1500}}},
        {"outside free text at its bottom", KindFreeOut, {5900, 1000, 200, 1500}, 0, {{374, 1200, 200, 1500}}},
        {"text box at frame 1's bottom", KindTextBox, {1200, 100, 500, 2000}, 0, {{0, 300, 500, 2000}}},
        {"inside free text at frame 1's right", KindFreeIn, {100, 2000, 200, 900}, 0, {{300, 0, 200, 900}}},
        {"picture without a title just fits", KindPicture, {600, 100, 1000, 1200}, 0, {{800, 300, 1000, 1200}}},
        {"picture with its title above starts below the title's room", KindPicture, {700, 100, 1000, 1200}, 1,
         {{154, 300, 1000, 1200}}},
        {"picture with its title below starts at the top", KindPicture, {500, 100, 1000, 1200}, 2, {{0, 300, 1000, 1200}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = SmallPage();
        e.pictureCount = 3;  // the picture exchange of a second slot is a case of its own
        e.pictures[2] = e.pictures[3] = e.pictures[1];
        // The source is added behind what the page already holds, so the pastes take the numbers
        // after it.
        const int first = e.count(c.kind) + 1;
        if (c.kind == KindFreeOut) e.freeOut[size_t(first)] = FreeText(c.source, QStringLiteral("元"));
        if (c.kind == KindFreeIn) e.freeIn[size_t(first)] = FreeText(c.source, QStringLiteral("元"));
        if (c.kind == KindTextBox) e.textBoxes[size_t(first)] = {c.source, true};
        if (c.kind == KindPicture) e.pictures[size_t(first)] = {c.source, true, c.titlePos};
        e.setCount(c.kind, first);
        e.editKind = c.kind, e.selectedIndex = first;
        LayoutClipboard clip;
        LayoutUndoStore undo;
        undo.restart(e);
        // Copied once only: every later paste steps from where the slot was left, not from the
        // source.
        ASSERT_TRUE(clip.Copy(e));
        for (size_t i = 0; i < c.pasted.size(); ++i) {
            ASSERT_TRUE(clip.Paste(e, undo));
            const int n = first + 1 + int(i);
            EXPECT_EQ(e.count(c.kind), n);
            EXPECT_EQ(e.memberRect(c.kind, n), c.pasted[i]) << "paste " << i + 1;
            EXPECT_TRUE(e.memberShown(c.kind, n));
            EXPECT_EQ(e.editKind, c.kind);
            EXPECT_EQ(e.selectedIndex, n);
        }
        EXPECT_EQ(e.memberRect(c.kind, first), c.source) << "the copied element stays";
        // One level for the restart and one for each paste; three pastes give 4, within the six
        // levels the store keeps.
        EXPECT_EQ(undo.depth(), 1 + int(c.pasted.size()));
        // Compares the whole element, so the first paste may differ from its source in nothing but
        // the rectangle.
        if (c.kind == KindFreeOut) EXPECT_EQ(e.freeOut[size_t(first + 1)], (FreeText(c.pasted[0], QStringLiteral("元"))));
    }
}

// A paste the kind or frame 1 cannot take adds nothing and leaves the undo store as it was.
TEST(LayoutClipboard, ARefusedPasteStoresNoUndoLevel)
{
    // The text box is exactly 3000 wide and the inside free text exactly 1800 high, the size of
    // frame 1, and both are already refused. The picture would fit alone, but its title brings it
    // to 1700 + 154 = 1854. The ten free texts are small enough and fail on their number.
    struct Case {
        const char* name;
        int kind;
        TwipRect rect;
        qint16 titlePos;
        int countBefore;
    } const cases[] = {
        {"text box wider than frame 1", KindTextBox, {100, 100, 500, 3000}, 0, 1},
        {"inside free text taller than frame 1", KindFreeIn, {0, 100, 1800, 500}, 0, 1},
        {"picture whose title does not fit", KindPicture, {100, 100, 1700, 1000}, 1, 3},
        {"ten outside free texts", KindFreeOut, {100, 100, 200, 500}, 0, 10},
        {"table wider than frame 1", KindSheet, {100, 100, 400, 3100}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditElements e = SmallPage();
        e.pictureCount = 3;
        e.pictures[2] = e.pictures[3] = e.pictures[1];
        // All three kinds are filled whatever the row tests; setCount below makes only the tested
        // kind count.
        for (int m = 1; m <= c.countBefore; ++m) {
            e.freeOut[size_t(m)] = FreeText(c.rect, QStringLiteral("x"));
            e.freeIn[size_t(m)] = FreeText(c.rect, QStringLiteral("x"));
            e.textBoxes[size_t(m)] = {c.rect, true};
        }
        // Slot 3 is the last picture and the one selected in the picture row.
        e.pictures[3].rect = c.rect, e.pictures[3].titlePos = c.titlePos;
        if (c.kind == KindSheet) {
            SheetElement s;
            s.top = c.rect.top, s.left = c.rect.left, s.height = c.rect.height, s.width = c.rect.width;
            // Tables count from 1, so element 0 is a filler, and the label ranges need the same
            // filler to stay in step.
            e.sheets = {SheetElement{}, s};
            e.sheetLabels = {LabelRange{}, LabelRange{}};
        }
        e.setCount(c.kind, c.countBefore);
        e.editKind = c.kind, e.selectedIndex = c.countBefore;
        LayoutClipboard clip;
        LayoutUndoStore undo;
        undo.restart(e);
        ASSERT_TRUE(clip.Copy(e));
        // Taken after Copy, so that the comparison shows only what Paste changes.
        const QStringList before = Describe(e);
        EXPECT_FALSE(clip.Paste(e, undo));
        EXPECT_EQ(Describe(e), before);
        EXPECT_EQ(undo.depth(), 1);
        EXPECT_FALSE(undo.canUndo());
    }
    // An empty clipboard pastes nothing either, even with a kind set by an earlier reset.
    EditElements e = SmallPage();
    LayoutClipboard clip;
    LayoutUndoStore undo;
    undo.restart(e);
    EXPECT_FALSE(clip.Paste(e, undo));
    EXPECT_EQ(undo.depth(), 1);
}

// With reference figures the photo stays slot 2: cutting slot 1 of three moves the last figure to
// slot 1, and pasting a second slot puts the copy in slot 1 and keeps the photo selected in slot 2.
TEST(LayoutClipboard, PictureSlotsKeepThePhotoSecond)
{
    // The three differ in place, and below also in title position, so each slot shows which
    // picture it received.
    const TwipRect figure{100, 100, 600, 800}, photo{100, 1000, 1000, 1200}, second{800, 100, 600, 800};
    {
        EditElements e = SmallPage();
        e.pictures[1] = {figure, true, 1};
        e.pictures[2] = {photo, true, 2};
        e.pictures[3] = {second, true, 0};
        e.pictureCount = 3;
        LayoutClipboard clip;
        LayoutUndoStore undo;
        undo.restart(e);
        e.editKind = KindPicture, e.selectedIndex = 1;
        ASSERT_TRUE(clip.Cut(e, undo));
        EXPECT_EQ(e.pictureCount, 2);
        // The gap is filled from the end: the figure of slot 3 moves to slot 1. Closing up in
        // order would have moved the photo to slot 1.
        EXPECT_EQ(e.pictures[1].rect, second);
        EXPECT_EQ(e.pictures[1].titlePos, 0);
        EXPECT_EQ(e.pictures[2].rect, photo);
        EXPECT_EQ(e.pictures[2].titlePos, 2);
        EXPECT_FALSE(e.pictures[3].shown);
        EXPECT_EQ(e.pictures[kClipMember].rect, figure) << "the clipboard keeps the cut picture";
        // The cut element is gone, so nothing stays selected.
        EXPECT_EQ(e.selectedIndex, 0);
        ASSERT_TRUE(clip.Paste(e, undo));
        EXPECT_EQ(e.pictureCount, 3);
        // With two slots on the page the paste simply becomes slot 3, one step on from 100, and no
        // exchange takes place.
        EXPECT_EQ(e.pictures[3].rect, (TwipRect{300, 300, 600, 800}));
        EXPECT_EQ(e.pictures[3].titlePos, 1);
        // The restart, the cut and the paste.
        EXPECT_EQ(undo.depth(), 3);
    }
    {
        EditElements e = SmallPage();
        e.pictures[1] = {photo, true, 0};
        e.pictureCount = 1;
        LayoutClipboard clip;
        LayoutUndoStore undo;
        undo.restart(e);
        e.editKind = KindPicture, e.selectedIndex = 1;
        ASSERT_TRUE(clip.Copy(e));
        ASSERT_TRUE(clip.Paste(e, undo));
        const TwipRect pasted{300, 1200, 1000, 1200};
        EXPECT_EQ(e.pictureCount, 2);
        // The copy would come second, so the two slots are exchanged: the copy goes to 1 and the
        // photo to 2.
        EXPECT_EQ(e.pictures[1].rect, pasted);
        EXPECT_EQ(e.pictures[2].rect, photo);
        EXPECT_TRUE(e.pictures[1].shown && e.pictures[2].shown);
        // The selection is on the photo here and not on the new copy, unlike the other pastes.
        EXPECT_EQ(e.selectedIndex, 2);
        EXPECT_EQ(e.pictures[kClipMember].rect, pasted) << "the next paste follows the pasted picture";
    }
}

// A pasted table is a copy of its own with its row labels after the last ones; the next paste
// lands 200 twips further.
TEST(LayoutClipboard, PastedTablesAreCopies)
{
    EditElements e = SmallPage();
    SheetElement s;
    s.top = 100, s.left = 100, s.width = 1500, s.height = 400, s.titleX = 600;
    s.rows = {{200, QStringLiteral("工種")}, {200, QStringLiteral("測点")}};
    e.sheets = {SheetElement{}, s};
    e.sheetLabels = {LabelRange{}, {1, 2}};
    // The next free label number follows from this count, so the first pasted table gets labels 3
    // and 4.
    e.sheetLabelCount = 2;
    e.editKind = KindSheet, e.selectedIndex = 1;
    LayoutClipboard clip;
    LayoutUndoStore undo;
    undo.restart(e);
    ASSERT_TRUE(clip.Copy(e));
    ASSERT_TRUE(clip.Paste(e, undo));
    ASSERT_EQ(e.sheetCount(), 2);
    EXPECT_EQ(e.sheets[2].top, 300);
    EXPECT_EQ(e.sheets[2].left, 300);
    // titleX is a position on the page and not relative to the table, so it has to move with left.
    EXPECT_EQ(e.sheets[2].titleX, 800);
    EXPECT_EQ(e.sheetLabels[2], (LabelRange{3, 4}));
    // Changing the pasted table would alter the clipboard, and with it the next paste, if the two
    // shared their rows.
    e.sheets[2].rows[0].title = QStringLiteral("変更");
    EXPECT_EQ(clip.clipSheet().rows[0].title, QStringLiteral("工種"));
    ASSERT_TRUE(clip.Paste(e, undo));
    ASSERT_EQ(e.sheetCount(), 3);
    EXPECT_EQ(e.sheets[3].top, 500);
    EXPECT_EQ(e.sheets[3].rows[0].title, QStringLiteral("工種"));
    EXPECT_EQ(e.sheetLabels[3], (LabelRange{5, 6}));
    // Neither the pastes nor the changed title may reach the table that was copied.
    EXPECT_EQ(e.sheets[1], s);
}

// Deleting a text box moves the later boxes down with their rows and leaves the clipboard alone.
TEST(LayoutClipboard, DeleteClosesTheGap)
{
    EditElements e = SmallPage();
    for (int m = 1; m <= 3; ++m) {
        e.textBoxes[size_t(m)] = {memberAt(m), true};
        // Box m gets m rows of value 100 x m, so both the number and the values show whose rows
        // moved: after the deletion box 1 has two rows of 200.
        e.textRows[size_t(m)] = std::vector<double>(size_t(m), 100.0 * m);
    }
    e.textBoxCount = 3;
    e.editKind = KindTextBox, e.selectedIndex = 1;
    LayoutClipboard clip;
    LayoutUndoStore undo;
    undo.restart(e);
    ASSERT_TRUE(clip.Delete(e, undo));
    EXPECT_EQ(e.textBoxCount, 2);
    EXPECT_EQ(e.textBoxes[1].rect, memberAt(2));
    EXPECT_EQ(e.textRows[1], (std::vector<double>{200, 200}));
    EXPECT_EQ(e.textBoxes[2].rect, memberAt(3));
    EXPECT_EQ(e.textRows[2].size(), 3u);
    EXPECT_FALSE(e.textBoxes[3].shown);
    // Delete differs from Cut here: it does not fill the clipboard, so the paste that follows is
    // refused.
    EXPECT_EQ(clip.clipKind(), KindNone);
    EXPECT_FALSE(clip.Paste(e, undo));
    // The restart and the deletion; the refused paste adds no level.
    EXPECT_EQ(undo.depth(), 2);
}
