#include "mainframe.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "plaintext.h"
#include "qttranslations.h"
#include "vidavuapp.h"
#include "vidavudoc.h"

#include "picturememory.h"

#include <QApplication>
#include <QWidget>
#include <QTextStream>
#include <QTimer>

int main(int argc, char* argv[])
{
    TunePictureMemory();
    UseJapaneseSystemLocale();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rovezeru"));
    QApplication::setApplicationVersion(QStringLiteral("5.0.0"));
    InstallQtJapaneseTranslations();
    InstallPlainTextRule();

    // Smoke run (RZ_QUIT_AFTER_START=1, for scripts and tests): every message is written to
    // stderr and answered with its default button instead of waiting for a person, and the
    // program ends as soon as its event loop runs. Exit code 0 only when the main window was
    // shown with an album open, no message came up and no dialog is left open; 1 otherwise.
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
    if (app.InitInstance(QApplication::arguments())) {
        if (smoke)
            QTimer::singleShot(0, &qapp, [&app, &messages] {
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
    } else if (smoke) {
        result = 1;
    }
    app.ExitInstance();
    return result;
}
