// CAlbumPageStore: what a frame holds: picture slots, text slots with their rows, and the cells
// of its tables (rows of TBL_PHOTO_DIAGRAM in the work's photo database).
#include "albumpagestore.h"

#include "daodatabasepool.h"
#include "daoresult.h"
#include "daorecordsetex.h"
#include "layoutcache.h"
#include "photoplacingrun.h"
#include "phototable.h"
#include "vidavudoc.h"

#include <QSet>

// ---- Counts from the frame's layout; an unknown frame has layout 0, which no album holds ----

int CAlbumPageStore::GetItemPictureCount(qint32 frameNo) const
{
    return m_layoutCache ? m_layoutCache->GetPictureSlotCount(GetItemLayout(frameNo)) : 0;
}

int CAlbumPageStore::GetItemTextCount(qint32 frameNo) const
{
    return m_layoutCache ? m_layoutCache->GetTextSlotCount(GetItemLayout(frameNo)) : 0;
}

int CAlbumPageStore::GetItemTableCount(qint32 frameNo) const
{
    return m_layoutCache ? m_layoutCache->GetTableSlotCount(GetItemLayout(frameNo)) : 0;
}

int CAlbumPageStore::GetTableRowCount(qint32 frameNo, int tableNo) const
{
    if (tableNo > GetItemTableCount(frameNo)) return 0;
    return m_layoutCache ? m_layoutCache->GetTableSlotRowCount(GetItemLayout(frameNo), tableNo) : 0;
}

int CAlbumPageStore::GetTextRowCount(qint32 frameNo, int textIndex) const
{
    return m_layoutCache ? m_layoutCache->GetTextSlotRowCount(GetItemLayout(frameNo), textIndex) : 0;
}

int CAlbumPageStore::GetPictureCount(qint32 frameNo) const
{
    return m_layoutCache ? m_layoutCache->GetFrameCrdCount(GetItemLayout(frameNo)) : 0;
}

// ---- A new frame's slots ----

int CAlbumPageStore::InitFrameContents(qint32 layoutCode, qint32 frameNo, int registerPhotos)
{
    const CLayoutCacheEntry* layout = m_layoutCache ? m_layoutCache->Find(layoutCode) : nullptr;
    if (!layout) return 1;

    for (const CTableLayoutInfo& t : layout->frameTables) {
        CAlbFrmSheetInfo sheet;
        sheet.frameNo = frameNo, sheet.tableNo = t.tableNo, sheet.rowCount = t.rowCount;
        if (m_sheets.AddNew()) {
            m_sheets.WriteRecord(sheet);
            m_sheets.Update();
        }
        // The cells stand under the frame's photo, which the picture slots below bring: until
        // then they are refused and come when first written.
        if (OpenTableCells(frameNo, t.tableNo) == 0) {
            for (int r = 1; r <= t.rowCount; ++r) SetTableCellText(frameNo, t.tableNo, r, QString(), 0);
        }
        CloseTableCells();
    }

    for (const CTextAreaInfo& a : layout->textAreas) {
        if (m_texts.AddNew()) {
            CAlbTextInfo text;
            text.frameNo = frameNo, text.indexNo = a.indexNo, text.rowCount = TextRowCountFlags::Pack(a.rowCount, 1, 0);
            m_texts.WriteRecord(text);
            m_texts.Update();
        }
        m_rows.AddDefaultRows(frameNo, a.indexNo, a.rowCount);
    }

    QString xmlId;
    for (int n = 0; n < layout->pictureAreas.size(); ++n) {
        const qint16 index = layout->pictureAreas.at(n).indexNo;
        if (m_pictures.AddDefaultRow()) {
            m_pictures.SetLong(QStringLiteral("フレーム№"), frameNo);
            m_pictures.SetLong(QStringLiteral("インデックス№"), index);
            m_pictures.Update();
        }
        if (!registerPhotos || !m_photoStore) continue;
        if (n == 0) {
            const int photoId = m_photoStore->AddNewPhoto(QString());
            if (photoId <= 0) break;
            xmlId = QString::number(photoId);
        } else {
            m_photoStore->AddReferenceFigure(xmlId, QString());
        }
        SetXmlLink(frameNo, index, xmlId, 1);
    }
    return 1;
}

// ---- Picture slots ----

