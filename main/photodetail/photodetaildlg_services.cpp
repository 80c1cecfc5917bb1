// The services the photo detail screen offers its panes: the undo log and folder, thumbnails and
// marks, the submit flag, small images, and the filing of a photo after its items changed.
#include "photodetaildlg.h"
#include "regularfile.h"
#include "picturesource.h"

#include "detailnavigators.h"
#include "imagecomments.h"
#include "lead.h"
#include "messagebox.h"
#include "photofiling.h"
#include "refdrawinglistctrl.h"
#include "thumbstripctrl.h"
#include "treenodelookup.h"
#include "treephotonavigator.h"
#include "vidavudoc.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSaveFile>
#include <cmath>

// --- Undo log ---

int CPhotoDetailDlg::AddUndoEntry(const PhotoUndoEntry& entry) { return m_history.AddEntry(entry); }

int CPhotoDetailDlg::BeginUndoGroup(quint32, int, const QString&) { return m_history.BeginGroup(); }

int CPhotoDetailDlg::EndUndoGroup(quint32 photo, int slot, const QString& text) { return m_history.EndGroup(photo, quint32(slot), text); }

void CPhotoDetailDlg::DiscardUndoEntry(bool whole)
{
    PhotoUndoEntry e;
    if (m_history.Count() == 0) return;
    m_history.PopEntry(e);
    while (whole && e.kind != PhotoUndoEntry::kGroupOpen && m_history.Count() > 0) m_history.PopEntry(e);
}

QString CPhotoDetailDlg::MakeUndoCopyName(const QString& name) const { return m_paths.MakeUndoName(name); }
int CPhotoDetailDlg::BackupToUndo(const QString& a, const QString& c, bool s) { return m_paths.SaveToUndo(a, c, s); }
int CPhotoDetailDlg::RestoreFromUndo(const QString& c, const QString& a, bool s)
{
    PreUpdateFile(a, s);
    return m_paths.RestoreFromUndo(c, a, s);
}
int CPhotoDetailDlg::DeleteUndoFile(const QString& c, bool s) { return m_paths.DeleteFromUndo(c, s); }
int CPhotoDetailDlg::DeleteAlbumFile(const QString& a, bool s)
{
    // A file whose saved state could not be kept stays: a discard could not bring it back.
    if (!PreUpdateFile(a, s)) return 0;
    return m_paths.DeleteFromAlbum(a, s);
}
bool CPhotoDetailDlg::IsFileUnchanged(const QString& c, const QString& a, bool s) const { return m_paths.IsUnchangedSinceUndo(c, a, s); }

int CPhotoDetailDlg::PreUpdateFile(const QString& albumFile, bool withSmall)
{
    CPhotoSaveAsideStore* store = m_doc ? m_doc->GetPhotoFileStore() : nullptr;
    if (!store || albumFile.isEmpty()) return 1;
    int result = store->PreUpdateFile(QDir(m_albumFolder).filePath(albumFile));
    // The store keeps "S_" names in the album's "small" folder.
    if (withSmall && !store->PreUpdateFile(CPhotoEditPaths::SmallImageName(albumFile))) result = 0;
    return result;
}

// --- Thumbnails and marks ---

namespace {
int rowOfPhoto(const CMarkListCtrl* list, quint32 photo)
{
    for (int r = 0; r < list->count(); ++r)
        if (list->RowPhotoId(r) == photo) return r;
    return -1;
}
}  // namespace

bool CPhotoDetailDlg::RefreshPhotoMarks(quint32 photo)
{
    if (!m_photoNav) return false;
    const int e = m_photoNav->FindEntry(photo);
    if (e < 0) return false;
    RefreshEntryFlags(*m_photoNav, m_albumFolder, e);
    const int row = rowOfPhoto(m_photoColumn, photo);
    if (row < 0) return false;
    setRowMarks(0, row);
    int image = row;
    if (m_sourceKind == kSourceTree && m_photoColumn->count() > VisibleCount()) {
        if (m_firstVisible < 0 || row < m_firstVisible || row >= m_firstVisible + VisibleCount()) {
            m_photoColumn->viewport()->update();
            return false;
        }
        image = row - m_firstVisible;
    }
    m_photoColumn->SetImage(image, RenderListThumbnail(m_photoNav->GetThumbnailPath(e)));
    m_photoColumn->SetRowImage(row, image);
    m_photoColumn->viewport()->update();
    return true;
}

