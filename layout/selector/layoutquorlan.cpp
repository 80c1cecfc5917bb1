/*
 * Keeps the component in a function-local static pointer that is filled whenever it is found
 * empty, so the folder setters work as the first call and again after a reset.
 */
#include "layoutquorlan.h"

#include <QDir>
#include <memory>

namespace {
std::unique_ptr<clsQuorlan>& instance()
{
    static std::unique_ptr<clsQuorlan> component;
    return component;
}
}  // namespace

clsQuorlan& LayoutQuorlan()
{
    auto& component = instance();
    if (!component) component = std::make_unique<clsQuorlan>();
    return *component;
}

void SetLayoutQuorlanFolders(const QString& programFolder)
{
    const QDir folder(programFolder);
    SetLayoutQuorlanFolders(folder.filePath(QStringLiteral("User")), folder.filePath(QStringLiteral("Template")));
}

void SetLayoutQuorlanFolders(const QString& userFolder, const QString& templateFolder)
{
    LayoutQuorlan().SetUserFolder(userFolder);
    LayoutQuorlan().SetTemplateFolder(templateFolder);
}

// References taken earlier dangle, and the next instance must be given its folders again.
void ResetLayoutQuorlan() { instance().reset(); }
