/*
 * Offers the catalogue's standards as a tree of three levels and applies the chosen one to the
 * document. DoModal fills the tree through InitDialog and shows the window only if that worked;
 * OnSelect then compares the picked id with m_chosenId, asks for confirmation where a standard was
 * already set, and calls ApplyStandard. ApplyStandard reads the catalogue again by id instead of
 * using the tree, so it also works without a window. The document's id is set last, after its
 * folders and formats.
 */
#include "standardselectdlg.h"

#include "daorecordsetex.h"
#include "messagebox.h"
#include "programfolder.h"
#include "standarddocument.h"
#include "standardlisttable.h"
#include "waitcursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The closing slash is needed: the table appends its file name directly to this folder.
QString catalogueFolder() { return ProgramFolder() + QStringLiteral("/XML/Tree/Template/"); }

// The six pictures of the tree: a closed red book (the maker's standard), a closed blue book (a
// user's), an open white book for either when selected, and a closed and an open folder.
QPixmap treePicture(int index)
{
    QPixmap pm(16, 16);
    // A new QPixmap has undefined contents, so it is cleared before anything is drawn around the
    // edges.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    switch (index) {
    case 0:
    case 2: {
        const QColor cover = index == 0 ? QColor(200, 0, 0) : QColor(0, 0, 200);
        p.fillRect(QRect(3, 1, 10, 14), cover);
        p.fillRect(QRect(3, 1, 2, 14), cover.darker(160));
        p.fillRect(QRect(12, 2, 1, 12), Qt::white);
        break;
    }
    case 1:
    case 3:
        p.setPen(QColor(80, 80, 80));
        p.setBrush(Qt::white);
        p.drawRect(QRect(1, 3, 6, 10));
        p.drawRect(QRect(8, 3, 6, 10));
        break;
    case 4:
    case 5:
        p.setPen(QColor(150, 110, 0));
        p.setBrush(QColor(240, 200, 60));
        p.drawRect(QRect(1, 4, 13, 10));
        p.drawRect(QRect(1, 2, 5, 2));
        // The open folder is the closed one with a lighter front flap drawn over it.
        if (index == 5) {
            p.setBrush(QColor(255, 230, 130));
            p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
        }
        break;
    }
    return pm;
}

// The view picks the Selected pixmap by itself for a selected item, so no code has to swap
// pictures when the selection moves.
QIcon treeIcon(int normal, int selected)
{
    QIcon icon;
    icon.addPixmap(treePicture(normal), QIcon::Normal);
    icon.addPixmap(treePicture(selected), QIcon::Selected);
    return icon;
}

// Unlike QString::trimmed this keeps leading blanks: " ab  " becomes " ab".
QString trimmedEnd(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

}  // namespace

// Builds the widgets but reads no catalogue; the tree stays empty and the labels show 未選択 until
// InitDialog runs. Without a document the current id counts as 0, no standard chosen.
CStandardSelectDlg::CStandardSelectDlg(CStandardDocument* document, QWidget* parent)
    : QDialog(parent), m_document(document), m_select(new QPushButton(QStringLiteral("選択"), this)),
      m_tree(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("基準の選択"));
    m_chosenId = m_document ? m_document->GetStandardId() : 0;

    m_tree->setObjectName(QStringLiteral("tree1246"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(true);
    m_tree->setIconSize(QSize(16, 16));
    m_tree->setMinimumSize(360, 260);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { onSelectionChanged(); });

    auto* grid = new QGridLayout;
    const QString heads[3] = {QStringLiteral("発行元"), QStringLiteral("基準名称"), QStringLiteral("発行年度")};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(heads[i], this), i, 0);
        m_current[i] = new QLabel(QStringLiteral("未選択"), this);
        m_current[i]->setObjectName(QStringLiteral("label%1").arg(1263 + i));
        m_current[i]->setFrameShape(QFrame::StyledPanel);
        grid->addWidget(m_current[i], i, 1);
    }
    grid->setColumnStretch(1, 1);

    m_select->setObjectName(QStringLiteral("button1244"));
    m_select->setDefault(true);
    connect(m_select, &QPushButton::clicked, this, &CStandardSelectDlg::OnSelect);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cancel->setObjectName(QStringLiteral("button1243"));
    connect(cancel, &QPushButton::clicked, this, &CStandardSelectDlg::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_select);
    buttons->addWidget(cancel);

    auto* all = new QVBoxLayout(this);
    all->addWidget(new QLabel(QStringLiteral("現在の基準"), this));
    all->addLayout(grid);
    all->addWidget(m_tree, 1);
    all->addLayout(buttons);
    resize(440, 440);
}

