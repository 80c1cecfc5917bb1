/*
 * Runs a modal folder dialog that starts in a given folder and can be confined to a root folder.
 * Both Browse calls end in run, which turns the root number into a path, sets up the dialog,
 * forwards its events to the virtual hooks and stores the chosen path and name. IsInsideRoot is
 * the single test behind the start folder, navigation and the final choice, so the three agree on
 * what counts as inside.
 */
#include "folderpicker.h"

#include "stringtable.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <functional>

namespace {
// The file dialog that accepts only folders inside the picker's root.
class ConfinedFolderDialog : public QFileDialog {
public:
    ConfinedFolderDialog(QWidget* owner, const QString& title, QString root, std::function<void(const QString&)> refused)
        : QFileDialog(owner, title), m_root(std::move(root)), m_refused(std::move(refused))
    {
        if (m_root.isEmpty()) return;
        // Navigation cannot be stopped in advance, so a folder outside the root is left again as
        // soon as it has been entered.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& dir) {
            if (!CFolderPicker::IsInsideRoot(dir, m_root)) setDirectory(m_root);
        });
    }
    // Not calling the base class is what keeps the dialog open after a refused choice; the
    // callback tells the picker which path it was.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty() && !CFolderPicker::IsInsideRoot(chosen.first(), m_root)) {
            m_refused(chosen.first());
            return;
        }
        QFileDialog::accept();
    }

private:
    QString m_root;
    std::function<void(const QString&)> m_refused;
};

QString Resolved(const QString& path)
{
    // The canonical path is empty for a path that does not exist, so such a path is compared in
    // its cleaned absolute form, with links left unresolved.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QDir(path).absolutePath()) : canonical;
}
}  // namespace

bool CFolderPicker::IsInsideRoot(const QString& path, const QString& root)
{
    if (root.isEmpty()) return true;
    const QString p = Resolved(path);
    const QString r = Resolved(root);
    // The slash keeps siblings apart: with root "/data/a", the path "/data/ab" is outside and
    // "/data/a/b" inside. The root "/" already ends in one and gets no second.
    return p == r || p.startsWith(r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/'));
}

CFolderPicker::CFolderPicker(QWidget* owner, unsigned flags, const QString& title, int rootFolder)
    : m_owner(owner), m_flags(flags), m_title(title), m_root(rootFolder)
{
}

void CFolderPicker::SetTitle(const QString& title, unsigned flags, int rootFolder)
{
    // A null title keeps the earlier one, while an empty but non-null title replaces it.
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
    // An unknown number ends here with the same answer as a cancelled dialog, and no dialog is
    // shown.
    if (path.isEmpty()) return 2;
    return run(path);
}

int CFolderPicker::run(const QString& initial)
{
    const QString root = SpecialFolderPath(m_root);
    if (root.isEmpty()) return 2;
    // The desktop still supplies the fallback start folder, but the empty string switches the
    // confinement off.
    const QString confinedTo = m_root == 0 ? QString() : root;
    ConfinedFolderDialog dlg(m_owner, m_title, confinedTo, [this](const QString& path) { OnValidateFailed(path); });
    // Qt's own dialog is used so that the choice passes through ConfinedFolderDialog::accept and
    // its root check.
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    const bool startInside = !initial.isEmpty() && IsInsideRoot(initial, confinedTo);
    dlg.setDirectory(startInside ? initial : root);
    if (startInside) dlg.selectFile(initial);
    connect(&dlg, &QFileDialog::currentChanged, this, [this](const QString& path) { OnSelChanged(path); });
    // The hook runs after the dialog is set up and before it is shown, so a derived class can
    // still change these settings.
    OnInitialized(&dlg);
    // Returning before the assignments below is what preserves the previous choice on cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return 2;
    m_path = QDir::cleanPath(dlg.selectedFiles().first());
    m_displayName = QDir(m_path).dirName();
    return 1;
}

#include "moc_folderpicker.cpp"
