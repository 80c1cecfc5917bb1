#pragma once
// A local book on a server folder, for developers and tests: the book with its folders, a
// launcher entry and the launcher values the programs read at start. The programs then start
// with the launch path: Rovezeru <launch path>, Plexor " 0,0,<launch path>".
#include <QString>

struct ZaVELocalBookRequest {
    QString serverRoot;       // made when missing
    QString bookName;         // no "\" or "/", no control characters, at most 64 characters
    QString entryName = QStringLiteral("Rovezeru");  // last part of the launch path
    qint32 sizeMb = 0;        // the book database size ordinal 74 reports
    QString workFolder;       // "WorkFolderPath"; empty: <book folder>/work
    QString tagFolder;        // "TagFolderPath"; empty: <book folder>/tag
};

struct ZaVELocalBookResult {
    bool ok = false;
    bool existed = false;     // the book and its launcher entry were there already
    QString launchPath;
    QString error;            // why it failed, for the developer
};

// Idempotent: for an existing book it makes only what is missing (launcher entry, values that are
// not set) and never changes a value the programs wrote. The launcher values are also written
// under the launch path's registry key (HKEY_CURRENT_USER\Software\Duvudivi\Menu\<book>\<entry>),
// where the main program reads "WorkFolderPath". A damaged server database fails with nothing
// written.
ZaVELocalBookResult ZaVEMakeLocalBook(const ZaVELocalBookRequest& request);

bool ZaVEIsValidBookName(const QString& name);
