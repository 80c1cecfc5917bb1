#pragma once
// A database file whose only fault is an index that no longer agrees with its table (what a
// transaction half written without its journal, or a tool writing pages, leaves): every row is
// there, and the indexes are made again from the tables. Any thread; the file must not be open
// in this process.
#include <QString>
#include <QStringList>

namespace db {

// The indexes the engine's whole check (its lines, "ok" aside) names, when every line is one of
// an index disagreeing with its table: an entry missing ("row 7 missing from index X"), a count
// that differs ("wrong # of entries in index X"), an entry not unique where it must be. Empty when
// any line says something else (a page, a table's rows, a constraint) or there is none.
QStringList onlyIndexFindings(const QStringList& findings);

struct IndexRebuild {
    QStringList indexes;  // the indexes the check named, made again with all the others
    QStringList tables;   // their tables
    QString keptAs;       // the file as it was, kept beside it (its name + ".damaged", numbered)
};

// Makes the file's indexes again from its tables on a copy beside it, checks the copy whole and
// puts it in the file's place; the file as it was is kept beside it (keptAs) and at every moment
// the name holds a whole file: the original or the mended one. The file is held exclusively from
// the first read to the last step, so nobody writes it meanwhile. Throws DbError: 3045 open in
// this process or held by another, 3049 a fault that is not only of its indexes (then nothing
// was changed), 3043/3026 a write that failed (the file as it was). Nothing to mend: empty result.
IndexRebuild rebuildIndexes(const QString& path);

}  // namespace db
