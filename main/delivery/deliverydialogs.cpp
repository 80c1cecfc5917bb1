/*
 * Gives two dialogs a window title and a row with one Close button.
 */
#include "submissionoutputdlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
void AddButtons(QDialog* dlg, QDialogButtonBox::StandardButtons buttons)
{
    auto* layout = new QVBoxLayout(dlg);
    auto* box = new QDialogButtonBox(buttons, dlg);
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    // Close has the reject role in Qt, so pressing it ends the dialog through reject; accepted
    // matters only for a button set that holds an accepting button.
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
}
}  // namespace

CSubmissionOutputDlg::CSubmissionOutputDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("提出データの作成"));
    AddButtons(this, QDialogButtonBox::Close);
}

CXmlOutputDlg::CXmlOutputDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("XML出力"));
    AddButtons(this, QDialogButtonBox::Close);
}
