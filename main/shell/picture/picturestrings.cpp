/*
 * Adds the picture code's message texts to the shared string table under their IDS_ numbers.
 */
#include "picturestrings.h"

#include "stringtable.h"

void RegisterPictureStrings()
{
    StringTable::add({
        {IDS_FOLDER_NOT_FOUND_CREATE, "フォルダが見つかりません。新規に作成しますか？"},
        {IDS_FOLDER_CREATE_FAILED, "フォルダの作成に失敗しました。"},
        {IDS_OLE_OBJECT_LOAD_FAILED, "OLEオブジェクトの読み込みに失敗しました。"},
    });
}
