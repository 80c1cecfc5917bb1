#pragma once
// The editor's copy of the fixed pictures ("User/STPIC") taken when it opens, so that leaving
// without saving takes back the picture copies made while editing.
//
// Take() empties a backup folder left by an earlier run first (a stale copy is never put back),
// then copies every file and checks each copy; only a complete copy can be restored. Restore()
// copies the backup over "User/STPIC" through temporary names, so a failing copy leaves the
// pictures as they were, and empties the backup only when everything was put back. Discard()
// empties the backup after a save. Results: true on success; `failed` names a file that could
// not be copied. Main thread only.
#include <QString>

namespace layoutedit {

class FixedPictureBackup {
public:
    explicit FixedPictureBackup(const QString& userFolder);

    QString folder() const { return m_folder; }
    QString backupFolder() const { return m_backup; }

    bool Take(QString* failed = nullptr);
    bool taken() const { return m_taken; }
    bool Restore(QString* failed = nullptr);
    void Discard();

    // Whether a folder holds at least one ordinary file.
    static bool HoldsFile(const QString& folder);

private:
    QString m_folder, m_backup;
    bool m_taken = false;
};

// Copies the ordinary files of `from` into `to` (made when missing), replacing files of the same
// name; every copy is checked by its size. False, with the file named, at the first failure.
bool ShellFileOperation(const QString& from, const QString& to, QString* failed = nullptr);

// The printer's unprintable offsets in whole millimetres (top, bottom, left, right); false and
// nothing set when there is no printer.
bool GetPrnMargin(qint32& top, qint32& bottom, qint32& left, qint32& right);

}  // namespace layoutedit
