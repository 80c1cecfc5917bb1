#include "aphotoviewex.h"

#include "appcontext.h"
#include "atreeview.h"
#include "daodatabasepool.h"
#include "daoresult.h"
#include "messagebox.h"
#include "mtreectrl.h"
#include "panemessages.h"
#include "photodatabase.h"
#include "photolistloader.h"
#include "postedmessage.h"
#include "regularfile.h"
#include "thumbnailrenderer.h"
#include "treemodebase.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QDir>
#include <QScrollBar>

namespace {
constexpr int kFillInterval = 5;  // ms between fill steps
constexpr int kRowsPerStep = 3;   // at least, per step
constexpr qint64 kStepBudgetNs = 8'000'000;  // a step adds rows for about this long
constexpr qint64 kShortStepNs = 1'000'000;   // while the screen waits for its thumbnails
constexpr int kListTrashFolder = -2;

bool acceptsSmallImage(const QString& name)
{
    if (name.isEmpty()) return true;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 1) return false;
    static const QStringList kinds = {QStringLiteral("bmp"), QStringLiteral("tif"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg")};
    return kinds.contains(name.mid(dot + 1).toLower());
}
}  // namespace

CAPhotoViewEx::DetailOpener& CAPhotoViewEx::DetailScreenOpener()
{
    static DetailOpener opener;
    return opener;
}

CAPhotoViewEx::CAPhotoViewEx(QWidget* parent) : CListViewEx(parent), m_worker(new CThumbnailWorker(this))
{
    setAcceptDrops(true);
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::CopyAction);
    m_fillTimer.setSingleShot(true);
    connect(&m_fillTimer, &QTimer::timeout, this, [this] { fillStep(true); });
    m_roomTimer.setSingleShot(true);
    connect(&m_roomTimer, &QTimer::timeout, this, &CAPhotoViewEx::remakeAwaitingRoom);
    // The drag's own auto-scroll (the view's one scrolls at once in a narrow band).
    setAutoScroll(false);
    m_dragScroll.setInterval(50);
    connect(&m_dragScroll, &QTimer::timeout, this,
            [this] { DragAutoScroll(m_hoverPoint, m_hoverTime.isValid() ? m_hoverTime.elapsed() : 0); });
    connect(m_worker, &CThumbnailWorker::thumbnailReady, this, &CAPhotoViewEx::onThumbnail, Qt::QueuedConnection);
    connect(
        m_worker, &CThumbnailWorker::jobsDone, this,
        [this](quint64 generation) {
            if (generation != m_worker->Generation()) return;
            WakeThumbnailThread(true);
            lookAtUnreadSmallImagesWhenDrawn();
        },
        Qt::QueuedConnection);
    registerCommands();
}

CAPhotoViewEx::~CAPhotoViewEx()
{
    m_fillTimer.stop();
    m_nFillPhase = 0;
    m_worker->Stop(0);
}

void CAPhotoViewEx::endSplitterLayout()
{
    m_inSplitterLayout = false;
    doItemsLayout();
    WakeThumbnailThread(true);
}

// --- Sizes ---

void CAPhotoViewEx::SetThumbnailSize(int width, int height)
{
    if (QSize(width, height) == CellSize()) return;
    StopThumbnailThread(1);
    SetIconSize(width, height);
    if (m_nFolder != -1) {
        StartThumbnailThread();
        WakeThumbnailThread(true);
    }
}

void CAPhotoViewEx::SetThumbnailSizeIndex(int index)
{
    static const int sizes[] = {100, 200, 400};
    if (index >= 0 && index <= 2) {
        SetThumbnailSize(sizes[index], sizes[index]);
    } else {
        StopThumbnailThread(1);
        CListViewEx::SetThumbnailSizeIndex(index);
        if (m_nFolder != -1) StartThumbnailThread();
        WakeThumbnailThread(true);
    }
}

// --- Loading ---

int CAPhotoViewEx::GetTreeMode() const
{
    if (!m_doc || (m_nPane != 0 && m_nPane != 1)) return 0;
    return m_doc->GetPaneTreeModeOf(m_nPane);
}

