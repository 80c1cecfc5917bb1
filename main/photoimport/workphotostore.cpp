/*
 * Creates photo rows, resolves link numbers to item ids and titles, and copies a photo's item
 * values into a frame's text rows. Definitions come from the inherited table, while values are
 * read and written through m_values, which works over m_rows. Title lookup walks the link numbers
 * through the resolver, sharing one counter between calls. The frame copy reaches the album only
 * through the target interface.
 */
#include "workphotostore.h"

#include "daodatabasepool.h"
#include "textitemeditdlg.h"
#include "waitprogressdlg.h"
#include "photodatabase.h"
#include "phototable.h"

#include <QTextDocument>

CWorkPhotoStore::CWorkPhotoStore() : m_values(this), m_editor(std::make_unique<CTextItemEditDlg>())
{
    // m_rows is declared ahead of m_values, so it is destroyed after it and this pointer stays
    // valid.
    m_values.SetPhotoStore(&m_rows);
    // Its texts are loaded, changed and saved, never undone: no undo steps to record.
    m_editor->document()->setUndoRedoEnabled(false);
}

// Defined here because the header only forward-declares the dialog types, and unique_ptr needs
// them complete to delete them.
CWorkPhotoStore::~CWorkPhotoStore() = default;

QString CWorkPhotoStore::CreatePhotoRow(const QString& pictureFileName)
{
    const int photoId = AddNewPhoto(pictureFileName.isNull() ? QStringLiteral("") : pictureFileName);
    if (photoId < 0) return QStringLiteral("-1");
    const QString text = QString::number(photoId);
    if (!pictureFileName.isEmpty()) m_values.SetPhotoItemValue(text, QStringLiteral("1017"), pictureFileName, 0, 1);
    MovePhotoToFolderEnd(text, -1, -1);
    CPhotoDataBase photos;
    // Without a pooled database the hiding is skipped, and the new PhotoID is still returned.
    if (CDaoDatabase* database = GetPooledFolderDatabase(GetDataFolder(), CPhotoTable::kFileName)) {
        photos.AttachDatabase(database);
        photos.SetPhotosHidden({photoId}, 1);
    }
    return text;
}

int CWorkPhotoStore::ResolveTextLinkValue(qint16& n, QString* itemName, QString* itemIdText, int* multiInput, int repeatCount,
                                          int& counter) const
{
    int seen = 0;
    const ItemDefinition* found = nullptr;
    ItemDefinition def;
    for (int k = 1; k <= GetItemCount(); ++k) {
        if (GetItemAt(k, &def) != 0) return -1;
        if (def.InformationCategory != 1 || def.PhotoInfoCategory == 0 || def.EnableChange != 1) continue;
        if (++seen == n) {
            found = &def;
            // Leaving the loop here matters: found points at def, which the next GetItemAt would
            // overwrite.
            break;
        }
    }
    if (!found || (found->PhotoInfoCategory != 1 && found->PhotoInfoCategory != 2)) return -1;
    const int result = found->PhotoInfoCategory;
    QString name = found->ItemName;
    qint32 id = found->ItemID;
    if (result == 2 && repeatCount > 0) {
        if (counter > 0) {
            id += counter;
            name += QString::number(counter + 1);
        }
        // Stepping n back makes the caller's ++n land on the same item again. With repeatCount 3,
        // an item of id 50 at n = 4 gives 50, 51 and 52, then the counter returns to 0 and the
        // walk goes on to 5.
        if (++counter >= repeatCount) counter = 0;
        else --n;
    }
    if (itemName) *itemName = name;
    if (itemIdText) *itemIdText = QString::number(id);
    if (multiInput) *multiInput = found->MultiInput ? 1 : 0;
    return result;
}

QString CWorkPhotoStore::FindItemTitle(const QString& itemIdText, int repeatCount) const
{
    int counter = 0;
    for (qint16 n = 1; n > 0 && n < 32000; ++n) {
        QString name, id;
        if (ResolveTextLinkValue(n, &name, &id, nullptr, repeatCount, counter) < 0) break;
        if (id == itemIdText) return name + u':';
    }
    return QString();
}

int CWorkPhotoStore::CopyPhotoInfoToFrame(qint32 frame, IFrameTextTarget* target)
{
    if (!target || GetItemCount() <= 0) return 0;
    const qint32 photo = target->FramePhotoId(frame);
    const QList<FrameRowLink> runs = target->FrameRowLinks(frame);
    if (photo <= 0 || runs.isEmpty()) return 1;
    QStringList links;
    QList<qint16> rowCounts;
    for (const FrameRowLink& run : runs) {
        links << run.link;
        // Rows 3 to 5 ask for 3 values; a reversed range still asks for 1, but the write loop
        // below then writes nothing.
        rowCounts << qint16(qBound(1, run.lastRow - run.firstRow + 1, 999));
    }
    // Each run on its own: an unknown item gives no text for its run only.
    for (int i = 0; i < runs.size(); ++i) {
        QStringList one;
        m_values.ReadItemTextsForPhotos({links[i]}, {QString::number(photo)}, {rowCounts[i]}, &one);
        const FrameRowLink& run = runs[i];
        const QStringList lines = one.value(0).split(QLatin1Char('\n'));
        // Lines beyond the run are dropped: three lines for rows 3 to 4 fill only those two.
        for (int k = 0; k < lines.size() && run.firstRow + k <= run.lastRow; ++k) {
            const QString text = lines[k].trimmed();
            if (!text.isEmpty()) target->SetTextRow(frame, run.textBox, run.firstRow + k, text);
        }
    }
    return 1;
}
