// The document's notices reach only the sorting rows shown, and none while pane updates are off
// or before the main window registered its rows.
#include "vidavudoc.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QList>

namespace {
// Takes the place of a pane window. Its lists keep messages in order of arrival, whether the
// document sends them directly or posts them for Flush() to deliver.
struct Recorder : QObject {
    QList<unsigned> messages;
    QList<qintptr> wParams;
    bool event(QEvent* e) override
    {
        // Any other Qt event goes to the base class, so the lists hold the document's messages
        // alone.
        if (e->type() != PostedMessageEvent::eventType()) return QObject::event(e);
        auto* m = static_cast<PostedMessageEvent*>(e);
        messages << m->message();
        wParams << m->wParam();
        if (m->message() == UM_TREECATEGORYFILING) {
            // lParam carries the address of the notice, so the path is copied while the message is
            // being handled and the pointer is not kept.
            auto* notice = reinterpret_cast<const SortPaneNotice*>(m->lParam());
            lastPath = notice->path;
        }
        return true;
    }
    QList<qint32> lastPath;
};

// No event loop runs in these tests; a posted message reaches its Recorder only through this call.
void Flush() { QCoreApplication::sendPostedEvents(); }
}  // namespace

TEST(PaneNotices, GoOnlyToShownRowsAfterRegistration)
{
    CVidavuDoc doc;
    Recorder tree0, list0, tree1, list1;
    doc.NotifyPhotoEdited(7);  // nothing registered yet
    Flush();
    EXPECT_TRUE(list0.messages.isEmpty());

    doc.SetSortPaneWindows(0, &tree0, &list0);
    doc.SetSortPaneWindows(1, &tree1, &list1);
    doc.SetShownSortRows(1);
    doc.NotifyPhotoEdited(7);
    doc.SendToPhotoLists(8);  // sent: there before the flush
    // The edit notice was posted first but still waits in the queue, so the sent message overtakes
    // it.
    EXPECT_EQ(list0.messages, QList<unsigned>{UM_PHOTOFLAGSCHANGED});
    Flush();
    EXPECT_EQ(list0.messages, (QList<unsigned>{UM_PHOTOFLAGSCHANGED, UM_PHOTOEDITED}));
    EXPECT_TRUE(list1.messages.isEmpty()) << "the lower row is not shown in the one-tier mode";

    doc.SetShownSortRows(2);
    doc.NotifyCategoryFiling(3, {12, 5, 1});
    // Read without Flush(): the filing notice has to arrive within the call.
    EXPECT_EQ(tree0.lastPath, (QList<qint32>{12, 5, 1}));
    EXPECT_EQ(tree1.lastPath, (QList<qint32>{12, 5, 1}));

    doc.SetShownSortRows(0);  // album-only view
    doc.RefreshTreePanes();
    Flush();
    // The one message is the filing notice from before; with no rows shown the refresh adds none.
    EXPECT_EQ(tree0.messages.size(), 1);
}

TEST(PaneNotices, PhotoListsQuietWhilePaneUpdatesAreOff)
{
    CVidavuDoc doc;
    Recorder tree0, list0;
    doc.SetSortPaneWindows(0, &tree0, &list0);
    doc.SetShownSortRows(1);
    doc.SetPaneUpdatesEnabled(0);
    doc.NotifySubmitMark(4, 1);
    doc.NotifyPhotosChanged(2, QStringLiteral("4,"));
    Flush();
    EXPECT_TRUE(list0.messages.isEmpty());
    doc.SetPaneUpdatesEnabled(1);
    doc.NotifySubmitMark(4, 1);
    Flush();
    // Exactly one message: the mark raised while updates were off is dropped, not held back for
    // later.
    EXPECT_EQ(list0.messages, QList<unsigned>{UM_SETSUBMITMARK});
}
