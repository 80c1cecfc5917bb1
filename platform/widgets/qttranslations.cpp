#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <cstring>
#include <optional>

namespace {
// Texts Qt's Japanese catalogue lacks: the file dialog's type column asks a context the
// catalogue does not have, and the print dialog's page-list choice was added after it.
class MissingQtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        static const struct {
            const char *context, *source, *japanese;
        } texts[] = {
            {"QAbstractFileIconProvider", "Folder", "フォルダ"},
            {"QAbstractFileIconProvider", "File Folder", "ファイルフォルダ"},
            {"QAbstractFileIconProvider", "File", "ファイル"},
            {"QAbstractFileIconProvider", "%1 File", "%1 ファイル"},
            {"QAbstractFileIconProvider", "Drive", "ドライブ"},
            {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
            {"QPrintSettingsOutput", "Pages", "ページ指定"},
        };
        if (!context || !sourceText) return {};
        for (const auto& t : texts)
            if (std::strcmp(context, t.context) == 0 && std::strcmp(sourceText, t.source) == 0) return QString::fromUtf8(t.japanese);
        return {};
    }
};
// LC_ALL as the program was started with, while the Japanese one stands in for it.
std::optional<std::optional<QByteArray>>& startingLcAll()
{
    static std::optional<std::optional<QByteArray>> value;
    return value;
}
}  // namespace

void UseJapaneseSystemLocale()
{
    // Asked through the environment: QLocale::system() now would fix Qt's locale before the change.
    if (startingLcAll() || qgetenv("LC_ALL").startsWith("ja") || (qgetenv("LC_ALL").isEmpty() && qgetenv("LANG").startsWith("ja"))) return;
    startingLcAll() = qEnvironmentVariableIsSet("LC_ALL") ? std::optional<QByteArray>(qgetenv("LC_ALL")) : std::nullopt;
    qputenv("LC_ALL", "ja_JP.UTF-8");
}

void RestoreStartingLocale()
{
    if (!startingLcAll()) return;
    // Qt has read its locale once the application exists; asked now, it keeps the Japanese one.
    if (QCoreApplication::instance()) QLocale::system();
    if (*startingLcAll()) qputenv("LC_ALL", **startingLcAll());
    else qunsetenv("LC_ALL");
    startingLcAll().reset();
    std::setlocale(LC_ALL, "");
}

bool InstallQtJapaneseTranslations()
{
    RestoreStartingLocale();
    QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
    static QTranslator* installed = nullptr;
    if (installed) return true;
    auto* translator = new QTranslator(QCoreApplication::instance());
    // "qt" pulls in qtbase and the other modules' catalogues the package ships.
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!translator->load(QStringLiteral("qt_ja"), folder) && !translator->load(QStringLiteral("qtbase_ja"), folder)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    // Installed last, asked first; it answers only its own few texts.
    QCoreApplication::installTranslator(new MissingQtTexts(QCoreApplication::instance()));
    installed = translator;
    return true;
}
