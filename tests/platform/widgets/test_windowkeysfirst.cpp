// A window's menu keys against a focused text box: the command runs, the box keeps its text;
// a disabled command's Ctrl key does nothing; keys no command takes stay the box's. Run on an
// X display too, where a text box binds Ctrl+U and Ctrl+K to deleting its line.
#include "windowkeysfirst.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

TEST(WindowKeysFirst, CommandsTakeTheirKeysBeforeAFocusedBox)
{
    const struct {
        const char* name;
        WindowKeysFirst::Scope scope;
        QKeyCombination key;
        bool enabled;
        int runs;      // how often the command bound to the key runs
        const char* text;  // the box's text afterwards (the cursor stood at its start)
    } cases[] = {
        {"元に戻す in the box", WindowKeysFirst::AllKeys, Qt::CTRL | Qt::Key_U, true, 1, "abc"},
        {"nothing to undo", WindowKeysFirst::AllKeys, Qt::CTRL | Qt::Key_U, false, 0, "abc"},
        {"Del in a box with text", WindowKeysFirst::AllKeys, QKeyCombination(Qt::Key_Delete), true, 0, "bc"},
        {"削除 of a selected element from an empty box", WindowKeysFirst::AllKeys, QKeyCombination(Qt::Key_Delete), true, 1, ""},
        {"Del with nothing selected", WindowKeysFirst::AllKeys, QKeyCombination(Qt::Key_Delete), false, 0, "bc"},
        {"a line key in a typing box", WindowKeysFirst::X11LineKeys, Qt::CTRL | Qt::Key_K, true, 1, "abc"},
        {"Del in a typing box", WindowKeysFirst::X11LineKeys, QKeyCombination(Qt::Key_Delete), true, 0, "bc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QDialog window;
        auto* box = new QLineEdit(*c.text ? QStringLiteral("abc") : QString(), &window);
        (new QVBoxLayout(&window))->addWidget(box);
        auto* command = new QAction(&window);
        command->setShortcut(QKeySequence(c.key));
        command->setEnabled(c.enabled);
        window.addAction(command);
        int runs = 0;
        QObject::connect(command, &QAction::triggered, [&runs] { ++runs; });
        WindowKeysFirst::install(&window, c.scope);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setCursorPosition(0);
        QTest::keyClick(static_cast<QWidget*>(nullptr), c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(runs, c.runs);
        EXPECT_EQ(box->text(), QString::fromUtf8(c.text));
    }
}
