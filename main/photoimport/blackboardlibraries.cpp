/*
 * Looks for the optional libraries in the program folder, anew on each call, so a file added or
 * removed shows at the next call.
 */
#include "blackboardlibraries.h"

#include "programfolder.h"

#include <QDir>
#include <QFileInfo>

namespace {
bool inProgramFolder(const char* name) { return QFileInfo(QDir(ProgramFolder()).filePath(QString::fromLatin1(name))).isFile(); }
}  // namespace

bool FindHashCheckDll() { return inProgramFolder("JACIC_CheckHash.dll"); }

bool HasBlackboardReaderDlls()
{
    return inProgramFolder("XMP_ElectBoardReader.dll") && inProgramFolder("XMPCore.dll") && inProgramFolder("XMPFiles.dll");
}
