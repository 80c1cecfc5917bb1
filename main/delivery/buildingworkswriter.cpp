/*
 * Builds the photo deliverables in a stage folder inside the output root and moves them into place
 * only as a complete set. Run counts the photos, prepares the stage, then lets WriteFolder descend
 * the sorting tree, calling WritePhoto for each photo of a folder before it goes to the
 * subfolders. Both return 0 to stop the whole walk and 1 to go on; the reason for a stop is kept
 * in m_failed, m_stopped or m_aborted, which Run reads afterwards. Problems with a single picture
 * become rows in m_errors and do not stop the walk. m_volume and m_volumeBytes carry the volume
 * split across all folders.
 */
#include "buildingworkswriter.h"

#include "cp932.h"
#include "daodatabasepool.h"
#include "database.h"
#include "dberror.h"
#include "deliveryxmlwriter.h"
#include "fileoperation.h"
#include "fileutils.h"
#include "inputchecker.h"
#include "itemdefinitiontable.h"
#include "killpoint.h"
#include "messagebox.h"
#include "photofolderlisting.h"
#include "programfolder.h"
#include "picturesource.h"
#include "largepicture.h"
#include "progressdlg.h"
#include "recordset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

QString BuildingWorksViewerFile() { return ProgramFolder() + QStringLiteral("/Orlavue/Orlavue.exe"); }

namespace {
const QString kBwDbError = QStringLiteral("データベースエラーが発生しました\n処理を中断します");
constexpr int kPathLimit = 260;

// Empty parts drop out without leaving a stray slash, which the top level relies on: there the
// relative path is empty, so joining volume, "" and "001_A" gives "volume/001_A". A slash at the
// start of b is not looked at.
QString BwJoin(const QString& a, const QString& b)
{
    if (b.isEmpty()) return a;
    if (a.isEmpty()) return b;
    return a.endsWith(QLatin1Char('/')) ? a + b : a + QLatin1Char('/') + b;
}

// A name from the database that stays a plain file name inside its folder.
bool BwIsPlainName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && name != QStringLiteral(".")
        && name != QStringLiteral("..");
}

QString BwWithExtension(const QString& path, const QString& extension)
{
    // completeBaseName cuts only at the last dot, so a title with dots survives: "01_a.b.JPG" with
    // "BMP" becomes "01_a.b.BMP". This keeps the drawing and the text under the same base name as
    // their photo.
    const QFileInfo fi(path);
    return BwJoin(fi.path(), fi.completeBaseName() + QLatin1Char('.') + extension);
}

int BwDecimalDigits(int n)
{
    // Zero still counts as one digit. For 120 the loop runs twice (12, then 1) and the result is
    // 3, so that folder's photos are numbered 001 to 120.
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// An 8-bit BMP with a 256-entry palette (Qt's writer drops to 4 bits for a picture of few
// colours).
bool BwWriteBmp8(const QImage& image, const QString& path)
{
    if (image.format() != QImage::Format_Indexed8) return false;
    const int w = image.width(), h = image.height();
    // BMP rows are padded to a multiple of 4 bytes. A picture 5 wide and 2 high has a stride of 8;
    // with the fixed 1078 bytes of headers and palette in front, the file size is 1078 + 16 =
    // 1094.
    const int stride = (w + 3) & ~3;
    const quint32 offset = 14 + 40 + 256 * 4;
    const quint32 size = offset + quint32(stride) * quint32(h);
    QByteArray out;
    out.reserve(int(size));
    // BMP fields are little-endian. The bytes are taken out by shifting, so the result does not
    // depend on the byte order or struct packing of the machine.
    const auto u16 = [&out](quint16 v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    const auto u32 = [&out](quint32 v) { for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xFF)); };
    out.append("BM");
    u32(size);
    u32(0);
    u32(offset);
    u32(40);
    u32(quint32(w));
    // A positive height means the rows are stored bottom-up, which is why the pixel loop below
    // runs from the last row to the first. Change one and the other must follow, or the picture
    // comes out upside down.
    u32(quint32(h));
    u16(1);
    u16(8);
    u32(0);  // no compression
    u32(quint32(stride) * quint32(h));
    u32(2835);
    u32(2835);
    u32(256);
    u32(0);
    const QList<QRgb> table = image.colorTable();
    // The header promises 256 palette entries and the pixel offset counts on them, so a shorter
    // colour table is filled up with black. Each entry is stored as blue, green, red and a zero
    // byte.
    for (int i = 0; i < 256; ++i) {
        const QRgb c = i < table.size() ? table[i] : 0;
        out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c))).append(char(0));
    }
    for (int y = h - 1; y >= 0; --y) {
        out.append(reinterpret_cast<const char*>(image.constScanLine(y)), w);
        out.append(QByteArray(stride - w, '\0'));
    }
    QFile f(path);
    // The flush is part of the success test because buffered data may meet a full disk only when
    // it is really written out.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(out) == out.size() && f.flush();
}

