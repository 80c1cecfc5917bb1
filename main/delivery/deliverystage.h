#pragma once
// CDeliveryStage: the hidden folder beside an output folder (".deliver-" and six letters or
// digits) in which a delivery run builds its set before putting it in place. It may hold every
// photo of the work, so what a killed run left must not wait for the next run into the same
// folder.
//
// The run marks the folder as its own (a mark file inside naming the folder), holds a lock on
// that mark for as long as the folder is its stage, and notes the folder in the settings root.
// A later run of any work and the main program's next start (RemoveAbandonedNoted), and the next
// run into the same output folder (RemoveAbandonedIn), remove the stages of runs that no longer
// run. Left alone: the stage of a run that is still going (its mark locked), and whatever the
// program did not make: another name, a link, a folder without the mark or whose mark names
// another place. UI thread; no message.
#include <QString>

class CDeliveryStage {
public:
    CDeliveryStage() = default;
    ~CDeliveryStage();  // lets go of the lock; the folder stays unless removed
    CDeliveryStage(const CDeliveryStage&) = delete;
    CDeliveryStage& operator=(const CDeliveryStage&) = delete;

    // Makes a new stage in outputFolder (which exists), marked, locked and noted. False when no
    // stage could be made; nothing is then left of it.
    bool Make(const QString& outputFolder);
    // The stage's absolute path; empty when none is made.
    const QString& Path() const { return m_path; }
    // Removes the stage (its mark last) and its note, and lets go of the lock.
    void Remove();

    // Removes the stages in outputFolder that runs no longer running left.
    static void RemoveAbandonedIn(const QString& outputFolder);
    // Removes every noted stage of a run no longer running, wherever it was made. A stage whose
    // output folder is out of reach now (a disk not attached) keeps its note for a later time.
    static void RemoveAbandonedNoted();
    // Whether name is a stage's name (".deliver-" and six letters or digits).
    static bool IsStageName(const QString& name);

private:
    QString m_path;
    int m_lock = -1;
};
