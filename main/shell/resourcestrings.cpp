/*
 * Hands the shell's message texts, keyed by the numbers in the header, to the string table in one
 * call, so they can be looked up only after it has run.
 */
#include "resourcestrings.h"

#include "stringtable.h"

void RegisterMainProgramStrings()
{
    StringTable::add({
        {IDS_OLE_INIT_FAILED, "OLE の初期化に失敗しました。 OLE ﾗｲﾌﾞﾗﾘのﾊﾞｰｼﾞｮﾝが正しいことを確認してください。"},
        {IDS_SERVER_CONNECT_FAILED, "サーバーとの接続に失敗しました。"},
        {IDS_BOOKNAME_FAILED, "BOOK名の取得に失敗しました。"},
        {IDS_DBSIZE_FAILED, "DBサイズの取得に失敗しました。"},
        {IDS_LAUNCHPARAM_FAILED, "起動パラメータの取得に失敗しました。"},
        {IDS_SHAREDFOLDER_FAILED, "共有フォルダのオープンに失敗しました。"},
        {IDS_DISK_SPACE_SHORT, "ドライブの空き容量が不足しています。"},
    });
}
