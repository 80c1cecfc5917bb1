/*
 * Links a saved album and its input data into the open album. Run checks folders and disk space,
 * converts data of the older form in a temporary copy, then opens the source album, reads the work
 * information and pastes the frames one by one. For each pasted frame the picture files are put in
 * order first and the photo information is read afterwards. Problems with single values or
 * pictures are collected in one findings list shown at the end, while a failed copy or paste of a
 * frame stops the run. m_cancelled stands for refusal, failure and user cancel alike and turns the
 * result into 0.
 */
#include "datalinkimporter.h"

#include "albumpagestore.h"
#include "checkresultlist.h"
#include "daoresult.h"
#include "datalinkcommon.h"
#include "filepath.h"
#include "fileutils.h"
#include "layoutcache.h"
#include "messagebox.h"
#include "pictureinfo.h"
#include "programfolder.h"
#include "progressdlg.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryDir>

CDataLinkImporter::CDataLinkImporter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent)
    : CInputDataLinkReader(doc, store),
      m_parent(parent),
      m_sourcePages(std::make_unique<CAlbumPageStore>(&m_source)),
      m_sourceLayouts(std::make_unique<CLayoutCache>(&m_source)),
      m_findings(std::make_unique<CCheckResultList>())
{
    // The source gets its own page store, layout cache and page index, connected to each other
    // here, so reading it does not touch those of the open document.
    m_sourceIndex.Attach(m_sourceLayouts.get(), m_sourcePages.get());
    m_sourcePages->SetLayoutCache(m_sourceLayouts.get());
    m_sourcePages->SetPageIndex(&m_sourceIndex);
    showFindings = [this](CCheckResultList& list) { datalink::ShowFindings(list, m_parent); };
}

CDataLinkImporter::~CDataLinkImporter()
{
    // Tables and pages are closed before the database they were opened from. Run closes them in
    // the same order, so after a run these calls are made a second time.
    m_sourceLayouts->CloseTables();
    m_sourcePages->Close(1);
    m_source.CloseAlbum(false);
}

// The progress window exists only during Run, while OpenSourceAlbum and LinkPhotos can also be
// called directly; without it nothing counts as cancelled.
bool CDataLinkImporter::cancelPressed() { return m_progress && m_progress->CheckCancelButton() != 0; }

void CDataLinkImporter::step()
{
    if (m_progress) m_progress->StepIt();
}

