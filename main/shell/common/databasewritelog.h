#pragma once
// CDatabaseWriteLog: remembers which blocks of a database file the engine wrote, so that a copy
// of the file kept in step with it (the backup copy of an album database, its "SV_" copy) is
// brought up to date by writing only what changed since the copy last equalled the file, not by
// reading or writing the whole file.
//
// The log is a file layer of the engine that passes everything to the file layer below it; it is
// made the engine's default when the program starts, so every connection of the process writes
// through it. It follows a file (by its device and inode) once Follow was called for it: each
// write and truncation through the engine is noted with a sequence number. A mark names the state
// of a followed file at one moment; UpdateCopy brings a copy from the file's state at a mark to
// its state now.
//
// What the log cannot vouch for makes it refuse instead of guessing: a file replaced under its
// name (another inode), a file written outside the engine since its last noted write (its size or
// time differ from what the log saw), or a mark of an earlier following. The caller then copies
// the whole file, as without the log.
//
// The engine may call in from any thread; the log's own state is guarded. A copy is brought up
// to date only while no connection writes to the file (after a commit, on the UI thread).
#include <QString>
#include <QtGlobal>

class CDatabaseWriteLog {
public:
    // The state of a followed file at one moment.
    struct Mark {
        quint64 device = 0;
        quint64 inode = 0;
        quint64 following = 0;  // 0: no mark
        quint64 sequence = 0;
        qint64 size = -1;
        bool isValid() const { return following != 0; }
    };
    // A copy of a followed file: the file's state it holds and the copy's own file as it was
    // left (a copy changed since by anyone else is not brought up to date).
    struct Copy {
        Mark source;
        quint64 device = 0;
        quint64 inode = 0;
        qint64 size = -1;
        qint64 mtimeSec = 0;
        qint64 mtimeNsec = 0;
        bool isValid() const { return source.isValid(); }
    };

    // Follows the file from now on (it stays followed while the log can vouch for it) and gives
    // the mark of its state now; an invalid mark when the file cannot be read.
    static Mark Follow(const QString& path);
    // After target was made a whole copy of the file in the state `from`: the copy to bring up to
    // date later (invalid when from is, or target cannot be read).
    static Copy Copied(const QString& target, const Mark& from);
    // Makes target equal to source now, writing only the blocks written since the state copy
    // holds, and syncs it; copy then names the new state. False when the log cannot vouch for the
    // change, the copy is not as it was left, or a write fails: target is then no copy to rely on
    // and copy is invalid.
    static bool UpdateCopy(const QString& source, const QString& target, Copy& copy);

    // The blocks the log notes a write by (a database page is one or several of them).
    static constexpr qint64 kBlock = 4096;
    // Whether the log is the engine's default file layer (false when the engine refused it).
    static bool IsInstalled();
};
