#include "albumviewstrings.h"

#include "stringtable.h"

void RegisterAlbumViewStrings()
{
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
    });
}