int CAPhotoViewEx::loadRecords(QList<PhotoListRecord>* records)
{
    QList<PhotoListRecord> all;
    const int rc = CPhotoListLoader::LoadPhotos(m_strFolder, GetTreeMode(), m_nFolder, &all);
    m_nQueryCount = int(all.size());
    records->clear();
    // Photos whose small image is no picture the list shows are left out here, so that the
    // rows and their ids stay in step.
    for (const PhotoListRecord& r : all)
        if (acceptsSmallImage(r.ThumbnailFileName)) records->append(r);
    m_brokenChain = rc == CPhotoListLoader::kChainBroken;
    return rc;
}

void CAPhotoViewEx::LoadFolder(qint32 folder, const QString& workFolder, int force)
{
    if (folder == m_nFolder && !force) return;
    StopThumbnailThread(0);
    setUpdatesEnabled(false);
    ClearThumbnails();
    m_rowIds.clear();
    m_records.clear();
    m_chainIds.clear();
    m_chainNext = 0;
    m_fileNames.clear();
    ResizeSlots(-1);
    DeleteAllRows();
    setUpdatesEnabled(true);
    m_strFolder = workFolder;
    if (!m_strFolder.isEmpty() && !m_strFolder.endsWith(u'/') && !m_strFolder.endsWith(u'\\')) m_strFolder += u'/';
    m_nFolder = folder;
    holdSmallFolder();
    m_brokenReported = false;
    m_nFillPhase = 1;
    // The query runs at the next turn of the event loop; the rows then follow step by step.
    m_fillTimer.start(0);
    StartThumbnailThread();
}

void CAPhotoViewEx::ReloadFolder()
{
    if (m_nFolder != -1) LoadFolder(m_nFolder, m_strFolder, 1);
}

int CAPhotoViewEx::startChainFill()
{
    m_records.clear();
    m_nNextRecord = 0;
    m_chainNext = 0;
    m_chainFailed = false;
    const int rc = CPhotoListLoader::LoadChainIds(m_strFolder, GetTreeMode(), m_nFolder, &m_chainIds);
    m_nQueryCount = int(m_chainIds.size());
    m_brokenChain = rc == CPhotoListLoader::kChainBroken;
    return rc;
}

bool CAPhotoViewEx::nextRecord(PhotoListRecord* record)
{
    // A batch may yield nothing usable (refused small images, rows deleted since the ids were
    // read): the next batch is read then, so that the rest of the folder is still listed.
    while (m_nNextRecord >= m_records.size() && m_chainNext < m_chainIds.size() && !m_chainFailed) {
        // The screen's worth first, so that it shows at once; then larger batches.
        const qsizetype batch = m_chainNext == 0 ? std::max(8, GetSlotCount()) : screenAwaitsThumbnails() ? 20 : 100;
        const QList<qint32> ids = m_chainIds.mid(m_chainNext, batch);
        m_chainNext += ids.size();
        QList<PhotoListRecord> read;
        if (CPhotoListLoader::LoadRecords(m_strFolder, GetTreeMode(), ids, &read) != DAO_OK) {
            m_chainFailed = true;
            m_chainNext = m_chainIds.size();
        }
        // Photos whose small image is no picture the list shows are left out here, so that
        // the rows and their ids stay in step.
        for (const PhotoListRecord& r : read)
            if (acceptsSmallImage(r.ThumbnailFileName)) m_records.append(r);
    }
    if (m_nNextRecord >= m_records.size()) return false;
    *record = m_records[m_nNextRecord++];
    m_fileNames.insert(record->PhotoID, record->PhotoFileName);
    return true;
}

