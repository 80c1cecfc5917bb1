#include "photonecessaryflags.h"
#include "argtext.h"

#include "database.h"
#include "dberror.h"
#include "formatcategorytable.h"

#include <QRegularExpression>

namespace {

const QString kMain = QStringLiteral("TBL_PHOTO_MAIN");

// Table names of the standard's file go into statements as names: only plain ones are taken.
bool isPlainTableName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// A bound null text would compare as Null (never equal, never unequal): bind the empty text.
QVariant textValue(const QString& text) { return text.isNull() ? QVariant(QStringLiteral("")) : QVariant(text); }

}  // namespace

int CPhotoNecessaryFlags::execute(const QString& sql, const QVariantList& params)
{
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    rc = Execute(sql, dbConsistent, params);
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoNecessaryFlags::ClearNecessaryFlags() { return execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET NecessaryItemInput = 0;")); }

int CPhotoNecessaryFlags::ClearNecessaryFlagOfPhoto(qint32 photoId)
{
    return execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET NecessaryItemInput = 0 WHERE PhotoID = ?;"), {photoId});
}

int CPhotoNecessaryFlags::BuildNecessaryScopeCondition(const PhotoCheckSettings* scope, QString* condition, QVariantList* params)
{
    if (!scope || !condition || !params) return DAO_NULL_ARGUMENT;
    const bool frequent = scope->frequentSubmissionFlag != 0;
    QString c = QStringLiteral("(");
    for (const QString& kind : scope->otherKinds) {
        c += QStringLiteral(" TBL_PHOTO_MAIN.ID_19 = ? OR");
        *params << textValue(kind);
    }
    if (frequent) {
        c += QStringLiteral(" ( TBL_PHOTO_MAIN.ID_19 = ? AND TBL_PHOTO_MAIN.ID_1412 <> \"1\" ) OR");
        *params << textValue(scope->constructionWord);
    }
    c += QStringLiteral(" ( TBL_PHOTO_MAIN.ID_19 = ? AND");
    *params << textValue(scope->constructionWord);
    if (frequent) c += QStringLiteral(" TBL_PHOTO_MAIN.ID_1412 = \"1\" AND");
    c += QStringLiteral(" (");
    QStringList entries;
    for (const PhotoCheckEntry& e : scope->entries) {
        QString part = QStringLiteral(" ( TBL_PHOTO_MAIN.ID_18 = ?");
        *params << textValue(e.division);
        const std::pair<int, int> levels[3] = {{e.workTypeNecessity, 1}, {e.kindNecessity, 2}, {e.subKindNecessity, 3}};
        for (const auto& [necessity, item] : levels)
            if (necessity == DF_NECESSARY)
                part += QStringLiteral(" AND TBL_PHOTO_MAIN.ID_%1 Is Not Null AND TBL_PHOTO_MAIN.ID_%1 <> \"\"").arg(item);
        entries << part + QStringLiteral(" )");
    }
    c += entries.join(QStringLiteral(" OR")) + QStringLiteral(" ) ) )");
    *condition = c;
    return DAO_OK;
}

int CPhotoNecessaryFlags::updateFlags(const QList<ItemDefinition>* items, bool onePhoto, qint32 photoId,
                                      const PhotoCheckSettings* scope)
{
    if (!items) return DAO_NULL_ARGUMENT;
    QString c = QStringLiteral("TBL_PHOTO_MAIN.PhotoFileName <> \"\"");
    QVariantList params;
    // Bound (the first mark of the statement): the import runs it once a photo.
    if (onePhoto) {
        c += QStringLiteral(" AND TBL_PHOTO_MAIN.PhotoID = ?");
        params << photoId;
    }
    QStringList otherTables;
    for (const ItemDefinition& d : *items) {
        if (d.DBTableName == kMain) {
            c += d.DataType == 8 ? QStringLiteral(" AND (%1.ID_%2 Is Not Null)").arg(rz::argText(kMain), rz::argText(d.ItemID))
                                 : QStringLiteral(" AND (%1.ID_%2 Is Not Null AND %1.ID_%2 <> \"\")").arg(rz::argText(kMain), rz::argText(d.ItemID));
        } else if (!otherTables.contains(d.DBTableName)) {
            if (!isPlainTableName(d.DBTableName)) return DAO_NULL_ARGUMENT;
            otherTables << d.DBTableName;
        }
    }
    if (scope) {
        QString scopeCondition;
        BuildNecessaryScopeCondition(scope, &scopeCondition, &params);
        c += QStringLiteral(" AND ") + scopeCondition;
    }
    for (const QString& table : otherTables) {
        QString missing;
        BuildMissingItemQuery(items, table, &missing);
        // One photo: only its own rows of the table are looked at (through the table's photo
        // index), not every photo's; an import rechecks each photo it brings in.
        if (onePhoto) {
            missing += QStringLiteral(" AND %1.PhotoID = ?").arg(table);
            params << photoId;
        }
        c += QStringLiteral(" AND TBL_PHOTO_MAIN.PhotoID NOT IN ( %1 )").arg(missing);
    }
    return execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET TBL_PHOTO_MAIN.NecessaryItemInput = 1 WHERE TBL_PHOTO_MAIN.PhotoID IN "
                                  "( SELECT TBL_PHOTO_MAIN.PhotoID FROM TBL_PHOTO_MAIN WHERE %1 );")
                       .arg(c),
                   params);
}

