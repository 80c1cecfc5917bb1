#pragma once
// The program folder: the folder of the executable, where the shipped data folders sit beside
// the programs. RZ_PROGRAM_DIR overrides it (tests give each test its own copy).
#include <QString>

QString ProgramFolder();
void SetProgramFolder(const QString& path);  // test seam; empty restores the default

// The user's own folder of the programs (both programs share it): what they write at run time
// that belongs to no work (the layout program's answer, the print trace) goes here, never into
// the program folder, which an installed copy shares with every user of the machine.
QString UserDataFolder();
QString UserDataFilePath(const QString& name);

// True when the program folder takes files: it is writable and its mode lets someone write at
// all (a folder made read-only with chmod a-w counts as read-only even for root, who could).
bool ProgramFolderTakesWrites();

// A writable folder of the program folder ("User", "XML/Tree/User", ...). When the program
// folder takes no writes (an installed copy) the same name under the user's data folder is
// used, seeded from the program folder's copy on first use.
QString WritableProgramSubfolder(const QString& name);
