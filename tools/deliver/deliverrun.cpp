/*
 * Produces a delivery set from an album folder, either as building-works output or as the XML
 * photo delivery, and reports the outcome as flags, counts and one error text. The run installs
 * its own read-only database pool as the application's pool and routes message boxes into a text
 * stream. A store then loads the standard's definitions and is pointed at the album, and one of
 * the two writers runs on it. Both the pool and the message handler are process-wide state, so
 * they are put back before the result is returned.
 */
#include "deliverrun.h"

#include "buildingworkswriter.h"
#include "daodatabasepool.h"
#include "deliveryxmlwriter.h"
#include "messagebox.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "workphotostore.h"

#include <QDir>
#include <QFileInfo>

namespace {
const QString kDeliverStandardName = QStringLiteral("デジタル写真管理情報基準");
}

DeliverRunResult RunDelivery(const DeliverRunOptions& o, QTextStream& messages)
{
    DeliverRunResult r;
    // The messages shown by number (the full disk's among them).
    if (!StringTable::contains(IDS_DISK_SPACE_SHORT)) RegisterMainProgramStrings();
    // The trailing slash matters: file names are appended directly to this path below, and both
    // writers receive it in this form.
    const QString album = QDir(o.albumFolder).absolutePath() + u'/';
    // Checked before any process-wide state is changed, so this early return has nothing to
    // restore.
    if (!QFileInfo(album + QStringLiteral("Photo.mdb")).isFile()) {
        r.error = QStringLiteral("no Photo.mdb in %1").arg(album);
        return r;
    }
    // Shared by the MakerDB and MakerFolder trees. Edition 平成28年3月 gives
    // /国/国土交通省/デジタル写真管理情報基準/平成28年3月, while the standard's key joins name and edition without a
    // slash.
    const QString rel = QStringLiteral("/国/国土交通省/") + kDeliverStandardName + u'/' + o.edition;
    const QString standardFolder = ProgramFolder() + QStringLiteral("/XML/MakerDB") + rel;
    // The set is written from the work as it stands: a program may have it open.
    CDaoDatabasePool pool;
    pool.SetReadingOnly(true);
    pool.OpenWorkspace();
    CDaoDatabasePool* before = GetApplicationDatabasePool();
    SetApplicationDatabasePool(&pool);
    // The last message the run showed: a failure names it as its cause.
    QString lastMessage;
    // The handler holds references to locals of this function, so it must be cleared before they
    // go out of scope. Each box is answered with its default, so the run does not wait for a user.
    MessageBoxScript::set([&messages, &lastMessage](const ShownMessage& m) {
        // Line breaks become spaces to keep one message on one output line: "A\nB" is written as
        // "message: A B".
        lastMessage = QString(m.text).replace(u'\n', u' ');
        messages << "message: " << lastMessage << '\n';
        messages.flush();
        return MessageBoxScript::defaultAnswer(m);
    });
    {
        // The store and the writer live in this inner block so that they are destroyed before the
        // pool is closed and replaced.
        CWorkPhotoStore store;
        store.SetStandardFolder(standardFolder);
        store.SetStandardKey(kDeliverStandardName + o.edition);
        if (store.LoadDefinitions() != 0) {
            r.error = store.LastLoadError();
        } else {
            store.SetDataFolder(album);
            // Tree number 0 is a valid building tree; only a negative value selects the XML
            // delivery.
            if (o.buildingTree >= 0) {
                CBuildingDelivWriter writer(album, &store);
                writer.SetInteractive(false);
                writer.SetOutputRoot(QDir(o.outputFolder).absolutePath());
                writer.SetTargetTree(o.buildingTree);
                writer.SetVolumeSplit(o.splitBytes, o.split);
                const CBuildingDelivWriter::Result result = writer.Run();
                r.ok = result == CBuildingDelivWriter::Result::Completed;
                // Written with problems is written: its photos are counted.
                r.made = r.ok || result == CBuildingDelivWriter::Result::CompletedWithProblems;
                r.volumes = writer.GetVolumeCount();
                r.photos = writer.GetPhotoCount();
                r.drawings = writer.GetDrawingCount();
                for (const OutputErrorRow& e : writer.ErrorRows())
                    messages << "error: " << e.FolderPath << ' ' << e.Name << ' ' << e.Message << '\n';
                if (!r.ok) {
                    // The error lines above name each photo; the run's own message says the rest.
                    r.error = QStringLiteral("the building-works output did not complete");
                    if (!lastMessage.isEmpty()) r.error += QStringLiteral(": ") + lastMessage;
                }
            } else {
                DeliveryContext c;
                c.definitions = &store;
                c.albumFolder = album;
                // Only this exact edition string gives 1; every other edition gives 2.
                c.standardId = o.edition == QStringLiteral("平成28年3月") ? 1 : 2;
                c.standardXmlFolder = ProgramFolder() + QStringLiteral("/XML/MakerFolder") + rel;
                c.standardFolder = standardFolder;
                c.standardDbName = kDeliverStandardName + o.edition;
                c.dateSeparator = QStringLiteral("-");
                CDeliveryXmlWriter writer(c);
                writer.OutputFolder = QDir(o.outputFolder).absolutePath();
                writer.CreationOrder = o.order;
                writer.SplitOutput = o.split ? 1 : 0;
                writer.SplitSize = o.splitBytes;
                const DeliveryRunResult result = writer.Run();
                r.ok = result == DeliveryRunResult::Completed;
                // Any result other than Failed or Cancelled counts as made, so a set written with
                // problems has made true, ok false and an error text.
                r.made = r.ok || (result != DeliveryRunResult::Failed && result != DeliveryRunResult::Cancelled);
                r.volumes = writer.GetVolumeCount();
                r.photos = writer.GetPhotoSerial();
                r.drawings = writer.GetDrawingSerial();
                for (const CheckResultRow& row : writer.Changes())
                    messages << "changed: " << row.PhotoTitle << (row.PhotoTitle.isEmpty() ? "" : " ") << row.Item << ": " << row.Content << '\n';
                if (!r.ok) {
                    const QString cause = lastMessage.isEmpty() ? QString() : QStringLiteral(": ") + lastMessage;
                    r.error = result == DeliveryRunResult::Failed      ? QStringLiteral("the output failed%1; nothing was put in place").arg(cause)
                              : result == DeliveryRunResult::Cancelled ? QStringLiteral("the output was stopped%1; nothing was put in place").arg(cause)
                                                                       : QStringLiteral("the set was written with problems") + cause;
                }
            }
        }
    }
    MessageBoxScript::clear();
    pool.CloseAll();
    SetApplicationDatabasePool(before);
    return r;
}
