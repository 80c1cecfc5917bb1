/*
 * Lists the registered data sets of the open book in a locked three-column grid and hands the
 * chosen one to an importer. A link asks for confirmation, opens the entry's folder through the
 * launcher, runs the importer on it and releases the entry again. The entry number in the third
 * column ties a row to the launcher's entry, and the kind text in the first column picks the
 * importer. Enter and Escape both start the link unless the close button has the focus.
 */
#include "datalinkdlg.h"

#include "datalinkimporter.h"
#include "filepath.h"
#include "fontsubstitution.h"
#include "messagebox.h"
#include "spreadsheetex.h"
#include "xmldatalinkimporter.h"
#include "zave.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace {
const QString kXmlKind = QStringLiteral("Quistal.pxm");
}

DataLinkDlg::DataLinkDlg(CVidavuDoc* doc, CWorkPhotoStore* store, const QString& sharedFolder, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_store(store), m_shared(sharedFolder)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("デジタルペルシモデータリンク"));
    setFont(DialogFont());
    setFixedSize(MapDialogSize(font(), 362, 270));
    auto* label = new QLabel(QStringLiteral("使用するデータを選択してください。"), this);
    label->setGeometry(MapDialogRect(font(), 10, 10, 200, 8));
    m_grid = new CSpreadSheetEx(this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    m_grid->setGeometry(MapDialogRect(font(), 10, 20, 341, 218));
    m_link = new QPushButton(QStringLiteral("データリンク"), this);
    m_link->setObjectName(QString::number(IDC_LINK));
    m_link->setGeometry(MapDialogRect(font(), 247, 246, 50, 14));
    m_link->setDefault(true);
    m_close = new QPushButton(QStringLiteral("終了"), this);
    m_close->setObjectName(QString::number(IDC_CLOSE));
    m_close->setGeometry(MapDialogRect(font(), 302, 246, 50, 14));
    connect(m_link, &QPushButton::clicked, this, &DataLinkDlg::OnDataLink);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    m_grid->installEventFilter(this);
    // Key presses go to whichever child of the grid has the focus, so each child needs the filter
    // too. Children created after this loop are not covered.
    for (QWidget* w : m_grid->findChildren<QWidget*>()) w->installEventFilter(this);

    // A new importer is built for each link because one importer serves a single run.
    // convertOldAlbum is read when the link runs, so the caller may set it after constructing the
    // dialog.
    runImporter = [this](bool savedWork, const CFilePath& source, const CFilePath& target) {
        if (savedWork) {
            CDataLinkImporter importer(m_doc, m_store, this);
            importer.convertOldAlbum = convertOldAlbum;
            return importer.Run(source, target, 0);
        }
        CXmlDataLinkImporter importer(m_doc, m_store, this);
        return importer.Run(source, target, 0);
    };
}

DataLinkDlg::~DataLinkDlg() = default;

void DataLinkDlg::OnInitDialog()
{
    // The list is filled once; a second DoModal shows the rows as they were. FillEntryList can be
    // called directly to read the entries again, since it starts from zero rows.
    if (m_initialised) return;
    m_initialised = true;
    FillEntryList();
}

int DataLinkDlg::DoModal()
{
    OnInitDialog();
    return exec();
}

void DataLinkDlg::addRow(const QString& kind, const QString& name, qint32 number)
{
    ++m_rows;
    m_grid->SetMaxRows(m_rows);
    m_grid->SetTextAt(1, m_rows, kind);
    m_grid->SetTextAt(2, m_rows, name);
    m_grid->SetTextAt(3, m_rows, QString::number(number));
}

