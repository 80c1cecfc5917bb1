#include "representativephotobulkdlg.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace {
void AddButtons(QDialog* dlg, QDialogButtonBox::StandardButtons buttons)
{
    auto* layout = new QVBoxLayout(dlg);
    auto* box = new QDialogButtonBox(buttons, dlg);
    layout->addWidget(box);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
}
}  // namespace

CRepresentativePhotoBulkDlg::CRepresentativePhotoBulkDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("代表写真一括設定"));
    AddButtons(this, QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}
