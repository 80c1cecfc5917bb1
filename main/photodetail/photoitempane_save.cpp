// The item editor's save: values to "Photo.mdb", then the photo filed into the sorting trees
// through the detail screen.
#include "appcontext.h"
#include "argtext.h"
#include "daorecordsetex.h"
#include "databasefilecheck.h"
#include "messagebox.h"
#include "photodetaildlg.h"
#include "photofiling.h"
#include "photoitempane.h"

#include "photoregistrar.h"
#include "photoitemsaver.h"
#include "spreadsheetex.h"
#include "treenodelookup.h"
#include "vidavudoc.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>

using namespace PhotoItemRows;

namespace {
// Folder numbers outside this range are hidden photos or not folders at all.
bool isRefilable(qint32 folder) { return folder != -2 && folder >= -(1 << 30) && folder <= (1 << 30) - 1; }
}  // namespace

int CPhotoItemPane::HasChanges()
{
    m_grid->SetProp2F(false);
    bool changed = false;
    for (int r = 1; r <= m_grid->GetMaxRows(); ++r) {
        if (IsBlank(cell(kColValue, r)) && !cell(kColValue, r).isEmpty()) setValue(r, QString());
        if (cell(kColValue, r) != cell(kColLoaded, r)) changed = true;
    }
    return changed || !m_removedRows.isEmpty() || !m_addedRows.isEmpty() || classificationChanged();
}

QStringList CPhotoItemPane::classificationNames()
{
    QStringList names;
    for (qint32 id : kClassItems) {
        const int r = firstRowOf(id);
        const QString v = r >= 1 ? cell(kColValue, r).trimmed() : QString();
        if (v.isEmpty()) break;
        names << v;
    }
    return names;
}

bool CPhotoItemPane::classificationChanged()
{
    if (!isPhoto() || m_photoId == 0 || m_albumFolder.isEmpty()) return false;
    const QStringList names = classificationNames();
    const qint32 folder = GetPhotoAssortFolder(m_albumFolder, m_photoId);
    if (!isRefilable(folder)) return false;
    if (names.isEmpty()) return folder != -1;
    QList<qint32> folders;
    if (!FindCategoryFolderPath(m_albumFolder, names, &folders)) return true;
    return folders.value(names.size() - 1) != folder;
}

int CPhotoItemPane::SaveValues()
{
    if (!m_definitions || m_photoId == 0) return 0;
    QList<PhotoItemRow> rows = Rows();

    // Empty rows beyond the third at the end of a multi-value item go, as one undo group.
    bool grouped = false;
    for (int first = 0; first < rows.size();) {
        int n = RowCountOf(rows, first);
        if (rows[first].multi) {
            while (n > 3 && rows[first + n - 1].value.isEmpty()) {
                const int last = first + n - 1;
                if (rows[last].path != QLatin1String("-1"))
                    m_removedRows << QStringLiteral("%1=%2").arg(CPhotoItemSaver::RowKey(rows, last, m_imageIndex), rows[last].value);
                if (m_screen) {
                    if (!grouped) m_screen->BeginUndoGroup(quint32(m_photoId), m_imageIndex, QString());
                    grouped = true;
                }
                addUndo(kUndoValueRow, QStringLiteral("DEL=%1,ID=%2").arg(rz::argText(last + 1), rz::argText(rows[last].itemId)));
                rows.removeAt(last);
                --n;
            }
        }
        first += n;
    }
    if (grouped) m_screen->EndUndoGroup(quint32(m_photoId), m_imageIndex, QString());

    QString nextIdKey;
    if (m_screen && isPhoto()) m_screen->GetNextIdKey(quint32(m_photoId), &nextIdKey);
    const bool classChanged = classificationChanged();

    const CPhotoItemSaver saver(m_definitions, m_albumFolder);
    const CPhotoItemSaver::SaveResult result = saver.SaveValues(m_photoId, m_imageIndex, &rows, m_removedRows);
    if (!result.opened) return 0;
    if (!result.failedRows.isEmpty()) {
        QStringList names;
        for (int i : result.failedRows) names << rows[i].name;
        names.removeDuplicates();
        QString text = QStringLiteral("次の項目の値を保存できませんでした。\n%1").arg(names.join(QStringLiteral("、")));
        // Another program holding the photo database is named, with what to do.
        const QString held = HeldDatabaseNote({QDir(m_albumFolder).filePath(QStringLiteral("Photo.mdb"))});
        CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
        if (!held.isEmpty()) text += u'\n' + held + QStringLiteral("\nそのプログラムを終了してから、もう一度入力してください。");
        else if (const QString cause = doc ? doc->WorkFailureCause() : QString(); !cause.isEmpty()) text += u'\n' + cause;
        MessageBoxEx(text, MB_OK | MB_ICONEXCLAMATION, {}, this);
    }
    fillRows(rows);
    m_addedRows = result.added;

    if (isPhoto()) {
        for (int i : result.changedRows) {
            if (rows[i].itemId == kShootingDate) fileDate(i + 1);
            if (rows[i].itemId == kLocation) fileLocation(i + 1);
        }
        if (!result.changedRows.isEmpty()) {
            markChanged();
            fileCustom();
        }
        if (classChanged) {
            QString folderKey;
            if (m_screen) m_screen->GetFolderKey(quint32(m_photoId), &folderKey);
            fileCategory();
            if (!folderKey.isEmpty() && m_screen) {
                PhotoEditEntry e;
                e.kind = kUndoFolderMove;
                e.number = m_photoId;
                e.value = quint32(m_imageIndex);
                e.text = folderKey + QLatin1Char(',') + nextIdKey;
                m_screen->AddFolderMoveEntry(e);
            }
        }
    } else if (m_screen) {
        for (int i : result.changedRows)
            if (rows[i].itemId == m_drawingTitleItem && m_imageIndex > 1) m_screen->SetDrawingText(rows[i].value, m_imageIndex);
    }
    m_removedRows.clear();
    m_addedRows.clear();
    if (isPhoto() && m_titleChanged) {
        if (CAppContext* app = GetAppContext()) app->SetPhotoItemIds(m_photoId);
        m_titleChanged = false;
    }
    if (m_screen) {
        m_screen->RecordNecessaryRecheck(quint32(m_photoId));
        if (!isPhoto()) m_screen->RefreshAllDrawingRows();
        m_screen->RefreshImage(quint32(m_photoId), true);
    }
    return 1;
}

