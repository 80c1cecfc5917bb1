#pragma once
// A started main program with a work open: an album folder with the photo database of the
// shipped standard edition 令和5年3月 (standard id 2) and, by the fixture's choice, its
// construction database (the default) or its tree databases, as the document's work; every
// message answered with its default button and recorded.
#include "albumdatabasecreator.h"
#include "apptestfixture.h"
#include "messagebox.h"

class StartedAppWithWork : public StartedApp {
protected:
    // What the album folder holds beside the photo database.
    enum class WorkDatabases { Construction, Trees, PhotoOnly };
    explicit StartedAppWithWork(WorkDatabases made = WorkDatabases::Construction) : m_made(made) {}

    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        StartedApp::SetUp();
        ASSERT_TRUE(start());
        const QString year = QStringLiteral("令和5年3月");
        standardFolder = TestEnv::shippedStandardFolder(year);
        standard = QStringLiteral("デジタル写真管理情報基準") + year;
        album = TestEnv::makeFolder(QStringLiteral("album"));
        ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(album, standardFolder, standard), 1);
        if (m_made == WorkDatabases::Construction)
            ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album, standardFolder, standard), 1);
        if (m_made == WorkDatabases::Trees) ASSERT_EQ(CAlbumDatabaseCreator::EnsureTreeDatabases(album), 1);
        doc()->SetStandard(standardFolder, standard);
        doc()->SetStandardId(2);
        doc()->SetAlbumFolder(album);
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    void TearDown() override
    {
        MessageBoxScript::clear();
        StartedApp::TearDown();
    }
    QString standardFolder, standard, album;

private:
    WorkDatabases m_made;
};