// A bracketed table or column name of the standard's item database; empty when it cannot be one.
QString BwBracketed(const QString& name)
{
    // A table name cannot be bound to a "?" in SQL, so it has to go into the statement text. A
    // name that itself holds a bracket would end the quoting early and is turned down; callers
    // treat the empty result as a database error.
    if (name.isEmpty() || name.contains(QLatin1Char('[')) || name.contains(QLatin1Char(']'))) return {};
    return QLatin1Char('[') + name + QLatin1Char(']');
}
}  // namespace

OutputErrorRow OutputErrorRow::Make(const QString& name, const QString& folderPath, const QString& message)
{
    OutputErrorRow r;
    // The limits count code page 932 bytes, not characters: a kanji takes two, so 255 bytes hold
    // at most 127 of them.
    r.Name = cp932::cutToBytes(name, 255);
    r.FolderPath = cp932::cutToBytes(folderPath, 511);
    r.Message = cp932::cutToBytes(message, 255);
    return r;
}

CBuildingDelivWriter::CBuildingDelivWriter(const QString& albumFolder, CItemDefinitionTable* definitions, QWidget* progressOwner)
    : m_albumFolder(albumFolder), m_definitions(definitions), m_progressOwner(progressOwner)
{
    // The viewer's size on disk is taken once here. Run and WritePhoto charge it to each volume in
    // advance, although the viewer itself is copied only after all photos are written.
    m_viewerFile = BuildingWorksViewerFile();
    m_viewerSize = GetAllocatedSize(CFilePath(m_viewerFile));
}

CBuildingDelivWriter::~CBuildingDelivWriter()
{
    if (m_progress) m_progress->DestroyProgress();
    // The conversion folder lies inside the stage, so it has to go before the stage is removed.
    m_work.reset();
    RemoveStage();
}

QString CBuildingDelivWriter::PhotoFileName(int number, int digits, const QString& title)
{
    // The width is a minimum: number 7 with 2 digits and title "A" gives "07_A.JPG", without a
    // title "07.JPG", and number 120 is still written in full. Forbidden characters are replaced
    // last, so a title taken from the database is covered too.
    QString name = QStringLiteral("%1").arg(number, digits, 10, QLatin1Char('0'));
    if (!title.isEmpty()) name += QLatin1Char('_') + title;
    name += QStringLiteral(".JPG");
    CInputChecker::ReplaceFileNameChars(&name);
    return name;
}

QString CBuildingDelivWriter::FolderName(int number, const QString& name)
{
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0')) + QLatin1Char('_') + name;
}

QMap<qint32, QString> CBuildingDelivWriter::DefaultItemNames()
{
    return {{19, QStringLiteral("写真-大分類")}, {18, QStringLiteral("写真区分")},     {1, QStringLiteral("工種")},
            {2, QStringLiteral("種別")},         {3, QStringLiteral("細別")},         {4, QStringLiteral("写真タイトル")},
            {5, QStringLiteral("撮影箇所")},     {7, QStringLiteral("施工管理値")},   {1042, QStringLiteral("請負者説明文")}};
}

QMap<qint32, QString> CBuildingDelivWriter::MakeItemLabels(const QMap<qint32, QString>& names)
{
    int longest = 0;
    for (auto it = names.begin(); it != names.end(); ++it) longest = qMax(longest, cp932::byteLength(it.value()));
    // The division rounds down before 1 is added, so at least one blank follows even the longest
    // name. With the default names the longest has 12 bytes, giving (12 / 4 + 1) * 4 = 16; a name
    // of 4 bytes then gets 12 blanks. Widths are in bytes so that the colons line up in a
    // fixed-pitch font, where a kanji is two columns wide.
    const int width = (longest / 4 + 1) * 4;
    QMap<qint32, QString> labels;
    for (auto it = names.begin(); it != names.end(); ++it)
        labels.insert(it.key(), it.value() + QString(width - cp932::byteLength(it.value()), QLatin1Char(' ')) + QStringLiteral("："));
    return labels;
}

void CBuildingDelivWriter::LoadItemLabels()
{
    QMap<qint32, QString> names = DefaultItemNames();
    if (m_definitions)
        for (auto it = names.begin(); it != names.end(); ++it) {
            ItemDefinition d;
            // A default name gives way only to a definition that was found and has a name. The
            // labels are padded after this loop, because a longer name from the definitions widens
            // all of them.
            if (m_definitions->FindItem(it.key(), CItemDefinitionTable::kPhotoInformation, &d) == 0 && !d.ItemName.isEmpty())
                it.value() = d.ItemName;
        }
    m_labels = MakeItemLabels(names);
}

QString CBuildingDelivWriter::VolumeFolder(int n) const { return BwJoin(m_stage, CDeliveryXmlWriter::VolumeFolderName(n)); }

