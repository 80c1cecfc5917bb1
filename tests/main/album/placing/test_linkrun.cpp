// The copy of photo information into the frames' text files writes them as one run (one marker
// for the new files, one sync at the end). A second process runs it over the sample album and is
// killed inside the run; the next opening finds the album as saved: no new text file left, the
// text rows as they were.
#include "layoutcache.h"
#include "placementfixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QProcess>

using namespace placement;

namespace {

class LinkRun : public SampleAlbumDoc {
protected:
    // The album folder's files but its databases and locks (the databases' own kill tests are
    // the document's): relative name → digest.
    QMap<QString, QByteArray> files() const
    {
        QMap<QString, QByteArray> out;
        for (QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            const QString name = path.mid(folder.size());
            if (name.startsWith(QStringLiteral("/Backup/"))) continue;
            bool skip = false;
            for (const char* end : {".ZAZOREDOZI", ".mdb", "-journal", "/.rzjournals", ".pck", ".chk"}) skip = skip || name.endsWith(QLatin1String(end), Qt::CaseInsensitive);
            if (skip) continue;
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            out.insert(name, QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5));
        }
        return out;
    }
    QList<QStringList> textRows()
    {
        const int box = doc->GetLayoutCache()->GetTextSlotIndexAt(pages->GetItemLayout(pages->GetItem(0)), 0);
        QList<QStringList> out;
        for (int i = 0; i < pages->GetItemCount(); ++i) out << rowsOf(pages->GetItem(i), box);
        return out;
    }
};

}  // namespace

TEST_F(LinkRun, ARunKilledBeforeItsEndLeavesTheAlbumAsSaved)
{
    struct Case {
        const char* killPoint;
        int added;    // frames added at the album's end before the run
        int written;  // text files the run leaves, when it is not killed
    };
    const Case cases[] = {
        {"link-run-kept", 0, 0},     // the new files marked, none written
        {"link-run-written", 0, 0},  // every file written, not synced
        {"", 0, 6},                  // the run ends; the album is not saved
        // A run long enough that its missing files are told from one listing of the folder.
        {"link-run-written", 40, 0},
        {"", 40, 46},
    };
    const QList<QStringList> rowsBefore = textRows();
    closeAlbum();
    const QMap<QString, QByteArray> before = files();
    ASSERT_FALSE(before.isEmpty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killPoint) + " after adding " + std::to_string(c.added));
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (*c.killPoint) env.insert(QStringLiteral("RZ_KILL_POINT"), QString::fromLatin1(c.killPoint));
        p.setProcessEnvironment(env);
        QStringList arguments{TestEnv::programFolder(), info};
        if (c.added) arguments << QString::number(c.added);
        p.start(QStringLiteral(RZ_PLACE_RUN), arguments);
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAllStandardOutput());
        if (*c.killPoint) {
            EXPECT_EQ(p.exitStatus(), QProcess::CrashExit) << output.toStdString();
            // Killed with the run's files on disk: they are what the opening must take back.
            if (QByteArray(c.killPoint) == "link-run-written") EXPECT_NE(files(), before);
        } else {
            EXPECT_EQ(p.exitCode(), 0) << QString::fromUtf8(p.readAllStandardError()).toStdString();
            EXPECT_EQ(output.trimmed(), QStringLiteral("written %1").arg(c.written));
        }

        pool.OpenWorkspace();
        openAlbum();
        EXPECT_EQ(textRows(), rowsBefore);
        closeAlbum();
        EXPECT_EQ(files(), before);
    }
}