void CAPhotoViewEx::fillStep(bool timed)
{
    if (m_nFillPhase == 1) {
        // A chain folder is read as its ids first, the rows' records as the fill gets to them;
        // the other folders (and a chain whose narrow read fails) in one query.
        const int mode = GetTreeMode();
        int rc = mode == 0 || mode == 3 ? startChainFill() : DAO_FAILED;
        if (rc != DAO_OK && rc != CPhotoListLoader::kChainBroken) {
            m_chainIds.clear();
            m_chainNext = 0;
            rc = loadRecords(&m_records);
            m_nNextRecord = 0;
        }
        m_nFillPhase = rc == DAO_OK || rc == CPhotoListLoader::kChainBroken ? 3 : 0;
    }
    bool ended = m_nFillPhase == 0;
    // While the rows on screen still wait for their pictures, a timed step is short, so that
    // each finished thumbnail is shown as soon as it arrives.
    const bool awaiting = timed && m_nFillPhase == 3 && screenAwaitsThumbnails();
    if (awaiting && m_worker->HasUndelivered()) {
        // Pictures for the screen are waiting in the queue: they go first.
        m_fillTimer.start(0);
        return;
    }
    if (m_nFillPhase == 3) {
        // At least a few rows, then as many as fit in the step's time, so that a large folder
        // appears quickly while the window keeps answering between steps.
        QElapsedTimer budget;
        budget.start();
        const int minRows = awaiting ? 1 : kRowsPerStep;
        const qint64 stepNs = awaiting ? kShortStepNs : kStepBudgetNs;
        // The first step of a chain folder makes only the screen's rows, so that the worker
        // starts on them at once.
        const int firstScreen = count() == 0 && !m_chainIds.isEmpty() ? std::max(8, GetSlotCount()) : INT_MAX;
        for (int k = 0; k < firstScreen && (k < minRows || budget.nsecsElapsed() < stepNs); ++k) {
            PhotoListRecord record;
            if (!nextRecord(&record)) {
                ended = true;
                break;
            }
            const int row = FillPhotoItem(count(), record);
            if (row >= 0) m_rowIds.insert(row, record.PhotoID);
        }
        if (!moreRecords()) ended = true;
    }
    if (ended) {
        ArrangeRows();
        m_nFillPhase = 0;
    }
    WakeThumbnailThread(true);
    if (m_nFillPhase != 0) {
        m_fillTimer.start(timed && screenAwaitsThumbnails() ? 0 : kFillInterval);
    } else {
        m_fillTimer.stop();
        m_nNextRecord = 0;
        m_records.clear();
        m_chainIds.clear();
        m_chainNext = 0;
        m_reselect.clear();
        if (ended) reportBrokenChain();
        // The worker may have drawn the last rows before the fill ended: no later jobsDone.
        if (!m_unreadSmall.isEmpty()) QTimer::singleShot(0, this, [this] { lookAtUnreadSmallImagesWhenDrawn(); });
    }
}

void CAPhotoViewEx::lookAtUnreadSmallImagesWhenDrawn()
{
    // While the list still fills, the worker runs dry between steps on a loaded machine: a look
    // then would name the first rows alone and the rest in a second message.
    if (m_unreadSmall.isEmpty() || IsFilling() || m_worker->PendingJobs() != 0 || m_worker->HasUndelivered() ||
        screenAwaitsThumbnails())
        return;
    remakeUnreadSmallImages();
}

void CAPhotoViewEx::FinishFill()
{
    while (m_nFillPhase != 0) fillStep(false);
}

void CAPhotoViewEx::reportBrokenChain()
{
    if (!m_brokenChain || m_brokenReported) return;
    m_brokenReported = true;
    MessageBoxEx(QStringLiteral("このフォルダの写真の並び順が壊れています。\n壊れている箇所までの写真を表示しました。"),
                 MB_OK | MB_ICONEXCLAMATION, {}, this);
}

QString CAPhotoViewEx::rowText(const PhotoListRecord& r) const
{
    switch (m_doc ? m_doc->GetThumbnailTextMode() : 1017) {
    case 1017: return r.FileNameText;
    case 4: return r.Title;
    case 5: return r.Location;
    case 6: return r.ShootDate;
    case 1042: return r.Explanation;
    default: return {};
    }
}

QString CAPhotoViewEx::rowCode(const PhotoListRecord& r)
{
    QString code(4, u'0');
    code[0] = QChar(u'1' + r.DeliverItemPhoto);
    code[1] = r.NecessaryItemInput == 0 ? u'1' : u'0';
    code[2] = QChar(u'0' + r.ExistReferencePic);
    code[3] = QChar(u'0' + r.AlubmAttached);
    return code;
}

