/*
 * Builds the dialog that offers the two start modes as picture buttons. Each of these closes it
 * through done() with its own result code, while the cancel button goes through the overridden
 * reject(), so it ends with the same code as Escape.
 */
#include "editmodeselectdlg.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
QPushButton* pictureButton(const QString& text, QStyle::StandardPixmap icon, QWidget* parent)
{
    // Both pictures at one size, whatever sizes the style's icons come in.
    const QPixmap picture = parent->style()->standardIcon(icon).pixmap(48, 48).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    auto* b = new QPushButton(QIcon(picture), text, parent);
    b->setIconSize(QSize(48, 48));
    b->setMinimumSize(220, 72);
    b->setAutoDefault(true);
    return b;
}
}  // namespace

CEditModeSelectDlg::CEditModeSelectDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("編集モードの選択"));
    auto* layout = new QVBoxLayout(this);
    m_sorting = pictureButton(QStringLiteral("仕分けモードで起動"), QStyle::SP_DirOpenIcon, this);
    m_album = pictureButton(QStringLiteral("アルバムモードで起動"), QStyle::SP_FileDialogContentsView, this);
    auto* cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    layout->addWidget(m_sorting);
    layout->addWidget(m_album);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(cancel);
    layout->addLayout(row);
    // Callers must compare with the Result values: ResultCancel is 2, not QDialog::Rejected (0),
    // so testing exec() for non-zero would take a cancel for a choice.
    connect(m_sorting, &QPushButton::clicked, this, [this] { done(ResultSorting); });
    connect(m_album, &QPushButton::clicked, this, [this] { done(ResultAlbum); });
    connect(cancel, &QPushButton::clicked, this, &CEditModeSelectDlg::reject);
    // Return cancels while neither picture button has the focus; a focused auto-default button
    // takes over as default.
    cancel->setDefault(true);
}

#include "moc_editmodeselectdlg.cpp"