CStandardSelectDlg::~CStandardSelectDlg() = default;

// Example: class A, publisher B, name C, year 2008 and MakeFormat 0 give
// XML/MakerFolder/A/B/C/2008 and XML/MakerDB/A/B/C/2008 under the program folder; any other
// MakeFormat gives UserFolder and UserDB. All names are tested before an output is written, and a
// null output pointer is skipped.
bool CStandardSelectDlg::StandardFolders(const StandardRecord& r, QString* xmlFolder, QString* dbFolder)
{
    // Each name is one folder level under the base: a name that is empty, "." or "..", or holds
    // a separator, would lead elsewhere, and such a standard has no folders.
    for (const QString& part : {r.PublisherClassifiedName, r.PublisherName, r.StandardName, r.IssueYear}) {
        const QString t = part.trimmed();
        if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String("..") || t.contains(QLatin1Char('/')) ||
            t.contains(QLatin1Char('\\')) || t.contains(QChar(0)))
            return false;
    }
    const QString rel = QLatin1Char('/') + r.PublisherClassifiedName.trimmed() + QLatin1Char('/') +
                        r.PublisherName.trimmed() + QLatin1Char('/') + r.StandardName.trimmed() + QLatin1Char('/') +
                        r.IssueYear.trimmed();
    const bool maker = r.MakeFormat == 0;
    const QString base = ProgramFolder() + QStringLiteral("/XML/");
    if (xmlFolder) *xmlFolder = base + (maker ? QStringLiteral("MakerFolder") : QStringLiteral("UserFolder")) + rel;
    if (dbFolder) *dbFolder = base + (maker ? QStringLiteral("MakerDB") : QStringLiteral("UserDB")) + rel;
    return true;
}

// Builds the tree in one pass, opening a new class or publisher node whenever the id differs from
// the row before. This depends on the sort order of OpenOrdered; unsorted rows would produce
// repeated nodes.
int CStandardSelectDlg::InitDialog()
{
    CWaitCursor wait;
    m_select->setEnabled(false);
    m_tree->clear();
    // clear() has deleted the items, so the old pointer must not survive it.
    m_lastStandardItem = nullptr;

    CStandardListTable table;
    table.SetFolder(catalogueFolder());
    if (table.OpenOrdered(dbOpenSnapshot, dbReadOnly) != 0) return kFailed;

    m_lastClassId = 0;
    m_lastPublisherId = 0;
    QTreeWidgetItem* classNode = nullptr;
    QTreeWidgetItem* publisherNode = nullptr;
    QTreeWidgetItem* chosen = nullptr;
    const QIcon folder = treeIcon(4, 5);
    for (int i = 0, n = table.GetRecordCount(); i < n; ++i, table.MoveNext()) {
        StandardRecord r;
        // An unreadable row or a negative id is skipped, while the loop header still moves to the
        // next row.
        if (table.ReadStandard(&r) != 0 || r.StandardID < 0) continue;
        // The null test matters for the first row: a class id of 0 would equal the reset
        // m_lastClassId and leave no node to hang the publisher on.
        if (!classNode || r.PublishClassifiedID != m_lastClassId) {
            classNode = new QTreeWidgetItem(m_tree, {r.PublisherClassifiedName});
            classNode->setIcon(0, folder);
            m_lastClassId = r.PublishClassifiedID;
            // The same publisher may occur under the next class too and needs a node of its own
            // there.
            m_lastPublisherId = 0;
            publisherNode = nullptr;
        }
        if (!publisherNode || r.PublisherID != m_lastPublisherId) {
            publisherNode = new QTreeWidgetItem(classNode, {r.PublisherName});
            publisherNode->setIcon(0, folder);
            m_lastPublisherId = r.PublisherID;
        }
        auto* item = new QTreeWidgetItem(publisherNode, {r.StandardName + QStringLiteral("  ") + r.IssueYear});
        item->setIcon(0, r.MakeFormat == 0 ? treeIcon(0, 1) : treeIcon(2, 3));
        item->setData(0, kStandardIdRole, r.StandardID);
        m_lastStandardItem = item;
        if (m_chosenId != 0 && r.StandardID == m_chosenId) chosen = item;
    }
    table.CloseRecordset(1);
    m_tree->expandAll();
    if (chosen) {
        m_tree->setCurrentItem(chosen);
        m_tree->scrollToItem(chosen);
    }

    const QString dbFolder = m_document ? m_document->GetStandardDbFolder() : QString();
    // The labels come from the last three levels of the folder, filled from the bottom up: for
    // .../MakerDB/A/B/C/2008 they show B, C and 2008, and class A is not shown. A shorter path
    // leaves the upper labels as they were.
    if (m_chosenId >= 0 && !dbFolder.isEmpty()) {
        QStringList parts = dbFolder.split(QLatin1Char('/'));
        for (int k = 2; k >= 0 && !parts.isEmpty(); --k) m_current[k]->setText(parts.takeLast());
    }
    // Called directly because the tree sends no change signal when no current item was set above.
    onSelectionChanged();
    return 0;
}

