// The check of one photo: the item condition component, the authenticity of the photo file, the
// walk over the photo items and the shooting date against the file's EXIF date.
#include "photoinfochecker.h"
#include "photoinfochecker_p.h"

#include "checkresultlist.h"
#include "daodatabasepool.h"
#include "deliveryxmlwriter.h"
#include "hashchecklibrary.h"
#include "itemconditioncomponent.h"
#include "itemvalueholder.h"
#include "photodatabase.h"
#include "photoitemstore.h"
#include "photoregistrar.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {
const QString kPhotoDatabase = QStringLiteral("Photo.mdb");
constexpr int kWholeStoredText = 1 << 20;

bool isUntestedPhotoItem(qint32 id)
{
    // Serial, file names, media number and MIME types are written by the delivery run itself.
    switch (id) {
    case 1124: case 1125: case 1096: case 1127: case 230: case 270: case 1135: return true;
    default: return false;
    }
}

QString dateText(int y, int m, int d)
{
    return QString::number(y) + QLatin1Char('/') + QString::number(m).rightJustified(2, QLatin1Char('0')) + QLatin1Char('/')
        + QString::number(d).rightJustified(2, QLatin1Char('0'));
}
}  // namespace

QString CPhotoInfoChecker::AlbumFile(const QString& name) const
{
    // As the delivery reads the name: one leading out of the album folder names no file.
    return CDeliveryXmlWriter::AlbumFileIn(m_context.albumFolder, name);
}

void CPhotoInfoChecker::CheckPhotoItemText(qint32, const ItemDefinition& d, const QString& text)
{
    if (isUntestedPhotoItem(d.ItemID)) return;
    if (text == kUnreadable) return;  // named when it was read
    if (d.ItemID != 9 && IsRequiredMissing(d, text)) AddFinding(d.ItemID, kRequired, text);
    if (text.isEmpty()) return;
    if (!IsLengthValid(d, text)) AddFinding(d.ItemID, kLength, text);
    if (IsDataExpressionInvalid(d, text)) AddFinding(d.ItemID, kCharKind, text);
    // A character no delivered XML may hold (one a strict Shift_JIS reader refuses) is named
    // as the forbidden characters are: the delivery run would stop at it.
    if (HasForbiddenText(text) || CDeliveryXmlWriter::DeliveryRefusedChar(text)) AddFinding(d.ItemID, kForbidden, text);
}

void CPhotoInfoChecker::CheckMissingPhotoNode(qint32 photoId, const CheckItemNode& node)
{
    const ItemDefinition& d = node.Definition;
    if (checkwalk::IsGroupSelf(node)) return;
    if (d.DeliverCategoryExistChild != 1 && node.IsItem != 0) {
        CheckPhotoItemText(photoId, d, QString());
        return;
    }
    // A repeat group without occurrence: the group where it is required, never its members.
    if (node.IsItem == 0) {
        if (d.Necessary == 0) CheckPhotoItemText(photoId, d, QString());
        return;
    }
    if (d.Necessary != 0) return;
    for (const auto& child : node.Children) CheckMissingPhotoNode(photoId, *child);
}

void CPhotoInfoChecker::CheckDependentRequired(qint32 photoId, const ItemDefinition& d, const QString& text,
                                               const PhotoItemValueRecord& record, const CDaoRecordsetEx* row)
{
    if (d.ItemID != 9) return;
    ItemDefinition drawing;
    if (!FindDefinition(1136, 1, &drawing)) return;
    QString drawingName;
    if (row && drawing.DBTableName == d.DBTableName) {
        // Both items in one table: the drawing of this repetition stands in the row being tested.
        QString value;
        const int rc = ReadItemValueColumn(row, 1136, 12, &value, 254);
        if (rc != 0 && rc != 69) return;
        if (rc == 0) drawingName = value;
    } else {
        PhotoItemValueRecord r = record;
        r.PhotoID = photoId;
        r.ItemID = 1136;
        r.Definition = drawing;
        r.ValueBuffer = nullptr;
        CPhotoDataBase table;
        CDaoDatabase* db = GetPooledFolderDatabase(m_context.albumFolder, kPhotoDatabase);
        if (!db || table.AttachDatabase(db) != 0 || table.OpenItemRows(dbOpenSnapshot, dbReadOnly, &r) != 0) return;
        if (table.GetRecordCount() <= 0) {
            table.CloseRecordset(0);
            return;
        }
        QVariant value;
        const int rc = table.ReadItemValues(1136, 12, &value, 254);
        table.CloseRecordset(0);
        if (rc != 0 && rc != 69) return;
        if (rc == 0) drawingName = value.toString();
    }
    if (drawingName.isEmpty()) return;
    if (d.Necessary == 0 && text.isEmpty()) AddFinding(9, kRequired, text);
}

