/*
 * Wraps Qt's own file dialog: the constructor fixes mode, filter and preselected file, while the
 * setters only store values that showEvent applies, so they have to be called before the dialog is
 * shown.
 */
#include "adirdlg.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>

CADirDlg::CADirDlg(bool open, const QString& defaultExtension, const QString& fileName, const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    // The field lookups in showEvent need Qt's widget dialog; a native one has no such child
    // widgets to find.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setDefaultSuffix(defaultExtension);
    QString f = filter;
    // Only the first text and pattern pair is used: "Index|INDEX.XML|All|*.*" becomes "Index
    // (INDEX.XML)".
    if (f.contains(QLatin1Char('|'))) {
        const QStringList parts = f.split(QLatin1Char('|'));
        f = parts.value(0).trimmed() + QStringLiteral(" (") + parts.value(1).trimmed() + QLatin1Char(')');
    }
    setNameFilter(f);
    if (!fileName.isEmpty()) selectFile(fileName);
}

CADirDlg::~CADirDlg() { QDir::setCurrent(QCoreApplication::applicationDirPath()); }

void CADirDlg::SetCaption(const QString& caption)
{
    // An empty caption leaves the earlier one in place.
    if (!caption.isEmpty()) m_caption = caption.left(259);
}

int CADirDlg::DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

void CADirDlg::showEvent(QShowEvent* event)
{
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) name->setEnabled(m_nameField);
    if (auto* type = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) type->setEnabled(m_typeField);
    if (!m_caption.isEmpty()) setWindowTitle(m_caption);
    QFileDialog::showEvent(event);
}

#include "moc_adirdlg.cpp"
