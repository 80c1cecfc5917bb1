/*
 * Maps a message code to its Japanese text through one switch, building the longer texts from
 * literals and line breaks. Nothing is displayed here and no state is changed; the caller shows
 * the returned text. Two confirmations also work a row position into their sentence.
 */
#include "messagetext.h"

namespace {
// Both line breaks are built at program start, so GetMessageText should not be called from another
// file's static initialiser, which may run earlier.
const QString kCrLf = QStringLiteral("\r\n");
const QString kCr = QStringLiteral("\r");

// Gives only the position, and the caller's text goes on with the word for row: 0 reads as the
// last row, 2 as the second row from the bottom. A negative count is not caught and would appear
// as a number.
QString rowsFromBottom(int count)
{
    return count == 0 ? QStringLiteral("最終") : QStringLiteral("下から") + QString::number(count);
}
}  // namespace

QString GetMessageText(int code, int count)
{
    switch (code) {
    case 10001: return QStringLiteral("エラーが発生しました！ 強制終了します。");
    case 20001: return QStringLiteral("印刷中にエラーが発生しました！ 処理を中断します。");
    case 20002: return QStringLiteral("ディスク空き容量が不足しています！") + kCrLf + QStringLiteral("空き容量を増やして再度実行してください。");
    case 20003: return QStringLiteral("コピー元ファイルが見つかりません！") + kCrLf + QStringLiteral("処理は無効になります。");
    case 20004:
        return QStringLiteral("入力可能文字数(半角") + QStringLiteral("80") + QStringLiteral("字)を超えています！") + kCrLf +
               QStringLiteral("現在行の文字数を減らして再実行してください。");
    case 20005: return QStringLiteral("日付文字列があるため、貼り付け行数が足りません！");
    case 20006: return QStringLiteral("貼り付け行数が足りません！") + kCrLf + QStringLiteral("検測点の選択、貼り付け設定を確認してください。");
    case 30001:
        return QStringLiteral("テキストＢｏｘの移動により文字列情報が失われる可能性があります。") + kCrLf +
               QStringLiteral("処理を継続してもよろしいですか？");
    // Two codes share one text, so a change here alters both confirmations.
    case 30002:
    case 30004: return QStringLiteral("貼り付け位置には既にデータが存在します。上書きしてもよろしいですか？");
    case 30003:
        return QStringLiteral("１行目に撮影日付が挿入されるので、最終行の文字列が削除されます。") + kCrLf + QStringLiteral("よろしいですか？");
    case 30005:
        return QStringLiteral("フォルダ名が挿入されるので、") + rowsFromBottom(count) + QStringLiteral("行の文字列が削除されます。") + kCrLf +
               QStringLiteral("よろしいですか？");
    case 30006:
        return QStringLiteral("撮影日付とフォルダ名が挿入されるので、") + rowsFromBottom(count) +
               QStringLiteral("行の文字列が削除されます。") + kCrLf + QStringLiteral("よろしいですか？");
    case 30007: return QStringLiteral("出来形の情報をテキスト欄へ貼り付けます。よろしいですか？");
    case 30008: return QStringLiteral("文字列が表示しきれない場合は、貼り付け後にﾌｫﾝﾄｻｲｽﾞを小さくしてください。");
    case 40001: return QStringLiteral("反転印刷モードです。直前の奇数ページから印刷します。");
    // Separates its lines with a lone carriage return, as 60005 does, where the other two-line
    // texts use CR and LF.
    case 50001:
        return QStringLiteral("指定されたアルバムは、他のユーザーによって使用中の可能性があります。") + kCr +
               QStringLiteral("他のユーザーが使用していないことをご確認の上、再度実行してください。");
    case 60001:
        return QStringLiteral("すべてのXML写真情報をｱﾙﾊﾞﾑﾃﾞｰﾀへｺﾋﾟｰします。実行すると元へは戻せません。ｺﾋﾟｰしてもよろしいですか？");
    case 60002: return QStringLiteral("写真(主画像)が貼り付けてあるﾌﾚｰﾑのみｺﾋﾟｰ");
    case 60003: return QStringLiteral("項目名も一緒にｺﾋﾟｰ(「工種：」「種別：」「細別：」 等)");
    case 60004:
        return QStringLiteral("※1行に入りきらない場合は自動的改行されます。その為、XML連携した行と異なる行へｺﾋﾟｰされることがあります。");
    case 60005:
        return QStringLiteral("XML写真情報をｱﾙﾊﾞﾑﾃﾞｰﾀへｺﾋﾟｰします。実行すると元へは戻せません。") + kCr + QStringLiteral("ｺﾋﾟｰしてもよろしいですか？");
    default: return QString();
    }
}
