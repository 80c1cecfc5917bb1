#pragma once
// The numbered texts of the detail screen's picture and text panes, the photo edit window, the
// brightness dialog and the XML link dialogs. Registered on first use (and by the application).
enum : int {
    IDS_LINK_DELETE_CONFIRM = 62464,
    IDS_LINK_DISCARD_CONFIRM = 62466,
    IDS_LINK_BAD_ID = 62471,
    IDS_LINK_BAD_ROWS = 62474,
    IDS_LINK_DUPLICATE = 62475,
    IDS_LINK_ROW_TAKEN = 62476,
    IDS_TEXT_LINES_PREFIX = 62481,
    IDS_TEXT_LINES_SUFFIX = 62482,
    IDS_TEXT_CHARS_PREFIX = 62483,
    IDS_TEXT_CHARS_SUFFIX = 62484,
    IDS_LINK_XMLID_FAILED = 62541,
    IDS_LINES_ALL_FRAMES = 62548,
    IDS_LINES_ALL_DONE = 62549,
    IDS_LINES_DONE = 62550,
    IDS_EDIT_OVERWRITE_CONFIRM = 62632,
    IDS_EDIT_SAVE_DRAWING_CONFIRM = 62633,
    IDS_EDIT_CUT_CONFIRM = 62634,
    IDS_BRIGHTNESS_CONFIRM = 62635,
    IDS_PHOTO_INFO_LINK = 62636,
    IDS_FRAMEWORK_FILE_NOT_FOUND = 61858,
};

void RegisterPhotoPictureStrings();
