#pragma once
// The layout program's one instance of the database component, created on first use and shared
// by all its windows. The program's start hands it the "User" and "Template" folders of the
// program folder; the Layout class then opens database 0 (user layouts) and 3 (templates) and
// their tables 0-8 and 52-60 through it (clsQuorlan states the result codes: 0 = done).
// Main thread only.
#include "clsquorlan.h"

#include <QString>

clsQuorlan& LayoutQuorlan();

// SetUserFolder(programFolder + "/User") and SetTemplateFolder(programFolder + "/Template").
void SetLayoutQuorlanFolders(const QString& programFolder);
// The user library's folder apart from the program folder (an installed program's library is
// the user's own copy).
void SetLayoutQuorlanFolders(const QString& userFolder, const QString& templateFolder);

// Closes every database the instance holds, discarding what was not kept, and starts afresh
// (the end of the program, and tests).
void ResetLayoutQuorlan();