int CAlbumPageStore::GetPictureFile(qint32 frameNo, int index, QString& file)
{
    file.clear();
    if (!FindItemObject(frameNo) || !m_pictures.SeekEqual({int(frameNo), index})) return 0;
    m_pictures.GetString(QStringLiteral("ファイル名"), file);
    return 1;
}

int CAlbumPageStore::GetPictureExFile(qint32 frameNo, int index, QString& file)
{
    file.clear();
    if (!FindItemObject(frameNo) || !m_pictureExs.SeekEqual({int(frameNo), index})) return 0;
    m_pictureExs.GetString(QStringLiteral("ファイル名"), file);
    return 1;
}

int CAlbumPageStore::SetPictureFile(qint32 frameNo, int index, const QString& file)
{
    if (!FindItemObject(frameNo)) return 0;
    if (!m_pictures.SeekEqual({int(frameNo), index})) {
        if (m_pictures.AddDefaultRow()) {
            m_pictures.SetLong(QStringLiteral("フレーム№"), frameNo);
            m_pictures.SetLong(QStringLiteral("インデックス№"), index);
            m_pictures.SetString(QStringLiteral("ファイル名"), file);
            m_pictures.Update();
        }
        return 0;
    }
    if (!m_pictures.Edit()) return 0;
    m_pictures.SetString(QStringLiteral("ファイル名"), file);
    if (!m_pictures.Update()) return 0;
    qint32 xmlId = 0;
    GetXmlId(frameNo, xmlId);
    const bool attach = !file.isEmpty() && index == 1;
    if (xmlId > 0 && m_photoRun && m_photoRun->Table() == m_photoStore) {
        m_photoRun->UpdatePictureFlags(xmlId, attach);
    } else if (xmlId > 0 && m_photoStore) {
        m_photoStore->RefreshReferencePicFlag(xmlId);
        if (attach) m_photoStore->SetAlbumAttached(QString::number(xmlId), 1);
    }
    return 1;
}

int CAlbumPageStore::SetPictureExFile(qint32 frameNo, int index, const QString& file)
{
    if (!FindItemObject(frameNo)) return 0;
    if (m_pictureExs.SeekEqual({int(frameNo), index})) {
        if (!m_pictureExs.Edit()) return 0;
    } else {
        if (!m_pictures.SeekEqual({int(frameNo), index}) || !m_pictureExs.AddNew()) return 0;
        m_pictureExs.SetLong(QStringLiteral("フレーム№"), frameNo);
        m_pictureExs.SetLong(QStringLiteral("インデックス№"), index);
    }
    m_pictureExs.SetString(QStringLiteral("ファイル名"), file);
    return m_pictureExs.Update() ? 1 : 0;
}

int CAlbumPageStore::ClearPictureSlot(qint32 frameNo, int index, int deleteFiles)
{
    if (deleteFiles) DeletePictureFiles(frameNo, index);
    int result = SetPictureFile(frameNo, index, QString());
    if (m_pictureExs.SeekEqual({int(frameNo), index})) result = m_pictureExs.Delete() ? 1 : 0;
    refreshSlotPicture(frameNo, index);
    return result;
}

// Joining: the document's RefreshSlotPicture registers the slot's picture again from its now
// empty state; the document does not offer it yet.
void CAlbumPageStore::refreshSlotPicture(qint32, int) {}

// ---- Text slots ----

int CAlbumPageStore::GetTextFlags(qint32 frameNo, int textIndex, qint32& underline, qint32& flagA, qint32& flagB)
{
    underline = 0, flagA = 1, flagB = 0;
    if (!FindItemObject(frameNo) || !m_texts.SeekEqual({int(frameNo), textIndex})) return 0;
    int rows = 0, a = 1, b = 0;
    m_texts.GetRowCountFlags(rows, a, b);
    flagA = a, flagB = b;
    if (m_textExs.SeekEqual({int(frameNo), textIndex})) m_textExs.GetFlag(QStringLiteral("上部下線"), underline);
    return 1;
}

