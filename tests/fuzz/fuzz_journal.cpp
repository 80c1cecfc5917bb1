// The judgement of a rollback journal beside a database file: the input, behind a valid journal
// header or as it comes, stands at the journal's name of a small database (a page of the input
// may stand in for the database's first page too), or at the name a journal set aside takes. The
// judgement reads it without a crash, a read past what it read or a wait, and gives one of its
// answers; so does the look for the super-journal the journal names.
#include "fuzzsupport.h"
#include "ownjournal.h"

#include <sqlite3.h>

namespace {

// A small database of 512-byte pages made once; its bytes.
const QByteArray& database()
{
    static const QByteArray bytes = [] {
        const QString path = fuzz::folder() + QStringLiteral("/made.db");
        sqlite3* h = nullptr;
        sqlite3_open(QFile::encodeName(path).constData(), &h);
        sqlite3_exec(h, "PRAGMA page_size = 512; CREATE TABLE T(k INTEGER PRIMARY KEY, v TEXT); INSERT INTO T VALUES (1, 'one'), (2, 'two');",
                     nullptr, nullptr, nullptr);
        sqlite3_close(h);
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    const uint8_t how = data[0];
    QByteArray journal(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    // Behind a header the engine takes for valid: magic, record count, nonce, original size,
    // sector size 512 and the database's page size.
    if (how & 1) {
        static const unsigned char head[28] = {0xd9, 0xd5, 0x05, 0xf9, 0x20, 0xa1, 0x63, 0xd7, 0, 0, 0, 1, 0, 0, 0, 0,
                                               0,    0,    0,    2,    0,    0,    2,    0,    0,    0,    2,    0};
        journal = QByteArray(reinterpret_cast<const char*>(head), 28) + QByteArray(512 - 28, '\0') + journal;
    }
    QByteArray file = database();
    // The journal's first record's page as the database's first page.
    if ((how & 2) && journal.size() >= 512 + 4 + 512) file.replace(0, 512, journal.mid(516, 512));
    const QString path = fuzz::writeFile(QStringLiteral("x.db"), reinterpret_cast<const uint8_t*>(file.constData()), size_t(file.size()));
    // Under the journal's name, or under the name a journal set aside takes.
    const QString name = (how & 4) ? QStringLiteral("x.db-journal.stray") : QStringLiteral("x.db-journal");
    const QString journalPath = fuzz::writeFile(name, reinterpret_cast<const uint8_t*>(journal.constData()), size_t(journal.size()));
    const db::detail::JournalLook look = (how & 4) ? db::detail::lookAtJournal(path, journalPath) : db::detail::lookAtJournal(path);
    FUZZ_CHECK(look == db::detail::JournalLook::Idle || look == db::detail::JournalLook::OfTheFile || look == db::detail::JournalLook::Foreign);
    // The name of a super-journal the journal gives, read and looked for beside the work.
    if ((how & 8) && !(how & 4)) db::detail::releaseFromMovedSuperJournal(path);
    return 0;
}
