// The work data provider's photo operations: the sorted photo list, single photos, the trash,
// marks and the pending change notices of an album operation.
#include "itemdefinitiontable_p.h"
#include "argtext.h"

#include "csvsplitter.h"
#include "daodatabasepool.h"
#include "filefindex.h"
#include "filepath.h"
#include "photodatabase.h"
#include "photonecessaryflags.h"
#include "workalbumside.h"

#include <QDir>
#include <QStringList>

using provider::photoIdOf;

namespace {
// A photo is in the trash only when all four folder columns hold -2. A photo without a file name
// is left out, also when the name is Null, since a comparison with Null is not true.
const QString kTrashQuery = QStringLiteral(
    "SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE PhotoFileName <> \"\" AND FolderIDAssort = -2 AND FolderIDCustom = -2 AND "
    "FolderIDDate = -2 AND FolderIDPosition = -2;");
}  // namespace

// The connection belongs to the pool and is not closed here. Callers must test for null.
CDaoDatabase* CItemDefinitionTable::photoDatabase() const
{
    return GetPooledFolderDatabase(m_dataFolder, CPhotoTable::kFileName);
}

// Binds a short-lived table object to the pooled database, so its writes run on the same database
// the savepoints are opened on. On false the object must not be used for queries.
bool CItemDefinitionTable::attachPhotoDatabase(CPhotoTable* pdb) const
{
    CDaoDatabase* d = photoDatabase();
    if (!d) return false;
    QString folder = m_dataFolder;
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    pdb->SetFolder(folder);
    pdb->SetStandardFolder(m_folder);
    return pdb->AttachDatabase(d) == DAO_OK;
}

// --- Photo list --------------------------------------------------------------------------------

int CItemDefinitionTable::OpenPhotosSorted(const PhotoSortRequest* request)
{
    if (!request) return DAO_NULL_ARGUMENT;
    // The old list goes first: if opening fails there is no list, and GetPhotoAt reports that
    // instead of serving rows in the former order.
    m_photoList.reset();
    auto list = std::make_unique<CPhotoDataBase>();
    if (!attachPhotoDatabase(list.get())) return DAO_FAILED;
    QStringList columns;
    for (int i = 0; i < request->ItemIDs.size(); ++i) {
        // Only the low byte of a flag decides: 0x101 sorts descending, 0x100 ascending. An item
        // without a flag sorts ascending.
        const bool descending = i < request->Flags.size() && (request->Flags[i] & 0xFF) == 1;
        columns << QStringLiteral("ID_%1%2").arg(rz::argText(request->ItemIDs[i]), rz::argText(descending ? QStringLiteral(" DESC") : QString()));
    }
    // The PhotoID settles ties, so photos with equal values keep a fixed order and a position n
    // means the same photo. It also keeps the ORDER BY valid when no items are requested.
    columns << QStringLiteral("PhotoID");
    // A snapshot keeps the positions steady while photos are changed; such changes show only after
    // the list is opened again.
    const int rc = list->OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                                       QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN ORDER BY %1;").arg(columns.join(QStringLiteral(", "))));
    if (rc == DAO_OK) m_photoList = std::move(list);
    return rc;
}

int CItemDefinitionTable::ClosePhotoList()
{
    // Closing when no list is open is also a success.
    m_photoList.reset();
    return DAO_OK;
}

int CItemDefinitionTable::GetPhotoFileAt(int n, QString* photoId, QString* fileName)
{
    return GetPhotoAt(n, photoId, fileName, nullptr);
}

// Reads one photo of the list opened by OpenPhotosSorted, counting n from 0 for the first row. A
// null pointer skips that value, and on an error none of the outputs is changed.
int CItemDefinitionTable::GetPhotoAt(int n, QString* photoId, QString* fileName, int* delivered, qint32* folderAssort,
                                     qint32* folderDate, qint32* folderPosition)
{
    if (!m_photoList) return DAO_RECORDSET_NO_DATABASE;
    if (n > m_photoList->GetRecordCount()) return DAO_NO_ROW;
    // Move counts from the current row. Without going to the first row, n would be added to
    // wherever the previous call stopped.
    m_photoList->MoveFirst();
    int rc = m_photoList->Move(n);
    PhotoRow row;
    if (rc == DAO_OK) rc = m_photoList->ReadPhotoRow(&row);
    if (rc != DAO_OK) return rc;
    if (photoId) *photoId = QString::number(row.PhotoID);
    if (fileName) *fileName = row.PhotoFileName;
    // The sense is reversed: a stored 0 is reported as 1, and other values as 0.
    if (delivered) *delivered = row.DeliverItemPhoto == 0 ? 1 : 0;
    if (folderAssort) *folderAssort = row.FolderIDAssort;
    if (folderDate) *folderDate = row.FolderIDDate;
    if (folderPosition) *folderPosition = row.FolderIDPosition;
    return DAO_OK;
}

