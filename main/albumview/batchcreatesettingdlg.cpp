#include "batchcreatesettingdlg.h"

#include "vidavudoc.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

CBatchCreateSettingDlg::CBatchCreateSettingDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("一括作成の設定"));
    auto* layout = new QVBoxLayout(this);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

int RunBatchAlbumCreation(CVidavuDoc* doc, const BatchCreateSettings&)
{
    if (!doc) return 0;
    doc->SetAlbumCreated(true);
    return 1;
}
