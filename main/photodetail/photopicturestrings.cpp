/*
 * Hands the shared string table one batch of id and text pairs, so later lookups by number find
 * these messages. An id added to the header's enum needs its own row here.
 */
#include "photopicturestrings.h"

#include "stringtable.h"

void RegisterPhotoPictureStrings()
{
    // Each PREFIX and SUFFIX pair is the two halves of one sentence with a number between them, so
    // reword both halves together. The last text keeps %1 as the place for the missing item's
    // name.
    StringTable::add({
        {IDS_LINK_DELETE_CONFIRM, "選択したアイテムの連携設定を解除します。よろしいですか？"},
        {IDS_LINK_DISCARD_CONFIRM, "今までの修正が全て破棄されます。よろしいですか？"},
        {IDS_LINK_BAD_ID, "不正なIDが使用されました。お手数ですが、作成元に御連絡下さい。"},
        {IDS_LINK_BAD_ROWS, "開始行と終了行の設定が不正です。再度入力して下さい。"},
        {IDS_LINK_DUPLICATE, "この項目は、既に連携設定されています。二重登録は出来ません。"},
        {IDS_LINK_ROW_TAKEN, "指定した行にはすでにXML連携が設定されています。別の行を指定してください。"},
        {IDS_TEXT_LINES_PREFIX, "行数が"},
        {IDS_TEXT_LINES_SUFFIX, "行を超えました。\n範囲内に行を削除して下さい。"},
        {IDS_TEXT_CHARS_PREFIX, "文字数/行が"},
        {IDS_TEXT_CHARS_SUFFIX, "文字を超えました\n範囲内に文字を削除して下さい。"},
        {IDS_LINK_XMLID_FAILED, "XML IDの取得に失敗しました。"},
        {IDS_LINES_ALL_FRAMES, "全てのフレームに対応しますか？"},
        {IDS_LINES_ALL_DONE, "全てのフレームの設定が完了しました。"},
        {IDS_LINES_DONE, "設定が完了しました。"},
        {IDS_EDIT_OVERWRITE_CONFIRM, "上書き保存します。よろしいですか？"},
        {IDS_EDIT_SAVE_DRAWING_CONFIRM, "参考図として保存します。よろしいですか？"},
        {IDS_EDIT_CUT_CONFIRM, "選択した範囲を切り取ります。よろしいですか？"},
        {IDS_BRIGHTNESS_CONFIRM, "明るさを変更します。よろしいですか？"},
        {IDS_PHOTO_INFO_LINK, "写真情報連携"},
        {IDS_FRAMEWORK_FILE_NOT_FOUND, "%1 が見つかりません。"},
    });
}
