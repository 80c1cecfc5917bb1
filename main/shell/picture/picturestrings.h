#pragma once
// The numbered texts the picture statics, folder field and embedded-object drawing show.
// Registered with the string table on first use (and by the application at start).
enum : int {
    IDS_FOLDER_NOT_FOUND_CREATE = 62450,
    IDS_FOLDER_CREATE_FAILED = 62460,
    IDS_OLE_OBJECT_LOAD_FAILED = 62593,
};

void RegisterPictureStrings();
