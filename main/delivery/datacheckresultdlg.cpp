/*
 * Shows the findings of a check list in a grid, saves them as CSV and leads from a finding to the
 * screen where it is corrected. The model copies blocks of rows out of the list on demand, so the
 * grid never needs the whole list in memory. The list has to be set before OnInitDialog, which
 * hands it to the model and sizes window and columns. After a jump the photo or the work
 * information is checked again, its rows are replaced in the list, and the model is reset so that
 * the grid drops its old copies. The window rectangle is handed over on closing through callbacks,
 * which may be unset.
 */
#include "datacheckresultdlg.h"

#include "appcontext.h"
#include "checkresultlist.h"
#include "messagebox.h"
#include "registry.h"
#include "vidavudoc.h"

#include <QAbstractTableModel>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

// The rows of the list for the grid, read in blocks as the grid asks for them.
class CheckResultModel : public QAbstractTableModel {
public:
    static constexpr int kBlock = 200;

    // The cached rows are copies, so they are dropped with every reset. m_first can keep its
    // value, because an empty block covers no row and the next request reads afresh.
    void setList(CCheckResultList* list)
    {
        beginResetModel();
        m_list = list;
        m_block.clear();
        endResetModel();
    }
    // Needed after the list's rows have changed: the reset makes the grid ask for the row count
    // again. It also clears the grid's current row, which the caller has to select anew.
    void refresh() { setList(m_list); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() || !m_list ? 0 : m_list->GetCount(); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 6; }

    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        static const char* const titles[] = {" ", "場所", "写真タイトル", "項目", "内容", "写真ID"};
        if (o == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 6) return QString::fromUtf8(titles[section]);
        if (o == Qt::Vertical && role == Qt::DisplayRole) return section + 1;
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::BackgroundRole && role != Qt::ToolTipRole)) return {};
        const CheckResultRow* row = rowAt(index.row());
        if (!row) return {};
        if (role == Qt::BackgroundRole) {
            if (index.column() != 0) return {};
            if (row->Severity == QStringLiteral("警告")) return QColor(255, 128, 128);
            if (row->Severity == QStringLiteral("注意")) return QColor(255, 255, 128);
            // Covers rows with an empty severity too, such as those of the import checks.
            return QColor(Qt::white);
        }
        // The title's tip names the photo's file: rows of equal titles are told apart by it.
        if (role == Qt::ToolTipRole && index.column() == 2 && !row->PhotoFile.isEmpty())
            return row->PhotoTitle.isEmpty() ? row->PhotoFile : row->PhotoTitle + QStringLiteral("（") + row->PhotoFile + QStringLiteral("）");
        // Tip requests arrive here as well and get the cell's whole text, except for a title whose
        // photo file is known.
        switch (index.column()) {
        case 0: return row->Severity;
        case 1: return row->Place;
        case 2: return row->PhotoTitle;
        case 3: return row->Item;
        case 4: return row->Content;
        default: return row->PhotoId;
        }
    }

    // Row r (from 0); null when it cannot be read.
    const CheckResultRow* rowAt(int r) const
    {
        if (!m_list || r < 0 || r >= m_list->GetCount()) return nullptr;
        // r counts from 0 and the list from 1. With rows 0 to 199 cached, a request for row 200
        // calls MoveTo(201) and then MoveNext up to row 400, and m_first becomes 200.
        if (r < m_first || r >= m_first + m_block.size()) {
            // One positioning, then sequential reads.
            m_block.clear();
            m_first = r;
            const int last = qMin(m_list->GetCount(), r + kBlock);
            for (int n = r + 1; n <= last; ++n) {
                // A failed read ends the block early; the rows read before it stay usable.
                if ((n == r + 1 ? m_list->MoveTo(n) : m_list->MoveNext()) < 0) break;
                m_block.append(m_list->CurrentRow());
            }
            // True only when the very first read failed, as the block starts at r.
            if (r >= m_first + m_block.size()) return nullptr;
        }
        // The pointer leads into the block and holds only until the next reload or reset.
        return &m_block[r - m_first];
    }

private:
    CCheckResultList* m_list = nullptr;
    // Mutable because the grid reads through const methods, which fill the block as a side effect.
    mutable QList<CheckResultRow> m_block;
    mutable int m_first = 0;
};

