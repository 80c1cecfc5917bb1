#pragma once
// What the database engine's whole check (each index against its table) says of a file, read as a
// database tool reads it: "ok" when whole, else its findings or why it could not be read.
#include <QFile>
#include <QString>
#include <QStringList>
#include <sqlite3.h>

inline QString IntegrityByTheEngine(const QString& path)
{
    sqlite3* h = nullptr;
    sqlite3_stmt* st = nullptr;
    QStringList said;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) said << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    else said << QString::fromUtf8(sqlite3_errmsg(h));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return said.join(u'|');
}