int CAPhotoViewEx::FillPhotoItem(int index, const PhotoListRecord& record)
{
    if (!acceptsSmallImage(record.ThumbnailFileName)) return -1;
    const QString path =
        record.ThumbnailFileName.isEmpty() ? QString() : m_strFolder + QStringLiteral("small/") + record.ThumbnailFileName;
    const int row = InsertRow(index, rowText(record));
    SetRowPhotoId(row, record.PhotoID);
    SetRowText(row, 2, rowCode(record));
    SetRowText(row, 3, path);
    // A photo without a small image shows the placeholder and cannot be selected.
    if (path.isEmpty()) item(row)->setFlags(item(row)->flags() & ~Qt::ItemIsSelectable);
    if (m_reselect.removeAll(record.PhotoID) > 0) item(row)->setSelected(true);
    return row;
}

void CAPhotoViewEx::holdSmallFolder()
{
    // Judged within the work's folder as it is now: a small folder that is a link out of the
    // work is not held, and its images are then judged one by one (and refused).
    m_smallFolder.reset();
    if (m_strFolder.isEmpty()) return;
    const CHeldFolder work(m_strFolder);
    m_smallFolder = std::make_shared<const CHeldFolder>(work, QStringLiteral("small"));
}

void CAPhotoViewEx::RefreshList(int force)
{
    StopThumbnailThread(0);
    m_fillTimer.stop();
    m_nFillPhase = 0;
    holdSmallFolder();
    QList<PhotoListRecord> fresh;
    const int rc = loadRecords(&fresh);
    if (rc != DAO_OK && rc != CPhotoListLoader::kChainBroken) fresh.clear();
    m_records = fresh;
    m_nNextRecord = 0;
    m_chainIds.clear();
    m_chainNext = 0;
    for (const PhotoListRecord& r : m_records) m_fileNames.insert(r.PhotoID, r.PhotoFileName);

    bool redrawOff = false;
    bool rebuild = force != 0;
    if (!rebuild && !m_rowIds.isEmpty()) {
        // Walk the old rows against the new photos: keep equal ones, delete rows whose photo
        // comes later or is gone, insert new photos. A change at the first row rebuilds.
        const QList<qint32> old = m_rowIds;
        qsizetype c = 0, i = 0;
        int j = 0;
        while (c < old.size()) {
            const qint32 e = old[c];
            int d;
            if (i >= m_records.size()) d = 255;
            else if (m_records[i].PhotoID == e) d = 0;
            else d = old.indexOf(m_records[i].PhotoID, c + 1) >= 0 ? 255 : 1;
            if (d != 0 && !redrawOff) {
                setUpdatesEnabled(false);
                redrawOff = true;
            }
            if (j == 0 && d != 0) {
                rebuild = true;
                break;
            }
            if (d == 255) {
                DeleteRow(j, true);
                m_rowIds.removeAt(j);
                ++c;
            } else if (d == 1) {
                const int row = FillPhotoItem(j, m_records[i]);
                if (row >= 0) {
                    m_rowIds.insert(row, m_records[i].PhotoID);
                    ++j;
                }
                ++i;
            } else {
                ++c;
                ++i;
                ++j;
            }
        }
        if (!rebuild) m_nNextRecord = int(i);
    } else {
        rebuild = true;
    }
    if (rebuild) {
        if (!redrawOff) {
            setUpdatesEnabled(false);
            redrawOff = true;
        }
        DeleteAllRows();
        m_rowIds.clear();
        m_nNextRecord = 0;
    }
    if (redrawOff) {
        Relayout();
        setUpdatesEnabled(true);
    }
    // A broken chain is reported once per folder shown, not again at every refresh.
    m_nFillPhase = 3;
    m_fillTimer.start(kFillInterval);
    StartThumbnailThread();
    WakeThumbnailThread(true);
}

int CAPhotoViewEx::FindRow(qint32 photoId) const
{
    const qsizetype at = m_rowIds.indexOf(photoId);
    if (at >= 0 && GetRowPhotoId(int(at)) == photoId) return int(at);
    for (int r = 0; r < count(); ++r)
        if (GetRowPhotoId(r) == photoId) return r;
    return -1;
}

