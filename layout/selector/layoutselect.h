#pragma once
// The layout program's start: its command line, the result file "LayoutSelect.ini" and the run
// from opening the layout databases to closing them.
//
// Command line: a blank, then "<mode>,<count>,<launch path>": mode 0 for an ordinary choice, 2
// while the main program reads an XML file whose <count> reference figures the chosen layout must
// hold; the launch path (which may hold commas) selects the book's launcher entry in ZaVE.
//
// Result file (program folder): one line "<LayoutCD>,<LRType>,<GroupCD>,<PicNum - 1>" and CR LF,
// written whole or not at all, only when a layout was chosen; deleted at every start.
#include <QString>
#include <functional>

class Layout;
class frmLayout;
class QWidget;

struct LayoutCommandLine {
    QString modeText;
    QString countText;
    QString registryPath;
    bool hasRegistryPath = false;
    // One comma only, or a mode or count that is no number: the start refuses it.
    bool malformed = false;
};

// Parses the text after the program name and hands the launch path to ZaVESetMenuRegPath.
// One comma only shows the "SetCmdLine" box.
LayoutCommandLine SetCmdLine(const QString& commandLine);
const LayoutCommandLine& CurrentCommandLine();
// The mode and the reference-figure count as numbers (0 when not numeric).
int GetCmdMode();
int GetCmdRefFigureCount();

// Mode 2: whether the chosen (current, loaded) layout may stand for the file's reference figures;
// asks the user when it may not hold them all. caption: the chooser's caption.
bool CheckRefFigureCount(const Layout& layout, const QString& caption, QWidget* parent = nullptr);

QString LayoutSelectFilePath();
// Writes the result of the current layout; false (no file left, "OutPutLayoutInfo" box) when it
// could not be written whole.
bool OutPutLayoutInfo(const Layout& layout);
// The result line without its line end ("101,1,3,2").
QString LayoutInfoLine(const Layout& layout);
void OutPutLayoutInfoKill();

// The program's one Layout object.
Layout& TheLayout();

// The whole run; returns the process exit code. onShown (tests and the smoke run) is called once
// the chooser is on screen.
int LayoutSelectMain(const QString& commandLine, const std::function<void(frmLayout&)>& onShown = {});

// The layout editor's entry, installed by the program: runs the editor modally on the list index
// and name, gives them back as the editor leaves them.
using LayoutEditorRunner = std::function<void(QWidget* parent, int& index, QString& name)>;
void SetLayoutEditorRunner(LayoutEditorRunner runner);
const LayoutEditorRunner& LayoutEditor();
