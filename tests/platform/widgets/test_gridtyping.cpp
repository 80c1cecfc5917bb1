// The grid as a user types into it: every way of opening a cell's editor and of ending the edit
// leaves the typed text in the cell, reported once as a change, before the grid's Enter step runs.
#include "gridcontrol.h"
#include "gridtyping.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <functional>

using namespace gridtyping;

namespace {
// Qt's warnings while a test runs: the item view complains about editors it does not know.
class WarningTrap {
public:
    WarningTrap() { m_previous = qInstallMessageHandler(&WarningTrap::handle); }
    ~WarningTrap() { qInstallMessageHandler(m_previous); }
    static QStringList& caught()
    {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text)
    {
        if (type == QtWarningMsg || type == QtCriticalMsg) caught() << text;
    }
    QtMessageHandler m_previous = nullptr;
};

// A grid of three rows: column 1 an editable list cell, column 2 an edit cell whose case was
// never set, column 3 an upper-case edit cell.
struct TypedGrid : ::testing::Test {
    void SetUp() override
    {
        WarningTrap::caught().clear();
        grid = std::make_unique<CGridControl>(true);
        grid->SetGridCols(3);
        grid->SetGridRows(3);
        grid->SetCellType(1, -1, CGridControl::CellCombo);
        grid->SetComboList(1, -1, QStringLiteral("工事\t測量\tABC"));
        grid->SetComboEditable(1, -1, true);
        grid->SetCellCharCase(3, -1, CGridControl::CaseUpper);
        for (int col = 1; col <= 3; ++col) grid->setColumnWidth(col - 1, 120);
        grid->resize(480, 200);
        QObject::connect(grid.get(), &CGridControl::cellChanged, [this](int col, int row) { changes << QPoint(col, row); });
        QObject::connect(grid.get(), &CGridControl::comboSelChanged, [this](int, int) { ++picks; });
        QObject::connect(grid.get(), &CGridControl::keyDown, [this](int* key, int) {
            if (*key == 13) textsAtEnter << grid->CellText(grid->ActiveCol(), grid->ActiveRow());
        });
        grid->show();
        grid->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(grid.get()));
    }
    std::unique_ptr<CGridControl> grid;
    QList<QPoint> changes;
    QStringList textsAtEnter;
    int picks = 0;  // picks from a list cell's list
    WarningTrap trap;
};
}  // namespace

TEST_F(TypedGrid, EveryOpeningAndEndingKeepsWhatWasTyped)
{
    struct Case {
        int col;
        QString typed, stored;
        int comboIndex;  // list cells: the entry the stored text is, -1 none
    };
    const Case cases[] = {
        {1, QStringLiteral("Ab写真c"), QStringLiteral("Ab写真c"), -1},
        {1, QStringLiteral("ABC"), QStringLiteral("ABC"), 2},
        {1, QStringLiteral("AB"), QStringLiteral("AB"), -1},
        {2, QStringLiteral("AbC 撮影"), QStringLiteral("AbC 撮影"), -1},
        {2, QStringLiteral("撮影AbC"), QStringLiteral("撮影AbC"), -1},
        {1, QStringLiteral("測量x"), QStringLiteral("測量x"), -1},
        {3, QStringLiteral("abC"), QStringLiteral("ABC"), -1},
    };
    for (const Case& c : cases)
        for (Open open : {Open::DoubleClick, Open::F2, Open::TypeStraight})
            for (End end : {End::Enter, End::Tab, End::ClickOtherRow}) {
                SCOPED_TRACE(testing::Message() << "column " << c.col << " " << c.typed.toStdString() << ", " << nameOf(open)
                                                << ", ended by " << nameOf(end));
                grid->ClearBlock(-1, -1, -1, -1, true);
                grid->SetCellText(c.col, 2, QStringLiteral("old"));
                changes.clear();
                textsAtEnter.clear();
                picks = 0;
                typeIntoCell(grid.get(), c.col, 2, c.typed, open, end, 3);
                EXPECT_EQ(grid->CellText(c.col, 2), c.stored);
                EXPECT_EQ(changes, QList<QPoint>{QPoint(c.col, 2)}) << "one change of the typed cell";
                if (c.col == 1) EXPECT_EQ(grid->ComboIndex(1, 2), c.comboIndex);
                if (end == End::Enter) EXPECT_EQ(textsAtEnter, QStringList{c.stored}) << "the Enter step reads the typed text";
                EXPECT_FALSE(grid->IsEditing());
                EXPECT_EQ(picks, 0) << "a typed text is no pick from the list";
                EXPECT_TRUE(WarningTrap::caught().isEmpty()) << WarningTrap::caught().join(u'|').toStdString();
                WarningTrap::caught().clear();
                // The editor gone before the next case opens one.
                grid->SetEditing(false);
                QCoreApplication::processEvents();
            }
    // A pick from the list with the arrow keys is kept as before.
    grid->ClearBlock(-1, -1, -1, -1, true);
    picks = 0;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid.get(), 1, 1));
    QTest::keyClick(grid.get(), Qt::Key_F2);
    ASSERT_TRUE(grid->IsEditing());
    QTest::keyClick(focused(grid.get()), Qt::Key_Down);
    QTest::keyClick(focused(grid.get()), Qt::Key_Down);
    QTest::keyClick(focused(grid.get()), Qt::Key_Tab);
    EXPECT_EQ(grid->CellText(1, 1), QStringLiteral("測量"));
    EXPECT_GE(picks, 1);
    EXPECT_EQ(grid->ComboIndex(1, 1), 1);
}

// A key that opens a cell's editor (F2, a typed character, an input method's commit) right after a
// click on the cell that is already the current one, within the double-click time, opens it and
// lands in it: the click's own delayed opening, which would refuse the key and open an editor
// later on whatever cell is current by then, is given up.
TEST_F(TypedGrid, AKeyRightAfterAClickOnTheCurrentCellLandsInIt)
{
    // The double-click time long enough that the keys surely come within it.
    const int interval = QApplication::doubleClickInterval();
    QApplication::setDoubleClickInterval(60000);
    const struct {
        const char* name;
        std::function<void()> type;
        QString stored;
    } cases[] = {
        {"F2, then typed",
         [this] {
             QTest::keyClick(grid.get(), Qt::Key_F2);
             QTest::keyClick(focused(grid.get()), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(focused(grid.get()), Qt::Key_Delete);
             typeText(grid.get(), QStringLiteral("Def"));
         },
         QStringLiteral("Def")},
        {"typed straight", [this] { typeText(grid.get(), QStringLiteral("xy")); }, QStringLiteral("xy")},
        {"committed by the input method", [this] { typeText(grid.get(), QStringLiteral("細別")); }, QStringLiteral("細別")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        grid->ClearBlock(-1, -1, -1, -1, true);
        grid->SetCellText(2, 2, QStringLiteral("old"));
        grid->SetActiveGridCell(2, 2);
        grid->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(grid->ActiveRow(), 2);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid.get(), 2, 2));
        QCoreApplication::processEvents();
        c.type();
        QTest::keyClick(focused(grid.get()), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(grid->CellText(2, 2), c.stored);
        EXPECT_FALSE(grid->IsEditing()) << "no editor opened afterwards";
        grid->SetEditing(false);
        QCoreApplication::processEvents();
    }
    QApplication::setDoubleClickInterval(interval);
}