// Gives -1 when the count could not be made, so that a failure is not taken for an album with no
// photo files.
int CItemDefinitionTable::CountPhotosWithFile()
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return -1;
    if (pdb.OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                          QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN WHERE (PhotoFileName Is Not Null AND PhotoFileName <> \"\");")) != DAO_OK)
        return -1;
    return pdb.GetRecordCount();
}

// --- Single photos -----------------------------------------------------------------------------

int CItemDefinitionTable::AddNewPhoto(const QString& masterFileName)
{
    CDaoDatabase* d = photoDatabase();
    if (!d) return -1;
    CPhotoDataBase pdb;
    pdb.SetStandardFolder(m_folder);
    // A null name is passed on as an empty one, so the append always receives a text.
    return pdb.AppendNewPhoto(d, masterFileName.isNull() ? QStringLiteral("") : masterFileName);
}

QString CItemDefinitionTable::AddMarkedPhoto(const QString& masterFileName)
{
    const int photoId = AddNewPhoto(masterFileName);
    // A failed append gives the text "-1", not an empty string. Callers must test for it before
    // using the result as a PhotoID.
    if (photoId < 0) return QString::number(-1);
    const QString text = QString::number(photoId);
    // The photo must already have its row here: both calls find it by the id that the append gave.
    MovePhotoToFolderEnd(text, -1, -1);
    MarkPhotos(text, 1);
    return text;
}

// The file fields come from the photo's row, the title from item 1017. The result code speaks for
// the row only; a title that cannot be read leaves *title as it was.
int CItemDefinitionTable::GetPhotoFiles(const QString& photoId, QString* masterPath, QString* masterName, QString* photoFile,
                                        QString* title, qint32* pixels)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    PhotoRow row;
    const int rc = pdb.ReadPhotoById(photoIdOf(photoId), &row, nullptr);
    if (rc == DAO_OK) {
        if (masterPath) *masterPath = row.MasterFilePath;
        if (masterName) *masterName = row.MasterFileName;
        if (photoFile) *photoFile = row.PhotoFileName;
        if (pixels) *pixels = row.MasterFileNumberOfPixels;
    }
    // The title is looked up even when the row read failed, because it is kept as an item value
    // and read separately.
    if (title) {
        provider::ValueTexts values(this);
        QString text;
        if (values.text.GetPhotoItemValue(photoId, QStringLiteral("1017"), &text, 0, 1) == DAO_OK) *title = text;
    }
    return rc;
}

int CItemDefinitionTable::SetPhotoFiles(const QString& photoId, const QString& masterPath, const QString& masterName,
                                        const QString& photoFile, const QString& titleSource, qint32 pixels)
{
    const int rc = changePhotoRow(photoIdOf(photoId), [&](PhotoRow& row) {
        row.MasterFilePath = masterPath;
        row.MasterFileName = masterName;
        row.PhotoFileName = photoFile;
        row.MasterFileNumberOfPixels = pixels;
        // The small image's name is derived again with the picture's: "F12_1.png" gives
        // "S_F12_1.jpg", the same rule as smallImagePath. An empty picture name leaves it empty,
        // so the row does not name a small image without a picture.
        row.ThumbnailFileName.clear();
        if (!photoFile.isEmpty()) {
            CFilePath small(photoFile);
            small.RenameExtension(QStringLiteral(".jpg"));
            row.ThumbnailFileName = QStringLiteral("S_") + small.text();
        }
    });
    // The title follows whatever the row write gave, as the callers expect.
    CFilePath title(titleSource);
    // The title is the source name without its extension: "Bridge.jpg" gives "Bridge". An empty
    // source writes an empty title.
    if (!title.isEmpty()) title.RemoveExtension();
    provider::ValueTexts values(this);
    values.text.SetPhotoItemValue(photoId, QStringLiteral("1017"), title.text(), 0, 1);
    return rc;
}

int CItemDefinitionTable::SetPhotoPixelCount(const QString& photoId, qint32 pixels)
{
    return changePhotoRow(photoIdOf(photoId), [&](PhotoRow& row) { row.MasterFileNumberOfPixels = pixels; });
}