int CPhotoNecessaryFlags::UpdateNecessaryFlags(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope)
{
    return updateFlags(items, false, 0, scope);
}

int CPhotoNecessaryFlags::UpdateNecessaryFlagOfPhoto(const QList<ItemDefinition>* items, qint32 photoId, const PhotoCheckSettings* scope)
{
    return updateFlags(items, true, photoId, scope);
}

int CPhotoNecessaryFlags::refreshCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope,
                                        int (CPhotoFolderQuery::*openCounts)(const QList<ItemDefinition>*))
{
    if (!items) return DAO_NULL_ARGUMENT;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    ClearNecessaryFlags();
    UpdateNecessaryFlags(items, scope);
    rc = (this->*openCounts)(items);
    if (rc != DAO_OK) ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoNecessaryFlags::RefreshNecessaryCategoryCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope)
{
    return refreshCounts(items, scope, &CPhotoFolderQuery::OpenNecessaryCounts);
}
int CPhotoNecessaryFlags::RefreshNecessaryCustomCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope)
{
    return refreshCounts(items, scope, &CPhotoFolderQuery::OpenCustomNecessaryCounts);
}
int CPhotoNecessaryFlags::RefreshNecessaryPositionCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope)
{
    return refreshCounts(items, scope, &CPhotoFolderQuery::OpenPositionNecessaryCounts);
}
int CPhotoNecessaryFlags::RefreshNecessaryDateCounts(const QList<ItemDefinition>* items, const PhotoCheckSettings* scope)
{
    return refreshCounts(items, scope, &CPhotoFolderQuery::OpenDateNecessaryCounts);
}

int CPhotoNecessaryFlags::readFlag(qint32 photoId, bool clear, qint16* flag)
{
    int rc = OpenPhotoRowById(dbOpenDynaset, dbConsistent, photoId);
    if (rc != DAO_OK) return rc;
    if (GetRecordCount() < 1) {
        CloseRecordset(0);
        return DAO_NO_KEY;
    }
    qint16 value = 0;
    rc = m_recordset->GetFieldShort(QStringLiteral("NecessaryItemInput"), &value);
    if (rc != DAO_OK) value = 0;
    if (clear) {
        rc = DAO_OK;
        if (value == 1) rc = m_recordset->SetFieldShort(QStringLiteral("NecessaryItemInput"), 0);
    }
    *flag = value;
    CloseRecordset(0);
    return rc;
}

int CPhotoNecessaryFlags::RecheckNecessaryFlag(qint32 photoId, const QList<ItemDefinition>* items, int* changed, qint16* value,
                                               const PhotoCheckSettings* scope)
{
    if (!items) return DAO_NULL_ARGUMENT;
    bool openedHere = false;
    int rc = UseOwnDatabase(&openedHere);
    if (rc != DAO_OK) return rc;
    qint16 before = 0, after = 0;
    rc = readFlag(photoId, true, &before);
    if (rc == DAO_OK) rc = UpdateNecessaryFlagOfPhoto(items, photoId, scope);
    if (rc == DAO_OK) rc = readFlag(photoId, false, &after);
    if (rc == DAO_OK) {
        if (changed) *changed = after != before ? 1 : 0;
        if (value) *value = after;
    }
    ReleaseOwnDatabase(openedHere);
    return rc;
}

int CPhotoNecessaryFlags::ClearReferencePicFlag(qint32 photoId)
{
    // One text for every photo, so the statement is prepared once.
    return execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET ExistReferencePic = 0 WHERE PhotoID = ?;"), {photoId});
}