void DataLinkDlg::FillEntryList()
{
    m_rows = 0;
    m_grid->SetMaxCols(3);
    m_grid->SetMaxRows(0);
    // Row 0 holds the headings; data rows count from 1, so m_rows is also the number of the last
    // row.
    m_grid->SetTextAt(1, 0, QStringLiteral("アプリケーション名"));
    m_grid->SetTextAt(2, 0, QStringLiteral("インデックス名"));
    m_grid->SetTextAt(3, 0, QStringLiteral("IndexNo"));
    m_grid->SetColWidth(1, 19);
    m_grid->SetColWidth(2, 30);
    m_grid->SetColWidth(3, 10);
    QString book;
    ZaVEGetRegData(QStringLiteral("BookDBName"), book);

    ZaVEEntryRecord record;
    record.setProgramFile(QStringLiteral("Vidavu.exe"));
    // The launcher's entries are walked twice to group the rows: this pass takes everything that
    // is not XML data, the next one only XML data. Entries with the three reserved names are left
    // out here.
    for (int rc = ZaVEGetFirstEntry(book, record); rc == ZAVE_OK; rc = ZaVEGetNextEntry(book, record)) {
        const QString name = record.nameText();
        if (record.kindText() != kXmlKind && name != QStringLiteral("新規作成") && name != QStringLiteral("作成中") &&
            name != QStringLiteral("データ貼付先"))
            addRow(QString::fromUtf8(kSavedWork), name, record.number);
    }
    for (int rc = ZaVEGetFirstEntry(book, record); rc == ZAVE_OK; rc = ZaVEGetNextEntry(book, record)) {
        if (record.kindText() == kXmlKind && record.nameText() != QStringLiteral("データ貼付先"))
            addRow(QString::fromUtf8(kXmlData), record.nameText(), record.number);
    }
    for (int row = 1; row <= m_rows; ++row)
        for (int col = 1; col <= 3; ++col) {
            // SetLock works on the current cell, so column and row are set before it.
            m_grid->SetCol(col);
            m_grid->SetRow(row);
            m_grid->SetLock(true);
        }
    if (m_rows > 0) m_grid->SetActiveCell(1, 1);
    // With no rows the button stays disabled, which also makes Enter and Escape do nothing in the
    // grid.
    m_link->setEnabled(m_rows > 0);
}

qint32 DataLinkDlg::activeNumber() const
{
    QVariant v;
    const int row = m_grid->GetActiveRow();
    // Without a valid active row, or with a number that cannot be read, the answer is -1, which
    // the callers take as no selection.
    if (row < 1 || row > m_rows || !m_grid->GetTextAt(3, row, &v)) return -1;
    bool ok = false;
    const qint32 n = v.toString().toInt(&ok);
    return ok ? n : -1;
}

int DataLinkDlg::GetSelectedEntryFolder(QString* folder)
{
    folder->clear();
    const qint32 n = activeNumber();
    if (n < 0) return 0;
    if (ZaVEOpenEntryFolder(1, QString(), n, *folder) != ZAVE_OK) {
        folder->clear();
        return 0;
    }
    return 1;
}

int DataLinkDlg::ReleaseSelectedEntry()
{
    // The active row is read again here, so it must still be the row whose folder was opened.
    const qint32 n = activeNumber();
    return n < 0 ? 0 : ZaVEReleaseEntryFolder(1, QString(), n);
}

void DataLinkDlg::OnDataLink()
{
    const int row = m_grid->GetActiveRow();
    if (row < 1 || row > m_rows) return;
    QVariant kind, name;
    m_grid->GetTextAt(1, row, &kind);
    m_grid->GetTextAt(2, row, &name);
    // The entry's name stands in the text as it is, never as a format.
    if (MessageBoxEx(name.toString() + QStringLiteral("をデータリンクします。よろしいですか?"), MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES)
        return;
    QString folder;
    if (!GetSelectedEntryFolder(&folder)) return;
    // The importer tells the user its own outcome, so its result is not used; the entry is
    // released whether the link succeeded or not.
    if (runImporter) runImporter(kind.toString() == QString::fromUtf8(kSavedWork), CFilePath(folder), CFilePath(m_shared));
    ReleaseSelectedEntry();
}

bool DataLinkDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter or Escape in the grid starts the link of the active row.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            if (m_link->isEnabled()) m_link->click();
            // The key is consumed even when the button is disabled; otherwise Escape would reach
            // QDialog and close the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void DataLinkDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // With the focus on the close button the keys go on to QDialog, so there Escape closes the
    // dialog.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) && QApplication::focusWidget() != m_close) {
        if (m_link->isEnabled()) m_link->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

#include "moc_datalinkdlg.cpp"
