#pragma once
// CPhotoItemUpdater: bulk operations on the item columns of TBL_PHOTO_MAIN - setting item values
// or the delivery flag for a list of photos, replacing one value of an item everywhere - and the
// readers of the classification levels, the tree texts and the shooting location of the current
// row or of a list of photos, and of one photo's shooting date.
//
// Photo lists run in statements of at most 50 photos, stopping at the first that fails (the
// batches already run stay changed, inside the work-long transaction). Without an attached
// database each operation borrows the pool's Photo.mdb for the call. The readers of the current
// row need an open query (52 none, 53 not open; 2 null output); a Null column reads as the
// empty text. Results are the codes of daoresult.h. UI thread only.
#include "photofolderquery.h"

#include <QMap>
#include <array>
#include <functional>

// The values of items 19, 18, 1, 2, 3.
using ClassificationTexts = std::array<QString, 5>;
// The values of items 19, 18, 1, 2, 3, 4, 5, 7, 1042.
using TreeItemTexts = std::array<QString, 9>;

class CPhotoItemUpdater : public CPhotoFolderQuery {
public:
    ~CPhotoItemUpdater() override = default;

    // Sets each item of the map (text values, as Jet string expressions) on every listed photo.
    // When item 4 (the photo title) is among them, the title-changed handler (the drawing-title
    // hand-over) gets the whole list whatever the statements returned. A value that its column
    // cannot take (a text that is no date for a date item, no number for a number item) is
    // refused with 29 before anything is written. 2 null list or empty map.
    int SetItemValuesForPhotos(const QMap<qint32, QString>& values, const QList<qint32>* photoIds);
    // DeliverItemPhoto: 0 the photos go into the electronic delivery, 1 they do not. 2 null list.
    int SetDeliverItemPhoto(qint16 value, const QList<qint32>* photoIds);
    // Every row whose item holds oldText (an empty oldText also matches Null) gets newText. Both
    // texts are bound, so any text is taken as it is; a new text its column cannot take is
    // refused with 29.
    int ReplaceItemValue(qint32 itemId, const QString& newText, const QString& oldText);

    // --- The current row ---
    // Clears the texts and reads the levels from the top; with allLevels 0 the reading stops at
    // the first empty level (0).
    int ReadClassification(ClassificationTexts* texts, int allLevels);
    // A failure ends the reading and leaves the later texts as they were.
    int ReadItemTextsOfRow(TreeItemTexts* texts);
    int ReadLocationTextOfRow(QString* text);

    // --- A list of photos: one output record per PhotoID, in order (the list is resized to the
    // PhotoIDs). The first failure ends the list with its code; 1 a PhotoID without a row. ---
    int ReadClassifications(const QList<qint32>* photoIds, QList<ClassificationTexts>* texts, int allLevels);
    // progressStep (optional) is called after every photo (the caller's progress window).
    int ReadItemTexts(const QList<qint32>* photoIds, QList<TreeItemTexts>* texts, const std::function<void()>& progressStep = {});
    int ReadItemValueTexts(const QList<qint32>* photoIds, QList<QString>* locations);

    // The photo's shooting date (item 6). 69 no date (the output is left as it was); 68 no such
    // photo or no column.
    int ReadPhotoDate(qint32 photoId, DbDateTime* date);

private:
    int checkValueTypes(const QMap<qint32, QString>& values);
    int runBatches(const QString& statementFormat, const QList<qint32>& photoIds);
    // Opens every row, then for each PhotoID makes its row current and calls read(i).
    int readList(const QList<qint32>* photoIds, const std::function<int(qsizetype)>& read);
    int readTexts(const qint32* items, int count, QString* texts, bool stopAtEmpty);
};
