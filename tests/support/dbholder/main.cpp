// db_holder <database file> <statements> [<last statements>]
// Another program working on a database file, for the tests: it runs the statements ("BEGIN
// IMMEDIATE", "BEGIN EXCLUSIVE; INSERT ...", "PRAGMA locking_mode=EXCLUSIVE; SELECT ..."),
// answers "held" (or "refused <words>"), keeps what it took until its standard input ends, then
// runs the last statements (default: none) and answers "end <result> <words>".
#include <sqlite3.h>

#include <cstdio>
#include <string>

int main(int argc, char* argv[])
{
    if (argc < 3) return 2;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, argv[2], nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        std::printf("refused %s\n", db ? sqlite3_errmsg(db) : "no memory");
        std::fflush(stdout);
        sqlite3_close(db);
        return 1;
    }
    std::printf("held\n");
    std::fflush(stdout);
    while (std::fgetc(stdin) != EOF) {
    }
    rc = argc > 3 ? sqlite3_exec(db, argv[3], nullptr, nullptr, nullptr) : SQLITE_OK;
    std::printf("end %d %s\n", rc, rc == SQLITE_OK ? "ok" : sqlite3_errmsg(db));
    std::fflush(stdout);
    sqlite3_close(db);
    return 0;
}
