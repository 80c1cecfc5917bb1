#pragma once
// The fixed pictures ("User/STPIC") as the editor found them, so that leaving without saving
// takes back what the editor changed there.
//
// Take() notes the folder's files and copies none (a folder of large pictures costs nothing to
// open); a backup folder left by an earlier run is emptied (a stale copy is never put back).
// Before the editor removes or replaces a file that was there, Keep() copies that one file into
// the backup; Made() notes a file the editor writes. Restore() puts every kept file back through
// temporary names, so a failing copy leaves the pictures as they were, then drops the files the
// editor made that were not there before; files the editor did not touch stay as they are. It
// empties the backup only when everything was put back. Discard() empties the backup after a
// save. The files the editor made are noted in "STPIC_MADE" beside the backup (by name)
// until then, so that neither a send meanwhile nor a run killed in the editor takes them for
// saved pictures. Results: true on success; `failed` names a file that could not be copied. Main
// thread only.
#include <QSet>
#include <QString>

namespace layoutedit {

class FixedPictureBackup {
public:
    explicit FixedPictureBackup(const QString& userFolder);

    QString folder() const { return m_folder; }
    QString backupFolder() const { return m_backup; }

    bool Take(QString* failed = nullptr);
    bool taken() const { return m_taken; }
    // `name`: a file name of STPIC, or a stored name ("\STPIC\SPL10101.png").
    bool Keep(const QString& name, QString* failed = nullptr);
    void Made(const QString& name);
    bool Restore(QString* failed = nullptr);
    void Discard();

    // Whether a folder holds at least one ordinary file.
    static bool HoldsFile(const QString& folder);

private:
    void noteMade() const;

    QString m_folder, m_backup, m_madeNote;
    bool m_taken = false;
    QSet<QString> m_before, m_kept, m_made;  // file names of STPIC
};

// Copies the ordinary files of `from` into `to` (made when missing), replacing files of the same
// name; every copy is checked by its size. False, with the file named, at the first failure.
bool ShellFileOperation(const QString& from, const QString& to, QString* failed = nullptr);

// The printer's unprintable offsets in whole millimetres (top, bottom, left, right); false and
// nothing set when there is no printer.
bool GetPrnMargin(qint32& top, qint32& bottom, qint32& left, qint32& right);

}  // namespace layoutedit