// Reads the row, lets the callback change it and writes it back whole, so fields the callback
// leaves alone keep the values just read. The callback does not run when the row cannot be read.
int CItemDefinitionTable::changePhotoRow(qint32 photoId, const std::function<void(PhotoRow&)>& change)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    int rc = pdb.OpenPhotoRowById(dbOpenDynaset, dbConsistent, photoId);
    PhotoRow row;
    // An id without a row opens an empty recordset without an error, so the count is tested before
    // reading and gives DAO_NO_KEY.
    if (rc == DAO_OK) rc = pdb.GetRecordCount() > 0 ? pdb.ReadPhotoRow(&row) : DAO_NO_KEY;
    if (rc == DAO_OK) {
        change(row);
        rc = pdb.WritePhotoRow(row);
    }
    // The recordset is closed on success and failure alike; an early return above this line would
    // leave it open.
    pdb.CloseRecordset(0);
    return rc;
}

QString CItemDefinitionTable::GetPhotoFileName(const QString& photoId)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return QString();
    PhotoRow row;
    // A failed read and a photo without a file both give an empty name, and callers take either as
    // no picture.
    return pdb.ReadPhotoById(photoIdOf(photoId), &row, nullptr) == DAO_OK ? row.PhotoFileName : QString();
}

QString CItemDefinitionTable::GetMasterFilePath(qint32 photoId)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return QString();
    PhotoRow row;
    if (pdb.ReadPhotoById(photoId, &row, nullptr) != DAO_OK) return QString();
    return CombinePath(CFilePath(row.MasterFilePath), CFilePath(row.MasterFileName)).text();
}

int CItemDefinitionTable::SetAlbumAttached(const QString& photoId, int flag)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return 0;
    int rc = pdb.OpenPhotoRowById(dbOpenDynaset, dbConsistent, photoIdOf(photoId));
    if (rc == DAO_OK && pdb.GetRecordCount() < 1) rc = DAO_NO_KEY;
    // One field is written instead of the whole row. The column's spelling must match the table,
    // and IsPhotoNotInAlbum queries it under the same name.
    if (rc == DAO_OK) rc = pdb.GetRecordsetEx()->SetFieldShort(QStringLiteral("AlubmAttached"), flag != 0 ? 1 : 0);
    pdb.CloseRecordset(0);
    return rc == DAO_OK ? 1 : 0;
}

int CItemDefinitionTable::MovePhotoToFolderEnd(const QString& photoId, qint32 categoryFolder, qint32 customFolder)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    const qint32 id = photoIdOf(photoId);
    pdb.MovePhotoToFolderEnd(id, categoryFolder);
    return pdb.MovePhotoToCustomFolderEnd(id, customFolder);
}