int CAlbumPageStore::SetTextFlags(qint32 frameNo, int textIndex, qint32 underline, qint32 flagA, qint32 flagB)
{
    if (!FindItemObject(frameNo)) return 0;
    int result = 1;
    if (m_texts.SeekEqual({int(frameNo), textIndex})) {
        int rows = 0, a = 1, b = 0;
        m_texts.GetRowCountFlags(rows, a, b);
        if (!m_texts.Edit()) return 0;
        m_texts.SetRowCountFlags(rows, flagA, flagB);
        result = m_texts.Update() ? 1 : 0;
    } else {
        if (!m_texts.AddNew()) return 0;
        m_texts.SetLong(QStringLiteral("フレーム№"), frameNo);
        m_texts.SetLong(QStringLiteral("インデックス№"), textIndex);
        m_texts.SetRowCountFlags(GetTextRowCount(frameNo, textIndex), flagA, flagB);
        result = m_texts.Update() ? 1 : 0;
    }
    if (m_textExs.SeekEqual({int(frameNo), textIndex})) {
        if (!m_textExs.Edit()) return 0;
        m_textExs.SetFlag(QStringLiteral("上部下線"), underline);
        result = m_textExs.Update() && result ? 1 : 0;
    } else if (underline) {
        if (!m_textExs.AddNew()) return 0;
        CAlbTextExInfo ex;
        ex.frameNo = frameNo, ex.indexNo = textIndex, ex.topUnderline = underline;
        m_textExs.WriteRecord(ex);
        result = m_textExs.Update() && result ? 1 : 0;
    }
    return result;
}

int CAlbumPageStore::SetTextFlagsForLayout(qint32 frameNo, int textIndex, qint32 underline, qint32 flagA, qint32 flagB)
{
    const qint32 layout = GetItemLayout(frameNo);
    if (!layout) return 0;
    int result = 0;
    QList<qint32> frames;
    for (const CFrameItem& item : m_items)
        if (item.frame.layoutCode == layout) frames.append(item.frame.frameNo);
    for (qint32 f : frames) {
        result = SetTextFlags(f, textIndex, underline, flagA, flagB);
        if (!result) break;
    }
    return result;
}

int CAlbumPageStore::SetTextRow(qint32 frameNo, int textIndex, int rowNo, const QString& text)
{
    if (!FindItemObject(frameNo)) return 0;
    if (m_rows.SeekEqual({int(frameNo), textIndex, qint16(rowNo)})) {
        // A row that holds the text already is not written again (a Null row still is).
        QVariant held;
        if (m_rows.GetValue(QStringLiteral("文字列"), held) && held.typeId() == QMetaType::QString && held.toString() == text) return 1;
        if (!m_rows.Edit()) return 0;
        m_rows.SetString(QStringLiteral("文字列"), text);
        return m_rows.Update() ? 1 : 0;
    }
    if (!m_texts.SeekEqual({int(frameNo), textIndex}) && m_texts.AddNew()) {
        m_texts.SetLong(QStringLiteral("フレーム№"), frameNo);
        m_texts.SetLong(QStringLiteral("インデックス№"), textIndex);
        m_texts.SetShort(QStringLiteral("行数"), qint16(GetTextRowCount(frameNo, textIndex)));
        m_texts.Update();
    }
    if (m_rows.AddDefaultRow()) {
        m_rows.SetLong(QStringLiteral("フレーム№"), frameNo);
        m_rows.SetLong(QStringLiteral("インデックス№"), textIndex);
        m_rows.SetShort(QStringLiteral("行№"), qint16(rowNo));
        m_rows.SetString(QStringLiteral("文字列"), text);
        m_rows.Update();
    }
    return 0;
}

