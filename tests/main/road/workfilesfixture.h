// The started sample work as the tests of the work's own files drive it: messages recorded, the
// backup question answered as the test says, 保存, 終了 without saving and a start again as the
// launcher starts the program.
#pragma once

#include "roadfixture.h"

#include "daodatabasepool.h"

#include <QDir>
#include <QFileDialog>

namespace road {

class WorkFilesFixture : public StartedSampleWork {
protected:
    void SetUp() override
    {
        StartedSampleWork::SetUp();
        // The backup question is answered backupAnswer, the others take their default answer.
        MessageBoxScript::set([this](const ShownMessage& m) -> int {
            messages << m.text;
            if (m.text.contains(QStringLiteral("バックアップ（"))) return backupAnswer;
            return MessageBoxScript::defaultAnswer(m);
        });
    }
    QString folder() const { return QDir::cleanPath(doc()->GetAlbumFolder()) + u'/'; }
    int photoRows() const
    {
        CDaoDatabase* d = GetPooledFolderDatabase(folder(), QStringLiteral("Photo.mdb"));
        return d ? d->scalar(QStringLiteral("SELECT COUNT(*) FROM TBL_PHOTO_MAIN")).toInt() : -1;
    }
    // The messages that name the file with the words given.
    QStringList naming(const QString& file, const QString& words) const
    {
        QStringList found;
        for (const QString& m : messages)
            if (m.contains(u'「' + file + u'」') && m.contains(words)) found << m;
        return found;
    }
    // ファイル > 上書き保存, the launcher's index question answered 保存.
    void save()
    {
        messages.clear();
        dialogs.handler = [](QDialog* d) { return clickButton(d, QStringLiteral("保存(&S)")); };
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_SAVE, 120));
        dialogs.handler = {};
    }
    // ファイル > 終了, the save question answered with the button named (the program may stay up).
    void exitAnswering(const QString& button)
    {
        dialogs.handler = [button](QDialog* d) { return clickButton(d, button); };
        QAction* exit = menuItem(ID_APP_EXIT);
        ASSERT_TRUE(exit);
        trigger(exit, exit->text(), 60);
        dialogs.handler = {};
    }
    // ファイル > 終了, the save question answered 保存しない.
    void endWithoutSaving()
    {
        ASSERT_NO_FATAL_FAILURE(exitAnswering(QStringLiteral("保存しない(&N)")));
        endProgram();
    }
    // The program started again as the launcher starts it; whether the work opened.
    bool startOnTheWork()
    {
        messages.clear();
        app = std::make_unique<CVidavuApp>();
        watchdog.arm(QStringLiteral("start"), 60);
        const bool started = app->InitInstance({QStringLiteral("Rovezeru"), launchPath});
        settle();
        watchdog.disarm();
        return started && doc() && !doc()->GetAlbumFolder().isEmpty();
    }

    // 画像取込 of count camera pictures from a folder of their own.
    void importPictures(int count)
    {
        const QString camera = TestEnv::makeFolder(QStringLiteral("camera%1").arg(++m_cameraRuns));
        QStringList names;
        const QImage picture = cameraPicture(QSize(320, 240));
        for (int i = 0; i < count; ++i) {
            names << QStringLiteral("IMG_%1.JPG").arg(i + 1, 4, 10, QLatin1Char('0'));
            ASSERT_TRUE(picture.save(camera + names.last(), "JPG"));
        }
        dialogs.handler = choosingFiles(camera, names);
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(runCommand(ID_IMPORT_PHOTOS, 120));
        dialogs.handler = {};
    }

    int backupAnswer = IDYES;
    int m_cameraRuns = 0;
};

}  // namespace road