QString CBuildingDelivWriter::BuildVolumePath(const QString& name, const QString& relative) const
{
    // The volume is the one current at the time of the call, so the path must be built after
    // WritePhoto has decided whether to open a new volume.
    return BwJoin(BwJoin(VolumeFolder(m_volume), relative), name);
}

void CBuildingDelivWriter::Fail(const QString& message)
{
    // Only the first failure of a run is shown; later ones, often its consequences, stay silent.
    // The call merely records the failure, and the caller must still return false or 0 to end the
    // work.
    if (!m_failed) MessageBoxEx(message, MB_OK | MB_ICONERROR, {}, m_progressOwner);
    m_failed = true;
}

bool CBuildingDelivWriter::PrepareStage()
{
    // This must be asked before the folder is created, since afterwards it would exist in either
    // case. RemoveStage uses the answer to take away a root folder that this run made for nothing.
    m_madeRoot = !m_root.isEmpty() && !QFileInfo(m_root).isDir();
    if (m_root.isEmpty() || CreateFolderPath(CFilePath(m_root)) != 1) {
        Fail(QStringLiteral("フォルダの作成に失敗しました。\n") + m_root);
        return false;
    }
    QString why;
    // A recovery that fails ends the run before old stages are cleared or a new one is made, so
    // the state it found can still be looked into.
    if (!CDeliveryXmlWriter::RecoverEarlierSet(m_root, &why)) {
        Fail(QStringLiteral("以前の納品物を元に戻せませんでした。\n") + why);
        return false;
    }
    CDeliveryXmlWriter::RemoveStaleStages(m_root);
    CDeliveryStage::RemoveAbandonedNoted();
    if (!m_stageFolder.Make(m_root)) {
        Fail(QStringLiteral("フォルダの作成に失敗しました。\n") + m_root);
        return false;
    }
    m_stage = m_stageFolder.Path();
    if (!QDir().mkpath(VolumeFolder(1))) {
        Fail(QStringLiteral("フォルダの作成に失敗しました。\n") + VolumeFolder(1));
        return false;
    }
    return true;
}

void CBuildingDelivWriter::RemoveStage()
{
    // May be called repeatedly and at any point: the stage path is cleared after the first
    // removal, and a root made by a run whose stage could not be set up is still taken away below.
    if (!m_stage.isEmpty()) {
        m_work.reset();
        m_stageFolder.Remove();
        m_stage.clear();
    }
    // The set's folder this run made goes when no set was put in it (rmdir leaves a full one).
    if (m_madeRoot) QDir().rmdir(m_root);
    m_madeRoot = false;
}

bool CBuildingDelivWriter::PlaceVolumes()
{
    // The earlier set stays whole (aside) until the new one is in place.
    const QString why = CDeliveryXmlWriter::ReplaceVolumes(m_root, [this](int n) { return VolumeFolder(n); }, m_volume,
                                                           QStringLiteral("building"));
    // An empty string means success, otherwise it is the reason to show. Volumes are numbered from
    // 1 without gaps, so m_volume serves as their count as well.
    if (!why.isEmpty()) {
        Fail(why);
        return false;
    }
    RemoveStage();
    return true;
}

bool CBuildingDelivWriter::CopyInto(const QString& source, const QString& target)
{
    // Target folders come into being only here, when a file is about to go into them. A sorting
    // folder without output therefore leaves no empty folder behind, and one whose photos spill
    // into the next volume is made again there.
    if (!QDir().mkpath(QFileInfo(target).path()) || !CopyFileReplacing(source, target)) {
        Fail(QStringLiteral("ファイルのコピーに失敗しました。\n") + target);
        return false;
    }
    return true;
}

