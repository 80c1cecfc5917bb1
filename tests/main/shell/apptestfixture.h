#pragma once
// A started main program for the window tests: the application object brought up without a
// launch path, posted commands caught instead of run (so no modal window opens).
#include "commandrouter.h"
#include "mainframe.h"
#include "postedmessage.h"
#include "vidavuapp.h"
#include "vidavudoc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>
#include <memory>

class PostedCommandCatcher : public QObject {
public:
    QList<int> commands;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != PostedMessageEvent::eventType()) return false;
        auto* m = static_cast<PostedMessageEvent*>(e);
        if (m->message() == WM_COMMAND) commands.append(int(m->wParam()));
        return true;
    }
};

class StartedApp : public ::testing::Test {
protected:
    void SetUp() override
    {
        qputenv("RZ_RUNTIME_DIR", (TestEnvRoot() + QStringLiteral("/run")).toLocal8Bit());
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
    }
    void TearDown() override
    {
        app.reset();
        qunsetenv("RZ_RUNTIME_DIR");
    }
    bool start(const QStringList& args = {QStringLiteral("Rovezeru")})
    {
        const bool ok = app->InitInstance(args);
        QCoreApplication::sendPostedEvents(app->GetRouter());
        return ok;
    }
    CMainFrame* frame() const { return app->GetMainFrame(); }
    CVidavuDoc* doc() const { return app->GetDocument(); }
    static QString TestEnvRoot();

    PostedCommandCatcher catcher;
    std::unique_ptr<CVidavuApp> app;
};

#include "testenv.h"
inline QString StartedApp::TestEnvRoot() { return TestEnv::root(); }