int CPhotoNecessaryFlags::UpdateReferencePicFlags(ItemDefinition definition, qint32 photoId)
{
    QString exists;
    if (const int rc = ReferencePicCondition(definition, &exists); rc != DAO_OK) return rc;
    return execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET TBL_PHOTO_MAIN.ExistReferencePic = 1 WHERE TBL_PHOTO_MAIN.PhotoID = ? AND ") + exists
                       + QStringLiteral(";"),
                   {photoId, photoId});
}

int CPhotoNecessaryFlags::ReferencePicCondition(const ItemDefinition& definition, QString* condition)
{
    const QString& t = definition.DBTableName;
    if (!isPlainTableName(t)) return DAO_NULL_ARGUMENT;
    // EXISTS, not IN: an IN list is built in a temporary table on every run, which cost more
    // than the update when a thousand photos are placed one after the other.
    *condition = QStringLiteral("EXISTS (SELECT %1.PhotoID FROM %1 WHERE %1.PhotoID = ? AND %1.ID_%2 <> \"\")").arg(t, QString::number(definition.ItemID));
    return DAO_OK;
}

int CPhotoNecessaryFlags::BuildEnteredValueCondition(const QList<ItemDefinition>* group, QString* condition, QVariantList* params)
{
    if (!group || !condition || !params) return DAO_NULL_ARGUMENT;
    if (group->isEmpty()) return DAO_FAILED;
    const QString& t = group->first().DBTableName;
    if (!isPlainTableName(t)) return DAO_NULL_ARGUMENT;
    QStringList terms;
    QVariantList values;
    for (const ItemDefinition& d : *group) {
        if (d.DataType == 8) {
            terms << QStringLiteral("(%1.ID_%2 Is Not NULL)").arg(rz::argText(t), rz::argText(d.ItemID));
        } else if (d.DataType == 10 || d.DataType == 12) {
            terms << QStringLiteral("(%1.ID_%2 Is Not NULL AND %1.ID_%2 <> ?)").arg(rz::argText(t), rz::argText(d.ItemID));
            values << textValue(d.DefaultValue);
        } else {
            terms << QStringLiteral("(%1.ID_%2 Is Not NULL AND %1.ID_%2 <> 0)").arg(rz::argText(t), rz::argText(d.ItemID));
        }
    }
    *condition = QStringLiteral("TBL_PHOTO_MAIN.PhotoID In (SELECT %1.PhotoID FROM %1 WHERE %2)").arg(t, terms.join(QStringLiteral(" OR ")));
    *params << values;
    return DAO_OK;
}

int CPhotoNecessaryFlags::HasEnteredPhotoItems(qint32 photoId, const QString& standardName)
{
    if (standardName.isEmpty()) return 0;
    QString folder = GetStandardFolder();
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    CFormatCategoryTable definitions;
    if (definitions.OpenCategories(folder + standardName + QStringLiteral(".MDB"), dbOpenSnapshot, dbReadOnly,
                                   QStringLiteral("SELECT * FROM TBL_FORMAT_CATEGORY WHERE InformationCategory=1 AND EnableChange=1 "
                                                  "ORDER BY DBTableName;")) != DAO_OK)
        return 0;
    QStringList groups;
    QVariantList params;
    QList<ItemDefinition> group;
    bool refused = false;
    const auto closeGroup = [&] {
        QString condition;
        if (!group.isEmpty() && BuildEnteredValueCondition(&group, &condition, &params) != DAO_OK) refused = true;
        if (!condition.isEmpty()) groups << condition;
        group.clear();
    };
    int rc;
    for (rc = definitions.GetRecordCount() > 0 ? definitions.MoveFirst() : DAO_EOF; rc == DAO_OK; rc = definitions.MoveNext()) {
        ItemDefinition d;
        if (definitions.ReadCategory(&d) != DAO_OK) continue;
        if (!group.isEmpty() && group.first().DBTableName != d.DBTableName) closeGroup();
        group << d;
    }
    closeGroup();
    definitions.CloseRecordset(1);
    if (refused || groups.isEmpty()) return 0;

    bool openedHere = false;
    if (UseOwnDatabase(&openedHere) != DAO_OK) return 0;
    int entered = 0;
    try {
        const QVariant count = m_database->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE ( %1 ) AND "
                                                                 "TBL_PHOTO_MAIN.PhotoID=%2;")
                                                      .arg(rz::argText(groups.join(QStringLiteral(" OR "))), rz::argText(photoId)),
                                                  params);
        entered = count.toInt() > 0 ? 1 : 0;
    } catch (const db::DbError&) {
        entered = 0;
    }
    ReleaseOwnDatabase(openedHere);
    return entered;
}