void CAlbumPageStore::SetTextRows(qint32 frameNo, int textIndex, int rows, const QStringList& lines)
{
    if (rows < 1 || !FindItemObject(frameNo)) return;
    // The rows of a box follow one another in the table's key order: one seek, then steps, the
    // changed texts written together; a row that is not where it should be goes the single way.
    const int frameColumn = m_rows.ColumnIndex(QStringLiteral("フレーム№"));
    const int indexColumn = m_rows.ColumnIndex(QStringLiteral("インデックス№"));
    const int rowColumn = m_rows.ColumnIndex(QStringLiteral("行№"));
    const int textColumn = m_rows.ColumnIndex(QStringLiteral("文字列"));
    std::vector<int> changed;
    QVariantList texts;
    auto writeChanged = [&] {
        if (!changed.empty()) m_rows.SetColumnOfRows(textColumn, changed, texts);
        changed.clear();
        texts.clear();
    };
    auto isRow = [&](int r) {
        qint32 frame = 0, index = 0, row = 0;
        return m_rows.GetLongAt(frameColumn, frame) && frame == frameNo && m_rows.GetLongAt(indexColumn, index) && index == textIndex &&
               m_rows.GetLongAt(rowColumn, row) && qint16(row) == r;
    };
    bool at = textColumn >= 0 && m_rows.SeekEqual({int(frameNo), textIndex, qint16(1)});
    for (int r = 1; r <= rows; ++r) {
        const QString text = lines.value(r - 1);
        if (at && !m_rows.IsEOF() && isRow(r)) {
            QVariant held;
            const bool same = m_rows.GetValueAt(textColumn, held) && held.typeId() == QMetaType::QString && held.toString() == text;
            if (!same) {
                changed.push_back(m_rows.CurrentPosition());
                texts.append(text);
            }
            at = m_rows.MoveNext();
        } else {
            // Adding a row moves the places of the rows after it.
            writeChanged();
            SetTextRow(frameNo, textIndex, r, text);
            at = textColumn >= 0 && r < rows && m_rows.SeekEqual({int(frameNo), textIndex, qint16(r + 1)});
        }
    }
    writeChanged();
}

int CAlbumPageStore::ClearTextSlot(qint32 frameNo, int textIndex)
{
    const int result = DeleteTextFile(frameNo, textIndex);
    qint32 xmlId = 0;
    GetXmlId(frameNo, xmlId);
    if (xmlId > 0 && m_photoStore) m_photoStore->DeletePhotoMngText(xmlId, textIndex);
    if (result) {
        const int rows = GetTextRowCount(frameNo, textIndex);
        for (int r = 1; r <= rows; ++r) SetTextRow(frameNo, textIndex, r, QString());
    }
    return result;
}

int CAlbumPageStore::ClearTable(qint32 frameNo, int tableNo)
{
    if (OpenTableCells(frameNo, tableNo) == 0) {
        const int rows = GetTableRowCount(frameNo, tableNo);
        for (int r = 1; r <= rows; ++r) SetTableCellText(frameNo, tableNo, r, QString(), 1);
    }
    CloseTableCells();
    return 1;
}

int CAlbumPageStore::ClearFrame(qint32 frameNo)
{
    if (!FindItemObject(frameNo)) return 0;
    const int tables = GetItemTableCount(frameNo);
    for (int t = 1; t <= tables; ++t) ClearTable(frameNo, t);
    const int pictures = GetItemPictureCount(frameNo);
    for (int i = 1; i <= pictures; ++i) ClearPictureSlot(frameNo, i, 1);
    const qint32 layout = GetItemLayout(frameNo);
    const int texts = GetItemTextCount(frameNo);
    for (int i = 0; i < texts; ++i) ClearTextSlot(frameNo, m_layoutCache->GetTextSlotIndexAt(layout, i));
    SetItemPresent(frameNo, 0);
    return 1;
}

// ---- Table cells ----

qint32 CAlbumPageStore::cellPhotoId(qint32 frameNo)
{
    QList<CFramePictureEntry> entries;
    if (!GetPictureEntries(frameNo, entries)) return 0;
    return entries.first().xmlId.trimmed().toInt();
}

int CAlbumPageStore::OpenTableCells(qint32 frameNo, int tableNo)
{
    CloseTableCells();
    if (!FindItemObject(frameNo)) return DAO_FAILED;
    // A frame without a photo of its own has no cells: photo 0's rows would be every such
    // frame's at once.
    const qint32 photoId = cellPhotoId(frameNo);
    if (photoId <= 0) return DAO_FAILED;
    CDaoDatabase* photos = GetPooledFolderDatabase(GetAlbumFolderPath().text(), CPhotoTable::kFileName);
    if (!photos) return DAO_FAILED;
    m_cellRows.AttachDatabase(photos);
    const int rc = tableNo <= 0 ? m_cellRows.OpenPhotoDiagrams(dbOpenDynaset, dbConsistent, photoId)
                                : m_cellRows.OpenDiagram(dbOpenDynaset, dbConsistent, photoId, tableNo);
    if (rc != DAO_OK) return rc;
    m_cellPhotoId = photoId;
    if (m_photoStore) {
        QStringList tables;
        for (int n = 1; n <= m_photoStore->GetItemCount(); ++n) {
            ItemDefinition d;
            if (m_photoStore->GetItemAt(n, &d) == 0 && d.InformationCategory == CItemDefinitionTable::kPhotoInformation &&
                !d.DBTableName.isEmpty() && !tables.contains(d.DBTableName))
                tables.append(d.DBTableName);
        }
        m_itemValues.AttachDatabase(photos);
        m_itemValues.LoadPhotoItems(photoId, tables);
    }
    return DAO_OK;
}