int CDataLinkImporter::Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion)
{
    m_pasted.clear();
    QString source = sourceFolder.text();
    const QString target = targetFolder.text();
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isDir() || !QFileInfo(target).isDir() || !m_doc || !m_store)
        return 0;
    // The file "Velmora.pex" alone decides the form: a source without it is treated as older data
    // and must be converted.
    const bool olderForm = !QFileInfo(QDir(source).filePath(QStringLiteral("Velmora.pex"))).isFile();
    // Data of the older form is converted in a copy beside the album, which needs room of its own.
    const qint64 size = GetAllocatedSize(sourceFolder);
    // Room for one and a half times the source is required, plus one more source size for the
    // conversion copy: 200 MB of data needs 300 MB, or 500 MB in the older form. Multiplying
    // before dividing keeps the half in integer arithmetic.
    if (GetUsableFreeSpace(targetFolder, size * 3 / 2 + (olderForm ? size : 0), true) <= 0) return 0;
    // Declared outside the block because the temporary folder is deleted with this object and must
    // last until the source album has been closed.
    std::unique_ptr<QTemporaryDir> converted;
    if (olderForm) {
        // The user's data stays as it was, also when the conversion fails half way.
        auto refuse = [this](const QString& what) {
            MessageBoxEx(what + QStringLiteral("\n処理を中断します"), MB_OK | MB_ICONERROR, {}, m_parent);
            return 0;
        };
        if (!convertOldAlbum) return refuse(QStringLiteral("データリンク元のデータを変換できませんでした。"));
        converted = std::make_unique<QTemporaryDir>(QDir(target).filePath(QStringLiteral("DataLinkConversion-XXXXXX")));
        const QString copy = converted->path() + QStringLiteral("/Velmora");
        if (!converted->isValid() || !QDir().mkpath(copy) ||
            !datalink::CopyFolderContents(QDir(source).filePath(QStringLiteral("Velmora")), copy))
            return refuse(QStringLiteral("データリンク元のデータを変換用にコピーできませんでした。"));
        if (convertOldAlbum(converted->path(), QStringLiteral("Velmora")) != 1)
            return refuse(QStringLiteral("データリンク元のデータを変換できませんでした。"));
        // From here on the converted copy is the source, and the code below treats both forms
        // alike.
        source = converted->path();
    }

    m_progress = datalink::MakeProgress(conversion, m_parent);
    const QString s = QDir(source).filePath(QStringLiteral("Velmora"));
    int r = 0;
    QString refusal;
    // A photo database in the source folder marks data of the wrong kind. A source without
    // "InputData.xml" is not refused; its frames are still linked.
    if (QFileInfo(QDir(s).filePath(QStringLiteral("Photo.mdb"))).exists()) {
        refusal = QStringLiteral("土木ペルシモのデータではありません。\n処理を中断します");
    } else if (QFileInfo::exists(QDir(s).filePath(QStringLiteral("InputData.xml")))) {
        refusal = datalink::LoadAndCheck(*this, QDir(s).filePath(QStringLiteral("InputData.xml")), s);
    }
    if (!refusal.isEmpty()) {
        MessageBoxEx(refusal, MB_OK, {}, m_parent);
        // A refusal is handled as a cancel, so the last message does not report success and the
        // result is 0.
        m_cancelled = 1;
    } else {
        step();
        // The reader's value checks and LinkFrameFiles add to the same list, so the user gets one
        // dialog for the run.
        SetCheckList(m_findings.get());
        r = OpenSourceAlbum(s);
        if (r != 1) m_cancelled = 1;
        if (cancelPressed()) m_cancelled = 1;
        if (!m_cancelled) {
            if (m_progress) {
                m_progress->SetPos(0);
                // Seven positions cover the steps of the work information walks and the first step
                // of LinkPhotos, which then sets its own range.
                m_progress->SetRange(0, 7);
                m_progress->SetMessage(QStringLiteral("工事情報データリンク中・・・"));
            }
            r = LinkWorkInformationWalks([this] { step(); });
        }
        if (cancelPressed()) m_cancelled = 1;
        if (!m_cancelled && r == 1) {
            r = LinkPhotos(s);
            if (r == 0) m_cancelled = 1;
            // Set only after LinkPhotos, which still needs the old flag to decide whether the new
            // album's empty page is deleted.
            if (!m_doc->IsAlbumCreated()) m_doc->SetAlbumCreated(r == 1);
            // Also set after a failure or cancel, because frames pasted before it stay in the
            // album.
            m_doc->SetModifiedFlag(true);
        }
        if (m_findings->GetCount() > 0 && showFindings) showFindings(*m_findings);
        CloseXml();
        m_sourceLayouts->CloseTables();
        m_sourcePages->Close(1);
        m_source.CloseAlbum(false);
    }
    datalink::ShowLastMessage(conversion, m_cancelled, m_parent);
    m_progress.reset();
    return m_cancelled ? 0 : r;
}