// --- Worker ---

void CAPhotoViewEx::StartThumbnailThread() { m_worker->Start(); }

void CAPhotoViewEx::StopThumbnailThread(int mode)
{
    if (mode == 0) {
        // The fill step runs on this thread: stopping it is stopping its timer.
        m_fillTimer.stop();
        m_nFillPhase = 0;
    }
    m_worker->Stop(mode);
}

bool CAPhotoViewEx::screenAwaitsThumbnails() const
{
    if (!m_worker->IsRunning()) return false;
    const int n = count();
    for (int r = GetTopRow(); r < n && IsRowVisible(r, n); ++r)
        if (GetRowBitmap(r) == 0) return true;
    return false;
}

void CAPhotoViewEx::WakeThumbnailThread(bool on)
{
    if (!on) {
        m_worker->Wake(false);
        return;
    }
    if (!m_worker->IsRunning() || count() == 0) return;
    // The small folder held is looked at again (one status call a batch): one replaced since,
    // by a link out of the work among others, is judged again, so the list meets it as it is.
    if (!m_smallFolder || !m_smallFolder->IsOpen() || !m_smallFolder->IsStillAtItsName()) holdSmallFolder();
    QList<CThumbnailWorker::Job> jobs;
    const int n = count();
    for (int r = GetTopRow(); r < n && IsRowVisible(r, n); ++r) {
        if (GetRowBitmap(r) != 0) continue;
        const QString path = GetRowText(r, 3);
        if (path.isEmpty()) {
            SetRowBitmap(r, -1);
            continue;
        }
        jobs.append({r, GetRowPhotoId(r), path, m_smallFolder});
    }
    if (!jobs.isEmpty()) m_worker->SetJobs(jobs, CellSize());
}

void CAPhotoViewEx::onThumbnail(quint64 generation, int row, qint32 photoId, const QImage& image)
{
    if (generation != m_worker->Generation()) return;
    m_worker->Delivered(photoId);
    const int r = row >= 0 && row < count() && GetRowPhotoId(row) == photoId ? row : FindRow(photoId);
    if (r < 0 || GetRowBitmap(r) != 0) return;
    // A thumbnail made for another cell size (the size changed meanwhile) is made again.
    if (!image.isNull() && image.size() != CellSize()) return;
    if (image.isNull()) {
        SetRowBitmap(r, -1);
        noteUnreadSmallImage(photoId);
    } else {
        SetRowBitmap(r, 1, QPixmap::fromImage(image));
        if (!image.text(CThumbnailRenderer::AwaitingRoomKey()).isEmpty()) noteAwaitingRoom(photoId);
    }
    update(model()->index(r, 0));
    UnloadFarThumbnails(r);
}

void CAPhotoViewEx::resizeEvent(QResizeEvent* e)
{
    CListViewEx::resizeEvent(e);
    WakeThumbnailThread(true);
}

void CAPhotoViewEx::scrollContentsBy(int dx, int dy)
{
    CListViewEx::scrollContentsBy(dx, dy);
    WakeThumbnailThread(true);
}

void CAPhotoViewEx::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    CListViewEx::selectionChanged(selected, deselected);
    WakeThumbnailThread(true);
}

// --- Selection state ---

QString CAPhotoViewEx::SelectedIdText() const
{
    QString text;
    for (int r : SelectedRows()) text += QString::number(GetRowPhotoId(r)) + u',';
    return text;
}

qint32 CAPhotoViewEx::GetTreeFolder() const
{
    if (CmTreeCtrl* tree = treeCtrl(m_nPane))
        if (CTreeModeBase* h = tree->PaneHandler()) return h->SelectedFolderId();
    return m_doc ? m_doc->GetPaneFolder(m_nPane) : 0;
}

int CAPhotoViewEx::GetSelectionState(int state[6]) const
{
    for (int i = 0; i < 6; ++i) state[i] = 0;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty()) return 0;
    const int mode = GetTreeMode();
    if (mode != 4) {
        const bool trash = GetTreeFolder() == kListTrashFolder;
        state[0] = !trash;
        state[1] = trash;
    }
    for (int r : rows) {
        const QString code = GetRowText(r, 2);
        if (code.isEmpty() || code[0] != u'1') state[2] = 1;
        else state[3] = 1;
    }
    state[5] = rows.size() == 1;
    state[4] = CanJumpToAlbum();
    return state[5];
}

