#pragma once
// Which rollback journal beside a database file this program wrote. The engine plays a journal
// it finds beside a file into it at the next opening, whoever wrote it; one copied in with
// another database's files would put that database's pages into the file. So every journal the
// engine writes for this process is recorded before it can ever be played: at the moment its
// header is made valid (the engine's last step before it writes the database), the header's
// random nonce, original size, sector and page size go into the folder's record
// (".rzjournals", synced), keyed by the database's file name. A journal whose header the record
// does not hold is none of ours.
#include <QString>

namespace db::detail {

// The recording file layer, registered on first use (not the engine's default: a connection of
// plain SQLite elsewhere in the process keeps its own). Every opening of a file of ours names it.
const char* ownJournalLayer();

enum class JournalLook {
    None,      // nothing at the journal's name
    Idle,      // a regular file the engine never plays (empty, or its header never made valid)
    Own,       // a valid journal this program recorded for this file
    Foreign,   // a valid journal the record does not hold, or garbage the engine would take for one
    NotAFile,  // a folder, a pipe, a link, a device
};
// Looks at what stands at "<databasePath>-journal" without following a link or waiting on a
// pipe.
JournalLook lookAtJournal(const QString& databasePath);

}  // namespace db::detail
