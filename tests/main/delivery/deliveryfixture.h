#pragma once
// A small work of a shipped standard edition for the delivery writer: camera JPEGs imported into
// an album by the folder import, the application pool and a work photo store over it, and the
// writer's context filled as the main frame fills it.
#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "database.h"
#include "deliveryxmlwriter.h"
#include "importrun.h"
#include "messagebox.h"
#include "picturetestutil.h"
#include "qstringprint.h"
#include "programfolder.h"
#include "testenv.h"
#include "workphotostore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

namespace deliverytest {

inline const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");

inline QString standardXmlFolder(const QString& edition)
{
    return ProgramFolder() + QStringLiteral("/XML/MakerFolder/国/国土交通省/デジタル写真管理情報基準/") + edition;
}

// Runs SQL on a database file of the test's program folder (before anything opens it).
inline void execOn(const QString& file, const QString& sql)
{
    db::Database d;
    d.open(file);
    d.execute(sql);
}

struct DeliveryWork {
    QString edition;
    QString folder;  // the album's data folder, with "/"
    std::unique_ptr<CDaoDatabasePool> pool;
    std::unique_ptr<CWorkPhotoStore> store;
    CHeadlessAlbumSide side;
    QList<qint32> photoIds;  // in import (classification) order

    // photos camera JPEGs "IMG_<n>.JPG" in one classification folder; before() runs on the seeded
    // program folder before the standard is read.
    explicit DeliveryWork(const QString& ed, int photos, const std::function<void()>& before = {}) : edition(ed)
    {
        TestEnv::seedProgramFolder();
        if (before) before();
        const QString pictures = TestEnv::makeFolder(QStringLiteral("pictures")) + QStringLiteral("土工");
        QDir().mkpath(pictures);
        for (int i = 1; i <= photos; ++i)
            picturetest::makeJpeg(pictures + QStringLiteral("/IMG_%1.JPG").arg(i), QSize(64, 48),
                                  {{"Exif.Photo.DateTimeOriginal", QStringLiteral("2024:05:%1 10:00:00").arg(i, 2, 10, QLatin1Char('0')).toStdString()}});
        folder = TestEnv::makeFolder(QStringLiteral("album"));
        if (!folder.endsWith(u'/')) folder += u'/';
        ImportRunOptions o;
        o.albumFolder = folder;
        o.pictureFolder = pictures;
        o.edition = edition;
        o.prefetch = 0;
        o.quiet = true;
        QString log;
        QTextStream out(&log);
        const ImportRunResult r = RunFolderImport(o, out);
        EXPECT_TRUE(r.ok) << r.error.toStdString();
        const QString standardFolder = TestEnv::shippedStandardFolder(edition);
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(folder, standardFolder, kStandardName + edition), 1);
        pool = std::make_unique<CDaoDatabasePool>();
        EXPECT_EQ(pool->OpenWorkspace(), 0);
        SetApplicationDatabasePool(pool.get());
        store = std::make_unique<CWorkPhotoStore>();
        store->SetStandardFolder(standardFolder);
        store->SetStandardKey(kStandardName + edition);
        EXPECT_EQ(store->LoadDefinitions(), 0);
        store->SetDataFolder(folder);
        store->SetAlbumSide(&side);
        auto rs = pool->GetDatabase(folder + QStringLiteral("Photo.mdb"))
                      ->openRecordset(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID"), db::RecordsetType::Snapshot);
        for (; !rs->isEOF(); rs->moveNext()) photoIds << rs->value(0).toInt();
    }
    ~DeliveryWork() { release(); }
    // Closes the databases (another process may then work on the album).
    void release()
    {
        store.reset();
        SetApplicationDatabasePool(nullptr);
        pool.reset();
    }

    qint32 standardId() const { return edition == QStringLiteral("平成28年3月") ? 1 : 2; }

    DeliveryContext context()
    {
        DeliveryContext c;
        c.definitions = store.get();
        c.albumFolder = folder;
        c.standardId = standardId();
        c.standardXmlFolder = standardXmlFolder(edition);
        c.standardFolder = TestEnv::shippedStandardFolder(edition);
        c.standardDbName = kStandardName + edition;
        c.dateSeparator = QStringLiteral("-");
        return c;
    }
    void setPhoto(int n, const QString& item, const QString& value, qint32 key = 0)
    {
        EXPECT_EQ(store->ItemValues()->SetPhotoItemValue(QString::number(photoIds[n]), item, value, 0, key), 0) << item.toStdString();
    }
    void setWork(const QString& item, const QString& value, qint32 key = 0)
    {
        EXPECT_EQ(store->ItemValues()->SetWorkItemValue(item, value, 0, key), 0) << item.toStdString();
    }
    // A drawing file in the album folder, made a reference figure of photo n.
    void addDrawing(int n, const QString& fileName, bool makeFile = true)
    {
        if (makeFile) {
            QImage img(40, 30, QImage::Format_RGB32);
            img.fill(Qt::darkCyan);
            img.save(folder + fileName);
        }
        EXPECT_GT(store->AddReferenceFigure(QString::number(photoIds[n]), fileName), 0);
    }
    QVariant scalar(const QString& sql) { return pool->GetDatabase(folder + QStringLiteral("Photo.mdb"))->scalar(sql, {}); }
};

// Every file below folder, relative, sorted.
inline QStringList filesBelow(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) out << QDir(folder).relativeFilePath(it.next());
    out.sort();
    return out;
}

inline QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Messages answered with a fixed answer (default: the default button), recorded.
struct ScriptedMessages {
    explicit ScriptedMessages(std::function<int(const ShownMessage&)> script = MessageBoxScript::defaultAnswer)
    {
        MessageBoxScript::set(std::move(script));
        MessageBoxScript::clearShown();
    }
    ~ScriptedMessages() { MessageBoxScript::clear(); }
    QStringList texts() const { return MessageBoxScript::shownTexts(); }
};

#ifdef DELIVER_EXE
// The deliver tool run as a user runs it, in a child process (its program folder the tests').
// killPoint: where the child kills itself (RZ_KILL_POINT); ownDisplay: without the tests'
// QT_QPA_PLATFORM, so the tool chooses its display itself.
struct DeliverRun {
    bool finished = false;
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::NormalExit;
    QString output;
};
inline DeliverRun runDeliver(const QStringList& args, const QString& killPoint = {}, bool ownDisplay = false)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!killPoint.isEmpty()) env.insert(QStringLiteral("RZ_KILL_POINT"), killPoint);
    if (ownDisplay) env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(DELIVER_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder()} + args);
    DeliverRun r;
    if (!p.waitForFinished(120000)) return r;
    r.finished = true;
    r.exitCode = p.exitCode();
    r.status = p.exitStatus();
    r.output = QString::fromUtf8(p.readAll());
    return r;
}
#endif

}  // namespace deliverytest