bool CAPhotoViewEx::CanJumpToAlbum() const
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1) return false;
    const QString code = GetRowText(rows.first(), 2);
    CAppContext* app = GetAppContext();
    return code.size() > 3 && code[3] == u'1' && app && app->GetViewMode() == 4;
}

// --- Messages ---

bool CAPhotoViewEx::event(QEvent* e)
{
    if (e->type() == PostedMessageEvent::eventType()) {
        auto* m = static_cast<PostedMessageEvent*>(e);
        qintptr result = 0;
        handleMessage(m->message(), m->wParam(), m->lParam(), &result);
        m->setResult(result);
        return true;
    }
    return CListViewEx::event(e);
}

void CAPhotoViewEx::handleMessage(unsigned message, qintptr wParam, qintptr lParam, qintptr* result)
{
    switch (message) {
    case UM_ALBUMPHOTOSCHANGED:
        if (lParam) onAlbumPhotosChanged(int(wParam), *reinterpret_cast<const QString*>(lParam));
        *result = 1;
        break;
    case UM_SETINCOMPLETEMARK: {
        const int row = FindRow(qint32(wParam));
        if (row >= 0) setCodeChar(row, 1, lParam ? u'1' : u'0');
        *result = 1;
        break;
    }
    case UM_SETSUBMITMARK: {
        const int row = FindRow(qint32(wParam));
        if (row >= 0) setCodeChar(row, 0, lParam ? u'1' : u'0');
        *result = 1;
        break;
    }
    case UM_PHOTOFLAGSCHANGED:
        onPhotoFlagsChanged(qint32(wParam));
        *result = 1;
        break;
    case UM_PHOTOEDITED:
        onPhotoEdited(qint32(wParam));
        *result = 1;
        break;
    default: break;
    }
}

void CAPhotoViewEx::setCodeChar(int row, int position, QChar value)
{
    QString code = GetRowText(row, 2);
    if (code.size() < 4) code = code.leftJustified(4, u'0');
    code[position] = value;
    SetRowText(row, 2, code);
    update(model()->index(row, 0));
}

void CAPhotoViewEx::onAlbumPhotosChanged(int kind, const QString& ids)
{
    bool refresh = false;
    const int mode = GetTreeMode();
    for (const QString& field : ids.split(u',')) {
        bool ok = false;
        const qint32 id = field.toInt(&ok);
        if (!ok) continue;
        const int row = FindRow(id);
        if (row < 0) continue;
        switch (kind) {
        case 1:
            setCodeChar(row, 3, u'1');
            refresh = true;
            onPhotoEdited(id);
            break;
        case 2: setCodeChar(row, 3, u'1'); refresh = true; break;
        case 3: setCodeChar(row, 3, u'0'); refresh = true; break;
        case 4: setCodeChar(row, 3, u'0'); break;
        case 5:
            setCodeChar(row, 3, u'1');
            onPhotoEdited(id);
            if (mode == 2) refresh = true;
            break;
        default: break;
        }
    }
    if (kind == 5) {
        refresh = true;
        if (CmTreeCtrl* tree = treeCtrl(m_nPane)) tree->RefreshPhotoCounts(mode);
    }
    if (refresh || kind == 2) RefreshList(0);
    if (kind == 2 || kind == 3)
        if (CmTreeCtrl* tree = treeCtrl(m_nPane)) tree->RefreshPhotoCounts(mode);
}

// The list's row of a shown photo and its record read anew; -1 when it is not shown or cannot
// be read.
int CAPhotoViewEx::readShownPhoto(qint32 photoId, PhotoRow* photo, PhotoRowTexts* texts)
{
    const int row = FindRow(photoId);
    if (row < 0 || m_strFolder.isEmpty()) return -1;
    CDaoDatabase* db = photoDatabase();
    if (!db) return -1;
    CPhotoDataBase photos;
    photos.SetFolder(m_strFolder);
    photos.AttachDatabase(db);
    return photos.ReadPhotoById(photoId, photo, texts) == DAO_OK ? row : -1;
}