CDataCheckResultDlg::CDataCheckResultDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("データチェック結果一覧"));
    setSizeGripEnabled(true);
    setMinimumSize(300, 200);

    m_menuBar = new QMenuBar(this);
    QMenu* file = m_menuBar->addMenu(QStringLiteral("ファイル(&F)"));
    m_saveAction = file->addAction(QStringLiteral("名前を付けて保存(&A)..."), this, &CDataCheckResultDlg::SaveCsv);
    file->addSeparator();
    // Closing by accept leads to done(), where the window rectangle is kept.
    file->addAction(QStringLiteral("閉じる(&X)"), this, &QDialog::accept);
    m_editMenu = m_menuBar->addMenu(QStringLiteral("編集(&E)"));
    m_editMenu->addAction(QStringLiteral("詳細情報へジャンプ..."), this, &CDataCheckResultDlg::JumpToDetail);

    m_model = new CheckResultModel;
    m_model->setParent(this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("grid1097"));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 6);
    // The jump works on the grid's current row, which the click has already set. JumpToDetail
    // checks m_jumpHidden itself, so a double click does nothing when the jump is hidden.
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) JumpToDetail();
    });

    m_jump = new QPushButton(QStringLiteral("詳細情報へジャンプ"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    connect(m_jump, &QPushButton::clicked, this, &CDataCheckResultDlg::JumpToDetail);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menuBar);
    layout->setContentsMargins(9, 0, 9, 11);
    layout->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_jump);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    layout->addLayout(buttons);
}

CDataCheckResultDlg::~CDataCheckResultDlg() = default;

void CDataCheckResultDlg::KeepRectWith(CVidavuDoc* doc)
{
    if (!doc) {
        keptRect = nullptr;
        keepRect = nullptr;
        return;
    }
    // Stored as the album settings hold a window rectangle: right and bottom one past the edge.
    keptRect = [doc] {
        int left = 0, top = 0, right = 0, bottom = 0;
        doc->GetCheckListRect(&left, &top, &right, &bottom);
        // Equal left and right edges mean that no rectangle is kept; the empty result makes
        // OnInitDialog choose its default size.
        return right == left ? QRect() : QRect(left, top, right - left, bottom - top);
    };
    // QRect::right() is left + width - 1, so the edges are computed instead: left 100 and width
    // 600 store 700, which the reader above turns back into 600.
    keepRect = [doc](const QRect& r) { doc->SetCheckListRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); };
}

// Returns a reference to the one shared function object, so a caller sets the runner by assigning
// to the result. It is empty until then and has to be tested before a call.
std::function<void(qint32, QWidget*)>& CDataCheckResultDlg::PhotoDetailRunner()
{
    static std::function<void(qint32, QWidget*)> runner;
    return runner;
}

std::function<void(QWidget*, const QString&)>& CDataCheckResultDlg::WorkInfoRunner()
{
    static std::function<void(QWidget*, const QString&)> runner;
    return runner;
}

std::function<QString(QWidget*, const QString&)>& CDataCheckResultDlg::SaveFileChooser()
{
    static std::function<QString(QWidget*, const QString&)> chooser = [](QWidget* parent, const QString& name) {
        return QFileDialog::getSaveFileName(parent, QStringLiteral("写真情報のチェックリスト保存"), name,
                                            QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*.*)"));
    };
    return chooser;
}

QString CDataCheckResultDlg::DefaultCsvName(const QDateTime& time)
{
    // Capital MM is the month and small mm the minute: 5 March, 14:07 gives 0305-1407.csv.
    return time.toString(QStringLiteral("MMdd-hhmm")) + QStringLiteral(".csv");
}

void CDataCheckResultDlg::OnInitDialog()
{
    // A second call does nothing, so the list, the hidden jump and the options for the size must
    // be set before the first.
    if (m_initialised) return;
    m_initialised = true;
    if (m_jumpHidden) {
        m_jump->hide();
        // The edit menu holds just the jump, so it goes together with the button.
        m_menuBar->removeAction(m_editMenu->menuAction());
    }
    m_model->setList(m_list);

    const QRect kept = keptRect ? keptRect() : QRect();
    if (kept.isValid() && kept.width() > 0) {
        // Only the size is taken over; the kept position is not applied.
        resize(kept.size());
    } else {
        const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->availableGeometry();
        // Dividing first keeps whole pixels: a free area of 1920 by 1040 gives 1344 by 312.
        resize(screen.width() / 10 * 7, screen.height() / 10 * 3);
    }

    // Columns 1 and 2 narrow; the title and the item a quarter each of the rest; the finding the
    // remainder (a half) and whatever a wider window adds. The photo id the jump reads is not
    // shown. A cut cell shows its whole text as a tip.
    QHeaderView* header = m_grid->horizontalHeader();
    // Widths are counted in digits of the grid's font. With unit 10 and w 950, rest is 830: the
    // first four columns get 40, 80, 207 and 207, and the stretched one about 416. In a very
    // narrow window rest stays at 5 units, so the title and item columns do not vanish. The window
    // must have its size before this, as w comes from width().
    const int unit = m_grid->fontMetrics().horizontalAdvance(QLatin1Char('0')) + 2;
    const int w = qMax(0, width() - 18 - m_grid->verticalHeader()->sizeHint().width() - 4);
    const int rest = qMax(5 * unit, w - 12 * unit);
    m_grid->setColumnWidth(0, 4 * unit);
    m_grid->setColumnWidth(1, 8 * unit);
    m_grid->setColumnWidth(2, rest / 4);
    m_grid->setColumnWidth(3, rest / 4);
    header->setSectionResizeMode(4, QHeaderView::Stretch);
    m_grid->setColumnHidden(5, true);
    if (m_list && m_list->GetCount() > 0) m_grid->selectRow(0);
}

int CDataCheckResultDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void CDataCheckResultDlg::JumpToDetail()
{
    if (m_jumpHidden || !m_list || m_list->GetCount() <= 0) return;
    JumpAndRecheck();
}

// Opens the detail screen for the current row, checks that photo or the work information again and
// swaps the findings in the list. An empty photo id marks a work-information finding and decides
// both the screen and the check.
void CDataCheckResultDlg::JumpAndRecheck()
{
    const QModelIndex current = m_grid->currentIndex();
    const int m = current.isValid() ? current.row() : 0;
    const CheckResultRow* row = m_model->rowAt(m);
    if (!row) return;
    // Copied because row points into the model's block, which repainting may reload while the
    // modal screen is open.
    const QString key = row->PhotoId;
    if (!key.isEmpty()) {
        if (PhotoDetailRunner()) PhotoDetailRunner()(key.toInt(), this);
    } else if (WorkInfoRunner()) {
        // The item a work-information finding is about: "[name] value".
        const qsizetype end = row->Item.indexOf(QStringLiteral("] "));
        // For "[name] value" the bracket is found at 5, and mid(1, 4) gives "name". An item of
        // another form passes an empty name.
        WorkInfoRunner()(this, row->Item.startsWith(QLatin1Char('[')) && end > 0 ? row->Item.mid(1, end - 1) : QString());
    }
    if (m_context) {
        // Only carries the new findings: ReplaceRows copies its records, and its temporary files
        // go at the end of this block.
        CCheckResultList fresh;
        CPhotoInfoChecker checker(*m_context);
        checker.CheckForbiddenText = CheckForbiddenText;
        checker.CheckShootingDate = CheckShootingDate;
        checker.CheckAuthenticity = CheckAuthenticity;
        if (key.isEmpty())
            checker.CheckWorkInfo(&fresh);
        else
            checker.CheckPhotoInfo(key.toInt(), &fresh);
        // When the check adds nothing to fresh, the rows of key drop out, which is how a corrected
        // finding leaves the list.
        m_list->ReplaceRows(key, fresh);  // a failed replacement leaves the rows as they were
    }
    m_model->refresh();
    const int v = m_list->GetCount();
    if (v > 0) {
        // The selection returns to the same row number, or to the last row if the list became
        // shorter: from row 4 with two rows left it goes to row 1.
        m_grid->selectRow(qMin(m, v - 1));
    } else {
        // With no finding left there is nothing to jump to or save; closing stays possible.
        m_jump->setEnabled(false);
        m_editMenu->setEnabled(false);
        m_editMenu->menuAction()->setEnabled(false);
        m_saveAction->setEnabled(false);
    }
}

void CDataCheckResultDlg::SaveCsv()
{
    if (!m_list || m_list->GetCount() <= 0) return;
    // Proposed where the user last saved a list, else in the home folder (never the program's
    // working folder).
    QString folder = GetProfileSetting(AppProfileName(), QStringLiteral("DataCheck"), QStringLiteral("LastSaveFolder"));
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    const QString proposed = QDir(folder).filePath(DefaultCsvName(QDateTime::currentDateTime()));
    const QString path = SaveFileChooser() ? SaveFileChooser()(this, proposed) : QString();
    // An empty path is a cancelled choice and ends without a message.
    if (path.isEmpty()) return;
    // The file's own read-only mark, whoever runs the program.
    const QFileInfo info(path);
    if (info.exists() && !info.permission(QFileDevice::WriteOwner)) {
        MessageBoxEx(QStringLiteral("'") + path + QStringLiteral("'を保存できません。同じ名前のファイルが読み取り専用に設定されています。"), MB_OK,
                     {}, this);
        return;
    }
    const int result = m_list->SaveAs(path);
    // The folder is remembered only after a successful save, so a failed attempt does not change
    // the next proposal.
    if (result >= 0) SaveProfileSetting(AppProfileName(), QStringLiteral("DataCheck"), QStringLiteral("LastSaveFolder"), info.absolutePath());
    if (result == -1)
        MessageBoxEx(QStringLiteral("ファイル保存中にエラーが発生しました。保存処理を中断します。"), MB_OK, {}, this);
    else if (result == -2)
        MessageBoxEx(QStringLiteral("'") + path + QStringLiteral("'にアクセスできません。ファイルを保存できませんでした。"), MB_OK, {}, this);
}

void CDataCheckResultDlg::KeepWindowRect()
{
    // The client rectangle: the next opening sizes its client area by it.
    if (keepRect && m_initialised) keepRect(geometry());
}

// OK, the close command, Escape and the window's close button all end here in QDialog, so one
// override covers them. The rectangle is taken before the base class hides the window.
void CDataCheckResultDlg::done(int r)
{
    KeepWindowRect();
    QDialog::done(r);
}

#include "moc_datacheckresultdlg.cpp"