void CPhotoDetailDlg::RefreshDrawingThumbnail(quint32 photo, int row)
{
    if (photo != m_currentPhoto || !m_drawingNav || row < 0 || row >= m_drawingStrip->count()) return;
    m_drawingStrip->SetImage(row, RenderListThumbnail(m_drawingNav->GetThumbnailPath(row)));
    m_drawingStrip->SetRowImage(row, row);
}

void CPhotoDetailDlg::RefreshImage(quint32 photo, bool mainImage)
{
    if (mainImage)
        RefreshPhotoMarks(photo);
    else
        RefreshDrawingThumbnail(photo, m_currentSlot - 2);
}

void CPhotoDetailDlg::RefreshAllDrawingThumbnails(quint32 photo)
{
    if (photo != m_currentPhoto || m_drawingStrip->count() == 0 || !m_drawingNav) return;
    const int selected = m_drawingStrip->SelectedRow();
    m_drawingNav->Load();
    fillList(1, 0, m_drawingNav->GetCount());
    renderThumbnails(1, 0, m_drawingNav->GetCount());
    if (selected >= 0 && selected < m_drawingStrip->count()) {
        const QSignalBlocker block(m_drawingStrip);
        m_drawingStrip->SelectRow(selected);
    }
}

void CPhotoDetailDlg::RefreshAllDrawingRows()
{
    for (int r = 0; r < m_drawingStrip->count(); ++r) setRowMarks(1, r);
}

void CPhotoDetailDlg::SetPhotoText(const QString& text, quint32 photo)
{
    const int row = rowOfPhoto(m_photoColumn, photo);
    if (QListWidgetItem* it = m_photoColumn->item(row)) it->setText(text);
}

void CPhotoDetailDlg::SetDrawingText(const QString& text, int slot)
{
    if (QListWidgetItem* it = m_drawingStrip->item(slot - 2)) it->setText(text);
}

QString CPhotoDetailDlg::GetPhotoFilePath(quint32 photo) const
{
    if (!m_photoNav) return {};
    const int e = m_photoNav->FindEntry(photo);
    return e < 0 ? QString() : m_photoNav->GetFilePath(e);
}

void CPhotoDetailDlg::SetSubmitFlag(quint32 photo, int flag, bool record)
{
    if (!m_photoNav) return;
    const int e = m_photoNav->FindEntry(photo);
    if (e < 0) return;
    const int submit = m_photoNav->IsStateZero(e) ? 1 : 0;
    if (submit == (flag ? 1 : 0)) return;
    if (record) AddUndoEntry({6, qint64(photo), 1, QStringLiteral("DELI=%1").arg(submit)});
    SetEntryDeliverFlag(*m_photoNav, m_albumFolder, e, flag ? 0 : 1);
    RefreshPhotoMarks(photo);
    if (photo == m_currentPhoto && m_drawingNav) {
        // The drawings carry their photo's submit state.
        for (int i = 0; i < m_drawingNav->GetCount(); ++i) {
            EntryFlags f;
            m_drawingNav->GetEntryFlags(i, &f);
            f.deliver = qint16(flag ? 0 : 1);
            m_drawingNav->SetEntryFlags(i, f);
        }
    }
    RefreshAllDrawingRows();
}

// --- Small images ---