// Works on the database the caller passes, not on the pooled one. The result is a row count: 0
// means the photo is attached or does not exist. If the query cannot be opened, the database code
// is returned in its place.
int CItemDefinitionTable::IsPhotoNotInAlbum(CDaoDatabase* database, qint32 photoId)
{
    CPhotoDataBase pdb;
    if (pdb.AttachDatabase(database) != DAO_OK) return DAO_NULL_ARGUMENT;
    const int rc = pdb.OpenPhotoMain(dbOpenSnapshot, dbReadOnly,
                                     QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE AlubmAttached = 0 AND PhotoID = %1").arg(photoId));
    return rc == DAO_OK ? pdb.GetRecordCount() : rc;
}

// --- Trash and marks ---------------------------------------------------------------------------

int CItemDefinitionTable::CountTrashPhotos(CDaoDatabase* database)
{
    // The caller supplies the database. -1 stands for a failed attach or query, 0 for an empty
    // trash.
    CPhotoDataBase pdb;
    if (pdb.AttachDatabase(database) != DAO_OK) return -1;
    if (pdb.OpenPhotoMain(dbOpenSnapshot, dbReadOnly, kTrashQuery) != DAO_OK) return -1;
    return pdb.GetRecordCount();
}

int CItemDefinitionTable::ReadTrashPhotoIds(CDaoDatabase* database, QList<qint32>* photoIds)
{
    if (!photoIds) return DAO_NULL_ARGUMENT;
    CPhotoDataBase pdb;
    int rc = pdb.AttachDatabase(database);
    // The same query as in CountTrashPhotos, so the ids listed and the number counted follow one
    // definition of the trash.
    if (rc == DAO_OK) rc = pdb.OpenPhotoMain(dbOpenSnapshot, dbReadOnly, kTrashQuery);
    if (rc == DAO_OK) rc = pdb.ReadPhotoIdList(photoIds);
    return rc;
}

// Takes the ids as one comma-separated text, so "3,7,12" marks three photos in a single call. Only
// a flag of exactly 1 sets the mark; other values, 2 included, clear it.
int CItemDefinitionTable::MarkPhotos(const QString& photoIds, int flag)
{
    CPhotoDataBase pdb;
    if (!attachPhotoDatabase(&pdb)) return DAO_FAILED;
    QList<qint32> ids;
    CCsvSplitter split;
    split.Split(photoIds);
    for (const QString& field : split.Fields()) ids << photoIdOf(field);
    return pdb.SetPhotosHidden(ids, flag == 1 ? 1 : 0);
}

// --- Pending change notices --------------------------------------------------------------------

void CItemDefinitionTable::AddPendingChange(qint32 kind, const QString& text)
{
    // One entry is kept per text and the latest kind wins: 1 for "5" followed by 3 for "5" leaves
    // a single entry of kind 3 in its old place. The order of the calls therefore matters.
    for (CPendingEntry& e : m_pending) {
        if (e.Text == text) {
            e.Kind = kind;
            e.Text = text;
            return;
        }
    }
    m_pending.append({kind, text});
}

void CItemDefinitionTable::FlushPendingChanges()
{
    if (!m_albumSide) return;
    // The kinds go out in this fixed order, not in the order they were added. The photos of one
    // kind share a call: "5" and "9" are sent as "5,9", and a kind without photos is not sent.
    for (qint32 kind : {3, 1, 4, 2}) {
        QStringList texts;
        for (const CPendingEntry& e : m_pending)
            if (e.Kind == kind) texts << e.Text;
        if (!texts.isEmpty()) m_albumSide->NotifyPhotosChanged(kind, texts.join(QLatin1Char(',')));
    }
}

void CItemDefinitionTable::RefreshTextFrameRows(int frame, int textItem)
{
    if (m_albumSide) m_albumSide->RefreshTextFrameRows(frame, textItem);
}

// --- Necessary items and unused photos ---------------------------------------------------------

bool CItemDefinitionTable::HasNoItemValues(qint32 photoId)
{
    CPhotoNecessaryFlags flags;
    // Without a database the answer is false, so IsPhotoUnused takes the photo as used.
    if (!attachPhotoDatabase(&flags)) return false;
    return flags.HasEnteredPhotoItems(photoId, m_key) == 0;
}

// Works out the flag again from the necessary items and stores it. On false *incomplete is not
// written, so callers should set it beforehand.
bool CItemDefinitionTable::RecheckPhotoNecessaryFlag(qint32 photoId, int* incomplete)
{
    CPhotoNecessaryFlags flags;
    if (!attachPhotoDatabase(&flags)) return false;
    QList<ItemDefinition> items;
    CollectNecessaryItems(CountNecessaryItems(), &items);
    qint16 value = 0;
    // A recheck that could not read or write the flag tells nothing: the stored flag stands.
    if (flags.RecheckNecessaryFlag(photoId, &items, nullptr, &value, GetPhotoCheckSettings()) != DAO_OK) return false;
    // The sense turns round here: a flag value of 0 means something is missing and gives 1.
    if (incomplete) *incomplete = value == 0 ? 1 : 0;
    return true;
}

int CItemDefinitionTable::IsPhotoUnused(qint32 photoId)
{
    // A photo is unused only if it has no item values, no picture file and no frame text. The item
    // values are asked first, which spares listing the folder for photos that have some.
    if (!HasNoItemValues(photoId)) return 0;
    // Any picture of the photo (the photo itself or a figure, whatever its extension) counts.
    const QString prefix = m_albumSide ? m_albumSide->GetAlbumItemPath() : QString();
    // Matched as the program's file searches do: a prefix holding "[" or "]" is no pattern.
    const QString pattern = QStringLiteral("%1%2_*.*").arg(prefix, QString::number(photoId));
    // Hidden files count as well. The underscore in the pattern keeps photo 12 from matching the
    // files of photo 120.
    for (const QString& name : QDir(m_dataFolder).entryList(QDir::Files | QDir::Hidden))
        if (CFileFindEx::MatchesPattern(name, pattern)) return 0;
    // Without an album side there is no frame text to ask for, and the first two tests decide
    // alone.
    return m_albumSide && m_albumSide->HasFrameText(photoId) ? 0 : 1;
}
