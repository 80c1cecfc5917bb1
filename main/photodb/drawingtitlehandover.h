#pragma once
// CDrawingTitleHandOver: hands a photo's title (photo item 4) on to the titles of its reference
// drawings (the entries of photo item 9) in the album's "Photo.mdb", one UPDATE per call (or per
// 50 photos). The caller decides whether the document's drawing-title link is on; the main
// frame's commands call these operations.
//
// Item 9's definition names the table (DBTableName) and the drawing-number key column
// "No_<DeliverCategoryParentID>"; the whole-photo operations change only drawings with a source
// file name (item 1137 not empty). The title enters the statement only as a bound value.
//
// Results: 1 done (also when the standard has no item 9: there is nothing to hand over);
// 0 when "Photo.mdb" cannot be had from the pool, the photo's title cannot be read, or the engine
// refused the statement (nothing changed). User-interface thread.
#include <QList>
#include <QString>

class CItemDefinitionTable;
class CItemValueText;

class CDrawingTitleHandOver {
public:
    static constexpr int kBatch = 50;

    // Both borrowed: the active standard's definitions and the value-text reader of the album.
    CDrawingTitleHandOver(const CItemDefinitionTable* definitions, CItemValueText* values);
    virtual ~CDrawingTitleHandOver();

    void SetDataFolder(const QString& folder) { m_dataFolder = folder; }

    // Every drawing of the photo that has a source file name gets the photo's title.
    int SetPhotoItemIds(qint32 photoId);
    // Drawing n (from 1; key column value n - 1) of the photo gets the photo's title.
    int SetPhotoItemIdByNo(qint32 photoId, qint32 n);
    // Drawing n of the photo gets an empty title.
    int ClearPhotoItemIdByNo(qint32 photoId, qint32 n);
    // Every drawing with a source file name of every listed photo gets the title of the first
    // photo. 1 at once for an empty list.
    int SetPhotoItemIdsForPhotos(const QList<qint32>& photoIds);

    // The number of statements the last operation ran (for the callers' logs and the tests).
    int LastStatementCount() const { return m_statements; }

private:
    struct Target;
    int prepare(qint32 photoId, bool withTitle, Target* target);
    int run(const Target& target, const QString& sql, const QVariantList& params);

    const CItemDefinitionTable* m_definitions;
    CItemValueText* m_values;
    QString m_dataFolder;
    int m_statements = 0;
};
