// zave_lockholder <launch path> <table> [<file name>]
// Another user of the book, for the tests: selects the launch path, then runs one command per
// line of its standard input and answers each with "<command> <result>":
//   open                  ZaVEOpen + ZaVETblOpen of the table
//   lock | release        ZaVETableLock mode 1 | 2 (with the file name)
//   upload <name> <path>  ZaVEFileUpLoad
//   close <mode>          ZaVETblClose + ZaVEClose (1 commit, 0 roll back)
//   exit                  ends without releasing anything
#include "zave.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) return 2;
    const QString db = QString::fromLatin1(kZaVEUserCommonDb);
    const int table = args.at(2).toInt();
    const QString fileName = args.value(3);
    QTextStream out(stdout);
    out << "connect " << ZaVESetMenuRegPath(args.at(1)) << Qt::endl;

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) return 2;
    for (;;) {
        const QByteArray raw = in.readLine();
        if (raw.isEmpty()) break;  // end of input: leave as a crashed holder would
        const QStringList cmd = QString::fromUtf8(raw).trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (cmd.isEmpty()) continue;
        const QString& c = cmd.first();
        int r = -1;
        if (c == QLatin1String("open")) {
            r = ZaVEOpen(db);
            if (r == ZAVE_OK) r = ZaVETblOpen(db, table);
        } else if (c == QLatin1String("lock")) {
            r = ZaVETableLock(db, table, ZAVE_LOCK_TAKE, fileName);
        } else if (c == QLatin1String("release")) {
            r = ZaVETableLock(db, table, ZAVE_LOCK_RELEASE, fileName);
        } else if (c == QLatin1String("upload") && cmd.size() == 3) {
            r = ZaVEFileUpLoad(db, table, cmd.at(1), cmd.at(2));
        } else if (c == QLatin1String("close") && cmd.size() == 2) {
            ZaVETblClose(db, table);
            r = ZaVEClose(db, cmd.at(1).toInt());
        } else if (c == QLatin1String("exit")) {
            return 0;
        }
        out << c << ' ' << r << Qt::endl;
    }
    return 0;
}