// Compare the result with kChanged, kUnchanged and kFailed, not with QDialog's own codes:
// QDialog::Accepted is 1, which here means kUnchanged.
int CStandardSelectDlg::DoModal()
{
    if (const int rc = InitDialog(); rc != 0) return rc;
    return exec();
}

void CStandardSelectDlg::onSelectionChanged()
{
    // Only a standard (a leaf) can be chosen, not a publisher class or a publisher.
    const QTreeWidgetItem* item = m_tree->currentItem();
    m_select->setEnabled(item && item->childCount() == 0 && item->data(0, kStandardIdRole).isValid());
}

// Relies on the button being enabled just for standards: a class or publisher node carries no id
// and would read as 0.
void CStandardSelectDlg::OnSelect()
{
    const QTreeWidgetItem* item = m_tree->currentItem();
    if (!item) return;
    const qint32 id = item->data(0, kStandardIdRole).toInt();
    if (id == m_chosenId) {
        done(kUnchanged);
        return;
    }
    // With no standard set before (id 0) there is nothing to convert, so the question is left out.
    // Any answer but yes keeps the dialog open.
    if (m_chosenId != 0 &&
        MessageBoxEx(QStringLiteral("基準変更に伴い、更新中のデータを保存し、\nデータのコンバートを行います。\nよろしいですか？"),
                     MB_YESNO | MB_ICONQUESTION, QStringLiteral("基準選択確認"), this) != IDYES)
        return;
    const qint32 previous = m_chosenId;
    // ApplyStandard(1) searches for m_chosenId, so the new id has to be in place before the call.
    m_chosenId = id;
    if (ApplyStandard(1) == 0) {
        if (m_document) m_document->SetStandardId(id);
        done(kChanged);
        return;
    }
    // Nothing was applied: choosing the same standard again must try again, not pass for the
    // current one.
    m_chosenId = previous;
    MessageBoxEx(QStringLiteral("選択された基準の設定に失敗しました\n再度選択して設定を行ってください。"), MB_OK | MB_ICONERROR,
                 QStringLiteral("異常終了"), this);
}

// The inherited reject would end with 0, which is kChanged here, so cancelling has to name its own
// result.
void CStandardSelectDlg::reject() { done(kUnchanged); }

// With flag 0 the document's id replaces m_chosenId even when it is 0 and the call then fails.
int CStandardSelectDlg::ApplyStandard(int flag)
{
    if (flag == 0) {
        m_chosenId = m_document ? m_document->GetStandardId() : 0;
        if (m_chosenId == 0) return kFailed;
    }
    CStandardListTable table;
    table.SetFolder(catalogueFolder());
    if (table.OpenOrdered(dbOpenSnapshot, dbReadOnly) != 0) return kFailed;
    int rc = kFailed;
    for (int i = 0, n = table.GetRecordCount(); i < n; ++i, table.MoveNext()) {
        StandardRecord r;
        if (table.ReadStandard(&r) != 0 || r.StandardID != m_chosenId) continue;
        // Unusable folder names end the search with rc still kFailed, before any document setter
        // is called; the break still passes through CloseRecordset.
        if (!StandardFolders(r, &m_xmlFolder, &m_dbFolder)) break;
        if (m_document) {
            m_document->SetStandardXmlFolder(m_xmlFolder.trimmed());
            m_document->SetStandardDbFolder(m_dbFolder.trimmed());
            m_document->SetDateDataFormat(trimmedEnd(r.DateDataFormat));
            // Joined without a blank: name C and year 2008 give C2008.
            m_document->SetStandardDbName(r.StandardName + r.IssueYear);
        }
        rc = 0;
        break;
    }
    table.CloseRecordset(1);
    return rc;
}

#include "moc_standardselectdlg.cpp"
