#include "editmodeselectdlg.h"

#include <QPushButton>
#include <QVBoxLayout>

CEditModeSelectDlg::CEditModeSelectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("編集モードの選択"));
    auto* layout = new QVBoxLayout(this);
    auto* sorting = new QPushButton(QStringLiteral("仕分けモードで起動"), this);
    auto* album = new QPushButton(QStringLiteral("アルバムモードで起動"), this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    layout->addWidget(sorting);
    layout->addWidget(album);
    layout->addWidget(cancel);
    connect(sorting, &QPushButton::clicked, this, [this] { done(IDC_START_SORTING); });
    connect(album, &QPushButton::clicked, this, [this] { done(IDC_START_ALBUM); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    sorting->setDefault(true);
}
