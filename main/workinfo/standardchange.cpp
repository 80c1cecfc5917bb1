#include "standardchange.h"

#include "databasefilecheck.h"
#include "messagebox.h"
#include "standarddocument.h"
#include "standardconverter.h"
#include "standardselectdlg.h"

#include <QWidget>

namespace {

const QString kCancelledText = QStringLiteral("基準の切替えをキャンセルしました。\n基準は元の選択状態に戻ります。");
const QString kFailedText = QStringLiteral("基準の切替えが異常終了しました。\n基準は元の選択状態に戻ります。");

// The document's standard as it was before the chooser: its id, and the folders and names the
// chooser's apply derives from it.
void restoreStandard(CStandardDocument* doc, qint32 id, const QString& dbName, const QString& dbFolder)
{
    doc->SetStandardId(id);
    if (CStandardSelectDlg(doc).ApplyStandard(0) != 0) {
        doc->SetStandardDbFolder(dbFolder);
        doc->SetStandardDbName(dbName);
    }
}

// The work's files the change replaces, when another program holds one: named as the start
// names it, with what to do. A file is never put in place under its holder: the holder's file
// would be gone under it and its own next write lost.
QString heldWorkFileNote(const QString& dataFolder)
{
    const QString folder = dataFolder.endsWith(u'/') ? dataFolder : dataFolder + u'/';
    const QString held = HeldDatabaseNote({folder + QStringLiteral("Photo.mdb"), folder + QStringLiteral("Construction.mdb")});
    if (held.isEmpty()) return held;
    return held + QStringLiteral("\nそのプログラムを終了してから、もう一度基準を切替えてください。\n基準は元の選択状態に戻ります。");
}

}  // namespace

int RunStandardChange(StandardChangeHost& host, QWidget* parent)
{
    CStandardDocument* doc = host.document;
    if (!doc || host.dataFolder.isEmpty()) return 1;
    const qint32 oldId = doc->GetStandardId();
    const QString oldName = doc->GetStandardDbName();
    const QString oldFolder = doc->GetStandardDbFolder();

    int chosen;
    if (host.choose) {
        chosen = host.choose();
    } else {
        CStandardSelectDlg chooser(doc, parent);
        chosen = chooser.DoModal();
    }
    if (chosen != CStandardSelectDlg::kChanged) return 1;
    const qint32 newId = doc->GetStandardId();
    if (const QString held = heldWorkFileNote(host.dataFolder); !held.isEmpty()) {
        restoreStandard(doc, oldId, oldName, oldFolder);
        MessageBoxEx(held, MB_OK | MB_ICONWARNING, QString(), parent);
        return 2;
    }

    // The save keeps the work under its old standard: the databases are still the old
    // standard's until the change is whole.
    restoreStandard(doc, oldId, oldName, oldFolder);
    const int saved = host.save ? host.save() : 0;
    if (saved != 0) {
        MessageBoxEx(kCancelledText, MB_OK | MB_ICONWARNING, QString(), parent);
        return 2;
    }
    doc->SetStandardId(newId);
    if (CStandardSelectDlg(doc).ApplyStandard(0) != 0) {
        restoreStandard(doc, oldId, oldName, oldFolder);
        MessageBoxEx(kFailedText, MB_OK | MB_ICONWARNING, QString(), parent);
        return 2;
    }
    if (parent) parent->repaint();

    CStandardConverter converter;
    converter.SetDataFolder(host.dataFolder);
    if (host.prepareConverter) host.prepareConverter(converter);
    converter.SetOldStandard(oldName, oldFolder);
    converter.SetNewStandard(doc->GetStandardDbName(), doc->GetStandardDbFolder());
    int rc = converter.Run();
    // A holder that came while the work was converted.
    QString held;
    if (rc == CStandardConverter::kDone) held = heldWorkFileNote(host.dataFolder);
    if (!held.isEmpty()) {
        restoreStandard(doc, oldId, oldName, oldFolder);
        MessageBoxEx(held, MB_OK | MB_ICONWARNING, QString(), parent);
        converter.Cleanup();
        return 2;
    }
    if (rc == CStandardConverter::kDone) {
        if (host.releaseDatabases) host.releaseDatabases();
        rc = converter.CommitChange(newId);
        if (host.reopenDatabases) host.reopenDatabases();
    }
    if (rc != CStandardConverter::kDone) {
        // Nothing of the work was changed.
        restoreStandard(doc, oldId, oldName, oldFolder);
        MessageBoxEx(rc == CStandardConverter::kCancelled ? kCancelledText : kFailedText, MB_OK | MB_ICONWARNING, QString(), parent);
        converter.Cleanup();
        return 2;
    }
    // The work's files are the new standard's from here on, and so is the document. When the
    // standard cannot be recorded now, the commit point stays for the next opening to record it.
    if (host.recordStandard && host.recordStandard() != 0) return 2;
    converter.Cleanup();
    if (host.rebuildViews) host.rebuildViews();
    return 0;
}

int RecoverStandardChange(StandardChangeHost& host)
{
    qint32 id = 0;
    QString name, folder;
    const int rc = CStandardConverter::RecoverInterruptedChange(host.dataFolder, &id, &name, &folder);
    if (rc == 0 || rc == 2) return 0;
    if (rc == 3) return 2;
    if (host.document) {
        host.document->SetStandardId(id);
        if (CStandardSelectDlg(host.document).ApplyStandard(0) != 0) {
            host.document->SetStandardDbFolder(folder);
            host.document->SetStandardDbName(name);
        }
    }
    if (host.recordStandard && host.recordStandard() != 0) return 2;
    CStandardConverter::DropWorkFolder(host.dataFolder);
    return 1;
}
