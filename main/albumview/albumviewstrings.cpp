/*
 * Fills the shared string table with the Japanese texts of the album view: pane captions, page
 * counters, questions and error messages. Each text is keyed by an id from AlbumViewStringId, so
 * code that shows a message names only the id. The registration has to run before the first lookup
 * of one of these ids.
 */
#include "albumviewstrings.h"

#include "stringtable.h"

void RegisterAlbumViewStrings()
{
    // Spaces and line breaks inside a text are part of what is shown. IDS_AV_PAGE_POSITION takes
    // two integers in printf style, the first padded to four columns: 3 and 12 give "   3/12 ページ".
    StringTable::add({
        {IDS_AV_PANE_PAGE, "----/---- ページ"},
        {IDS_AV_PANE_ZOOM, "全体表示"},
        {IDS_AV_PANE_LAYOUT, "   3フレーム標準   "},
        {IDS_AV_PANE_PAPER, "A4"},
        {IDS_AV_PANE_ORIENTATION, "縦"},
        {IDS_AV_PANE_ALBUM, "マスターアルバム　　　　　　"},
        {IDS_AV_NO_PAGES, " ---/--- ページ"},
        {IDS_AV_PAGE_POSITION, "%4d/%d ページ"},
        {IDS_AV_MIXED_LAYOUTS, "選択範囲内に、異なったレイアウトが存在します。\n異なったレイアウトの複数選択は行えません。"},
        {IDS_AV_TOO_MANY_PAGES, "最大表示ページ数は、50ページです。再度入力して下さい。"},
        {IDS_AV_EXTENT_TOO_LARGE, "最大表示領域を越えました。\n表示倍率を下げるか、表示ページ数を減らしてください。"},
        {IDS_AV_PANE_ZOOM_MODE, "ズームモード"},
        {IDS_AV_MANY_FRAMES, "複数選択されています。\n1フレームを選択後、再度実行して下さい。\n"},
        {IDS_AV_DELETE_PAGES_ASK, "選択されたページを削除します。よろしいですか？"},
        {IDS_AV_NO_FRAME, "挿入先フレームが選択されていません。\nフレームを選択後、再度実行して下さい。\n"},
        {IDS_AV_MANY_PAGES, "複数選択されています。\n1ページを選択後、再度実行して下さい。\n"},
        {IDS_AV_NO_PAGE, "ページが選択されていません。\nページ選択後、再度実行して下さい。\n"},
        {IDS_AV_DELETE_ASK, "アルバムから選択されたアイテムを削除します。\n一度削除された画像は仕分け画面からも消えてしまいます。\n元に戻すことは出来ませんが、削除してもよろしいですか？\n"},
        {IDS_AV_NOTHING_TO_DELETE, "削除対象が選択されていません。\n削除対象を選択後、再度実行して下さい。\n"},
        {IDS_AV_OBJECT_OPEN, "オブジェクトが起動中です。\n他の操作をする前にオブジェクトを閉じてください。"},
        {IDS_AV_MOVE_PAGES_ASK, "選択されたページをドロップしたページの前に移動します。\nよろしいですか？"},
        {IDS_AV_OLE_LOAD_FAILED, "OLEオブジェクトの読み込みに失敗しました。"},
        {IDS_AV_OLE_PASTE_FAILED, "OLEオブジェクトの貼り付けに失敗しました。"},
        {IDS_AV_NO_RATIO, "比率が設定されていません。部分拡大を比率固定する場合は\n比率を設定してから実行して下さい。"},
        {IDS_AV_DELETE_FRAMES_ASK, "選択されたフレームを削除します。よろしいですか？"},
        {IDS_AV_NO_FRAME_TO_DELETE, "削除するフレームが選択されていません。\nフレームを選択後、再度実行して下さい。\n"},
        {IDS_AV_DRAW_FAILED, "画像への描画に失敗しました。"},
    });
}
