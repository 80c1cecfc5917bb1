// Developers' tool of the build: makes the empty layout databases the program folder ships.
//   makelayoutdb user <file>       the user layout library ("User/Layout2.pho")
//   makelayoutdb template <file>   the template library ("Template/Template.PHO")
// A missing file is created with every table of the catalogue; an existing one (a library a
// developer has worked with) is never replaced: only tables and columns it lacks are added.
#include "database.h"
#include "dberror.h"
#include "quorlancatalogue.h"
#include "workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int database = args.size() == 3 && args[1] == QLatin1String("user")       ? quorlan::UserLibrary
                         : args.size() == 3 && args[1] == QLatin1String("template") ? quorlan::TemplateLibrary
                                                                                     : -1;
    if (database < 0) {
        std::fprintf(stderr, "usage: makelayoutdb user|template <file>\n");
        return 2;
    }
    const QString path = args[2];
    try {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!QFileInfo::exists(path)) {
            quorlan::QuorlanCatalogue::createFile(path, database);
            return 0;
        }
        db::Database file;
        file.open(path, db::Database::Exclusive);
        db::Transaction t(file);
        const int added = quorlan::QuorlanCatalogue::bringUpToDate(file, database);
        t.commit();
        if (added) std::printf("%s: %d tables or columns added\n", qPrintable(path), added);
    } catch (const db::DbError& e) {
        std::fprintf(stderr, "makelayoutdb: %s: %s\n", qPrintable(path), qPrintable(e.message()));
        return 1;
    }
    return 0;
}
