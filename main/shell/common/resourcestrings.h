#pragma once
// Registers the main program's numbered texts with the string table.
void RegisterMainProgramStrings();

// Numbers of the texts the shell shows.
enum : int {
    IDS_OLE_INIT_FAILED = 100,
    IDR_MAINFRAME = 128,  // the document string; its first line is the program title
    IDS_PHOTO_COUNT_PANE = 10006,
    IDS_ALBUM_NOT_FOUND = 62518,
    IDS_ALBUM_CONVERT_FAILED = 62519,
    IDS_ALBUM_INFO_CREATE_FAILED = 62520,
    IDS_SYSTEM_INFO_FAILED = 62528,
    IDS_NOT_ALBUM_INFO_FILE = 62529,
    IDS_CLIPBOARD_COPY_FAILED = 62578,
    IDS_FILE_NOT_FOUND = 62584,
    IDS_VERSION_PREFIX = 62605,
    IDS_SERVER_CONNECT_FAILED = 62627,
    IDS_BOOKNAME_FAILED = 62628,
    IDS_DBSIZE_FAILED = 62629,
    IDS_LAUNCHPARAM_FAILED = 62630,
    IDS_SHAREDFOLDER_FAILED = 62631,
    IDS_DISK_SPACE_SHORT = 62574,
    IDS_CANCEL_BUTTON = 62659,
    IDS_INTERRUPT_BUTTON = 62660,
};

// The program title ("デジタルペルシモ"), the first line of the document string.
#include <QString>
QString MainProgramTitle();
