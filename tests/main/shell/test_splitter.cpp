/*
 * Checks how a splitter divides its width between columns: by weights measured from a visible
 * layout, or by the columns' own ideal and minimum sizes when there are no weights. The shared
 * two-column setup shows its window before it recalculates, because a hidden splitter measures no
 * weights. Each test then changes one thing and reads the resulting widths back.
 */
#include "asplittercustom.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>

namespace {
constexpr int kBar = CASplitterCustom::kBarSize;

// The window must be declared before the splitter, which takes it as parent; the window also
// deletes the splitter as its child.
struct TwoColumns {
    QWidget window;
    CASplitterCustom* splitter = new CASplitterCustom(1, 2, &window);
    TwoColumns(int left, int right)
    {
        splitter->CreateView(0, 0, new QWidget, QSize(left, 100));
        splitter->CreateView(0, 1, new QWidget, QSize(right, 100));
        window.resize(left + right + kBar, 300);
        splitter->setGeometry(0, 0, left + right + kBar, 300);
        window.show();
        splitter->RecalcLayout();
    }
};
}  // namespace

TEST(ProportionalSplitter, ColumnsKeepTheirShareWhenTheWindowGrows)
{
    TwoColumns t(200, 600);
    EXPECT_EQ(t.splitter->columnWidth(0), 200);
    EXPECT_DOUBLE_EQ(t.splitter->columnWeight(1) / t.splitter->columnWeight(0), 3.0);
    // This leaves 1600 + kBar pixels for the columns, about 400 and 1200; rounding to whole pixels
    // needs the tolerance.
    t.splitter->setGeometry(0, 0, 2 * (800 + kBar), 300);
    EXPECT_NEAR(double(t.splitter->columnWidth(1)) / t.splitter->columnWidth(0), 3.0, 0.02);
}

TEST(ProportionalSplitter, ZeroWeightHidesTheColumn)
{
    TwoColumns t(200, 600);
    t.splitter->SetColumnWeight(0, 0.0);
    EXPECT_EQ(t.splitter->columnWidth(0), 0);
    EXPECT_FALSE(t.splitter->GetPane(0, 0)->isVisible());
}

TEST(ProportionalSplitter, WithoutWeightsTheStaticLayoutDecides)
{
    QWidget window;
    auto* splitter = new CASplitterCustom(1, 3, &window);
    for (int c = 0; c < 3; ++c) splitter->CreateView(0, c, new QWidget, QSize(100, 100));
    EXPECT_EQ(splitter->columnWeightSum(), 0.0);
    splitter->setGeometry(0, 0, 500, 200);  // hidden: no weights are measured
    splitter->RecalcLayout();
    EXPECT_EQ(splitter->columnWidth(0), 100);
    EXPECT_EQ(splitter->columnWidth(1), 100);
    // The last column takes what two columns and two bars leave, not its ideal 100.
    EXPECT_EQ(splitter->columnWidth(2), 500 - 200 - 2 * kBar);
    // A column whose ideal is below its minimum is hidden; one that does not fit is cut.
    splitter->SetColumnInfo(0, 50, 80);
    splitter->SetColumnInfo(1, 1000, 0);
    splitter->RecalcLayout();
    EXPECT_EQ(splitter->columnWidth(0), 0);
    // The ideal 1000 is cut to the 500 available less one bar, so nothing remains for the third
    // column.
    EXPECT_EQ(splitter->columnWidth(1), 500 - kBar);
    EXPECT_EQ(splitter->columnWidth(2), 0);
}

TEST(ProportionalSplitter, LockedBarsCannotBeDragged)
{
    TwoColumns t(200, 600);
    QWidget* bar = t.splitter->childAt(200 + kBar / 2, 150);
    ASSERT_NE(bar, nullptr);
    const auto drag = [&](int toX) {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 10), bar->mapToGlobal(QPointF(2, 10)), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &press);
        // Positions are local to the bar: with the bar at 200, a target of 400 becomes 200.
        const QPointF local(toX - bar->x(), 10);
        QMouseEvent move(QEvent::MouseMove, local, bar->mapToGlobal(local), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, local, bar->mapToGlobal(local), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &release);
    };
    t.splitter->Lock();
    drag(400);
    EXPECT_EQ(t.splitter->columnWidth(0), 200);
    t.splitter->Unlock();
    drag(400);
    EXPECT_EQ(t.splitter->columnWidth(0), 400);
    // Dragging measures the shares again.
    EXPECT_NEAR(t.splitter->columnWeight(1) / t.splitter->columnWeight(0), 400.0 / 400.0, 0.01);
}