void CAlbumPageStore::CloseTableCells()
{
    m_cellRows.CloseRecordset(0);
    m_itemValues.CloseAll(0);
    m_cellPhotoId = 0;
}

int CAlbumPageStore::GetTableCellText(qint32 frameNo, int, int rowNo, QString& text, qint16* linked)
{
    text.clear();
    if (linked) *linked = 0;
    if (!FindItemObject(frameNo)) return 0;
    // Only the open cells of this frame's own photo.
    if (m_cellPhotoId <= 0 || cellPhotoId(frameNo) != m_cellPhotoId) return 0;
    DiagramRow row;
    if (m_cellRows.FindDiagramRow(rowNo) != DAO_OK || m_cellRows.ReadDiagramRow(&row) != DAO_OK) return 1;
    if (linked) *linked = row.EnableRelationItem;
    text = row.EnableRelationItem ? formatLinkedValue(row) : row.DiagramValue;
    return 1;
}

QString CAlbumPageStore::formatLinkedValue(const DiagramRow& row)
{
    if (!m_photoStore) return QString();
    const ItemDefinition* definition = m_photoStore->FindItem(row.RelationItemID, CItemDefinitionTable::kPhotoInformation);
    if (!definition) return QString();
    PhotoItemValueRecord request;
    request.PhotoID = m_cellPhotoId;
    request.ItemID = row.RelationItemID;
    request.Definition = *definition;
    request.KeyCount = qint16(qBound(0, int(definition->Level), 9));
    for (int k = 0; k < request.KeyCount; ++k) request.Keys[k] = row.RelationSubIndex[k] < 1 ? -1 : row.RelationSubIndex[k];
    if (request.KeyCount > 0 && m_itemValues.FindItemRow(&request) != DAO_OK) return QString();

    qint32 flag = 0, number = 0;
    quint8 byte = 0;
    qint16 shortValue = 0;
    double real = 0;
    DbDateTime date;
    QString value;
    switch (definition->DataType) {
    case 1: request.ValueBuffer = &flag; break;
    case 2: request.ValueBuffer = &byte; break;
    case 3: request.ValueBuffer = &shortValue; break;
    case 4: request.ValueBuffer = &number; break;
    case 7: request.ValueBuffer = &real; break;
    case 8: request.ValueBuffer = &date; break;
    case 10:
    case 12: request.ValueBuffer = &value; break;
    default: return QString();
    }
    if (m_itemValues.GetItemValue(&request) != DAO_OK) return QString();
    switch (definition->DataType) {
    case 1: return flag ? QStringLiteral("1") : QStringLiteral("0");
    case 2: return QString::number(byte);
    case 3: return QString::number(shortValue);
    case 4: return QString::number(number);
    case 7: return QString::asprintf("%f", real);
    case 8:
        return QString::number(date.year) + m_dateFormat + QString::number(date.month) + m_dateFormat + QString::number(date.day);
    default: return value;
    }
}

int CAlbumPageStore::SetTableCellText(qint32 frameNo, int tableNo, int rowNo, const QString& text, int reset)
{
    if (!FindItemObject(frameNo)) return 0;
    const qint32 photoId = cellPhotoId(frameNo);
    if (photoId <= 0 || photoId != m_cellPhotoId) return 0;
    DiagramRow row;
    if (m_cellRows.FindDiagramRow(rowNo) == DAO_OK) {
        m_cellRows.ReadDiagramRow(&row);
        if (!reset && row.EnableRelationItem) return 1;
    } else if (m_cellRows.AddNewRecord() != DAO_OK) {
        return 0;
    }
    DiagramRow written;
    written.PhotoID = photoId;
    written.DiagramNo = tableNo;
    written.RowNo = rowNo;
    if (!reset) written.DiagramValue = text;
    return m_cellRows.WriteDiagramRow(written) == DAO_OK ? 1 : 0;
}