int CDataLinkImporter::OpenSourceAlbum(const QString& s)
{
    QString file;
    // The extensions are tried in this order, and within one extension the files by name. With
    // "A00.pha", "A01.pha" and "A00.pho" the choice is "A00.pha": "A01" does not end in "00", and
    // pho is looked at only when pha gave nothing.
    for (const char* ext : {"ZAZOREDOZI", "pha", "pho"}) {
        for (const QString& f : QDir(s).entryList({QStringLiteral("*.") + QLatin1String(ext)}, QDir::Files, QDir::Name)) {
            if (QFileInfo(f).completeBaseName().endsWith(QStringLiteral("00"))) {
                file = f;
                break;
            }
        }
        if (!file.isEmpty()) break;
    }
    if (file.isEmpty()) {
        MessageBoxEx(QStringLiteral("データリンク元のアルバムDBが存在していません！"), MB_OK, {}, m_parent);
        return 0;
    }
    m_albumTitle = QFileInfo(file).completeBaseName();
    step();
    const QString program = ProgramFolder();
    m_source.SetUserFolder(WritableProgramSubfolder(QStringLiteral("User")));
    m_source.SetTemplateFolder(program + QStringLiteral("/Template"));
    // The album must be open before its pages and layout tables. What was opened before a failure
    // is closed at the end of Run.
    if (!m_source.OpenAlbum(s, file, 0) || m_sourcePages->Open(1) != 1 || m_sourceLayouts->OpenTables() != 1) {
        MessageBoxEx(QStringLiteral("アルバムのオープンに失敗しました。"), MB_OK | MB_ICONERROR, {}, m_parent);
        return 0;
    }
    step();
    return 1;
}

int CDataLinkImporter::LinkPhotos(const QString& s)
{
    CAlbumPageStore* own = m_doc->GetPageStore();
    step();
    const int m = own->GetItemCount();
    // The frame behind which the next paste goes. It moves to each pasted frame in turn, which
    // keeps the source order: behind a last frame X, the source frames A and B give X, A, B.
    qint32 last = own->GetItem(m - 1);
    const int n = m_sourcePages->GetItemCount();
    if (m_progress) {
        m_progress->SetPos(0);
        m_progress->SetRange(0, n);
        m_progress->SetMessage(QStringLiteral("写真情報データリンク中・・・"));
    }
    int r = 1;
    bool failed = false;
    for (int i = 0; i < n; ++i) {
        if (cancelPressed()) {
            m_cancelled = 1;
            break;
        }
        const qint32 frame = m_sourcePages->GetItem(i);
        QMimeData data;
        // One frame travels at a time in a QMimeData object, so a cancel or failure leaves
        // complete frames behind.
        if (m_sourcePages->CopyFramesForTransfer({frame}, s, m_albumTitle, &data) != 1) {
            MessageBoxEx(QStringLiteral("フレームコピーに失敗しました。"), MB_OK, {}, m_parent);
            failed = true;
            break;
        }
        int overlap = 0;
        if (own->PasteTransferFrames(last, overlap, 1, &data, 0, s) != 1) {
            MessageBoxEx(QStringLiteral("フレーム貼り付けに失敗しました。"), MB_OK, {}, m_parent);
            failed = true;
            break;
        }
        // The paste put the new frame directly behind last, so the next item is the pasted one.
        last = own->GetNextItem(last);
        m_pasted << last;
        // The result is not needed here: what went wrong is already in the findings, and the frame
        // keeps its place in the album.
        LinkFrameFiles(last, frame);
        QString idText;
        m_sourcePages->GetXmlIdText(i, idText, 1);
        if (idText.isEmpty()) idText = QStringLiteral("0");
        qint32 photoId = 0;
        own->GetXmlId(last, photoId);
        // A frame without a photo has no id above 0 and gets no photo information.
        if (photoId > 0) r = LinkPhotoInformation(photoId, idText);
        step();
    }
    if (failed) return 0;
    // A cancel also comes through here, so the frames pasted before it are paginated and shown in
    // the trees.
    own->Reload();
    if (CAlbumPageIndex* index = m_doc->GetPageIndex()) {
        index->Paginate(1, 1);
        // A new album loses the empty page it was made with.
        if (!m_doc->IsAlbumCreated() && m > 0 && index->GetPageCount() > 1) index->DeletePage(1);
    }
    datalink::RebuildTrees(m_doc);
    return r;
}

