// The main window's "電子納品" commands: 32772 opens the building-works submission dialog for a
// standard listed as building works and the delivery output dialog otherwise, choosing a standard
// first when the work has none (a choice left open ends the command); 32932 asks for the PHOTO.XML
// of a delivered set (a cancelled choice ends it quietly); both are greyed for an album without
// pages.
#include "commandids.h"
#include "messagebox.h"
#include "onshown.h"
#include "openworkfixture.h"
#include "programfolder.h"
#include "standardselectdlg.h"
#include "submissionoutputdlg.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QTimer>
#include <functional>

namespace {

// Counts the dialogs of type T that show and closes each at once.
template <typename T>
struct RejectOnShow : OnShown<T> {
    RejectOnShow() : OnShown<T>([](T* d) { d->reject(); }) {}
};

class DeliveryCommands : public StartedAppWithWork {
protected:
    bool run(int id) { return app->GetRouter()->execute(id); }
    // Runs "納品物作成": how often the delivery output and the building-works dialog opened.
    std::pair<int, int> runOutput()
    {
        RejectOnShow<CXmlOutputDlg> xml;
        RejectOnShow<CSubmissionOutputDlg> building;
        EXPECT_TRUE(run(ID_DELIVERY_OUTPUT));
        EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
        return {xml.count, building.count};
    }
};

// The program folder's list names the work's standard (id 2) as a building-works one before
// the start.
class DeliveryCommandsBuildingWorks : public DeliveryCommands {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TestEnv::listBuildingWorksStandards({2}));
        DeliveryCommands::SetUp();
    }
};

}  // namespace

TEST_F(DeliveryCommands, OutputOpensTheDialogOfTheStandard)
{
    EXPECT_EQ(runOutput(), std::make_pair(1, 0));
}

TEST_F(DeliveryCommandsBuildingWorks, OutputOpensTheSubmissionDialog)
{
    EXPECT_EQ(runOutput(), std::make_pair(0, 1));
}

TEST_F(DeliveryCommands, WithoutAStandardTheChoiceComesFirst)
{
    doc()->SetStandard(QString(), QString());
    doc()->SetStandardId(-1);
    for (int id : {ID_DELIVERY_OUTPUT, ID_DELIVERY_IMPORT}) {
        RejectOnShow<CStandardSelectDlg> choice;
        RejectOnShow<CXmlOutputDlg> xml;
        EXPECT_TRUE(run(id));
        EXPECT_EQ(choice.count, 1) << id;
        EXPECT_EQ(xml.count, 0) << id;
    }
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
}

// An album whose settings name no standard (id 0) reads its databases through the shipped
// edition's folders; that is no chosen standard: the choice comes first, through the menu.
TEST_F(DeliveryCommands, AStandardIdOfZeroIsNoStandard)
{
    doc()->SetStandardId(0);
    ASSERT_TRUE(doc()->HasStandard());
    const QList<QAction*> actions = app->GetRouter()->actionsOf(ID_DELIVERY_OUTPUT);
    ASSERT_FALSE(actions.isEmpty());
    RejectOnShow<CStandardSelectDlg> choice;
    RejectOnShow<CXmlOutputDlg> xml;
    actions.first()->trigger();
    EXPECT_EQ(choice.count, 1);
    EXPECT_EQ(xml.count, 0);
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
}

TEST_F(DeliveryCommands, ImportAsksForTheSetAndBothAreGreyedWithoutPages)
{
    {
        QString title;
        OnShown<QFileDialog> choice([&](QFileDialog* d) {
            title = d->windowTitle();
            d->reject();
        });
        EXPECT_TRUE(run(ID_DELIVERY_IMPORT));
        EXPECT_EQ(choice.count, 1);
        EXPECT_EQ(title, QStringLiteral("外部納品データ読込み"));
    }
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
    for (int id : {ID_DELIVERY_OUTPUT, ID_DELIVERY_IMPORT}) {
        const QList<QAction*> actions = app->GetRouter()->actionsOf(id);
        ASSERT_FALSE(actions.isEmpty()) << id;
        for (QAction* a : actions) {
            app->GetRouter()->updateAction(a);
            EXPECT_FALSE(a->isEnabled()) << id;
        }
    }
}
