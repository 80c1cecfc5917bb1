#pragma once
// CWorkFolderLock: the hold a run without windows (the tools that import into a work) takes on a
// work's album folder before it changes anything there: the advisory lock on "album.pck" that the
// main program holds while it has the work open (it dies with its holder), and the look for
// another program on the work's database and album files, as the main program's start looks (one
// that got past a removed lock file). A run that cannot have both changes nothing: no repair of a
// run left unsaved, no compaction, no journal dropped. UI thread.
#include <QString>

// Who holds a work's lock, to be told to whoever finds it held: the holder writes its user and
// computer into the lock file while it holds the lock (and empties it on letting go), and stands
// behind the note it wrote with a lock of that note's own. Only told, never judged: the lock
// alone keeps others out.
void NoteWorkLockHolder(int fd);
void ForgetWorkLockHolder(int fd);
// The holder the lock file at path names, as messages name it (「user」（computer）); empty when
// it names none, or no holder that wrote the note stands behind it now (a killed run's note, one
// a holder that may only read the file left unchanged).
QString WorkLockHolder(const QString& lockPath);

class CWorkFolderLock {
public:
    CWorkFolderLock() = default;
    ~CWorkFolderLock() { Release(); }
    CWorkFolderLock(const CWorkFolderLock&) = delete;
    CWorkFolderLock& operator=(const CWorkFolderLock&) = delete;

    // Takes the folder's lock. Empty when it is held (or was already); otherwise why not, naming
    // the work's folder. A folder that is not there yet holds nothing: empty, and nothing is held
    // (take it again once the folder is made).
    QString Take(const QString& folder);
    bool IsHeld() const { return m_fd >= 0; }
    void Release();

private:
    int m_fd = -1;
};
