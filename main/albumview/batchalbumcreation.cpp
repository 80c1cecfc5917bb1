// The batch album creation's engine and its three photo-list builders.
#include "batchcreatesettingdlg.h"

#include "daoresult.h"
#include "itemdefinitiontable.h"
#include "itemvaluetext.h"
#include "layoutinsert.h"
#include "layoutprogram.h"
#include "messagebox.h"
#include "photoitemrowstore.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "treeorderphotocache.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "waitcursor.h"
#include "waitprogressdlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {
// The photo items of the five classification levels, 大分類 to 細別.
const char* const kLevelItems[5] = {"19", "18", "1", "2", "3"};

// Filter 1 keeps the photos whose item reads "1", filter 2 the others; a missing value reads as
// an empty text, any other failed read drops the photo.
bool flagFilterPasses(int filter, const BatchPhoto& photo, const char* itemId, const BatchItemReader& read)
{
    if (filter != 1 && filter != 2) return true;
    QString text;
    const int rc = read(photo.photoId, QString::fromLatin1(itemId), &text);
    if (rc == DAO_VALUE_NULL) text.clear();
    else if (rc != 0) return false;
    return (text == QLatin1String("1")) == (filter == 1);
}

// 62586, with the cause where one is known.
void showLayoutFailure(int failure, qint32 libraryCode)
{
    const QString why = LayoutInsertFailureCause(failure, libraryCode);
    MessageBoxEx(StringTable::text(IDS_LAYOUT_IMPORT_FAILED) + (why.isEmpty() ? QString() : u'\n' + why), MB_OK | MB_ICONERROR);
}

// The photos from the album's first frame on, as the document places a run (PlacePhotoIds, mode
// 1: frames of the last frame's layout appended as needed, the pictures named after the photos).
int placeBatchPhotos(CVidavuDoc& doc, const QList<QPair<qint32, QString>>& photos)
{
    QList<qint32> ids;
    for (const auto& p : photos) ids << p.first;
    doc.PlacePhotoIds(ids, doc.GetPageStore()->GetItem(0), 1);
    return 1;
}

class Builder {
public:
    Builder(CVidavuDoc& doc, const BatchCreateSettings& s, CVidavuView* view) : m_doc(doc), m_settings(s), m_view(view)
    {
        m_definitions.SetStandardFolder(doc.GetStandardFolder());
        m_definitions.SetStandardKey(doc.GetStandardDbName());
        m_definitions.LoadDefinitions();
        m_definitions.SetDataFolder(doc.GetAlbumFolder());
        m_values = std::make_unique<CItemValueText>(&m_definitions);
        m_values->SetDataFolder(doc.GetAlbumFolder());
        m_values->SetPhotoStore(&m_rows);
    }

    int run()
    {
        QList<BatchPhoto> source;
        if (!readSource(source)) {
            MessageBoxEx(QStringLiteral("ソートに失敗しました"), MB_OK);
            return 0;
        }
        const BatchItemReader read = [this](const QString& id, const QString& item, QString* text) {
            return m_values->GetPhotoItemValue(id, item, text, 0, 1);
        };
        QList<QPair<qint32, QString>> listed;
        for (const BatchPhoto& p : source)
            if (BatchPhotoPasses(m_settings, p, read)) listed.append({qint32(CItemValueText::LeadingInteger(p.photoId)), p.fileName});
        if (!listed.isEmpty()) {
            placeBatchPhotos(m_doc, listed);
            if (m_view) m_view->RecalcPageLayout();
        } else {
            if (m_view) m_view->ResetSelection(false);
            MessageBoxEx(QStringLiteral("該当する写真はありませんでした"), MB_OK | MB_ICONINFORMATION);
        }
        return 1;
    }

private:
    bool readSource(QList<BatchPhoto>& out)
    {
        const QString folder = m_doc.GetAlbumFolder();
        if (m_settings.creationOrder == 2) {
            PhotoSortRequest byDate;
            byDate.ItemIDs = {6};
            byDate.Flags = {0};
            if (m_definitions.OpenPhotosSorted(&byDate) != 0) {
                m_definitions.ClosePhotoList();
                return false;
            }
            for (int n = 0;; ++n) {
                BatchPhoto p;
                qint32 assort = 0, date = 0, position = 0;
                if (m_definitions.GetPhotoAt(n, &p.photoId, &p.fileName, &p.delivered, &assort, &date, &position) != 0) break;
                p.treeFolder = date;
                out.append(p);
            }
            m_definitions.ClosePhotoList();
            return true;
        }
        CTreeOrderPhotoCache cache;
        cache.SetDataFolder(folder);
        const bool byLocation = m_settings.creationOrder == 1;
        if ((byLocation ? cache.CachePhotosInLocationOrder() : cache.CachePhotosInCategoryOrder()) != 0) return false;
        for (int n = 1;; ++n) {
            BatchPhoto p;
            qint32 assort = 0, date = 0, location = 0;
            if (cache.GetCachedPhotoAt(n, &p.photoId, &p.fileName, &p.delivered, &assort, &date, &location) != 0) break;
            p.treeFolder = byLocation ? location : assort;
            out.append(p);
        }
        cache.ClearPhotoCache();
        return true;
    }

