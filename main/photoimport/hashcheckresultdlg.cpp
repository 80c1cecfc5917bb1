/*
 * Shows the entries of a check library in a grid and saves them on request. DoModal() and
 * showEvent() both call fill(), which works once and only with a library set, so SetLibrary() has
 * to come before them. Library and check time are kept as plain pointers and must outlive the
 * dialog's use of them. The CSV is written by the library from its own entries, not read back from
 * the grid.
 */
#include "hashcheckresultdlg.h"

#include "gridcontrol.h"
#include "hashchecklibrary.h"
#include "messagebox.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
constexpr quint32 kWarningColor = 0x008080FF;  // RGB(255, 128, 128) as 0x00BBGGRR
}

CHashCheckResultDlg::CHashCheckResultDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("信憑性チェック結果一覧"));
    setWindowIcon(QApplication::windowIcon());
    auto* top = new QVBoxLayout(this);
    m_grid = new CGridControl(true);
    m_grid->SetGridCols(4);
    m_grid->SetGridRows(0);
    const char* heads[] = {" No.", "ファイル名", "チェック結果", "取り込み"};
    // Columns count from 1 and row 0 holds the headings, so entry i stands in row i + 1.
    for (int c = 0; c < 4; ++c) m_grid->SetCellText(c + 1, 0, QString::fromUtf8(heads[c]));
    m_grid->SetCellLocked(-1, -1, true);
    m_grid->setMinimumSize(560, 160);
    top->addWidget(m_grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* csv = new QPushButton(QStringLiteral("CSV出力"));
    csv->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("閉じる"));
    buttons->addWidget(csv);
    buttons->addWidget(close);
    top->addLayout(buttons);
    connect(csv, &QPushButton::clicked, this, &CHashCheckResultDlg::OnCsvOutput);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

std::function<QString(const QString&)>& CHashCheckResultDlg::SaveScript()
{
    // One function for the whole process, returned by reference so that a caller can assign it; it
    // stays in force until it is emptied.
    static std::function<QString(const QString&)> script;
    return script;
}

std::function<int(CHashCheckResultDlg&)>& CHashCheckResultDlg::Script()
{
    static std::function<int(CHashCheckResultDlg&)> script;
    return script;
}

int CHashCheckResultDlg::DoModal()
{
    // Filled here because a script gets the dialog without a show event.
    fill();
    if (Script()) return Script()(*this);
    return exec();
}

void CHashCheckResultDlg::showEvent(QShowEvent* event)
{
    fill();
    QDialog::showEvent(event);
}

void CHashCheckResultDlg::fill()
{
    // Without a library m_filled stays false, so a call after SetLibrary() can still fill the
    // rows.
    if (m_filled || !m_library) return;
    m_filled = true;
    const auto& entries = m_library->GetEntries();
    m_grid->SetGridRows(int(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const HashCheckEntry& e = entries[i];
        const int row = i + 1;
        m_grid->SetCellText(1, row, QString::number(row));
        m_grid->SetCellText(2, row, QFileInfo(e.path).fileName());
        m_grid->SetCellText(3, row, CHashCheckLibrary::GetResultText(e.result));
        // Code -301 keeps the normal background; 0 and -900 are both coloured.
        if (!CHashCheckLibrary::IsPlainResult(e.result)) m_grid->SetCellBackColor(3, row, kWarningColor);
        m_grid->SetCellText(4, row, e.imported == 1 ? QStringLiteral("○") : QStringLiteral("×"));
    }
}

void CHashCheckResultDlg::OnCsvOutput()
{
    if (!m_library) return;
    // One time serves both the proposed file name and the heading of the list, so the two agree.
    const QDateTime time = m_time ? *m_time : QDateTime::currentDateTime();
    const QString name = CHashCheckLibrary::MakeCsvFileName(time);
    QString path;
    if (SaveScript()) path = SaveScript()(name);
    else
        path = QFileDialog::getSaveFileName(this, QString(), name, QStringLiteral("CSVファイル (*.csv);;すべてのファイル (*.*)"), nullptr);
    if (path.isEmpty()) return;
    // "list" becomes "list.csv"; a name with any suffix, such as "list.txt", is kept.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".csv");
    if (!m_library->WriteImportCsv(path, time)) MessageBoxEx(QStringLiteral("CSV出力に失敗しました。"), MB_OK | MB_ICONERROR, QString(), this);
}

#include "moc_hashcheckresultdlg.cpp"
