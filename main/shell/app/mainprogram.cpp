#include "mainprogram.h"

#include "decodebudget.h"

#include "mainframe.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "vidavuapp.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

void EndMainProgram(CVidavuApp& app)
{
    // Decodes still running behind a stopped import end before anything they use is torn down.
    EndBackgroundDecodes();
    app.ExitInstance();
}

int RunMainProgram(const QStringList& arguments)
{
    const bool smoke = qEnvironmentVariableIntValue("RZ_QUIT_AFTER_START") != 0;
    int messages = 0;
    if (smoke)
        MessageBoxScript::set([&messages](const ShownMessage& m) {
            ++messages;
            QTextStream(stderr) << "Rovezeru: message: " << m.text << Qt::endl;
            return MessageBoxScript::defaultAnswer(m);
        });

    CVidavuApp app;
    int result = 0;
    if (app.InitInstance(arguments)) {
        if (smoke)
            QTimer::singleShot(0, qApp, [&app, &messages] {
                const CMainFrame* frame = app.GetMainFrame();
                const bool shown = frame && frame->isVisible();
                QTextStream(stdout) << "Rovezeru: event loop reached, main window " << (shown ? "shown" : "not shown")
                                    << ": " << (frame ? frame->windowTitle() : QString()) << Qt::endl;
                // The open album and the photo count of the folder the sorting pane shows.
                const CVidavuDoc* doc = app.GetDocument();
                const bool albumOpen = doc && !doc->GetAlbumFolder().isEmpty();
                if (albumOpen)
                    QTextStream(stdout) << "Rovezeru: album " << doc->GetPathName() << ": " << frame->photoCountText() << Qt::endl;
                else
                    QTextStream(stdout) << "Rovezeru: no album open" << Qt::endl;
                // A start that waits in a dialog (a layout to choose, a question) has not come up.
                const QWidget* dialog = QApplication::activeModalWidget();
                if (dialog)
                    QTextStream(stdout) << "Rovezeru: a dialog is open: " << dialog->windowTitle() << Qt::endl;
                // Ends every loop, also that of a window the first posted command opened.
                QCoreApplication::exit(shown && albumOpen && !dialog && messages == 0 ? 0 : 1);
            });
        result = QApplication::exec();
        // A smoke run ends its session as 保存しない does, so that the next start finds the work
        // as it was saved and not as a session that ended unsaved.
        if (smoke)
            if (CVidavuDoc* doc = app.GetDocument()) {
                C_QZMenuIndex::SetAnswerer([](const QString&, short) { return short(C_QZMenuIndex::AnswerDiscard); });
                doc->SaveModified();
                C_QZMenuIndex::SetAnswerer({});
            }
    } else {
        result = 1;
    }
    // A run that ends without a work having been open (its first dialog cancelled, no book
    // reached) is a failed start for whoever started it.
    if (result == 0 && !app.WasWorkOpened()) result = 1;
    EndMainProgram(app);
    // A message that came up on the way out (the end of the session) counts as one at the start.
    if (smoke && messages > 0) result = 1;
    if (smoke) MessageBoxScript::clear();
    return result;
}
