/*
 * Stores a page's caption and gives it the dialog font.
 */
#include "propertypage.h"

#include "fontsubstitution.h"

CPropertyPage::CPropertyPage(const QString& caption, QWidget* parent) : QWidget(parent), m_caption(caption)
{
    setFont(DialogFont());
}

#include "moc_propertypage.cpp"
