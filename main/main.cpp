/*
 * Prepares picture memory and the locale before the QApplication exists, installs the translations
 * and input rules after it, then returns RunMainProgram's result as the exit code.
 */
#include "compositionconfirm.h"
#include "mainprogram.h"
#include "plaintext.h"
#include "qttranslations.h"

#include "picturememory.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    TunePictureMemory();
    UseJapaneseSystemLocale();
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Rovezeru"));
    QApplication::setApplicationVersion(QStringLiteral("5.0.0"));
    InstallQtJapaneseTranslations();
    InstallPlainTextRule();
    InstallCompositionWatch();
    return RunMainProgram(QApplication::arguments());
}
