// sqlrun OUTPUT.db SOURCE.sql [SOURCE.sql ...]
//
// Runs the SQL files, in the given order and inside one transaction, on a new database and puts
// it at OUTPUT only when every statement succeeded: the database is written under a temporary
// name beside OUTPUT and renamed over it at the end, so a failed or interrupted build never
// leaves a half-filled database in the program folder. Exit code 0 on success, 1 on any error
// (the message names the file and the statement).
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

bool readFile(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    // A UTF-8 byte order mark would otherwise reach the parser.
    if (out.size() >= 3 && std::memcmp(out.data(), "\xEF\xBB\xBF", 3) == 0) out.erase(0, 3);
    return true;
}

int lineOf(const std::string& text, const char* at)
{
    int line = 1;
    for (const char* p = text.c_str(); p < at; ++p)
        if (*p == '\n') ++line;
    return line;
}

// Runs every statement of one file; reports the first failure with its line.
bool runFile(sqlite3* db, const char* path)
{
    std::string sql;
    if (!readFile(path, sql)) {
        std::fprintf(stderr, "sqlrun: cannot read %s\n", path);
        return false;
    }
    const char* tail = sql.c_str();
    while (*tail) {
        while (*tail == ' ' || *tail == '\t' || *tail == '\r' || *tail == '\n') ++tail;
        sqlite3_stmt* st = nullptr;
        const char* start = tail;
        if (sqlite3_prepare_v2(db, start, -1, &st, &tail) != SQLITE_OK) {
            std::fprintf(stderr, "%s:%d: %s\n", path, lineOf(sql, start), sqlite3_errmsg(db));
            return false;
        }
        if (!st) continue;  // whitespace or a comment
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            std::fprintf(stderr, "%s:%d: %s\n", path, lineOf(sql, start), sqlite3_errmsg(db));
            sqlite3_finalize(st);
            return false;
        }
        sqlite3_finalize(st);
    }
    return true;
}

bool exec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    std::fprintf(stderr, "sqlrun: %s: %s\n", sql, err ? err : "error");
    sqlite3_free(err);
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlrun OUTPUT.db SOURCE.sql [SOURCE.sql ...]\n");
        return 1;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp" + std::to_string(static_cast<long>(getpid()));
    std::remove(tmp.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open_v2(tmp.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlrun: cannot create %s: %s\n", tmp.c_str(), db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        std::remove(tmp.c_str());
        return 1;
    }
    bool ok = exec(db, "PRAGMA journal_mode=OFF") && exec(db, "PRAGMA encoding='UTF-8'") && exec(db, "BEGIN");
    for (int i = 2; ok && i < argc; ++i) ok = runFile(db, argv[i]);
    ok = ok && exec(db, "COMMIT");
    if (sqlite3_close(db) != SQLITE_OK) ok = false;
    if (ok && std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "sqlrun: cannot rename %s to %s\n", tmp.c_str(), out.c_str());
        ok = false;
    }
    if (!ok) {
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