namespace {
// A path as the older product recorded it (its own separators): folder and file name.
QPair<QString, QString> splitRecordedPath(const QString& path)
{
    // Both separators are accepted: "D:\work\P1.jpg" gives "D:\work" and "P1.jpg". Without a
    // separator cut is -1, so the folder is empty and the whole text is the name.
    const int cut = int(qMax(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\')));
    return {cut < 0 ? QString() : path.left(cut), path.mid(cut + 1)};
}
}  // namespace

int CDataLinkImporter::LinkFrameFiles(qint32 item, qint32 sourceItem)
{
    CAlbumPageStore* own = m_doc->GetPageStore();
    QString id;
    own->GetXmlIdText(item, id);
    if (id.toInt() <= 0) return 1;
    // The frame's picture slots: a layout of several frames a page still holds one picture in each.
    const int pictures = own->GetItemPictureCount(item);
    int result = 1;
    auto report = [&](const QString& message) {
        result = 0;
        if (!m_findings) return;
        CheckResultRow row;
        row.Place = QStringLiteral("写真情報");
        row.Content = message;
        row.PhotoId = id;
        m_findings->AddRow(row);
    };
    // The paste names further pictures in the frame only: the photo records them as its
    // reference figures, in slot order, so that they can be exchanged with it.
    for (int k = 2; k <= pictures; ++k) {
        // A picture that already has a row in the photo database needs no registration.
        PictureInfo info{id, k};
        if (m_store->ReadPictureInfo(&info) == DAO_OK) continue;
        QString file;
        own->GetPictureFile(item, k, file);
        // Picture k is reference figure k-1. For the third picture one figure must exist already
        // and the new one must get number 2. Any other count would shift the later pictures, so
        // the loop ends and the exchange below is skipped.
        if (m_store->CountReferenceFigures(id) != k - 2 || m_store->AddReferenceFigure(id, file) != k - 1) {
            report(QStringLiteral("写真%1を参考図として登録できませんでした。").arg(k));
            break;
        }
    }
    bool exchanged = false;
    if (pictures > 1 && result) {
        // The older product keeps a frame's photo as its second picture. A failed exchange
        // leaves rows and files as they were.
        const int rc = m_store->RenamePhotoFiles(CFilePath(), CFilePath(), id.toInt(), id.toInt(), 1, 2, 0, 1);
        // Both 1 and 0 count as a completed exchange; any other result is reported.
        exchanged = rc == 1 || rc == 0;
        if (!exchanged) report(QStringLiteral("フレームの写真1と写真2を入れ替えられませんでした。"));
        // The frame takes the file names from the photo's rows again, so the two agree whether or
        // not the exchange took place.
        for (int k = 1; k <= 2; ++k) {
            PictureInfo info{id, k};
            if (m_store->ReadPictureInfo(&info) == DAO_OK) own->SetPictureFile(item, k, info.File);
        }
    }
    for (int k = 1; k <= pictures; ++k) {
        // After an exchange the original file must come from the other slot: picture 1 reads
        // source slot 2, picture 2 reads slot 1, and picture 3 stays with slot 3.
        const int s = !exchanged ? k : k == 1 ? 2 : k == 2 ? 1 : k;
        QString original;
        m_sourcePages->GetPictureExFile(sourceItem, s, original);
        if (!own->SetPictureExFile(item, k, original) && !original.isEmpty())
            report(QStringLiteral("写真%1の元ファイルを記録できませんでした。").arg(k));
        PictureInfo info{id, k};
        if (m_store->ReadPictureInfo(&info) != DAO_OK) continue;
        const auto [folder, name] = splitRecordedPath(original);
        info.MasterPath = folder;
        info.MasterName = name;
        // Only an empty title is filled, with the original file's name without its extension:
        // "P1.jpg" gives "P1".
        if (info.Title.isEmpty()) info.Title = QFileInfo(name).completeBaseName();
        if (m_store->WritePictureInfo(info) != DAO_OK) report(QStringLiteral("写真%1の元ファイルを記録できませんでした。").arg(k));
    }
    return result;
}
