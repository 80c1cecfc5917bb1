/*
 * Fills the string table with the main program's numbered texts and takes the program title out of
 * one of them. Registration has to come before a lookup by number; only MainProgramTitle makes up
 * for it when it has not happened yet.
 */
#include "resourcestrings.h"

#include "stringtable.h"

void RegisterMainProgramStrings()
{
    // Texts with %s or %ld are patterns: their callers must supply arguments of the same number,
    // order and type, so a changed wording must keep the placeholders as they are.
    StringTable::add({
        {IDS_OLE_INIT_FAILED, "OLE の初期化に失敗しました。 OLE ﾗｲﾌﾞﾗﾘのﾊﾞｰｼﾞｮﾝが正しいことを確認してください。"},
        {IDR_MAINFRAME, "デジタルペルシモ\n\nVidavu\nペルシモアルバムファイル (*.zaz)\n.zaz\nVidavu.Document\nペルシモアルバムファイル"},
        {IDS_PHOTO_COUNT_PANE, "%s %ld枚(内 未入力写真 %ld枚) / 下層フォルダ合計 %ld枚(内 未入力写真 %ld枚)"},
        {IDS_DELETE_FAILED, "削除に失敗しました。"},
        {IDS_ALBUM_NOT_FOUND, "アルバムが見つかりません。"},
        {IDS_ALBUM_CONVERT_FAILED, "アルバムの変換に失敗しました。"},
        {IDS_ALBUM_INFO_CREATE_FAILED, "アルバム情報ファイルの作成に失敗しました。"},
        {IDS_SYSTEM_INFO_FAILED, "システム情報を取得できませんでした。"},
        {IDS_NOT_ALBUM_INFO_FILE, "このファイルは、アルバム情報ファイルではありません。"},
        {IDS_ALBUM_FOLDER_NOT_FOUND, "アルバムフォルダが見つかりません。"},
        {IDS_ALBUM_REPAIR_FAILED, "アルバムの自動修復に失敗しました。"},
        {IDS_ALBUM_BACKUP_FAILED, "アルバムのバックアップに失敗しました。"},
        {IDS_ALBUM_OPEN_FAILED, "アルバムのオープンに失敗しました。"},
        {IDS_ALBUM_INIT_FAILED, "アルバムの初期化に失敗しました。"},
        {IDS_ALBUM_CREATE_FAILED, "アルバムの作成に失敗しました。"},
        {IDS_ALBUM_CLOSE_FAILED, "アルバムのクローズに失敗しました。"},
        {IDS_ALBUM_SAVE_FAILED, "アルバムの保存に失敗しました。"},
        {IDS_FILE_COPY_FAILED, "ファイルのコピーに失敗しました。"},
        {IDS_ALBUM_IN_USE, "他で使用中のアルバムです。使用することは出来ません。"},
        // Ours: a command whose work is not built yet says so instead of pretending success.
        {IDS_COMMAND_NOT_AVAILABLE, "この機能はまだ使用できません。"},
        {IDS_CLIPBOARD_COPY_FAILED, "クリップボードへのコピーに失敗しました。"},
        {IDS_FILE_NOT_FOUND, "%s が見つかりませんでした。"},
        {IDS_LAYOUT_IMPORT_FAILED, "レイアウトのインポートに失敗しました。"},
        {IDS_VERSION_PREFIX, "デジタルペルシモ Version "},
        {IDS_SERVER_CONNECT_FAILED, "サーバーとの接続に失敗しました。"},
        {IDS_BOOKNAME_FAILED, "BOOK名の取得に失敗しました。"},
        {IDS_DBSIZE_FAILED, "DBサイズの取得に失敗しました。"},
        {IDS_LAUNCHPARAM_FAILED, "起動パラメータの取得に失敗しました。"},
        {IDS_SHAREDFOLDER_FAILED, "共有フォルダのオープンに失敗しました。"},
        {IDS_DISK_SPACE_SHORT, "ドライブの空き容量が不足しています。"},
        {IDS_CANCEL_BUTTON, "ｷｬﾝｾﾙ"},
        {IDS_INTERRUPT_BUTTON, "中 断"},
    });
}

QString MainProgramTitle()
{
    // The title may be wanted before the start-up code has registered the texts; the test keeps a
    // later call from adding the list again.
    if (!StringTable::contains(IDR_MAINFRAME)) RegisterMainProgramStrings();
    // The document string has several fields parted by line feeds, and field 0 is the title.
    return StringTable::text(IDR_MAINFRAME).section(QLatin1Char('\n'), 0, 0);
}
