/*
 * Shows one centred sentence that the screen has not been made yet, and creates no input control.
 */
#include "notbuiltpage.h"

#include <QLabel>
#include <QVBoxLayout>

CNotBuiltPage::CNotBuiltPage(const WorkInfoContext* context, QWidget* parent) : CWorkInfoPage(context, parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(QStringLiteral("この画面はまだ作られていません。"));
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}