int CAlbumPageStore::writeCell(qint32, qint32 photoId, int tableNo, const CAlbFrmCellInfo& cell)
{
    CDaoDatabase* photos = GetPooledFolderDatabase(GetAlbumFolderPath().text(), CPhotoTable::kFileName);
    if (!photos) return 0;
    CPhotoDataBase rows;
    rows.AttachDatabase(photos);
    if (rows.OpenDiagram(dbOpenDynaset, dbConsistent, photoId, tableNo) != DAO_OK) return 0;
    int rc = rows.FindDiagramRow(cell.cellNo);
    if (rc != DAO_OK) rc = rows.AddNewRecord();
    if (rc == DAO_OK) {
        DiagramRow row;
        row.PhotoID = photoId;
        row.DiagramNo = tableNo;
        row.RowNo = cell.cellNo;
        row.DiagramValue = cell.text;
        row.EnableRelationItem = cell.linkFlag;
        row.RelationItemID = cell.linkedItem;
        for (int k = 0; k < 9; ++k) row.RelationSubIndex[k] = cell.subIndex[k];
        rc = rows.WriteDiagramRow(row);
    }
    rows.CloseRecordset(0);
    return rc == DAO_OK ? 1 : 0;
}

int CAlbumPageStore::WriteTableCells(qint32 frameNo, int tableNo, const QList<CAlbFrmCellInfo>& cells, int useFrameXmlId)
{
    if (!FindItemObject(frameNo)) return 1;
    qint32 photoId = 0;
    if (useFrameXmlId) GetXmlId(frameNo, photoId);
    else photoId = cellPhotoId(frameNo);
    if (photoId <= 0) return 1;
    for (const CAlbFrmCellInfo& cell : cells)
        if (!writeCell(frameNo, photoId, tableNo, cell)) return 1;
    return 0;
}

int CAlbumPageStore::WriteAllTableCells(qint32 frameNo, const QList<CAlbFrmCellInfo>& cells, int useFrameXmlId)
{
    if (!FindItemObject(frameNo)) return 1;
    qint32 photoId = 0;
    if (useFrameXmlId) GetXmlId(frameNo, photoId);
    else photoId = cellPhotoId(frameNo);
    if (photoId <= 0) return 1;
    for (const CAlbFrmCellInfo& cell : cells)
        if (!writeCell(frameNo, photoId, cell.tableNo, cell)) return 1;
    return 0;
}

int CAlbumPageStore::ReadTableCells(qint32 frameNo, int tableNo, QList<CAlbFrmCellInfo>& cells)
{
    const int rc = OpenTableCells(frameNo, tableNo);
    if (rc != DAO_OK) return rc;
    if (m_cellRows.GetRecordCount() > 0 && m_cellRows.MoveFirst() == DAO_OK) {
        do {
            DiagramRow row;
            if (m_cellRows.ReadDiagramRow(&row) != DAO_OK) break;
            CAlbFrmCellInfo cell;
            cell.frameNo = frameNo;
            cell.tableNo = qint16(tableNo > 0 ? tableNo : row.DiagramNo);
            cell.cellNo = qint16(row.RowNo);
            cell.text = row.DiagramValue;
            cell.photoId = row.PhotoID;
            cell.linkFlag = row.EnableRelationItem;
            cell.linkedItem = row.RelationItemID;
            for (int k = 0; k < 9; ++k) cell.subIndex[k] = row.RelationSubIndex[k];
            cells.append(cell);
        } while (m_cellRows.MoveNext() == DAO_OK);
    }
    CloseTableCells();
    return DAO_OK;
}

int CAlbumPageStore::ReadAllTableCells(qint32 frameNo, QList<CAlbFrmCellInfo>& cells) { return ReadTableCells(frameNo, -1, cells); }

int CAlbumPageStore::HasTableText(qint32 xmlId)
{
    qint32 frameNo = 0;
    if (!FindXmlLink(xmlId, frameNo)) return 0;
    const int tables = GetItemTableCount(frameNo);
    for (int t = 1; t <= tables; ++t) {
        if (OpenTableCells(frameNo, t) != DAO_OK) continue;
        const int rows = GetTableRowCount(frameNo, t);
        for (int r = 1; r <= rows; ++r) {
            QString text;
            if (GetTableCellText(frameNo, t, r, text, nullptr) && !text.isEmpty()) {
                CloseTableCells();
                return 1;
            }
        }
        CloseTableCells();
    }
    return 0;
}
