/*
 * Takes the XML data of an old album into the open one in a single pass: Run checks folders and
 * disk space, loads the XML, then links the work information and after it the photos one by one.
 * The inherited reader does the reading and storing, while the code here decides order, stopping
 * and messages. A cancel or a failed photo link is recorded in m_cancelled, which makes Run return
 * 0.
 */
#include "xmldatalinkimporter.h"

#include "checkresultlist.h"
#include "datacheckresultdlg.h"
#include "datalinkcommon.h"
#include "filepath.h"
#include "fileutils.h"
#include "messagebox.h"
#include "progressdlg.h"
#include "vidavudoc.h"
#include "workphotostore.h"

#include <QDir>
#include <QFileInfo>

CXmlDataLinkImporter::CXmlDataLinkImporter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent)
    : CInputDataLinkReader(doc, store), m_parent(parent), m_findings(std::make_unique<CCheckResultList>())
{
    showFindings = [this](CCheckResultList& list) { datalink::ShowFindings(list, m_parent); };
}

CXmlDataLinkImporter::~CXmlDataLinkImporter() = default;

bool CXmlDataLinkImporter::cancelPressed() { return m_progress && m_progress->CheckCancelButton() != 0; }

void CXmlDataLinkImporter::step()
{
    if (m_progress) m_progress->StepIt();
}

int CXmlDataLinkImporter::Run(const CFilePath& sourceFolder, const CFilePath& targetFolder, int conversion)
{
    m_linked.clear();
    const QString source = sourceFolder.text(), target = targetFolder.text();
    if (source.isEmpty() || target.isEmpty() || !QFileInfo(source).isDir() || !QFileInfo(target).isDir()) return 0;
    // Asks for one and a half times the source's allocated size. Multiplying first matters: 100
    // gives 150, whereas 3 / 2 on its own is 1 in integer arithmetic. Returns up to here come
    // before the progress dialog exists and skip the closing message.
    if (GetUsableFreeSpace(targetFolder, GetAllocatedSize(sourceFolder) * 3 / 2, true) <= 0) return 0;

    m_progress = datalink::MakeProgress(conversion, m_parent);
    const QString s = QDir(source).filePath(QStringLiteral("Quistal"));
    const QString t = QDir(target).filePath(QStringLiteral("Velmora"));
    int r = 1;
    QString refusal;
    if (!QFileInfo(QDir(s).filePath(QStringLiteral("VivedIvu.mdb"))).isFile()) {
        refusal = QStringLiteral("ペルシモXMLのデータではありません。\n処理を中断します");
    } else {
        refusal = datalink::LoadAndCheck(*this, QDir(s).filePath(QStringLiteral("pht.xml")), s);
    }
    if (!refusal.isEmpty()) {
        MessageBoxEx(refusal, MB_OK, {}, m_parent);
        m_cancelled = 1;
    } else {
        step();
        SetCheckList(m_findings.get());
        if (cancelPressed()) m_cancelled = 1;
        if (!m_cancelled) r = LinkWorkInformation();
        if (cancelPressed()) m_cancelled = 1;
        if (!m_cancelled && r == 1) {
            r = LinkXmlPhotos(s, t);
            if (r == 0) m_cancelled = 1;
        }
        // Reached after a cancel or a failure too, so what was found until then is still shown,
        // ahead of the closing message.
        if (m_findings->GetCount() > 0 && showFindings) showFindings(*m_findings);
        CloseXml();
    }
    datalink::ShowLastMessage(conversion, m_cancelled, m_parent);
    m_progress.reset();
    // A cancel outweighs r: a photo loop broken off by the user can still return 1.
    return m_cancelled ? 0 : r;
}

int CXmlDataLinkImporter::LinkWorkInformation()
{
    if (m_progress) {
        m_progress->SetPos(0);
        m_progress->SetRange(0, 7);
        m_progress->SetMessage(QStringLiteral("工事情報データリンク中・・・"));
    }
    return LinkWorkInformationWalks([this] { step(); });
}

int CXmlDataLinkImporter::LinkXmlPhotos(const QString& sourceDataFolder, const QString& targetDataFolder)
{
    step();
    const int n = GetFileCount();
    if (m_progress) {
        m_progress->SetPos(0);
        m_progress->SetRange(0, n);
        m_progress->SetMessage(QStringLiteral("写真情報データリンク中・・・"));
    }
    int r = 1;
    for (int k = 1; k <= n; ++k) {
        // Asked before the row is created, so a cancel falls between photos: pressed ahead of the
        // third, it leaves two linked, and the break still reaches the tree rebuild.
        if (cancelPressed()) {
            m_cancelled = 1;
            break;
        }
        const QString fileId = GetFileId(k);
        // The row comes first because its id is needed by both the file copy and the information
        // link.
        const QString id = m_store->CreatePhotoRow(QString());
        const qint32 photoId = id.toInt();
        if (photoId <= 0) {
            MessageBoxEx(QStringLiteral("写真の登録に失敗しました。"), MB_OK | MB_ICONERROR, {}, m_parent);
            return 0;
        }
        m_linked << photoId;
        QString failure;
        const int failed = CopyPhotoFiles(targetDataFolder, sourceDataFolder, id, fileId, &failure);
        // Its information still comes in; without its file the tree step keeps it hidden.
        r = LinkPhotoInformation(photoId, fileId);
        if (failed > 0) {
            // A photo without its picture is not taken over: the link stops here and says why,
            // once (a full disk with its folder), and the rest is not tried.
            if (failure.isEmpty()) failure = QStringLiteral("写真ファイルをコピーできませんでした。");
            MessageBoxEx(failure + QStringLiteral("\n処理を中断します"), MB_OK | MB_ICONERROR, {}, m_parent);
            // Photos linked before the failure keep their rows, so the trees are rebuilt on this
            // exit as well.
            datalink::RebuildTrees(m_doc);
            return 0;
        }
        step();
    }
    datalink::RebuildTrees(m_doc);
    return r;
}
