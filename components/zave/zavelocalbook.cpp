/*
 * Sets up a book on a local server folder so that the programs can be started on it. The server
 * database comes first: the book, then its launcher entry, then the launcher values, each step
 * using the id the one before gave. Folders and registry values are then made from what the
 * database holds, not from the request, so a second run follows the stored values. A step that
 * fails with an error text returns at once with ok still false.
 */
#include "zavelocalbook.h"

#include "registry.h"
#include "regularfile.h"
#include "zaveserver.h"

#include <QDir>
#include <QFileInfo>

bool ZaVEIsValidBookName(const QString& name)
{
    // Blanks at either end are refused, not cut: an entry name ends the launch path, where
    // normalizeLaunchPath would drop a trailing blank. The length counts UTF-16 units, so 64
    // passes and 65 fails.
    if (name.trimmed().isEmpty() || name != name.trimmed() || name.size() > 64) return false;
    // A backslash would add a level to the launch path and to the registry key made from it.
    for (const QChar ch : name)
        if (ch.unicode() < 0x20 || ch == QLatin1Char('\\') || ch == QLatin1Char('/')) return false;
    return true;
}

ZaVELocalBookResult ZaVEMakeLocalBook(const ZaVELocalBookRequest& request)
{
    ZaVELocalBookResult result;
    if (!ZaVEIsValidBookName(request.bookName)) {
        result.error = QStringLiteral("invalid book name \"%1\"").arg(request.bookName);
        return result;
    }
    if (!ZaVEIsValidBookName(request.entryName)) {
        result.error = QStringLiteral("invalid entry name \"%1\"").arg(request.entryName);
        return result;
    }
    ZaVEServer server;
    if (server.create(request.serverRoot) != ZaVEServer::OpenResult::Ok) {
        result.error = server.lastError();
        return result;
    }
    auto book = server.bookByName(request.bookName);
    const bool bookExisted = book.has_value();
    // Another run may add the same book at the same moment: then take the one it made.
    if (!book) book = server.addBook(request.bookName, request.sizeMb);
    if (!book) book = server.bookByName(request.bookName);
    if (!book) {
        result.error = QStringLiteral("cannot add the book: %1").arg(server.lastError());
        return result;
    }
    const QList<ZaVELauncherEntry> entries = server.entriesOfBook(book->id);
    std::optional<ZaVELauncherEntry> entry;
    // The requested entry name counts only for a book without entries; otherwise the entry with
    // the lowest id is used, whatever its name.
    if (!entries.isEmpty()) entry = entries.first();
    else {
        const QString path = ZaVEServer::launchPathFor(book->name, request.entryName);
        entry = server.addLauncherEntry(book->id, path);
        // The path is unique in the database, so the insert fails when another run added it first;
        // the lookup then finds that run's entry.
        if (!entry) entry = server.entryByLaunchPath(path);
    }
    if (!entry) {
        result.error = QStringLiteral("cannot add the launcher entry: %1").arg(server.lastError());
        return result;
    }
    result.existed = bookExisted && !entries.isEmpty();

    const QString bookFolder = server.absolute(book->folder);
    const QString work = request.workFolder.isEmpty() ? bookFolder + QStringLiteral("/work")
                                                      : QFileInfo(request.workFolder).absoluteFilePath();
    const QString tag = request.tagFolder.isEmpty() ? bookFolder + QStringLiteral("/tag")
                                                    : QFileInfo(request.tagFolder).absoluteFilePath();
    const std::pair<const char*, QString> defaults[] = {
        {"BookDBName", book->dbName}, {"AppLaunchParam", QString()}, {"WorkFolderPath", work},
        {"TagFolderPath", tag},       {"NewIndexName", QString()},    {"bCarrying", QStringLiteral("0")},
    };
    for (const auto& [name, value] : defaults) {
        const QString n = QString::fromUtf8(name);
        // Only a missing value is written. A value stored as empty still counts as present and
        // stays.
        if (!server.value(entry->id, n) && !server.setValue(entry->id, n, value)) {
            result.error = QStringLiteral("cannot write the launcher value %1: %2").arg(n, server.lastError());
            return result;
        }
    }
    // Read back from the server, because values set earlier may name other folders than work and
    // tag above.
    for (const QString& f : {server.value(entry->id, QStringLiteral("WorkFolderPath")).value_or(QString()),
                             server.value(entry->id, QStringLiteral("TagFolderPath")).value_or(QString())})
        if (!f.isEmpty()) MakeWorkFolder(f);

    // The registry view of the launch path agrees with the server's values.
    const qsizetype sep = entry->launchPath.indexOf(QLatin1Char('\\'));
    // The launch path splits at its first backslash: the part before it is the registry root, the
    // rest is the key.
    RegistryKey key;
    if (sep <= 0 || !key.open(entry->launchPath.left(sep), entry->launchPath.mid(sep + 1), true)) {
        result.error = QStringLiteral("cannot write the registry key %1").arg(entry->launchPath);
        return result;
    }
    for (const auto& [name, value] : server.values(entry->id)) key.setString(name, value);
    result.ok = true;
    result.launchPath = entry->launchPath;
    return result;
}
