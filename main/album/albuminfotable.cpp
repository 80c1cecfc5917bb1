/*
 * Binds the recordset class to table 9 and fills that table with one row of defaults when it is
 * found empty.
 */
#include "albuminfotable.h"

CAlbumInfoTable::CAlbumInfoTable(CAlbumDatabase* database) : CLayoutRecordset(database) { m_tableNo = 9; }

CAlbumInfoTable::~CAlbumInfoTable() = default;

int CAlbumInfoTable::EnsureDefaultRow()
{
    if (!Open()) return 0;
    // End and beginning at once mean that the table has no rows, so a second call adds nothing.
    if (IsEOF() && IsBOF()) {
        AddNew();
        SetString(QStringLiteral("アルバム名称"), QString());
        SetByte(QStringLiteral("文字属性管理フラグ"), 0);
        SetString(QStringLiteral("フォント名"), QStringLiteral("ＭＳゴシック"));
        SetShort(QStringLiteral("フォントサイズ"), 12);
        SetByte(QStringLiteral("フォントBold"), 0);
        SetByte(QStringLiteral("フォントItalic"), 0);
        SetLong(QStringLiteral("フォントカラー"), 0);
        SetLong(QStringLiteral("配置"), 1);
        SetString(QStringLiteral("作成バージョン"), QStringLiteral("Ver5"));
        Update();
    }
    return 1;
}