    CVidavuDoc& m_doc;
    const BatchCreateSettings& m_settings;
    CVidavuView* m_view;
    CItemDefinitionTable m_definitions;
    CPhotoItemRowStore m_rows;
    std::unique_ptr<CItemValueText> m_values;
};
}  // namespace

bool BatchPhotoPasses(const BatchCreateSettings& s, const BatchPhoto& photo, const BatchItemReader& read)
{
    if (photo.fileName.isEmpty() || photo.treeFolder == -2) return false;
    if ((s.delivery == 1 && photo.delivered != 1) || (s.delivery == 2 && photo.delivered == 1)) return false;
    if (!flagFilterPasses(s.representative, photo, "1085", read)) return false;
    if (!flagFilterPasses(s.submission, photo, "1412", read)) return false;
    // Every photo is judged on its own items: photos of one folder may be filed differently.
    for (int level = 0; level < 5; ++level) {
        if (!s.levelSpecified[level]) continue;
        QString text;
        if (read(photo.photoId, QString::fromLatin1(kLevelItems[level]), &text) != 0 || text != s.levelText[level]) return false;
    }
    return true;
}

int RunBatchAlbumCreation(CVidavuDoc* doc, const BatchCreateSettings& settings, CVidavuView* view)
{
    if (!doc || doc->GetAlbumFolder().isEmpty()) return 0;
    CWaitCursor wait;
    int libraryCode = 0;
    if (RunLayoutSelection(*doc, libraryCode, 0, 0)) {
        QFile result(LayoutSelectResultPath());
        if (!result.open(QIODevice::ReadOnly | QIODevice::Text)) return 2;
    } else if (LayoutChoiceHeldBack()) {
        return 0;
    } else if (settings.newAlbum) {
        MessageBoxEx(QStringLiteral("「3フレーム標準」でアルバムを作成します。"), MB_OK | MB_ICONINFORMATION);
        libraryCode = 1;
    } else {
        return 0;
    }

    // The chosen layout is looked for before anything of the album goes: one gone from its
    // library (another layout program deleted it) leaves the album as it is.
    {
        CLayoutInserter check(*doc);
        if (!check.CheckLibraryLayout(libraryCode)) {
            showLayoutFailure(check.LastFailure(), libraryCode);
            return 0;
        }
    }

    CWaitProgressDlg progress;
    progress.SetMessage(settings.creationOrder == 3 ? QStringLiteral("アルバム作成中です・・・")
                                                    : QStringLiteral("アルバム一括作成 準備中です・・・"));
    progress.SetRange(0, 7);
    progress.SetStep(1);
    progress.show();

    const QString folder = doc->GetAlbumFolder();
    const QString name = doc->GetAlbumItemPath() + doc->GetAlbumSet()->GetCurrentAlbumSuffix();
    const QString path = QDir(folder).filePath(name);
    progress.StepIt();
    if (QFileInfo::exists(path)) {
        CAlbumPageStore* store = doc->GetPageStore();
        CAlbumPageIndex* index = doc->GetPageIndex();
        QList<int> pages;
        for (int p = 1; p <= index->GetPageCount(); ++p) pages.append(p);
        store->ClearPending();
        index->DeleteSelectedPages(pages);
        if (view) view->ClearOwnClipboard();
        store->FlushPending();
        // An album whose database did not close stays as it is: deleting the file under an
        // open connection would lose the album without a new one to take its place. Its rows are
        // rolled back, not committed: the file keeps its last save, which is kept aside before
        // it goes, so that 保存しない brings the album back as saved.
        if (!doc->CloseAlbumDatabase(0, IDS_ALBUM_CLOSE_FAILED, 1)) return 0;
        CPhotoSaveAsideStore* files = doc->GetPhotoFileStore();
        if ((files && !files->PreUpdateFile(path)) || !QFile::remove(path)) {
            const QString cause = doc->WorkFailureCause();
            MessageBoxEx(StringTable::text(IDS_ALBUM_CREATE_FAILED) + (cause.isEmpty() ? QString() : u'\n' + cause), MB_OK | MB_ICONERROR);
            if (doc->OpenAlbumDatabase(folder, name, 0)) doc->GetPageIndex()->Paginate(1, 1);
            return 0;
        }
    }
    progress.StepIt();
    if (!doc->GetAlbumDatabase()->CreateAlbum(folder, name)) {
        MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    progress.StepIt();
    if (!doc->OpenAlbumDatabase(folder, name, IDS_ALBUM_CREATE_FAILED)) return 0;
    progress.StepIt();
    CLayoutInserter inserter(*doc);
    int asked = 0;
    const int layout = inserter.InsertFromLibrary(libraryCode, asked);
    if (layout < 1) {
        showLayoutFailure(inserter.LastFailure(), libraryCode);
        return 0;
    }
    progress.StepIt();
    if (doc->GetPageStore()->AddFirstItem(layout, 0) != 1) {
        MessageBoxId(IDS_ALBUM_CREATE_FAILED, MB_OK | MB_ICONERROR);
        return 0;
    }
    progress.StepIt();
    progress.hide();
    int result = 1;
    if (settings.creationOrder >= 0 && settings.creationOrder <= 2) result = Builder(*doc, settings, view).run();
    doc->SetAlbumCreated(true);
    return result;
}
