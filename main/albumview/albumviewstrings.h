#pragma once
// The string table entries of the album view, its frame and dialog 133.
enum AlbumViewStringId : int {
    IDS_AV_PANE_PAGE = 10001,
    IDS_AV_PANE_ZOOM = 10002,
    IDS_AV_PANE_LAYOUT = 10003,
    IDS_AV_PANE_PAPER = 10004,
    IDS_AV_PANE_ORIENTATION = 10005,
    IDS_AV_PANE_ALBUM = 10007,
    IDS_AV_NO_PAGES = 62536,
    IDS_AV_PAGE_POSITION = 62537,
    IDS_AV_MIXED_LAYOUTS = 62554,
    IDS_AV_TOO_MANY_PAGES = 62556,
    IDS_AV_EXTENT_TOO_LARGE = 62567,
    IDS_AV_PANE_ZOOM_MODE = 62603,
    // The album menu's structural edits.
    IDS_AV_MANY_FRAMES = 62558,
    IDS_AV_DELETE_PAGES_ASK = 62559,
    IDS_AV_NO_FRAME = 62560,
    IDS_AV_MANY_PAGES = 62561,
    IDS_AV_NO_PAGE = 62562,
    IDS_AV_DELETE_ASK = 62566,
    IDS_AV_NOTHING_TO_DELETE = 62653,
    // Editing on the pages: mouse, clipboard, drag and drop, placed files.
    IDS_AV_OBJECT_OPEN = 62591,
    IDS_AV_MOVE_PAGES_ASK = 62568,
    IDS_AV_OLE_LOAD_FAILED = 62593,
    IDS_AV_OLE_PASTE_FAILED = 62594,
    // Partial zoom and the frame commands.
    IDS_AV_NO_RATIO = 62604,
    IDS_AV_DELETE_FRAMES_ASK = 62557,
    IDS_AV_NO_FRAME_TO_DELETE = 62652,
    // Drawing on photos.
    IDS_AV_DRAW_FAILED = 62571,
};

// The literal refusals of commands that cannot run in partial zoom or zoom mode.
inline constexpr const char* kAvPartialZoomRefusal = "部分拡大モードを解除してから実行して下さい。";
inline constexpr const char* kAvZoomModeRefusal = "拡大縮小モードを解除してから実行して下さい。";
// The peel command's literal texts.
inline constexpr const char* kAvNoFrameToPeel = "アルバムから剥がすフレームが選択されていません。\nフレームを選択後、再度実行して下さい。\n";
inline constexpr const char* kAvPeelAsk = "選択されたフレームをアルバムから剥がします。よろしいですか？";

// Adds them to the string table (again is harmless).
void RegisterAlbumViewStrings();
