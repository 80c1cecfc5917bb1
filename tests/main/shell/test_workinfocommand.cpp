// The file menu's "工事情報(&C)..." opens the work-information sheet of the open work: what OK
// saves lands in the album folder's "Construction.mdb"; without an album the command is greyed.
#include "commandrouter.h"
#include "commandids.h"
#include "daodatabasepool.h"
#include "database.h"
#include "messagebox.h"
#include "openworkfixture.h"
#include "workinfosheet.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTimer>

namespace {

using WorkInfoCommand = StartedAppWithWork;

}  // namespace

TEST_F(WorkInfoCommand, OpensTheSheetOfTheOpenWorkAndOkSaves)
{
    bool shown = false;
    // The sheet runs modally: it is answered once the event loop shows it.
    QTimer::singleShot(0, [&] {
        auto* sheet = qobject_cast<CWorkInfoSheet*>(QApplication::activeModalWidget());
        ASSERT_NE(sheet, nullptr);
        shown = true;
        EXPECT_EQ(sheet->tabBar()->count(), 6);
        qobject_cast<QLineEdit*>(sheet->GetPage(0)->item(1051))->setText(QStringLiteral("市道改良工事"));
        sheet->accept();
    });
    app->GetRouter()->execute(ID_WORK_INFO);
    EXPECT_TRUE(shown);
    EXPECT_EQ(GetApplicationDatabasePool()->GetDatabase(album + QStringLiteral("Construction.mdb"))
                  ->scalar(QStringLiteral("SELECT ID_1009 FROM TBL_CONSTRUCT_MAIN"))
                  .toString(),
              QStringLiteral("市道改良工事"));
    EXPECT_TRUE(MessageBoxScript::shown().isEmpty());

    const QList<QAction*> actions = app->GetRouter()->actionsOf(ID_WORK_INFO);
    ASSERT_FALSE(actions.isEmpty());
    app->GetRouter()->updateAction(actions.first());
    EXPECT_TRUE(actions.first()->isEnabled());
    doc()->SetAlbumFolder(QString());
    app->GetRouter()->updateAction(actions.first());
    EXPECT_FALSE(actions.first()->isEnabled()) << "greyed without an open album";
}