void CPhotoItemPane::fileDate(int row)
{
    DbDateTime date;
    if (!CPhotoItemSaver::ParseDate(cell(kColValue, row), &date) || !m_screen) return;
    // An emptied date is filed too (the all-zero date): the date tree must lose the photo's day.
    PhotoDateRecord d;
    if (!date.isNull()) {
        d.year = date.year;
        d.month = date.month;
        d.day = date.day;
    }
    int existed = 0;  // the screen sets 1 when the date was there already
    if (!m_screen->FileDate(quint32(m_photoId), d, &existed)) return;
    const qint32 key = MakeDateKey(d);
    m_dateMap.insert(m_photoId, key);
    if (!existed) m_newDateKeys.insert(key);
    m_screen->IsFolderShown(2, existed != 0);
    if (m_writeDateToFile && !date.isNull()) {
        const QString path = m_screen->GetPhotoFilePath(quint32(m_photoId));
        if (!path.isEmpty()) {
            RegistrarSettings settings;
            settings.albumFolder = m_screen->GetAlbumFolder();
            CPhotoRegistrar registrar(m_screen->GetWorkPhotoStore(), settings);
            registrar.ApplyFileTimes({QDir(settings.albumFolder).relativeFilePath(path)},
                                     QStringLiteral("%1/%2/%3").arg(rz::argText(d.year), rz::argText(d.month), rz::argText(d.day)));
        }
    }
}

void CPhotoItemPane::fileLocation(int row)
{
    if (!m_screen) return;
    qint32 id = -1;
    int added = 0;  // the screen sets 1 when it had to make the location
    if (!m_screen->FilePoint(quint32(m_photoId), cell(kColValue, row), &id, &added)) return;
    m_locationMap.insert(m_photoId, id);
    if (added) m_newLocationIds.insert(id);
    m_screen->IsFolderShown(1, added == 0);
}

void CPhotoItemPane::fileCategory()
{
    if (!m_screen) return;
    const QStringList names = classificationNames();
    QStringList numbers;
    int added = 0;  // the screen sets 1 when it had to make folders
    if (!m_screen->FileCategory(quint32(m_photoId), names, &numbers, &added)) return;
    m_categoryMap.insert(m_photoId, numbers);
    while (numbers.size() < 5) numbers << QStringLiteral("0");
    if (added) m_newCategoryKeys.insert(numbers.mid(0, 5).join(u','));
    m_screen->IsFolderShown(0, added == 0);
}

void CPhotoItemPane::fileCustom()
{
    if (m_albumFolder.isEmpty() || !isRefilable(GetPhotoAssortFolder(m_albumFolder, m_photoId))) return;
    QMap<qint32, QString> values;
    for (qint32 id : {19, 18, 1, 2, 3, 4, 5, 7, 1042}) {
        const int r = firstRowOf(id);
        const QString v = r >= 1 ? cell(kColValue, r).trimmed() : QString();
        if (!v.isEmpty()) values.insert(id, v);
    }
    CustomNodePath path;
    qint32 added = 0;
    CTreeNodeLookup lookup(0, m_albumFolder);
    if (lookup.FindCustomNode(values, &path, &added) != 1) return;
    const qint32 folder = path.levels[size_t(qBound(0, path.deepestLevel, 9))].folderNo;
    if (folder < 0 || MovePhotoToCustomFolder(m_albumFolder, m_photoId, folder) != 0) return;
    if (m_screen) m_screen->IsFolderShown(3, added == 0);
    m_customRefiled = true;
    if (added) m_newCustomFolder = true;
}

void CPhotoItemPane::FlushFiling()
{
    if (!m_screen) return;
    for (qint32 photo : std::as_const(m_changedPhotos)) m_screen->NotifyPhotoEdited(quint32(photo));
    // A day, place or folder the filing had to make is new to the trees: they take it in.
    for (auto it = m_dateMap.cbegin(); it != m_dateMap.cend(); ++it)
        m_screen->ReportDateFiling(quint32(it.key()), it.value(), m_newDateKeys.contains(it.value()));
    for (auto it = m_categoryMap.cbegin(); it != m_categoryMap.cend(); ++it) {
        QStringList key = it.value();
        while (key.size() < 5) key << QStringLiteral("0");
        m_screen->ReportCategoryFiling(quint32(it.key()), it.value(), m_newCategoryKeys.contains(key.mid(0, 5).join(u',')));
    }
    for (auto it = m_locationMap.cbegin(); it != m_locationMap.cend(); ++it)
        m_screen->ReportPointFiling(quint32(it.key()), it.value(), m_newLocationIds.contains(it.value()));
    if (m_customRefiled)
        if (CVidavuDoc* doc = m_screen->GetDocument()) doc->RefreshCustomTreePanes(m_newCustomFolder ? 1 : 0);
}
