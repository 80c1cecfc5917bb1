// Qt's own dialogs in Japanese: the file dialog's type column and the print dialog's range
// choices, which Qt's Japanese catalogue leaves in English.
#include "qttranslations.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QSignalSpy>

TEST(QtTranslations, FileDialogTypesAndPrintRangesAreJapanese)
{
    ASSERT_TRUE(InstallQtJapaneseTranslations()) << "Qt's Japanese translations are not installed";

    const QString folder = TestEnv::makeFolder(QStringLiteral("files"));
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("写真")));
    QFileSystemModel model;
    QSignalSpy loaded(&model, &QFileSystemModel::directoryLoaded);
    const QModelIndex root = model.setRootPath(folder);
    ASSERT_TRUE(loaded.wait(5000) || model.rowCount(root) > 0);
    const QModelIndex sub = model.index(QDir(folder).filePath(QStringLiteral("写真")));
    ASSERT_TRUE(sub.isValid());
    EXPECT_EQ(model.type(sub), QStringLiteral("フォルダ"));

    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialog(&printer);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    QStringList english;
    const QRegularExpression word(QStringLiteral("\\b(Pages?|Folder|Print|All|Copies)\\b"));
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (word.match(b->text()).hasMatch()) english << b->text();
    for (const QLabel* l : dialog.findChildren<QLabel*>())
        if (word.match(l->text()).hasMatch()) english << l->text();
    EXPECT_TRUE(english.isEmpty()) << english.join(u'|').toStdString();
}
