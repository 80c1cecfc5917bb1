#include "qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <cstring>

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
}  // namespace

bool InstallQtJapaneseTranslations()
{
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
