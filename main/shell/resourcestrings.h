#pragma once
// Registers the main program's numbered texts with the string table.
void RegisterMainProgramStrings();

// Numbers of the texts the shell shows.
enum : int {
    IDS_OLE_INIT_FAILED = 100,
    IDS_SERVER_CONNECT_FAILED = 62627,
    IDS_BOOKNAME_FAILED = 62628,
    IDS_DBSIZE_FAILED = 62629,
    IDS_LAUNCHPARAM_FAILED = 62630,
    IDS_SHAREDFOLDER_FAILED = 62631,
    IDS_DISK_SPACE_SHORT = 62574,
};
