#include "compositionconfirm.h"
#include "frmlayout.h"
#include "frmlayoutmake.h"
#include "layoutselect.h"
#include "messagebox.h"
#include "plaintext.h"
#include "qttranslations.h"

#include "picturebounds.h"
#include "picturememory.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTextStream>

int main(int argc, char* argv[])
{
    TunePictureMemory();
    AllowLargePictures();
    UseJapaneseSystemLocale();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plexor"));
    InstallQtJapaneseTranslations();
    InstallPlainTextRule();
    InstallCompositionWatch();

    // Smoke run (RZ_QUIT_AFTER_START=1, for scripts and tests): messages go to stderr and take
    // their default answer; once the chooser is on screen the entry whose caption is
    // RZ_LAYOUT_ENTRY is pressed and the menu command RZ_LAYOUT_MENU (its text) carried out, when
    // given; then the chooser is cancelled, or the entry RZ_LAYOUT_CHOOSE (a list index) is
    // chosen. Exit code 0 only when the chooser was shown and no message came up.
    const bool smoke = qEnvironmentVariableIntValue("RZ_QUIT_AFTER_START") != 0;
    int messages = 0;
    bool shown = false;
    if (smoke)
        MessageBoxScript::set([&messages](const ShownMessage& m) {
            ++messages;
            QTextStream(stderr) << "Plexor: message: " << m.text << Qt::endl;
            return MessageBoxScript::defaultAnswer(m);
        });

    SetLayoutEditorRunner([](QWidget* parent, int& index, QString& name) {
        frmLayoutMake editor(parent);
        editor.setSet_Index(index);
        editor.setSet_Name(name);
        editor.subForm_Set();
        index = editor.Set_Index();
        name = editor.Set_Name();
    });

    // The text after the program name, as the main program wrote it.
    const QString commandLine = QApplication::arguments().mid(1).join(QLatin1Char(' '));
    std::function<void(frmLayout&)> onShown;
    if (smoke)
        onShown = [&shown](frmLayout& form) {
            shown = form.isVisible();
            QTextStream(stdout) << "Plexor: chooser shown: " << form.windowTitle() << ", " << form.layoutCount() << " layouts"
                                << Qt::endl;
            const QString entry = qEnvironmentVariable("RZ_LAYOUT_ENTRY"), menu = qEnvironmentVariable("RZ_LAYOUT_MENU");
            for (int i = 0; !entry.isEmpty() && form.entry(i); ++i)
                if (form.entry(i)->text().remove(QLatin1Char('\n')) == entry) {
                    form.entry(i)->click();
                    break;
                }
            for (QAction* command : {form.menuNew(), form.menuMake(), form.menuEdit(), form.menuDelete(), form.menuTakeBack()})
                if (!menu.isEmpty() && command->text() == menu && command->isEnabled()) command->trigger();
            bool ok = false;
            const int choose = qEnvironmentVariableIntValue("RZ_LAYOUT_CHOOSE", &ok);
            if (ok && form.entry(choose)) {
                form.entry(choose)->click();
                form.cmdSelect_Click();
            } else {
                form.cmdEnd_Click();
            }
        };
    const int result = LayoutSelectMain(commandLine, onShown);
    if (smoke) return result == 0 && shown && messages == 0 ? 0 : 1;
    return result;
}