void CPhotoInfoChecker::CheckExifDate(const QString& text, CPhotoItemStore& store)
{
    PhotoRow row;
    if (store.ReadMainRow(&row) != 0) return;
    QDate exif;
    const QString file = AlbumFile(row.PhotoFileName);
    if (file.isEmpty() || !CPhotoRegistrar::ReadExifShootingDate(file, &exif)) {
        AddFinding(6, kNoExifDate, QString());
        return;
    }
    if (text.isEmpty()) return;
    int y = 0, m = 0, d = 0;
    SplitDateText(text, m_context.dateSeparator, &y, &m, &d);
    if (y == exif.year() && m == exif.month() && d == exif.day()) return;
    AddFinding(6, kExifDateDiffers,
               dateText(y, m, d) + QLatin1Char('|') + QStringLiteral("( EXIF：") + dateText(exif.year(), exif.month(), exif.day())
                   + QStringLiteral(" )"));
}

void CPhotoInfoChecker::CheckPhotoNode(CPhotoItemStore& store, qint32 photoId, const CheckItemNode& node, const qint32* keys,
                                       int keyCount, int reportMissing)
{
    const ItemDefinition& d = node.Definition;
    if (checkwalk::IsGroupSelf(node)) return;
    ItemValueHolder holder(d.DataType, d.EnableInputCharCount, m_context.dateSeparator);
    PhotoItemValueRecord record;
    record.PhotoID = photoId;
    record.ItemID = d.ItemID;
    // The stores address an item's rows by its levels: the keys of the levels before its own
    // select the rows, and its own level's key is read from the row found.
    record.KeyCount = qint16(qBound(0, int(d.Level), 9));
    for (int k = 0; k < keyCount; ++k) record.Keys[k] = keys[k];
    record.Definition = d;
    record.ValueBuffer = holder.Slot();

    const int n = store.CountItemRows(&record);
    if (n <= 0) {
        if (reportMissing == 1) CheckMissingPhotoNode(photoId, node);
        return;
    }

    if (d.DeliverCategoryExistChild != 1 && node.IsItem != 0) {
        // The whole stored value of the current row: the store hands out at most 254 bytes of a
        // text, and a value cut on reading would pass the length test however long it is.
        // A stored value its type cannot read (a date column holding "abc") is named as it is
        // stored, "データ表現が不正です。", and is no missing value.
        auto readText = [&] {
            const CDaoRecordsetEx* rs = store.GetItemRecordset(d.DBTableName);
            if (!rs) return QString();
            const int rc = ReadItemValueColumn(rs, d.ItemID, d.DataType, holder.Slot(), kWholeStoredText);
            if (rc == 0) return holder.ToText();
            QString raw;
            if (rc != DAO_VALUE_NULL && rs->GetFieldString(QStringLiteral("ID_") + QString::number(d.ItemID), &raw) == 0 && !raw.isEmpty()) {
                AddFinding(d.ItemID, kCharKind, raw);
                return QString(kUnreadable);
            }
            return QString();
        };
        const auto testRow = [&] {
            const QString text = readText();
            CheckPhotoItemText(photoId, d, text);
            if (text == kUnreadable) return;
            if (d.ItemID == 6 && CheckShootingDate) CheckExifDate(text, store);
            CheckDependentRequired(photoId, d, text, record, store.GetItemRecordset(d.DBTableName));
        };
        // Every row is tested, empty or not; in a group's occurrence only the occurrence's row.
        if (checkwalk::KeyedByOccurrence(d, keyCount)) {
            CDaoRecordsetEx* rs = store.GetItemRecordset(d.DBTableName);
            for (const int pos : checkwalk::OccurrenceRows(rs, d, keys, keyCount))
                if (checkwalk::MoveToRow(rs, pos)) testRow();
            return;
        }
        store.FindItemRow(&record);
        for (int i = 1; i <= n; ++i) {
            testRow();
            if (i < n) store.FindItemRowNext(&record);
        }
        return;
    }

    const int childFlag = checkwalk::ChildReportFlag(d, node.IsItem);
    checkwalk::ForEachOccurrence(store, d, record, keys, keyCount, n, [&](const qint32* childKeys, int childCount) {
        for (const auto& child : node.Children) CheckPhotoNode(store, photoId, *child, childKeys, childCount, childFlag);
    });
}