namespace {
constexpr int kSmallMaxPixels = 160000;
constexpr int kSmallMaxSide = 400;

QSize smallSize(QSize s)
{
    if (s.width() <= 0 || s.height() <= 0) return s;
    double f = 1.0;
    if (qMax(s.width(), s.height()) > kSmallMaxSide) f = double(kSmallMaxSide) / qMax(s.width(), s.height());
    const double pixels = double(s.width()) * s.height() * f * f;
    if (pixels > kSmallMaxPixels) f *= std::sqrt(kSmallMaxPixels / pixels);
    return QSize(qMax(1, int(s.width() * f)), qMax(1, int(s.height() * f)));
}

bool saveSmall(const QImage& img, const QString& path)
{
    MakeWorkFolder(QFileInfo(path).absolutePath());
    CWholeFileSave out(path);
    if (!out.open(QIODevice::WriteOnly)) return false;
    if (!img.save(&out, "JPEG", 90)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
}  // namespace

int CPhotoDetailDlg::MakeSmallImage(const QString& albumFile, int intensity, int contrast, int gamma)
{
    const QString path = QDir(m_albumFolder).filePath(albumFile);
    CPictureSource source(path);
    if (!source.IsReadable()) return 0;
    QImageReader& reader = source.Reader();
    reader.setAutoTransform(true);
    const QSize target = smallSize(reader.size());
    if (!target.isValid()) return 0;
    reader.setScaledSize(target);
    QImage img;
    if (!ReadWholePicture(reader, &img)) return 0;
    img = img.convertToFormat(QImage::Format_RGB32);
    // The view's own adjustment (brightness and contrast in tenths of a percent, gamma in
    // hundredths), so that the small image looks like the photo the preview shows.
    if (intensity || contrast || (gamma > 0 && gamma != 100)) {
        uchar lut[256];
        for (int v = 0; v < 256; ++v) lut[v] = uchar(CLead::AdjustedValue(v, intensity, contrast, gamma));
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) line[x] = qRgb(lut[qRed(line[x])], lut[qGreen(line[x])], lut[qBlue(line[x])]);
        }
    }
    PreUpdateFile(CPhotoEditPaths::SmallImageName(albumFile));
    return saveSmall(img, QDir(m_albumFolder).filePath(QStringLiteral("small/") + CPhotoEditPaths::SmallImageName(albumFile))) ? 1 : 0;
}

int CPhotoDetailDlg::RenderToSmallImage(int, const QString& albumFile)
{
    // A file that is no picture: its name on a plain card.
    QImage img(kSmallMaxSide, kSmallMaxSide * 3 / 4, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setPen(Qt::darkGray);
    p.drawRect(0, 0, img.width() - 1, img.height() - 1);
    p.drawText(img.rect(), Qt::AlignCenter | Qt::TextWordWrap, QFileInfo(albumFile).fileName());
    p.end();
    PreUpdateFile(CPhotoEditPaths::SmallImageName(albumFile));
    return saveSmall(img, QDir(m_albumFolder).filePath(QStringLiteral("small/") + CPhotoEditPaths::SmallImageName(albumFile))) ? 1 : 0;
}

void CPhotoDetailDlg::CopyImageComments(const QString& file) { ::CopyImageComments(file); }
void CPhotoDetailDlg::ClearImageComments() { ::ClearImageComments(); }

// --- Filing ---

bool CPhotoDetailDlg::IsFolderShown(int treeMode, bool keep)
{
    CCategoryPhotoNavigator* tree = treeNav();
    if (!tree || m_treeMode != treeMode) return false;
    if (!keep) tree->BuildFolderList();
    return true;
}

bool CPhotoDetailDlg::FileCategory(quint32 photo, const QStringList& levelNames, QStringList* folderNumbers, int* flag)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    qint32 numbers[5] = {0, 0, 0, 0, 0};
    qint32 folder = -1;
    QStringList names;
    for (const QString& n : levelNames)
        if (!n.isEmpty() && names.size() < 5) names << n;
    if (!names.isEmpty()) {
        QList<qint32> found;
        if (FindCategoryFolderPath(m_albumFolder, names, &found)) {
            for (int i = 0; i < found.size() && i < 5; ++i) numbers[i] = found[i];
        } else {
            QString levels[5];
            for (int i = 0; i < names.size(); ++i) levels[i] = names[i];
            CTreeNodeLookup lookup(1, m_albumFolder);
            qint32 added = 0;
            const int found = lookup.FindCategoryNode(levels, numbers, &added);
            if (flag) *flag = added;
            // Levels resolved before the failure would file the photo one level too high.
            if (found != 1) {
                MessageBoxEx(QStringLiteral("データベース更新処理に失敗しました(FindCategoryNode)"), MB_OK, QString(), this);
                return false;
            }
        }
        for (int i = 4; i >= 0; --i)
            if (numbers[i] > 0) {
                folder = numbers[i];
                break;
            }
    }
    MovePhotoToAssortFolder(m_albumFolder, qint32(photo), folder);
    if (folderNumbers) {
        folderNumbers->clear();
        for (qint32 n : numbers) *folderNumbers << QString::number(n);
    }
    return true;
}

