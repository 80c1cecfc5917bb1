/*
 * Answers each run with a message box over the parent window and 0.
 */
#include "deliveredsetimporter.h"

#include "messagebox.h"
#include "resourcestrings.h"

int CDeliveredSetImporter::Run(int)
{
    MessageBoxId(IDS_COMMAND_NOT_AVAILABLE, MB_OK | MB_ICONINFORMATION, {}, m_parent);
    return 0;
}
