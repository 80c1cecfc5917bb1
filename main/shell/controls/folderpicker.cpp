#include "folderpicker.h"

#include "stringtable.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

CFolderPicker::CFolderPicker(QWidget* owner, unsigned flags, const QString& title, int rootFolder)
    : m_owner(owner), m_flags(flags), m_title(title), m_root(rootFolder)
{
}

void CFolderPicker::SetTitle(const QString& title, unsigned flags, int rootFolder)
{
    if (!title.isNull()) m_title = title;
    m_flags = flags;
    m_root = rootFolder;
}

void CFolderPicker::SetTitleId(int stringId, unsigned flags, int rootFolder)
{
    m_flags = flags;
    m_root = rootFolder;
    if (stringId != 0) m_title = StringTable::text(stringId);
}

QString CFolderPicker::SpecialFolderPath(int number)
{
    switch (number) {
    case 0x00: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    case 0x05: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case 0x11: return QStringLiteral("/");
    case 0x27: return QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    case 0x28: return QDir::homePath();
    default: return {};
    }
}

int CFolderPicker::Browse(const QString& initialFolder)
{
    m_initialNumber = 0;
    m_initialPath = initialFolder;
    return run(initialFolder);
}

int CFolderPicker::BrowseFromSpecialFolder(int specialFolder)
{
    m_initialNumber = specialFolder;
    m_initialPath.clear();
    const QString path = SpecialFolderPath(specialFolder);
    if (path.isEmpty()) return 2;
    return run(path);
}

int CFolderPicker::run(const QString& initial)
{
    const QString root = SpecialFolderPath(m_root);
    if (root.isEmpty()) return 2;
    QFileDialog dlg(m_owner, m_title);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    dlg.setDirectory(initial.isEmpty() ? root : initial);
    if (!initial.isEmpty()) dlg.selectFile(initial);
    connect(&dlg, &QFileDialog::currentChanged, this, [this](const QString& path) { OnSelChanged(path); });
    OnInitialized(&dlg);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 2;
    m_path = QDir::cleanPath(dlg.selectedFiles().first());
    m_displayName = QDir(m_path).dirName();
    return 1;
}
