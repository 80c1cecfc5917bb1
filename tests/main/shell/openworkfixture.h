#pragma once
// A started main program with a work open: an album folder with the photo and construction
// databases of the shipped standard edition 令和5年3月 (standard id 2) as the document's work, and
// every message answered with its default button and recorded.
#include "albumdatabasecreator.h"
#include "apptestfixture.h"
#include "messagebox.h"

class StartedAppWithWork : public StartedApp {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        StartedApp::SetUp();
        ASSERT_TRUE(start());
        const QString year = QStringLiteral("令和5年3月");
        const QString standard = QStringLiteral("デジタル写真管理情報基準") + year;
        album = TestEnv::makeFolder(QStringLiteral("album"));
        ASSERT_EQ(CAlbumDatabaseCreator::EnsurePhotoDatabase(album, TestEnv::shippedStandardFolder(year), standard), 1);
        ASSERT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album, TestEnv::shippedStandardFolder(year), standard), 1);
        doc()->SetStandard(TestEnv::shippedStandardFolder(year), standard);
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
    QString album;
};
