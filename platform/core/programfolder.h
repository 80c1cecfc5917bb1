#pragma once
// The program folder: the folder of the executable, where the shipped data folders sit beside
// the programs. RZ_PROGRAM_DIR overrides it (tests give each test its own copy).
#include <QString>

QString ProgramFolder();
void SetProgramFolder(const QString& path);  // test seam; empty restores the default

// A writable folder of the program folder ("User", "XML/UserFolder", ...). When the program
// folder cannot be written (an installed copy) the same name under the user's data folder is
// used, seeded from the program folder's copy on first use.
QString WritableProgramSubfolder(const QString& name);
