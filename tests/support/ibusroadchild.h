#pragma once
// What the input method road's tests share (the main program's and the layout program's): they run
// only as the method's user, in the ibus session RealInputMethodRoad starts; the keys and clicks go
// through the X server as the user's do.
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace ibusroad {
inline bool inTheMethodsRun() { return qEnvironmentVariableIsSet("RZ_IBUS_ROAD_CHILD"); }

inline void xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    ASSERT_TRUE(p.waitForFinished(20000)) << args.join(u' ').toStdString();
    ASSERT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString() << p.readAllStandardError().toStdString();
}

// A click of the X pointer on a point of a widget.
inline void clickAt(QWidget* w, QPoint p)
{
    const QPoint at = w->mapToGlobal(p);
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
}

// The input method's events as the program's fields get them.
class MethodEvents : public QObject {
public:
    MethodEvents() { qApp->installEventFilter(this); }
    ~MethodEvents() override { qApp->removeEventFilter(this); }
    QString preedit;
    QStringList commits;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::InputMethod) {
            const auto* im = static_cast<QInputMethodEvent*>(e);
            preedit = im->preeditString();
            if (!im->commitString().isEmpty()) commits << im->commitString();
        }
        return false;
    }
};

// "kouji" typed with mozc on and converted with the space key: the word shown, not committed.
inline void typeAndConvert(MethodEvents& events, QString* word)
{
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("kouji")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("こうじ"); }, 20000))
        << "shown " << events.preedit.toStdString() << ", committed " << events.commits.join(u'|').toStdString();
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("space")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !events.preedit.isEmpty() && events.preedit != QStringLiteral("こうじ"); }, 20000));
    *word = events.preedit;
    ASSERT_TRUE(events.commits.isEmpty()) << events.commits.join(u'|').toStdString();
}

// Whatever the method sent before now has reached the program: it hands on its commits in the
// order it made them, so "a" typed through it into a field of the test's own shows as its pre-edit
// only after them (a late copy of a word committed in the dialog before, which a busy machine
// delays past any fixed wait); the composition is then cancelled. A test's next dialog starts so:
// the keys the test sends straight to the program's widgets do not pass the method, and a late
// copy coming after them would be taken for a word typed in the new dialog. Not while a modal
// dialog is up (it would keep the field from the keyboard).
inline void waitForTheMethod()
{
    MethodEvents events;
    QLineEdit own;
    own.setWindowTitle(QStringLiteral("the method's turn"));
    own.show();
    own.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&own));
    own.setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return own.hasFocus(); }, 10000));
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("a")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("あ"); }, 20000)) << "shown " << events.preedit.toStdString();
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit.isEmpty(); }, 20000)) << "shown " << events.preedit.toStdString();
    own.hide();
    QCoreApplication::processEvents();
}

// The same within a dialog, in the field that has the keyboard (a text field, where a pre-edit
// cancelled leaves nothing): "a" typed shows as its pre-edit only after whatever the method sent
// before (the engine's late copy of a word); the composition is then cancelled.
inline void waitForTheMethodIn(QWidget* field)
{
    MethodEvents events;
    // (an editable list box has the keyboard for its line)
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QWidget* focus = QApplication::focusWidget();
        return focus && (focus == field || focus->isAncestorOf(field));
    }, 10000));
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("type"), QStringLiteral("a")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit == QStringLiteral("あ"); }, 60000)) << "shown " << events.preedit.toStdString();
    ASSERT_NO_FATAL_FAILURE(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return events.preedit.isEmpty(); }, 60000)) << "shown " << events.preedit.toStdString();
    QCoreApplication::processEvents();
}

// The engine's own commit, if any, comes over its bus after the program's: it is waited for a while
// (within a dialog; the next dialog waits for the method itself).
inline void letTheEngineAnswer(MethodEvents& events)
{
    (void)QTest::qWaitFor([&] { return events.commits.size() > 1; }, 1500);
    QCoreApplication::processEvents();
}
}  // namespace ibusroad