bool CPhotoDetailDlg::FilePoint(quint32 photo, const QString& locationName, qint32* pointId, int* flag)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    qint32 id = -1;
    if (!locationName.isEmpty() && !FindPointFolder(m_albumFolder, locationName, &id)) {
        CTreeNodeLookup lookup(1, m_albumFolder);
        qint32 added = 0;
        if (!lookup.FindPhotoPoint(locationName, &id, &added)) id = -1;
        if (flag) *flag = added;
    }
    SetPhotoPositionFolder(m_albumFolder, qint32(photo), id);
    if (pointId) *pointId = id;
    return true;
}

bool CPhotoDetailDlg::FileDate(quint32 photo, const PhotoDateRecord& date, int* flag)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    // A photo without a date has no day to add: it only goes back into the date tree.
    const bool noDate = date.year == 0 && date.month == 0 && date.day == 0;
    const bool existed = noDate || AddPhotoDate(m_albumFolder, date);
    if (flag) *flag = existed ? 1 : 0;
    SetPhotoDateFolder(m_albumFolder, qint32(photo), date);
    return true;
}

bool CPhotoDetailDlg::ReportDateFiling(quint32 photo, qint32 dateKey, bool newFolder)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    if (m_doc) m_doc->NotifyDateFiling(qint32(photo), dateKey, newFolder ? 0 : 1);
    return m_sourceKind == kSourceTree && m_treeMode == 2;
}

bool CPhotoDetailDlg::ReportPointFiling(quint32 photo, qint32 pointId, bool newFolder)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    if (m_doc) m_doc->NotifyPointFiling(qint32(photo), pointId, newFolder ? 0 : 1);
    return m_sourceKind == kSourceTree && m_treeMode == 1;
}

bool CPhotoDetailDlg::ReportCategoryFiling(quint32 photo, const QStringList& folderNumbers, bool newFolder)
{
    if (IsPhotoInTrash(m_albumFolder, qint32(photo))) return false;
    QList<qint32> path;
    for (const QString& n : folderNumbers) path << n.toInt();
    if (m_doc) m_doc->NotifyCategoryFiling(qint32(photo), path, newFolder ? 0 : 1);
    return m_sourceKind == kSourceTree && m_treeMode == 0;
}

bool CPhotoDetailDlg::GetFolderKey(quint32 photo, QString* text) const
{
    if (!text) return false;
    *text = QStringLiteral("FOLDER=%1").arg(GetPhotoAssortFolder(m_albumFolder, qint32(photo)));
    return true;
}

bool CPhotoDetailDlg::GetNextIdKey(quint32 photo, QString* text) const
{
    if (!text) return false;
    qint32 next = -1;
    if (!ReadNextPhotoId(m_albumFolder, photo, &next)) next = -1;
    *text = QStringLiteral("NEXT_ID=%1").arg(next);
    return true;
}

int CPhotoDetailDlg::AddFolderMoveEntry(const PhotoUndoEntry& entry)
{
    if (m_sourceKind != kSourceTree || entry.text.isEmpty()) return 0;
    const int n = AddUndoEntry(entry);
    if (m_treeMode == 0)
        if (CCategoryPhotoNavigator* tree = treeNav()) tree->BuildFolderList();
    return n;
}

void CPhotoDetailDlg::NotifyPhotoEdited(quint32 photo)
{
    if (m_doc) m_doc->NotifyPhotoEdited(qint32(photo));
}

void CPhotoDetailDlg::NotifySubmitMark(quint32 photo, int flag)
{
    if (m_doc) m_doc->NotifySubmitMark(qint32(photo), flag);
}

void CPhotoDetailDlg::NotifyReferenceFlag(quint32 photo)
{
    if (m_doc) m_doc->SendToPhotoLists(qint32(photo));
}
