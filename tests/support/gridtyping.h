#pragma once
// Typing into a grid cell as a user does: the cell's editor opened by a double click, by F2 or by
// the first typed character, the text typed as key presses into the focused editor (characters
// outside ASCII arrive as an input method's commit, as a Japanese input method sends them), and
// the edit ended with Enter, Tab or a click on another row. The grid's window should be active.
#include "gridcontrol.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

namespace gridtyping {

enum class Open { DoubleClick, F2, TypeStraight };
enum class End { Enter, Tab, ClickOtherRow };

inline const char* nameOf(Open o)
{
    switch (o) {
    case Open::DoubleClick: return "double click";
    case Open::F2: return "F2";
    case Open::TypeStraight: return "typed straight into the cell";
    }
    return "";
}
inline const char* nameOf(End e)
{
    switch (e) {
    case End::Enter: return "Enter";
    case End::Tab: return "Tab";
    case End::ClickOtherRow: return "a click on another row";
    }
    return "";
}

// The centre of a grid cell (grid coordinates) in the viewport's pixels.
inline QPoint cellCentre(CGridControl* grid, int col, int row)
{
    const QModelIndex index = grid->model()->index(row - grid->FirstCell(), col - grid->FirstCell());
    return grid->visualRect(index).center();
}

// What has the focus in the grid's window: where the window sends the user's keys. (A modal
// dialog over a window may not be reported active on every platform; its focus is its own.)
inline QWidget* focused(CGridControl* grid)
{
    QWidget* w = grid->window()->focusWidget();
    return w ? w : grid;
}

// One character typed into the widget: a key for ASCII, else an input method's commit.
inline void typeCharacter(QWidget* target, QChar ch)
{
    if (ch.unicode() < 0x80) {
        QTest::keyClick(target, ch.toLatin1());
    } else {
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(target, &commit);
    }
}

// Types text into whatever has the focus, one character at a time.
inline void typeText(CGridControl* grid, const QString& text)
{
    for (QChar ch : text) {
        typeCharacter(focused(grid), ch);
        QCoreApplication::processEvents();
    }
}

// Makes a cell the active one with a click; an active cell is not clicked again, as a user would
// not. (Whether the grid has the focus follows its window being active, which X may tell late on a
// busy machine: the cell may be clicked all the same, and a key right after it opens its editor.)
inline void clickUnlessActive(CGridControl* grid, int col, int row)
{
    if (grid->hasFocus() && grid->ActiveCol() == col && grid->ActiveRow() == row) return;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, col, row));
}

// Opens the editor of a cell, types the text into it (the cell's old text is replaced) and ends
// the edit; `otherRow` is the row a click ends it on.
inline void typeIntoCell(CGridControl* grid, int col, int row, const QString& text, Open open, End end, int otherRow)
{
    const QPoint at = cellCentre(grid, col, row);
    switch (open) {
    case Open::DoubleClick:
        // Press, release, double click, release: what a double click delivers.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        break;
    case Open::F2:
        clickUnlessActive(grid, col, row);
        QTest::keyClick(grid, Qt::Key_F2);
        break;
    case Open::TypeStraight:
        clickUnlessActive(grid, col, row);
        break;
    }
    QCoreApplication::processEvents();
    if (open != Open::TypeStraight) {
        // The old text goes as a user takes it away: all of it selected, then deleted.
        QTest::keyClick(focused(grid), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(focused(grid), Qt::Key_Delete);
    }
    typeText(grid, text);
    switch (end) {
    case End::Enter: QTest::keyClick(focused(grid), Qt::Key_Return); break;
    case End::Tab: QTest::keyClick(focused(grid), Qt::Key_Tab); break;
    case End::ClickOtherRow: QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(grid, col, otherRow)); break;
    }
    QCoreApplication::processEvents();
}

}  // namespace gridtyping
