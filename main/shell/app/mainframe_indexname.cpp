// The launcher's index name, which names the trees' top item, the save question and the delivery
// folder, follows the work's name as saved.
#include "mainframe.h"
#include "vidavudoc.h"
#include "atreeview.h"
#include "itemvaluetext.h"
#include "postedmessage.h"
#include "recentalbumnames.h"
#include "treepanemessages.h"
#include "workphotostore.h"
#include "zave.h"

namespace {
const QString kIndexName = QStringLiteral("NewIndexName");
// The work name this program last wrote into the index. An index equal to it was not given by
// the launcher, so it goes on following the work's name; one that differs from the opened work's
// name was written by a session that ended without saving.
const QString kFollowedName = QStringLiteral("WorkNameIndex");
constexpr int kIndexLength = 512;

QString launcherValue(const QString& name)
{
    QString value;
    if (ZaVEGetRegData(name, value) != 1) value.clear();
    return value;
}
}  // namespace

QString CMainFrame::CurrentWorkName()
{
    QString name;
    CWorkPhotoStore* store = m_doc && !m_doc->GetAlbumFolder().isEmpty() ? GetWorkPhotoStore() : nullptr;
    if (!store || !store->ItemValues() || store->ItemValues()->ReadWorkItemValue(QStringLiteral("1009"), &name, 0, 0) != 0) name.clear();
    return name.trimmed().left(kIndexLength);
}

void CMainFrame::WriteIndexName(const QString& name)
{
    if (ZaVESetRegData(kIndexName, name) != ZAVE_OK) return;
    ZaVESetRegData(kFollowedName, name);
    for (const int row : {0, 1})
        if (CATreeView* tree = treeView(row)) PostMessageTo(tree, UM_TREEROOTTEXT, 0, 0);
}

void CMainFrame::FollowWorkNameInIndex()
{
    const QString name = CurrentWorkName();
    if (name.isEmpty()) return;
    const QString index = launcherValue(kIndexName);
    const QString followed = launcherValue(kFollowedName);
    // A name the launcher gave the entry is kept.
    if (!index.isEmpty() && index != followed && index != m_savedWorkName) return;
    if (index != name || followed != name) WriteIndexName(name);
    if (m_doc) RememberRecentAlbumName(m_doc->GetPathName(), name);
}

void CMainFrame::SettleIndexNameOnOpen()
{
    m_savedWorkName = CurrentWorkName();
    TakeBackUnsavedIndexName();
    // The recent list names the album after its work, as saved.
    const QString shown = launcherValue(kIndexName);
    if (m_doc) RememberRecentAlbumName(m_doc->GetPathName(), shown.isEmpty() ? m_savedWorkName : shown);
}

void CMainFrame::TakeBackUnsavedIndexName()
{
    const QString index = launcherValue(kIndexName);
    const QString followed = launcherValue(kFollowedName);
    if (followed.isEmpty() || index != followed || index == m_savedWorkName) return;
    WriteIndexName(m_savedWorkName);
    if (m_doc) RememberRecentAlbumName(m_doc->GetPathName(), m_savedWorkName);
}
