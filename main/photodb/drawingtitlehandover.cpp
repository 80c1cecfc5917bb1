/*
 * Each operation fills a Target on its own stack through prepare (pooled database, title, table of
 * item 9), formats an UPDATE from it and gives that to run, which executes it through a table
 * object living for that one statement. The object itself keeps only the statement counter between
 * the two: prepare sets it to zero, run raises it. SetDataFolder has to come first, because
 * prepare asks the pool for "Photo.mdb" in that folder.
 */
#include "drawingtitlehandover.h"

#include "constructiontable.h"
#include "daodatabasepool.h"
#include "daotable.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"

#include <QStringList>

struct CDrawingTitleHandOver::Target {
    CDaoDatabase* database = nullptr;
    QString table;      // bracketed; empty when the standard has no item 9
    QString keyColumn;  // "No_<DeliverCategoryParentID>"
    QString title;
};

CDrawingTitleHandOver::CDrawingTitleHandOver(const CItemDefinitionTable* definitions, CItemValueText* values)
    : m_definitions(definitions), m_values(values)
{
}

CDrawingTitleHandOver::~CDrawingTitleHandOver() = default;

// A lookup of item 9 that does not give 0, or a null m_definitions, leaves target->table empty and
// still returns 1; run takes the empty name as nothing to do, so the operation succeeds without a
// statement.
int CDrawingTitleHandOver::prepare(qint32 photoId, bool withTitle, Target* target)
{
    m_statements = 0;
    target->database = GetPooledFolderDatabase(m_dataFolder, QStringLiteral("Photo.mdb"));
    if (!target->database) return 0;

    if (withTitle) {
        if (!m_values) return 0;
        // A photo without a title hands on an empty one; a title that cannot be read is not
        // replaced by an empty one.
        const int rc = m_values->GetItemValueText(QStringLiteral("4"), &target->title, QString::number(photoId), 1, 0);
        if (rc != 0 && rc != DAO_VALUE_NULL) return 0;
    }
    ItemDefinition drawing;
    if (m_definitions && m_definitions->FindItem(9, CItemDefinitionTable::kPhotoInformation, &drawing) == 0) {
        target->table = JetBracketName(drawing.DBTableName);
        target->keyColumn = QStringLiteral("No_%1").arg(drawing.DeliverCategoryParentID);
    }
    return 1;
}

int CDrawingTitleHandOver::run(const Target& target, const QString& sql, const QVariantList& params)
{
    if (target.table.isEmpty()) return 1;  // no drawing titles in this standard
    CDaoTable table;
    table.AttachDatabase(target.database);
    // Counted before the engine answers, so a refused statement is in LastStatementCount too.
    ++m_statements;
    return table.Execute(sql, dbConsistent, params) == DAO_OK ? 1 : 0;
}

int CDrawingTitleHandOver::SetPhotoItemIds(qint32 photoId)
{
    Target t;
    if (!prepare(photoId, true, &t)) return 0;
    return run(t, QStringLiteral("UPDATE %1 SET ID_9 = ? WHERE PhotoID = %2 AND ID_1137 <> \"\";").arg(t.table, QString::number(photoId)),
               {t.title});
}

int CDrawingTitleHandOver::SetPhotoItemIdByNo(qint32 photoId, qint32 n)
{
    Target t;
    if (!prepare(photoId, true, &t)) return 0;
    // With photo 7, n 3 and DeliverCategoryParentID 12 the condition reads "PhotoID = 7 AND No_12
    // = 2". ID_1137 is not asked for here, so a drawing without a source file name is changed as
    // well.
    return run(t, QStringLiteral("UPDATE %1 SET ID_9 = ? WHERE PhotoID = %2 AND %3 = %4;").arg(t.table, QString::number(photoId), t.keyColumn, QString::number(n - 1)),
               {t.title});
}

int CDrawingTitleHandOver::ClearPhotoItemIdByNo(qint32 photoId, qint32 n)
{
    Target t;
    // No title is read for clearing, so this works with a null m_values or a photo whose title
    // cannot be read.
    if (!prepare(photoId, false, &t)) return 0;
    return run(t, QStringLiteral("UPDATE %1 SET ID_9 = \"\" WHERE PhotoID = %2 AND %3 = %4;").arg(t.table, QString::number(photoId), t.keyColumn, QString::number(n - 1)),
               {});
}

int CDrawingTitleHandOver::SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds)
{
    m_statements = 0;
    if (photoIds.isEmpty()) return 1;
    Target t;
    if (!prepare(photoIds.first(), true, &t)) return 0;
    int result = 1;
    QStringList batch;
    for (int i = 0; i < photoIds.size(); ++i) {
        batch << QString::number(photoIds[i]);
        // The second condition sends the last, shorter batch: 120 photos run as 50, 50 and 20,
        // three statements. A refused batch makes the result 0, but the batches after it are still
        // run.
        if (batch.size() == kBatch || i + 1 == photoIds.size()) {
            const QString sql = QStringLiteral("UPDATE %1 SET ID_9 = ? WHERE PhotoID IN (%2) AND ID_1137 <> \"\";")
                                    .arg(t.table, batch.join(QLatin1Char(',')));
            if (!run(t, sql, {t.title})) result = 0;
            batch.clear();
            if (t.table.isEmpty()) break;
        }
    }
    return result;
}
