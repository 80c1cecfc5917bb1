#pragma once
// A started main program for the window tests: the application object brought up for a new
// local book (no album yet) on the test's server folder, posted commands caught instead of run
// (so no modal window opens).
#include "commandrouter.h"
#include "mainframe.h"
#include "postedmessage.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "zavelocalbook.h"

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
        ZaVELocalBookRequest book;
        book.serverRoot = TestEnvServerFolder();
        book.bookName = QStringLiteral("工事A");
        const ZaVELocalBookResult made = ZaVEMakeLocalBook(book);
        ASSERT_TRUE(made.ok) << made.error.toStdString();
        launchPath = made.launchPath;
        app = std::make_unique<CVidavuApp>();
        app->GetRouter()->installEventFilter(&catcher);
    }
    void TearDown() override
    {
        if (app) app->ExitInstance();
        app.reset();
        qunsetenv("RZ_RUNTIME_DIR");
    }
    // Starts with the local book's launch path.
    bool start() { return start({QStringLiteral("Rovezeru"), launchPath}); }
    bool start(const QStringList& args)
    {
        const bool ok = app->InitInstance(args);
        QCoreApplication::sendPostedEvents(app->GetRouter());
        return ok;
    }
    CMainFrame* frame() const { return app->GetMainFrame(); }
    CVidavuDoc* doc() const { return app->GetDocument(); }
    static QString TestEnvRoot();
    static QString TestEnvServerFolder();

    PostedCommandCatcher catcher;
    std::unique_ptr<CVidavuApp> app;
    QString launchPath;
};

#include "testenv.h"
inline QString StartedApp::TestEnvRoot() { return TestEnv::root(); }
inline QString StartedApp::TestEnvServerFolder() { return TestEnv::serverFolder(); }