void CPhotoInfoChecker::CheckItemConditions(const CDaoRecordset* mainRow)
{
    // One component serves the checker's photos: the standard it reads stays the same for the
    // run, and reading it again for every photo was most of a large check's time.
    if (!m_componentTried) {
        m_componentTried = true;
        if (ItemConditionComponentFactory()) m_component = ItemConditionComponentFactory()(m_tree->PhotoDefinitions(), m_context.standardDbName);
        // A component that cannot be had or set up leaves the photos without its results.
        if (m_component && m_component->SetStandardFolder(m_context.standardFolder) < 0) m_component.reset();
    }
    if (!m_component) return;
    QList<ItemConditionResult> results;
    if (m_component->JudgeItems(mainRow, m_context.standardId, &results) < 0) return;
    for (const ItemConditionResult& r : results)
        if (r.Skip == 0) AddFinding(r.ItemID, r.Kind + 100, r.Text);
}

void CPhotoInfoChecker::CheckDrawingFiles(CPhotoItemStore& store)
{
    // The delivery leaves out a drawing whose file is not there and refuses one that is no
    // picture: both are named here.
    if (!m_drawingLooked) {
        m_drawingLooked = true;
        m_hasDrawingItem = FindDefinition(1136, 1, &m_drawingItem);
    }
    if (!m_hasDrawingItem) return;
    CDaoRecordsetEx* rs = store.GetItemRecordset(m_drawingItem.DBTableName);
    if (!rs || rs->GetRecordCount() < 1 || rs->MoveFirst() != DAO_OK) return;
    const QString column = QStringLiteral("ID_1136");
    for (int rc = DAO_OK; rc == DAO_OK; rc = rs->MoveNext()) {
        QString name;
        if (rs->GetFieldString(column, &name) != DAO_OK || name.isEmpty()) continue;
        const QString file = AlbumFile(name);
        const int kind = file.isEmpty() ? -1 : DrawingKindOf(file);
        if (kind < 0) AddFinding(1136, kDrawingMissing, name);
        else if (kind == 0) AddFinding(1136, kNotAPicture, name);
    }
}

int CPhotoInfoChecker::DrawingKindOf(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {}, own {};
    if (::lstat(name.constData(), &own) != 0 || ::stat(name.constData(), &st) != 0) return CDeliveryXmlWriter::PictureKindOf(file);
    JudgedDrawing now;
    now.nameInode = quint64(own.st_ino);
    now.device = quint64(st.st_dev);
    now.inode = quint64(st.st_ino);
    now.size = qint64(st.st_size);
    now.modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    now.changed = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    const auto known = m_judgedDrawings.constFind(file);
    if (known != m_judgedDrawings.constEnd() && known->device == now.device && known->inode == now.inode && known->nameInode == now.nameInode && known->size == now.size &&
        known->modified == now.modified && known->changed == now.changed)
        return known->kind;
    now.kind = CDeliveryXmlWriter::PictureKindOf(file);
    if (now.kind >= 0) m_judgedDrawings.insert(file, now);
    return now.kind;
}

void CPhotoInfoChecker::CheckAuthenticity_(const QString& photoFile)
{
    CHashCheckLibrary library;
    const int result = library.CheckHashValue(photoFile);
    switch (result) {
    case 1: case -301: case -303: case -304: case -305: return;
    case 0: AddFinding(kPhotoInformationRoot, kAlteredImageAndDate, QString()); return;
    case -1: AddFinding(kPhotoInformationRoot, kAlteredImage, QString()); return;
    case -2: AddFinding(kPhotoInformationRoot, kAlteredDate, QString()); return;
    default: AddFinding(kPhotoInformationRoot, kAuthenticityError, QString::number(result));
    }
}

