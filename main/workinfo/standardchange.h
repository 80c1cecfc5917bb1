#pragma once
// The standard change command: the standard chooser shown, the work saved, its databases
// converted for the chosen standard and put in place, the views rebuilt. What it needs of the
// open work comes through StandardChangeHost (the album document provides it).
//
// Whatever step fails or is cancelled, the work stays on its old standard: the document gets
// its old standard back, 62661 (cancelled) or 62662 (failed) says so, and nothing of the work
// was changed. UI thread.
#include <QString>
#include <QtGlobal>
#include <functional>

class CStandardDocument;
class CStandardConverter;
class QWidget;

struct StandardChangeHost {
    CStandardDocument* document = nullptr;
    // The work's data folder.
    QString dataFolder;
    // Saves the album as it is, under the standard the document carries: 0 saved.
    std::function<int()> save;
    // Lets go of the work's databases (the pool closes them) and opens them again.
    std::function<void()> releaseDatabases;
    std::function<void()> reopenDatabases;
    // Keeps the document's (new) standard as the work's for good (the album's settings saved):
    // 0 done.
    std::function<int()> recordStandard;
    // The panes and lists rebuilt from the new databases.
    std::function<void()> rebuildViews;
    // Seams for tests: the chooser (default: CStandardSelectDlg::DoModal) and the converter's
    // questions.
    std::function<int()> choose;
    std::function<void(CStandardConverter&)> prepareConverter;
};

// 0 the work is on the new standard; 1 unchanged (nothing chosen, or cancelled); 2 failed (old
// standard kept, after its message).
int RunStandardChange(StandardChangeHost& host, QWidget* parent = nullptr);

// At the opening of a work, before its databases are read: a change stopped by a kill is
// finished or thrown away (CStandardConverter::RecoverInterruptedChange). When it was finished,
// the document takes the new standard (its id, then the standard chooser's apply) and
// recordStandard keeps it. 0 nothing to do or thrown away; 1 the work is now on the new
// standard; 2 it could not be finished (the work folder is kept, the work stays on its standard
// until the next opening).
int RecoverStandardChange(StandardChangeHost& host);
