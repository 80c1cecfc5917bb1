#pragma once
// Small helpers shared by the database engine tests.
#include "database.h"
#include "enginecheck.h"
#include "dberror.h"
#include "tabledef.h"
#include "workspace.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>

namespace dbtest {

// The DAO error number thrown by fn, or 0 when it throws none.
template <typename Fn>
int errorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const db::DbError& e) {
        return e.number();
    }
    return 0;
}

inline QString path(const QString& name);
QByteArray readBytes(const QString& file);
void writeBytes(const QString& file, const QByteArray& bytes);

// A database file with table T (k Long primary key, v Text(20)) and the rows k = 1..n,
// v = "<prefix><k>".
void makeKvFile(const QString& file, int rows, const QString& prefix);
// v of row k (null when no such row), read on a connection of its own.
QVariant readV(const QString& file, int k);

}  // namespace dbtest

#include "testenv.h"
inline QString dbtest::path(const QString& name) { return TestEnv::root() + QLatin1Char('/') + name; }