CBuildingDelivWriter::Result CBuildingDelivWriter::Run()
{
    m_errors.clear();
    m_failed = m_stopped = m_aborted = m_problems = false;
    m_photosWritten = m_drawingsWritten = 0;
    if (m_folderNames && m_itemNames) LoadItemLabels();
    // Only trees 0 and 3 have tables and columns here; another value ends the run without a
    // message.
    if (m_tree != 0 && m_tree != 3) return Result::Failed;

    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    m_photoDb = pool ? pool->GetDatabase(BwJoin(m_albumFolder, QStringLiteral("Photo.mdb"))) : nullptr;
    m_treeDb = pool ? pool->GetDatabase(BwJoin(m_albumFolder, m_tree == 0 ? QStringLiteral("TreeFrm.mdb") : QStringLiteral("CustomTree.mdb")))
                    : nullptr;
    const QString folderColumn = m_tree == 0 ? QStringLiteral("FolderIDAssort") : QStringLiteral("FolderIDCustom");
    bool counted = false;
    if (m_photoDb && m_treeDb) {
        try {
            // Counted are photos that have a file name, are sorted into a folder of the chosen
            // tree and have DeliverItemPhoto = 0. The figure decides whether there is work at all
            // and sets the range of the progress window.
            m_photoTotal = m_photoDb
                               ->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN WHERE PhotoFileName Is Not Null AND PhotoFileName <> '' AND ")
                                        + folderColumn + QStringLiteral(" > 0 AND DeliverItemPhoto = 0"))
                               .toInt();
            counted = true;
        } catch (const db::DbError&) {
        }
    }
    // A count that cannot be read is a database error, not a work without photos.
    if (!counted) {
        MessageBoxEx(kBwDbError, MB_OK | MB_ICONWARNING, {}, m_progressOwner);
        return Result::Failed;
    }
    if (m_photoTotal < 1) {
        MessageBoxEx(QStringLiteral("電子納品提出対象の画像がありません。"), MB_OK, {}, m_progressOwner);
        return Result::NoPhotos;
    }
    if (!PrepareStage()) {
        RemoveStage();
        return Result::Failed;
    }
    if (m_interactive) {
        m_progress = std::make_unique<CProgressDlg>(QStringLiteral("しばらくお待ちください・・"));
        m_progress->SetCancelMode(1);
        m_progress->Create(m_progressOwner);
        m_progress->SetMessage(QStringLiteral("データ作成中 ・・・"));
        m_progress->SetRange(0, m_photoTotal);
        m_progress->SetStep(1);
    }
    // The first volume starts with the viewer already charged to it, as each later one does in
    // WritePhoto.
    m_volumeBytes = m_copyViewer ? m_viewerSize : 0;
    m_volume = 1;
    m_volumePhotos = 0;
    m_photosDone = 0;
    bool wrote = false;
    // Folder 0 stands for the root above the real folders: it has no row, name or number of its
    // own. Starting at level -1 puts its children at level 0, where the item labels begin. The
    // return value is not needed, as the member flags tell how the walk ended.
    WriteFolder(0, QString(), -1, QString(), nullptr, &wrote);
    if (!m_failed && !m_aborted && m_copyViewer) {
        // A viewer that is not installed leaves the data whole: the set goes out without it.
        if (!QFileInfo(m_viewerFile).isFile())
            m_errors << OutputErrorRow::Make(QStringLiteral("Orlavue.exe"), QString(), QStringLiteral("ビューアが見つからない為、出力できませんでした。"));
        else
            for (int n = 1; n <= m_volume; ++n)
                if (!CopyInto(m_viewerFile, BwJoin(VolumeFolder(n), QStringLiteral("Orlavue.exe")))) break;
    }
    // Photos that were left out can leave their conversion folder behind. It is removed now,
    // before the stage is moved or deleted.
    m_work.reset();
    if (m_progress) {
        m_progress->DestroyProgress();
        m_progress.reset();
    }
    if (m_stopped && !m_failed && !m_aborted) {
        // Part of the photos never takes the place of the earlier set.
        RemoveStage();
        MessageBoxEx(QStringLiteral("納品物の作成を中断しました。納品物は出力されていません。"), MB_OK | MB_ICONWARNING, {}, m_progressOwner);
        return Result::Cancelled;
    }
    // A failure outranks the user's interruption. Fail has already shown its message, so only an
    // Abort without a failure is announced here.
    if (m_failed || m_aborted) {
        RemoveStage();
        if (m_aborted && !m_failed)
            MessageBoxEx(QStringLiteral("提出データの作成を中断しました。納品物は出力されていません。"), MB_OK | MB_ICONINFORMATION, {}, m_progressOwner);
        return Result::Failed;
    }
    if (!PlaceVolumes()) {
        RemoveStage();
        return Result::Failed;
    }
    // The rows go back to whoever shows them; the writer itself knows no dialog.
    if (!m_errors.isEmpty() && m_interactive && m_showErrorRows) m_showErrorRows(m_errors);
    // Photos skipped with Ignore set only m_problems and have no error row, so both have to be
    // checked.
    if (m_problems || !m_errors.isEmpty()) {
        MessageBoxEx(QStringLiteral("納品物を作成しましたが、問題がありました。表示された内容を確認してください。"), MB_OK | MB_ICONWARNING, {},
                     m_progressOwner);
        return Result::CompletedWithProblems;
    }
    MessageBoxEx(QStringLiteral("納品物の作成が完了しました。"), MB_OK | MB_ICONINFORMATION, {}, m_progressOwner);
    return Result::Completed;
}

