/*
 * Turns the chosen creation order into a flat list of photo ids with a skip mark, then walks that
 * list behind a progress window, sending the work information and after it the photos through one
 * CPhotoInfoChecker into one result list. The list is gathered in full before the check starts,
 * because its length sets the progress range. Checker and result dialog get the same context and
 * the same three option flags. Findings are shown but do not turn the answer to 0.
 */
#include "deliverydatacheck.h"

#include "checkresultlist.h"
#include "datacheckresultdlg.h"
#include "deliveryitemtree.h"
#include "deliveryoutputcommand.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "photoinfochecker.h"
#include "progressdlg.h"
#include "treeorderphotocache.h"
#include "vidavudoc.h"

#include <QList>
#include <utility>

namespace {
struct DataCheckStep {
    // A skipped photo keeps its step and counts in the progress, but CheckPhotoInfo is not called
    // for it.
    qint32 photoId = 0;
    bool skip = false;
};

// The photos of one creation order. false on a database error.
bool CollectCheckSteps(CVidavuDoc* doc, CItemDefinitionTable* definitions, int order, QList<DataCheckStep>* steps)
{
    // The three cache orders differ in the build method and in the field that marks a photo to
    // skip with -2: LocationFolder for order 2, Folder for orders 1 and 5.
    const auto fromCache = [&](int (CTreeOrderPhotoCache::*build)(), bool location) {
        CTreeOrderPhotoCache cache;
        cache.SetDataFolder(doc->GetAlbumFolder());
        if ((cache.*build)() != 0) return false;
        for (const PhotoEntry& e : cache.CachedPhotos()) steps->append({e.PhotoID, (location ? e.LocationFolder : e.Folder) == -2});
        return true;
    };
    switch (order) {
    case 1: return fromCache(&CTreeOrderPhotoCache::CachePhotosInCategoryOrder, false);
    case 5: return fromCache(&CTreeOrderPhotoCache::CachePhotosInCustomOrder, false);
    case 2: return fromCache(&CTreeOrderPhotoCache::CachePhotosInLocationOrder, true);
    case 3: {
        // Only the date order reads through the table, so a missing table counts as a database
        // error here and nowhere else.
        if (!definitions) return false;
        PhotoSortRequest request;
        request.ItemIDs = {6};
        request.Flags = {0};
        if (definitions->OpenPhotosSorted(&request) != 0) return false;
        // The first index that GetPhotoAt does not answer with 0 is taken as the end of the list,
        // not as an error.
        for (int i = 0;; ++i) {
            QString id, file;
            int delivered = 0;
            qint32 assort = 0, date = 0, position = 0;
            if (definitions->GetPhotoAt(i, &id, &file, &delivered, &assort, &date, &position) != 0) break;
            if (file.isEmpty()) continue;  // passed over without a step
            steps->append({id.toInt(), date == -2});
        }
        definitions->ClosePhotoList();
        return true;
    }
    case 4:
        for (qint32 id : AlbumOrderPhotoIds(doc->GetPageStore())) steps->append({id, false});
        return true;
    default:
        return true;
    }
}

void ShowCheckResults(CVidavuDoc* doc, CCheckResultList& list, const DeliveryDataCheckOptions& options, const PhotoCheckContext& context,
                      QWidget* parent)
{
    CDataCheckResultDlg dlg(parent);
    dlg.KeepRectWith(doc);
    dlg.SetCheckList(&list);
    dlg.SetCheckContext(context);
    dlg.CheckForbiddenText = options.checkForbidden;
    dlg.CheckShootingDate = options.checkShootingDate;
    dlg.CheckAuthenticity = options.checkAuthenticity;
    dlg.DoModal();
}
}  // namespace

int RunDeliveryDataCheck(CVidavuDoc* doc, CItemDefinitionTable* definitions, int order, const DeliveryDataCheckOptions& options,
                         QWidget* parent)
{
    if (!doc || order < 1 || order > 5) return 1;
    CCheckResultList list;
    CProgressDlg progress(QStringLiteral("しばらくお待ちください・・"));
    progress.Create(parent);
    QList<DataCheckStep> steps;
    if (!CollectCheckSteps(doc, definitions, order, &steps)) {
        progress.DestroyProgress();
        MessageBoxEx(QStringLiteral("データベースエラーが発生しました\n処理を中断します"), MB_OK | MB_ICONWARNING, {}, parent);
        return 0;
    }
    // One step more than there are photos: 3 photos give n = 4, where i = 0 checks the work and i
    // = 1 to 3 take steps[0] to steps[2].
    const int n = int(steps.size()) + 1;
    progress.SetRange(0, n);
    progress.SetStep(1);
    progress.SetMessage(QStringLiteral("データチェック中…"));

    const PhotoCheckContext context = MakePhotoCheckContext(*doc, definitions);
    CPhotoInfoChecker checker(context);
    checker.CheckForbiddenText = options.checkForbidden;
    checker.CheckShootingDate = options.checkShootingDate;
    checker.CheckAuthenticity = options.checkAuthenticity;

    for (int i = 0; i < n; ++i) {
        if (progress.CheckCancelButton() == 1) {
            // Any answer but yes goes on with this same step, so the question loses no photo. Yes
            // drops the findings gathered so far without showing them.
            if (MessageBoxEx(QStringLiteral("データチェック処理を中断します\nよろしいですか？"), MB_YESNO | MB_ICONQUESTION, {}, parent) == IDYES) {
                progress.DestroyProgress();
                return 0;
            }
        }
        progress.SetMessage(QStringLiteral("処理中 ・・・ (") + QString::number(i) + QLatin1Char('/') + QString::number(n) + QLatin1Char(')'));
        if (i == 0) checker.CheckWorkInfo(&list);
        else if (!steps[i - 1].skip) checker.CheckPhotoInfo(steps[i - 1].photoId, &list);
        progress.StepIt();
    }
    progress.DestroyProgress();
    if (list.GetCount() > 0) ShowCheckResults(doc, list, options, context, parent);
    return 1;
}
