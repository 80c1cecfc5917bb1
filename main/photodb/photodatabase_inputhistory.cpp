// CPhotoDataBase: the per-item input history (TBL_MNG_PHOTO_INPUT_RECORD2) and its carry-over
// from the older single list.
#include "photodatabase.h"

namespace {

const QString kHistoryTable = QStringLiteral("TBL_MNG_PHOTO_INPUT_RECORD2");
// The older list held photo titles only.
constexpr qint32 kTitleItem = 4;

}  // namespace

int CPhotoDataBase::CreateInputHistoryTable()
{
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;

    const bool existed = TableExists(kHistoryTable);
    rc = existed ? OpenTableDef(kHistoryTable) : CreateTableDef(kHistoryTable);
    if (rc != DAO_OK) {
        ReleaseOwnDatabase(openedHere);
        return rc;
    }
    struct Column {
        const char* name;
        int type;
    };
    bool added = false;
    for (const Column& c : {Column{"ItemID", dbLong}, Column{"InputString", dbText}, Column{"DispOrder", dbLong}}) {
        const QString name = QString::fromLatin1(c.name);
        if (FieldExists(name)) continue;
        rc = c.type == dbText ? CreateField(name, dbText, 255, dbUpdatableField, QStringLiteral("\"\""))
                              : CreateField(name, c.type, 0, dbUpdatableField);
        if (rc != DAO_OK) break;
        added = true;
    }
    if (rc == DAO_OK && !existed) rc = AppendTableDef();
    CloseTableDef();
    if (rc != DAO_OK || (existed && !added)) {
        ReleaseOwnDatabase(openedHere);
        return rc;
    }

    QStringList texts;
    if (OpenInputHistory(dbOpenDynaset, dbReadOnly) == DAO_OK) {
        for (int n = GetRecordCount(); n > 0; --n) {
            QString text;
            rc = ReadInputHistory(&text);
            if (rc != DAO_OK) {
                CloseRecordset(0);
                ReleaseOwnDatabase(openedHere);
                return rc;
            }
            texts << text;
            MoveNext();
        }
        CloseRecordset(0);
    }
    if (!texts.isEmpty()) {
        rc = OpenInputHistory2(dbOpenDynaset, dbConsistent, kTitleItem);
        for (int i = 0; rc == DAO_OK && i < texts.size(); ++i) {
            rc = AddNewRecord();
            if (rc == DAO_OK) rc = AddInputHistory2(kTitleItem, texts[i], i + 1);
        }
        CloseRecordset(0);
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoDataBase::OpenInputHistory2(int openType, int options, qint32 itemId)
{
    return OpenPhotoMain(openType, options,
                         QStringLiteral("SELECT * FROM TBL_MNG_PHOTO_INPUT_RECORD2 WHERE ItemID = %1 ORDER BY DispOrder;").arg(itemId));
}

int CPhotoDataBase::ReadInputHistory2(qint32* itemId, QString* text, qint32* dispOrder)
{
    if (!itemId && !text && !dispOrder) return DAO_NULL_ARGUMENT;
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    const CDaoRecordsetEx& rs = *m_recordset;
    int rc = DAO_OK;
    if (itemId) rc = rs.GetFieldLong(QStringLiteral("ItemID"), itemId);
    if (rc == DAO_OK && text) {
        QString value;
        rc = rs.GetFieldString(QStringLiteral("InputString"), &value);
        if (rc == DAO_OK) *text = value;
    }
    if (rc == DAO_OK && dispOrder) rc = rs.GetFieldLong(QStringLiteral("DispOrder"), dispOrder);
    return rc;
}

int CPhotoDataBase::AddInputHistory2(qint32 itemId, const QString& text, qint32 dispOrder)
{
    if (text.isNull()) return DAO_NULL_ARGUMENT;
    if (const int state = RecordsetState(); state != DAO_OK) return state;
    CDaoRecordsetEx& rs = *m_recordset;
    int rc = rs.SetFieldLong(QStringLiteral("ItemID"), itemId);
    if (rc == DAO_OK) rc = rs.SetFieldString(QStringLiteral("InputString"), text);
    if (rc == DAO_OK) rc = rs.SetFieldLong(QStringLiteral("DispOrder"), dispOrder);
    return rc;
}