bool CBuildingDelivWriter::ReadFolderRow(qint32 folder, QString* name, QString* label, int level)
{
    const QString table = m_tree == 0 ? QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY") : QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM");
    try {
        auto rs = m_treeDb->openRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE FolderNo = ?"),
                                          db::RecordsetType::Snapshot, 0, {folder});
        // A folder number without a row returns false just like a failed query, and WriteFolder
        // ends the run on it.
        if (rs->isEOF()) return false;
        *name = rs->value(QStringLiteral("Name")).toString();
        label->clear();
        qint32 item = 0;
        if (m_tree == 0) {
            static const qint32 items[5] = {19, 18, 1, 2, 3};
            // The level picks the label item: level 0 gives 19, level 2 gives 1. Deeper levels
            // keep item 0, for which there is no label, so the folder name stands alone.
            if (level >= 0 && level < 5) item = items[level];
        } else if (level >= 0 && level < 10) {
            // In the custom tree each folder row names its own items by level, in columns counted
            // from 1: level 2 reads Property3. A missing column leaves the label empty.
            const int column = rs->fieldIndex(QStringLiteral("Property") + QString::number(level + 1));
            if (column >= 0) item = rs->value(column).toInt();
        }
        *label = m_labels.value(item);
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CBuildingDelivWriter::ReadChildren(qint32 folder, QList<qint32>* children)
{
    const QString table = m_tree == 0 ? QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY") : QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM");
    try {
        // The order of this query decides the numbers the folders get. The list is read to its end
        // before WriteFolder descends, so no recordset stays open during the recursion.
        auto rs = m_treeDb->openRecordset(QStringLiteral("SELECT FolderNo FROM ") + table
                                              + QStringLiteral(" WHERE ParentFolderNo = ? ORDER BY ViewOder"),
                                          db::RecordsetType::Snapshot, 0, {folder});
        for (; !rs->isEOF(); rs->moveNext()) children->append(rs->value(0).toInt());
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CBuildingDelivWriter::ReadFolderPhotos(qint32 folder, QList<qint32>* photos)
{
    CPhotoFolderListing listing;
    if (listing.AttachDatabase(m_photoDb) != 0) return false;
    // Any code other than these three is passed on as a failure, which ends the run as a database
    // error. With the accepted ones the caller works with the ids it got, possibly none.
    const int r = listing.ReadFolderPhotoIds(m_tree, folder, photos, 1);
    return r == 0 || r == 92 || r == 1;  // 92: a folder without photos has no chain head
}

bool CBuildingDelivWriter::ReadFirstDrawing(qint32 photoId, QString* name)
{
    name->clear();
    if (!m_definitions) return true;
    ItemDefinition d;
    // A standard without this item simply has no drawings, so that counts as success with an empty
    // name. False is kept for an unusable table name or a failed query.
    if (m_definitions->FindItem(1136, CItemDefinitionTable::kPhotoInformation, &d) != 0) return true;
    const QString table = BwBracketed(d.DBTableName);
    if (table.isEmpty()) return false;
    QString sql = QStringLiteral("SELECT ID_1136 FROM ") + table + QStringLiteral(" WHERE PhotoID = ?");
    // Sorting by the sub-index makes "first" well defined: a value of 12 gives "ORDER BY No_12".
    // Without one the database's own order decides.
    if (d.SubIndexItem[0] > 0) sql += QStringLiteral(" ORDER BY No_") + QString::number(d.SubIndexItem[0]);
    try {
        auto rs = m_photoDb->openRecordset(sql, db::RecordsetType::Snapshot, 0, {photoId});
        if (!rs->isEOF()) *name = rs->value(0).toString();
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

bool CBuildingDelivWriter::ReadExplanationRows(qint32 photoId, QStringList* rows)
{
    if (!m_definitions) return true;
    ItemDefinition d;
    if (m_definitions->FindItem(1411, CItemDefinitionTable::kPhotoInformation, &d) != 0) return true;
    const QString table = BwBracketed(d.DBTableName);
    if (table.isEmpty()) return false;
    QString sql = QStringLiteral("SELECT ID_1411 FROM ") + table + QStringLiteral(" WHERE PhotoID = ?");
    if (d.SubIndexItem[0] > 0) sql += QStringLiteral(" ORDER BY No_") + QString::number(d.SubIndexItem[0]);
    try {
        auto rs = m_photoDb->openRecordset(sql, db::RecordsetType::Snapshot, 0, {photoId});
        for (; !rs->isEOF(); rs->moveNext()) {
            const QString text = rs->value(0).toString();
            // Empty texts are dropped here, so an empty list tells WriteExplanation that there is
            // nothing to write for this photo.
            if (!text.isEmpty()) rows->append(text);
        }
        return true;
    } catch (const db::DbError&) {
        return false;
    }
}

int CBuildingDelivWriter::WriteFolder(qint32 folder, const QString& relative, int level, QString text, int* counter, bool* wrote)
{
    *wrote = false;
    QString numbered;
    if (folder >= 1) {
        QString name, label;
        if (!ReadFolderRow(folder, &name, &label, level)) {
            Fail(kBwDbError);
            return 0;
        }
        CInputChecker::ReplaceFileNameChars(&name);
        // The number is used before it is known whether the folder will receive anything. That
        // works because the counter moves on only at the end, and only after output.
        numbered = counter ? FolderName(*counter, name) : name;
        const QString finalPath = BwJoin(BwJoin(BwJoin(m_root, CDeliveryXmlWriter::VolumeFolderName(m_volume)), relative), numbered);
        // Paths up to 244 characters pass. The check uses the final place in the output root, not
        // the stage path. A longer one skips the folder with everything below it, and its number
        // stays free for the next sibling.
        if (finalPath.size() + 16 > kPathLimit) {
            m_errors << OutputErrorRow::Make(numbered, relative, QStringLiteral("出力パスが長すぎる為、フォルダを作成できませんでした。"));
            return 1;
        }
        QList<qint32> photos;
        if (!ReadFolderPhotos(folder, &photos)) {
            Fail(kBwDbError);
            return 0;
        }
        const int digits = BwDecimalDigits(int(photos.size()));
        // The text is passed by value, so each folder adds its line to its own copy. Photos and
        // subfolders below see the whole chain from the top, siblings never see each other's line.
        if (m_folderNames) text += (m_itemNames ? label : QString()) + name + QStringLiteral("\r\n");
        int photoCounter = 1;
        for (qint32 id : std::as_const(photos)) {
            bool photoWrote = false;
            const int r = WritePhoto(id, numbered, relative, &photoCounter, digits, text, &photoWrote);
            *wrote = *wrote || photoWrote;
            if (r == 0) return 0;
        }
    }
    QList<qint32> children;
    if (!ReadChildren(folder, &children)) {
        Fail(kBwDbError);
        return 0;
    }
    const QString childPath = folder >= 1 ? BwJoin(relative, numbered) : relative;
    int folderCounter = 1;
    for (qint32 child : std::as_const(children)) {
        bool childWrote = false;
        const int r = WriteFolder(child, childPath, level + 1, text, &folderCounter, &childWrote);
        *wrote = *wrote || childWrote;
        if (r == 0) return 0;
    }
    // A folder that received nothing in any volume gives its number to the next sibling.
    if (*wrote && counter) ++*counter;
    return 1;
}

int CBuildingDelivWriter::WritePhoto(qint32 photoId, const QString& folderName, const QString& relative, int* counter, int digits,
                                     const QString& text, bool* wrote)
{
    *wrote = false;
    // Cancelling is possible only between photos, so no photo is left half written. Answering No
    // simply goes on with this one.
    if (m_progress && m_progress->CheckCancelButton() == 1
        && MessageBoxEx(QStringLiteral("出力処理を中断します\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, m_progressOwner) == IDYES) {
        m_stopped = true;
        return 0;
    }
    // Counted before anything can go wrong, so photos left out still move the progress on.
    ++m_photosDone;
    if (m_progress) {
        m_progress->SetMessage(QStringLiteral("データ作成中 ・・・ (") + QString::number(m_photosDone) + QLatin1Char('/')
                               + QString::number(m_photoTotal) + QLatin1Char(')'));
        m_progress->StepIt();
    }

    QString fileName, title, recorded;
    try {
        auto rs = m_photoDb->openRecordset(QStringLiteral("SELECT * FROM TBL_PHOTO_MAIN WHERE PhotoID = ?"), db::RecordsetType::Snapshot,
                                           0, {photoId});
        if (rs->isEOF()) {
            Fail(kBwDbError);
            return 0;
        }
        fileName = rs->value(QStringLiteral("PhotoFileName")).toString();
        if (rs->fieldIndex(QStringLiteral("ID_4")) >= 0) title = rs->value(QStringLiteral("ID_4")).toString();
        // The recorded name only serves the message about a missing file, where it tells the user
        // more than the stored name. ID_1017 is preferred to MasterFileName, and either column may
        // be absent.
        const int recordedColumn = rs->fieldIndex(QStringLiteral("ID_1017")) >= 0 ? rs->fieldIndex(QStringLiteral("ID_1017"))
                                                                                   : rs->fieldIndex(QStringLiteral("MasterFileName"));
        if (recordedColumn >= 0) recorded = rs->value(recordedColumn).toString();
    } catch (const db::DbError&) {
        Fail(kBwDbError);
        return 0;
    }
    const QString outName = PhotoFileName(*counter, qMax(digits, 2), title);
    const QString display = BwJoin(relative, folderName);
    const QString finalTarget =
        BwJoin(BwJoin(BwJoin(BwJoin(m_root, CDeliveryXmlWriter::VolumeFolderName(m_volume)), relative), folderName), outName);
    // Up to 252 characters pass. As with the other ways of leaving a photo out, the counter is not
    // advanced, so the next photo takes this number and the folder's numbering has no gaps.
    if (finalTarget.size() + 8 > kPathLimit) {
        m_errors << OutputErrorRow::Make(outName, display, QStringLiteral("出力パスが長すぎる為、ファイルを出力できませんでした。"));
        return 1;
    }

    // Each photo gets a fresh conversion folder; assigning it deletes the one before, including
    // one left by a photo that was skipped. Files of different photos can therefore never clash.
    m_work = std::make_unique<QTemporaryDir>(BwJoin(m_stage, QStringLiteral("BuildingDelivXXXXXX")));
    if (!m_work->isValid()) {
        Fail(QStringLiteral("フォルダの作成に失敗しました。\n") + m_stage);
        return 0;
    }
    // A stored name with a path in it leaves the source empty and is treated like a missing file,
    // so nothing is read from outside the album folder by name.
    QString source = BwIsPlainName(fileName) ? BwJoin(m_albumFolder, fileName) : QString();
    // A dangling link is as missing as no file; a link out of the album or a pipe is named below.
    while (source.isEmpty() || !QFileInfo::exists(source)) {
        const QString shown = BwJoin(display, recorded.isEmpty() ? fileName : recorded);
        const int answer = MessageBoxEx(QStringLiteral("画像 '") + shown + QStringLiteral("' が存在しません。\n")
                                            + QStringLiteral("「中止」を押すと、提出データの作成を中断します。\n")
                                            + QStringLiteral("「無視」を押すと、他の画像の出力を続行します。\n"),
                                        MB_ABORTRETRYIGNORE | MB_ICONERROR, {}, m_progressOwner);
        if (answer == IDABORT) {
            m_aborted = true;
            return 0;
        }
        if (answer != IDRETRY) {
            m_problems = true;
            return 1;
        }
        // Retry looks again: the user may have put the file back meanwhile.
    }
    // Read only as the album view reads it: a regular file inside its own folder.
    if (QString why; !OpenPictureFile(source, {}, &why)) {
        m_errors << OutputErrorRow::Make(fileName, display, QStringLiteral("主画像を読み込めません（") + why + QStringLiteral("）。"));
        return 1;
    }
    // A drawing (told by its content, whatever its name) is drawn from its own text below, never
    // sent as its small image, which may be the icon that stood in for it.
    const QString copy = BwJoin(m_work->path(), fileName);
    QString picture;
    m_convertNoRoom = false;
    if (!CopyPictureBytes(source, copy) || !ConvertToJpeg(copy, &picture)) {
        m_errors << OutputErrorRow::Make(fileName, display,
                                         m_convertNoRoom ? QStringLiteral("メモリの上限に空きが足りないため、主画像をJPEGに変換できませんでした。")
                                                         : QStringLiteral("主画像をJPEGに変換できませんでした。"));
        return 1;
    }

    QString drawingName, drawing;
    // A failed query ends the run, whereas a drawing that cannot be converted below costs only the
    // drawing: the photo still goes out, with an error row.
    if (!ReadFirstDrawing(photoId, &drawingName)) {
        Fail(kBwDbError);
        return 0;
    }
    if (!drawingName.isEmpty()) {
        const QString from = BwIsPlainName(drawingName) ? BwJoin(m_albumFolder, drawingName) : QString();
        const QString to = BwJoin(m_work->path(), drawingName);
        if (from.isEmpty() || !CopyPictureBytes(from, to) || !ConvertToBmp(to, &drawing)) {
            m_errors << OutputErrorRow::Make(drawingName, display, QStringLiteral("参考図をBMPに変換できませんでした。"));
            drawing.clear();
        }
    }
    const QString explanation = BwJoin(m_work->path(), QStringLiteral("EXPLANATION.TXT"));
    bool explanationFailed = false;
    const bool hasText = WriteExplanation(photoId, explanation, text, &explanationFailed);
    if (explanationFailed) m_errors << OutputErrorRow::Make(outName, display, QStringLiteral("説明文を出力できませんでした。"));

    if (m_split) {
        // Measured on the converted files, since those are what fills the volume, not the
        // originals in the album.
        const qint64 size = GetAllocatedSize(CFilePath(picture)) + (drawing.isEmpty() ? 0 : GetAllocatedSize(CFilePath(drawing)))
            + (hasText ? GetAllocatedSize(CFilePath(explanation)) : 0);
        m_volumeBytes += size;
        // A volume that holds no photo yet takes this one whatever its size: no volume stays empty.
        if (m_volumeBytes > m_volumeSize && m_volumePhotos > 0) {
            ++m_volume;
            m_volumePhotos = 0;
            m_volumeBytes = size + (m_copyViewer ? m_viewerSize : 0);
            if (!QDir().mkpath(VolumeFolder(m_volume))) {
                Fail(QStringLiteral("フォルダの作成に失敗しました。\n") + VolumeFolder(m_volume));
                return 0;
            }
        }
    }
    const QString target = BwJoin(BuildVolumePath(folderName, relative), outName);
    if (!CopyInto(picture, target)) return 0;
    if (!drawing.isEmpty() && !CopyInto(drawing, BwWithExtension(target, QStringLiteral("BMP")))) return 0;
    if (hasText && !CopyInto(explanation, BwWithExtension(target, QStringLiteral("TXT")))) return 0;
    m_work.reset();
    db::testing::killPoint(QStringLiteral("building-photo"));
    // Counters and the result move on only after all files of the photo are in place. The caller's
    // number is used up here and nowhere else.
    ++m_volumePhotos;
    ++m_photosWritten;
    if (!drawing.isEmpty()) ++m_drawingsWritten;
    ++*counter;
    *wrote = true;
    return 1;
}

namespace {
// The picture turned as its orientation tag says, as the album shows it (the written JPEG and BMP
// carry no tag), through the one way in for a picture a user brought: a drawing from its own
// text only, never a pipe.
QImage readToConvert(const QString& file, bool* noRoom = nullptr)
{
    CPictureSource source(file);
    if (!source.IsReadable()) return {};
    source.Reader().setAutoTransform(true);
    // Through the one budget of the large decodes, as every road reads a picture.
    QImage image;
    // The return value is not used; callers test the image for null and, where they passed noRoom,
    // use it to name the cause.
    ReadWholePicture(source.Reader(), &image, nullptr, noRoom);
    return image;
}
}  // namespace

bool CBuildingDelivWriter::ConvertToJpeg(const QString& file, QString* result)
{
    // A drawing or a PNG under a ".jpg" name is no JPEG: the content says what to convert.
    const QString suffix = QFileInfo(file).suffix();
    // A real JPEG goes out as it is, without a second lossy compression and with its orientation
    // tag. Other suffixes, ".jpeg" included, take the conversion below so that the result ends in
    // ".JPG".
    if (suffix.compare(QStringLiteral("jpg"), Qt::CaseInsensitive) == 0 && CPictureSource(file).Format() == "jpeg") {
        *result = file;
        return true;
    }
    *result = BwWithExtension(file, QStringLiteral("JPG"));
    // A photo too large to decode whole: at its own size, a band at a time, turned upright.
    // Written beside and then put in its place: the result may bear the source's own name.
    const QString beside = *result + QStringLiteral(".part");
    // A negative result means the picture is not handled as a large one and the ordinary way below
    // applies; 1 is success, anything else a failure. QFile::rename does not overwrite, so an
    // existing result is removed first. That happens when a PNG is named "a.jpg": on Windows
    // "a.JPG" is the same file.
    if (const int large = ConvertIfLargeToJpeg(file, beside, 95, nullptr); large >= 0)
        return large == 1 && (!QFileInfo::exists(*result) || QFile::remove(*result)) && QFile::rename(beside, *result);
    QImage image = readToConvert(file, &m_convertNoRoom);
    if (image.isNull()) return false;
    // JPEG has no transparency, so the picture is brought to plain 24-bit colour before saving.
    return image.convertToFormat(QImage::Format_RGB888).save(*result, "JPG", 95);
}

bool CBuildingDelivWriter::ConvertToBmp(const QString& file, QString* result)
{
    const QString suffix = QFileInfo(file).suffix();
    // As with JPEG, name and content must both agree before the file is passed on unchanged.
    if (suffix.compare(QStringLiteral("bmp"), Qt::CaseInsensitive) == 0 && CPictureSource(file).Format() == "bmp") {
        *result = file;
        return true;
    }
    QImage image = readToConvert(file);
    if (image.isNull()) return false;
    *result = BwWithExtension(file, QStringLiteral("BMP"));
    // The conversion reduces the picture to at most 256 colours, the only format BwWriteBmp8
    // accepts.
    return BwWriteBmp8(image.convertToFormat(QImage::Format_Indexed8), *result);
}

bool CBuildingDelivWriter::WriteExplanation(qint32 photoId, const QString& file, const QString& text, bool* failed)
{
    *failed = false;
    QStringList rows;
    if (!ReadExplanationRows(photoId, &rows)) {
        *failed = true;
        return false;
    }
    const bool withFolders = m_folderNames && !text.isEmpty();
    // Returning false with *failed unset means there is nothing to say about this photo: no TXT is
    // written and no error row is made.
    if (rows.isEmpty() && !withFolders) return false;
    QString all;
    if (withFolders) {
        all += text;
        // The folder text already ends with a line break, so this one puts an empty line between
        // it and the explanation rows.
        if (!rows.isEmpty()) all += QStringLiteral("\r\n");
    }
    for (const QString& row : std::as_const(rows)) all += row + QStringLiteral("\r\n");
    bool ok = false;
    const QByteArray bytes = cp932::encode(cp932::toCp932Forms(all), &ok);
    QFile out(file);
    // The encoding result is tested first, so a text that could not be encoded does not even
    // create the file. The file closes when this method returns, before WritePhoto measures its
    // size.
    if (!ok || !out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size()) {
        *failed = true;
        return false;
    }
    return true;
}
