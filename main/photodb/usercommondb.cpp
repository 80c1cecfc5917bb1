#include "usercommondb.h"

#include "messagebox.h"
#include "zave.h"

#include <QFileInfo>

namespace {
const QString kDb = QString::fromLatin1(kZaVEUserCommonDb);

// The file-name record: the file name of the local path.
QString fileNameRecord(const QString& localPath)
{
    return QFileInfo(localPath).fileName();
}

enum class Carrying { In, Out, Unread };

// "0" means the book is not checked out; any other value (an empty one too) refuses. A value that
// could not be read (the server away, no such value) is not known to be either.
Carrying carrying()
{
    QString value;
    if (ZaVEGetRegData(QStringLiteral("bCarrying"), value) != 1) return Carrying::Unread;
    return value == QLatin1String("0") ? Carrying::In : Carrying::Out;
}

void showCloseFailure(int code)
{
    MessageBoxEx(QStringLiteral("UserDBのクローズに失敗しました<DB_COMMIT>(%1)").arg(code), MB_OK | MB_ICONERROR);
}
}  // namespace

int CUserCommonDB::DownloadFile(const QString& localPath)
{
    const QString record = fileNameRecord(localPath);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, kFilesTable);
    const int result = ZaVEFileDownLoad(kDb, kFilesTable, record, localPath);
    ZaVETblClose(kDb, kFilesTable);
    ZaVEClose(kDb, ZAVE_CLOSE_ROLLBACK);
    return result;
}

int CUserCommonDB::UploadFile(const QString& localPath)
{
    const QString record = fileNameRecord(localPath);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, kFilesTable);
    int result = ZaVEFileUpLoad(kDb, kFilesTable, record, localPath);
    ZaVETblClose(kDb, kFilesTable);
    const int closed = ZaVEClose(kDb, ZAVE_CLOSE_COMMIT);
    // A stored file that could not be committed is not on the server: say so.
    if (result == ZAVE_OK) result = closed;
    return result;
}

int CUserCommonDB::Lock(const QString& localPath, const QString& refusalMessage)
{
    switch (carrying()) {
    case Carrying::In: break;
    case Carrying::Out:
        MessageBoxEx(QStringLiteral("本の持ち出し中は、この操作を実行できません。"), MB_OK | MB_ICONINFORMATION);
        return 0;
    case Carrying::Unread: {
        // Said as it is, never as a checked-out book: the next try asks again.
        const QString away = ZaVEServerStateText();
        MessageBoxEx((away.isEmpty() ? QStringLiteral("本が持ち出し中かどうかを読み込めないため、この操作を実行できません。")
                                     : QStringLiteral("サーバーに接続できないため、この操作を実行できません。\n") + away) +
                         QStringLiteral("\nサーバーを確かめた上で、もう一度操作して下さい。"),
                     MB_OK | MB_ICONWARNING);
        return 0;
    }
    }
    const QString record = fileNameRecord(localPath);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, kFilesTable);
    const int r = ZaVETableLock(kDb, kFilesTable, ZAVE_LOCK_TAKE, record);
    const bool held = r == ZAVE_OK || r == ZAVE_ALREADY_HELD;
    ZaVETblClose(kDb, kFilesTable);
    if (const int closed = ZaVEClose(kDb, ZAVE_CLOSE_COMMIT); closed != ZAVE_OK) showCloseFailure(closed);
    if (held) return 1;
    MessageBoxEx(refusalMessage.isEmpty()
                     ? QStringLiteral("他のユーザーがDB使用中の為、処理を実行できません。\n他のユーザの設定が終了したことをご確認の上、画面を\n起動し直して下さい。")
                     : refusalMessage,
                 MB_OK | MB_ICONINFORMATION);
    return 0;
}

int CUserCommonDB::Unlock(const QString& localPath)
{
    // No lock is taken while the book is checked out; one taken before a value could not be read
    // is given back.
    if (carrying() == Carrying::Out) return 1;
    const QString record = fileNameRecord(localPath);
    ZaVEOpen(kDb);
    ZaVETblOpen(kDb, kFilesTable);
    const bool released = ZaVETableLock(kDb, kFilesTable, ZAVE_LOCK_RELEASE, record) == ZAVE_OK;
    ZaVETblClose(kDb, kFilesTable);
    if (const int closed = ZaVEClose(kDb, ZAVE_CLOSE_COMMIT); closed != ZAVE_OK) {
        showCloseFailure(closed);
        return 0;
    }
    return released ? 1 : 0;
}
