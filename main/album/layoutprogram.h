#pragma once
// Running the layout program "Plexor" for the user to choose a page layout, and putting the
// chosen layout into the album.
//
// RunLayoutSelection starts "Plexor" from the program folder as a process of its own (the
// program and its one argument "<mode>,<count>,<launch path>" handed over as they are, no shell),
// waits for it behind the invisible process-wait dialog (the UI thread keeps serving its event
// loop, the other copies' busy questions included), and reads field 0 of "LayoutSelect.ini" from
// the user's data folder (LayoutSelectResultPath). Only a result file written by this run
// counts: an old one is deleted before the start, and a start that fails is a cancelled choice. While the program runs the
// document is busy (other copies asking get 1).
//
// The program around the document supplies, once, what the album library cannot reach itself:
// the question to the other running copies, the launch path and the return to the album view
// (SetLayoutProgramHost; the main frame). Without a host nothing is started and the answer is 0.
// UI thread only.
#include <QString>
#include <functional>

class CVidavuDoc;
class QWidget;

struct LayoutProgramHost {
    std::function<bool()> anotherCopyBusy;      // true when another copy of the program is busy
    std::function<QString()> launchPath;        // the program's launch path (first argument)
    std::function<void()> activateAlbumView;    // makes the album view active again after the wait
    std::function<QWidget*()> owner;            // the window the wait is modal to (may be null)
};
void SetLayoutProgramHost(LayoutProgramHost host);

// 1 when a layout was chosen (its library code in layoutCode), 0 otherwise: another copy busy (said
// to the user), no
// host, the program not started, no result file, or the file could not be cleared before the
// start. ordinary 1 asks for an ordinary choice ("0,0"); 0 for the XML and batch road ("2,<count>").
int RunLayoutSelection(CVidavuDoc& doc, int& layoutCode, int ordinary, int refFigureCount);

// Whether the last RunLayoutSelection was held back by another copy's choice (the user was told
// what waits for what); its caller then does nothing in the choice's place.
bool LayoutChoiceHeldBack();

// The result file's path in the user's data folder (where the layout program writes it).
QString LayoutSelectResultPath();

// The first half of the layout insertion road: the user chooses a layout in the layout program
// and it is copied into the album (checked against page 1, an equal layout reused). The album
// code to use; 0 when nothing was chosen, -1 refused or failed, 2 declined. The caller then puts
// the page in (InsertLayoutPage does both).
int ChooseLayoutIntoAlbum(CVidavuDoc& doc, int& asked);

// Why a layout of the library could not be put into the album, as the user is told it (the
// inserter's LastFailure); empty when there is nothing to name (the checks against the album
// said so themselves).
QString LayoutInsertFailureCause(int failure, qint32 libraryCode);

// The layout command: a layout chosen and copied in as above, then a new page of it put before
// page n (before set) or after it. The page number of the new page; 0 when nothing was chosen,
// declined or refused, or the page could not be put in.
int InsertLayoutPage(CVidavuDoc& doc, int page, int before);
