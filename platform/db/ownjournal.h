#pragma once
// Whose rollback journal stands beside a database file. The engine plays a journal it finds
// beside a file into it at the next opening, whoever wrote it and for whichever file; one copied
// in from another database, or from another copy of the same work, would put that file's pages
// into this one. A journal is judged the way the engine reads it (its header, its page size, the
// original size, the first page and the other pages it holds) against the file as it stands: the
// file's own journal is rolled back whoever left it (this program, an earlier build, a database
// tool, whatever the statement), any other is set aside. Nothing beside the files is consulted:
// a record travels with a copy.
#include <QString>

namespace db::detail {

enum class JournalLook {
    None,       // nothing at the journal's name
    Idle,       // a regular file the engine never plays (empty, or its header never made valid)
    OfTheFile,  // a valid journal of a transaction on the file as it stands
    Foreign,    // a valid journal of another file (or another state of it), or garbage the engine would take for one
    NotAFile,   // a folder, a pipe, a link, a device
    // A regular file this user may not read (another user's, kept from the group): what it holds
    // cannot be told, so it is neither played, set aside nor removed here; its maker's next
    // opening plays it.
    NotToBeRead,
};
// Looks at what stands at "<databasePath>-journal" and at the file without following a link or
// waiting on a pipe.
JournalLook lookAtJournal(const QString& databasePath);
// The same of a journal under another name (one set aside): what it would be at the journal's name.
JournalLook lookAtJournal(const QString& databasePath, const QString& journalPath);

// A journal of a transaction over several files names the transaction's super-journal by the
// path it had when written; the engine takes a journal whose super-journal is gone for one of a
// committed transaction and drops it unplayed. The work's folder moved or copied elsewhere after
// a stopped commit keeps that super-journal beside the files, under its own name but at another
// path: there it still tells the transaction never committed. A journal of the file (judged
// first) that names a super-journal gone, where the one beside the work lists this journal at its
// old place, is made one of the file alone, which the engine then plays whole. True when it was.
bool releaseFromMovedSuperJournal(const QString& databasePath);

// Gives a database file that nobody has open, made to stand for another (a compacted copy), an
// identity of its own in its first page (the header's application id, which no transaction
// changes): a journal of another copy of the same file, written since the copies parted, is then
// told from the file's own even where both began from the same rows and counter. False when it
// could not be written.
bool giveFileIdentity(const QString& path);

}  // namespace db::detail