void CPhotoInfoChecker::CollectPhotoFindings(qint32 photoId, QString* title)
{
    ClearFindings();
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    CDaoDatabase* db = m_photoDatabase;
    if (!db || !pool || m_photoDatabaseKey.isEmpty() || pool->PooledKeyOf(db) != m_photoDatabaseKey) {
        db = GetPooledFolderDatabase(m_context.albumFolder, kPhotoDatabase);
        m_photoDatabase = db;
        m_photoDatabaseKey = pool && db ? pool->PooledKeyOf(db) : QString();
    }
    if (!db) return;
    // The photo's item tables first: their TBL_PHOTO_MAIN row serves the main row's steps, so a
    // photo costs one query less. Without them the main row is opened on its own, and the
    // photo keeps the component's findings alone.
    if (!m_photoStore) {
        m_photoStore = std::make_unique<CPhotoItemStore>();
        m_photoStore->KeepTableDefinitions(1);
    }
    CPhotoItemStore& store = *m_photoStore;
    store.CloseAll(0);  // nothing of an earlier photo stays loaded
    const bool attached = store.GetDatabase() == db || store.AttachDatabase(db) == 0;
    const bool loaded = attached && store.LoadPhotoItems(photoId, m_tree->PhotoTableNames()) == 0;
    CDaoRecordsetEx* loadedMain = loaded ? store.GetItemRecordset(CPhotoTable::kMainTable) : nullptr;
    ItemDefinition titleDef;
    const bool hasTitle = title && FindDefinition(4, 1, &titleDef);
    PhotoRow row;
    m_photoFile.clear();
    if (loadedMain) {
        if (loadedMain->GetRecordCount() <= 0 || loadedMain->MoveFirst() != 0 || store.ReadMainRow(&row) != 0 || row.DeliverItemPhoto == 1) {
            store.CloseAll(0);
            return;
        }
        m_photoFile = row.MasterFileName.isEmpty() ? row.PhotoFileName : row.MasterFileName;
        if (hasTitle) {
            ItemValueHolder holder(titleDef.DataType, titleDef.EnableInputCharCount, m_context.dateSeparator);
            if (ReadItemValueColumn(loadedMain, 4, titleDef.DataType, holder.Slot(), 255) == 0) *title = holder.ToText();
        }
        CheckItemConditions(loadedMain->GetRecordset());
    } else {
        CPhotoDataBase main;
        if (main.AttachDatabase(db) != 0 || main.OpenByPhotoId(dbOpenSnapshot, dbReadOnly, photoId) != 0) return;
        if (main.GetRecordCount() <= 0 || main.ReadPhotoRow(&row) != 0 || row.DeliverItemPhoto == 1) {
            main.CloseRecordset(0);
            return;
        }
        m_photoFile = row.MasterFileName.isEmpty() ? row.PhotoFileName : row.MasterFileName;
        QVariant v;
        if (hasTitle && main.ReadItemValues(4, titleDef.DataType, &v) == 0) *title = v.toString();
        CheckItemConditions(main.GetRecordset());
        main.CloseRecordset(0);
    }
    if (!loaded) {
        store.CloseAll(0);
        return;
    }
    {
        // The delivery refuses a photo file that only bears a picture's name, or that does not
        // decode whole.
        const QString file = AlbumFile(row.PhotoFileName);
        const int kind = file.isEmpty() ? -1 : CDeliveryXmlWriter::PictureKindOf(file, true, row.MasterFileNumberOfPixels);
        if (kind == 0) AddFinding(1017, kNotAPicture, row.PhotoFileName);
        else if (kind == 2) AddFinding(1017, kBrokenPicture, row.PhotoFileName);
        else if (kind == 3) AddFinding(1017, kTooLargePicture, row.PhotoFileName);
        else if (kind == 4) AddFinding(1017, kUnreadKindPicture, row.PhotoFileName);
        else if (kind == 5) AddFinding(1017, kNoRoomPicture, row.PhotoFileName);
    }
    if (CheckAuthenticity) CheckAuthenticity_(AlbumFile(row.PhotoFileName));
    for (const auto& root : m_tree->PhotoRoots()) CheckPhotoNode(store, photoId, *root, nullptr, 0, 1);
    CheckDrawingFiles(store);
    store.CloseAll(0);
}

void CPhotoInfoChecker::CheckPhotoInfo(qint32 photoId, CCheckResultList* list)
{
    QString title;
    CollectPhotoFindings(photoId, &title);
    if (!list) return;
    CheckFinding f;
    while (NextFinding(&f)) {
        if (OmitCategoryByPhotoKind == 1 && f.Code == 102) continue;
        const bool warning = f.Code <= 100 || f.Code == 101 || f.Code == 103;
        const QString name = ItemName(f.ItemID, 1);
        QString message;
        GetFindingMessage(f.Code, &message);
        CheckResultRow r;
        r.Severity = warning ? QStringLiteral("警告") : QStringLiteral("注意");
        r.Place = QStringLiteral("写真情報");
        r.PhotoTitle = title;
        r.PhotoFile = m_photoFile;
        if (f.Code == kExifDateDiffers || f.Code == kAuthenticityError) {
            r.Item = QLatin1Char('[') + name + QLatin1Char(']');
            r.Content = message + f.Text;
        } else {
            r.Item = QLatin1Char('[') + name + QStringLiteral("] ") + f.Text;
            r.Content = message;
        }
        r.PhotoId = QString::number(photoId);
        list->AddRow(r);
    }
}