void CAPhotoViewEx::onPhotoFlagsChanged(qint32 photoId)
{
    PhotoRow photo;
    const int row = readShownPhoto(photoId, &photo, nullptr);
    if (row < 0) return;
    QString code = GetRowText(row, 2).leftJustified(4, u'0');
    code[2] = photo.ExistReferencePic ? u'1' : u'0';
    // The flag is computed anew from the photo's items and the standard's settings (an edit may
    // have filled or emptied a necessary item); without the work photo store the stored flag
    // is shown as it is.
    int incompleteNow = photo.NecessaryItemInput == 0 ? 1 : 0;
    if (CAppContext* app = GetAppContext())
        if (CWorkPhotoStore* store = app->GetWorkPhotoStore()) store->RecheckPhotoNecessaryFlag(photoId, &incompleteNow);
    const QChar incomplete = incompleteNow ? u'1' : u'0';
    if (code[1] != incomplete) {
        code[1] = incomplete;
        if (m_doc) m_doc->RefreshTreePanes();
    }
    SetRowText(row, 2, code);
    update(model()->index(row, 0));
}

void CAPhotoViewEx::onPhotoEdited(qint32 photoId)
{
    PhotoRow photo;
    PhotoRowTexts texts;
    const int row = readShownPhoto(photoId, &photo, &texts);
    if (row < 0) return;
    qint32 folder = 0;
    switch (GetTreeMode()) {
    case 0: folder = photo.FolderIDAssort; break;
    case 1: folder = photo.FolderIDPosition; break;
    case 3: folder = photo.FolderIDCustom; break;
    default: folder = 0; break;
    }
    // The date and search lists take the edit as it comes.
    if ((GetTreeMode() == 0 || GetTreeMode() == 1 || GetTreeMode() == 3) && folder != m_nFolder) return;
    PhotoListRecord r;
    r.FileNameText = photo.FileNameText;
    r.Title = texts.Title;
    r.Location = texts.Location;
    r.ShootDate = texts.ShootDate;
    r.Explanation = texts.Explanation;
    const QString path = photo.ThumbnailFileName.isEmpty() ? QString() : m_strFolder + QStringLiteral("small/") + photo.ThumbnailFileName;
    SetRowText(row, 0, rowText(r));
    SetRowText(row, 3, path);
    const QImage image = CThumbnailRenderer::RenderThumbnail(path, CellSize().width(), CellSize().height(), m_smallFolder.get());
    SetRowBitmap(row, image.isNull() ? -1 : 1, image.isNull() ? QPixmap() : QPixmap::fromImage(image));
    update(model()->index(row, 0));
    WakeThumbnailThread(true);
}

// --- The other panes ---

CmTreeCtrl* CAPhotoViewEx::treeCtrl(int pane) const
{
    if (!m_doc) return nullptr;
    auto* view = qobject_cast<CATreeView*>(m_doc->GetTreeViewWindow(pane));
    return view ? view->Tree() : nullptr;
}

CDaoDatabase* CAPhotoViewEx::photoDatabase() const
{
    CDaoDatabasePool* pool = GetApplicationDatabasePool();
    return pool ? pool->GetDatabase(m_strFolder + QStringLiteral("Photo.mdb")) : nullptr;
}

CAPhotoViewEx* CAPhotoViewEx::otherList() const
{
    if (!m_doc || !twoTier()) return nullptr;
    return qobject_cast<CAPhotoViewEx*>(m_doc->GetPhotoListWindow(otherPane()));
}

bool CAPhotoViewEx::twoTier() const { return m_doc && m_doc->GetShownSortRows() == 2; }

void CAPhotoViewEx::selectTreeFolder(int pane, int mode, qint32 folder)
{
    if (!m_doc) return;
    if (QObject* tree = m_doc->GetTreeViewWindow(pane)) PostMessageTo(tree, UM_SELECTTREEFOLDER, mode, folder);
}

#include "moc_aphotoviewex.cpp"
