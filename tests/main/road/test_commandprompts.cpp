// The album's 画像への描画 commands as the user points at them: the status bar says what each
// does and its button's tip names it.
#include "roadfixture.h"

#include "albumpageindex.h"
#include "pagehitregion.h"

#include <QStatusBar>

using namespace road;

namespace {
class CommandPromptsRoad : public StartedSampleWork {};
}  // namespace

TEST_F(CommandPromptsRoad, TheDrawOnPhotoCommandsSayWhatTheyDo)
{
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    // The first frame's photo clicked: the commands are for it.
    const CFrameRegion* f = frameRegion(doc()->GetPageIndex()->GetPageItem(1, 0));
    ASSERT_TRUE(f && !f->pictures.isEmpty());
    QTest::mouseClick(albumView()->viewport(), Qt::LeftButton, {}, f->pictures.first().rect().center() - albumView()->scrollPosition());
    settle();
    const struct {
        int id;
        const char* status;
        const char* tip;
    } commands[] = {{ID_DRAW_LINES, "画像へ線を描画", "線描画"}, {ID_DRAW_TEXT, "画像へ文字を描画", "文字描画"}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.tip);
        QAction* item = menuItem(c.id);
        ASSERT_TRUE(item);
        ASSERT_TRUE(item->isEnabled());
        // What a menu does when the item is pointed at.
        item->showStatusText(frame());
        settle();
        EXPECT_EQ(frame()->statusBar()->currentMessage(), QString::fromUtf8(c.status));
        EXPECT_EQ(item->toolTip(), QString::fromUtf8(c.tip));
    }
}
