#include "fontcolourchoice.h"

#include "modalrun.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {
void showColour(QPushButton* button, const QColor& colour)
{
    QPixmap swatch(40, 14);
    swatch.fill(colour);
    button->setIcon(QIcon(swatch));
    button->setIconSize(swatch.size());
}
}  // namespace

QPushButton* AddColourChoice(QFontDialog& dialog, QColor* colour)
{
    dialog.setOption(QFontDialog::DontUseNativeDialog);
    // The effects box is the one holding the strike-out and underline boxes.
    QGroupBox* effects = nullptr;
    for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
        if (auto* group = qobject_cast<QGroupBox*>(box->parentWidget())) effects = group;
    auto* layout = effects ? qobject_cast<QBoxLayout*>(effects->layout()) : nullptr;
    if (!layout) return nullptr;
    auto* row = new QHBoxLayout;
    auto* caption = new QLabel(QStringLiteral("色"), effects);
    auto* button = new QPushButton(effects);
    button->setObjectName(QStringLiteral("fontColour"));
    button->setAutoDefault(false);
    caption->setBuddy(button);
    row->addWidget(caption);
    row->addWidget(button, 1);
    layout->addLayout(row);
    showColour(button, *colour);
    QObject::connect(button, &QPushButton::clicked, &dialog, [button, colour, &dialog] {
        QColorDialog pick(*colour, &dialog);
        layoutdialogs::RunModal(pick);
        if (pick.result() != QDialog::Accepted) return;
        *colour = pick.currentColor();
        showColour(button, *colour);
    });
    return button;
}
