// The output killed in a child process (tools/deliver) at points of the photo list, the save and
// the placing of the set: afterwards no set that looks complete but is not stands in the output
// folder (there is either no volume 1 or the earlier set as it was), and the next output
// succeeds and leaves nothing of the killed one behind.
#include "deliveryfixture.h"
#include "samplebook.h"

#include <QProcess>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <sys/wait.h>

using namespace deliverytest;

namespace {

using Child = DeliverRun;

Child deliverInto(const QString& album, const QString& out, const QStringList& extra, const QString& killPoint = {})
{
    return deliverytest::runDeliver(extra + QStringList{album, out}, killPoint);
}

TEST(DeliveryKill, KilledOutputLeavesNoCompleteLookingSet)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("out"));
    // The earlier set: one volume with the three pictures.
    const Child first = deliverInto(w.folder, out, {});
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QStringList earlier = filesBelow(out);
    const QByteArray earlierXml = readAll(out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML"));
    ASSERT_EQ(earlier.size(), 7);

    // The new output opens a volume before every photo (volume 1 holds no picture).
    const QStringList split = {QStringLiteral("--split-mb"), QStringLiteral("0")};
    for (const QString& point : {QStringLiteral("deliver-photo@2"), QStringLiteral("deliver-save@2"), QStringLiteral("deliver-place@1"),
                                 QStringLiteral("deliver-place@3")}) {
        SCOPED_TRACE(point.toStdString());
        const Child killed = deliverInto(w.folder, out, split, point);
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        QStringList volumes;
        for (const QString& name : QDir(out).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (CDeliveryXmlWriter::IsVolumeFolderName(name)) volumes << name;
        if (volumes.contains(QStringLiteral("写真納品物_[1]"))) {
            // Only the earlier set, untouched.
            QStringList now = filesBelow(out);
            now.erase(std::remove_if(now.begin(), now.end(), [](const QString& f) { return f.startsWith(u'.'); }), now.end());
            EXPECT_EQ(now, earlier);
            EXPECT_EQ(readAll(out + QStringLiteral("/写真納品物_[1]/PHOTO/PHOTO.XML")), earlierXml);
        }
    }
    const Child next = deliverInto(w.folder, out, split);
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("写真納品物_[1]"), QStringLiteral("写真納品物_[2]"), QStringLiteral("写真納品物_[3]"),
                           QStringLiteral("写真納品物_[4]")}));
    EXPECT_EQ(QDir(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(out + QStringLiteral("/写真納品物_[4]/PHOTO/PIC")).entryList(QDir::Files), QStringList({QStringLiteral("P0000003.JPG")}));
}

// An earlier set of twelve volumes replaced by a new one, killed at every step of taking the
// earlier volumes aside and putting the new ones in place: the earlier set is never lost (it is
// either in place as it was, or whole aside and put back by the next run's recovery), and what
// stands in the output folder is never a set that looks whole and is not.
TEST(DeliveryKill, EarlierSetOfTwelveVolumesSurvivesEveryKill)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 11);
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("out12"));
    const QStringList split = {QStringLiteral("--split-mb"), QStringLiteral("0")};
    const Child first = deliverInto(w.folder, out, split);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    ASSERT_EQ(CDeliveryXmlWriter::VolumeFolders(out).size(), 12);
    ASSERT_EQ(CDeliveryXmlWriter::VolumeFolders(out).last(), QStringLiteral("写真納品物_[12]"));
    const QStringList earlier = filesBelow(out);
    auto visibleFiles = [&] {
        QStringList now = filesBelow(out);
        now.erase(std::remove_if(now.begin(), now.end(), [](const QString& f) { return f.startsWith(u'.'); }), now.end());
        return now;
    };
    // The new set is one volume (no split) unless the case splits it again.
    const struct {
        const char* point;
        bool split;
    } cases[] = {{"deliver-photo@3", false}, {"deliver-save@1", false}, {"deliver-aside@1", false}, {"deliver-aside@2", false},
                 {"deliver-aside@10", false}, {"deliver-aside@12", false}, {"deliver-place@2", true}, {"deliver-place@11", true}};
    for (const auto& c : cases) {
        const QString point = QString::fromLatin1(c.point);
        SCOPED_TRACE(point.toStdString());
        const Child killed = deliverInto(w.folder, out, c.split ? split : QStringList(), point);
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        const QStringList volumes = CDeliveryXmlWriter::VolumeFolders(out);
        if (volumes.contains(QStringLiteral("写真納品物_[1]"))) EXPECT_EQ(visibleFiles(), earlier);
        // The next run's recovery puts the earlier set back whole (the killed run's own hidden
        // folder is that run's leftover, which the next run removes).
        ASSERT_TRUE(CDeliveryXmlWriter::RecoverEarlierSet(out, nullptr));
        EXPECT_EQ(visibleFiles(), earlier);
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/.deliver-previous")));
    }
    // Killed after the new set stood whole: the new set stays, the earlier one goes.
    const Child placed = deliverInto(w.folder, out, {}, QStringLiteral("deliver-place@1"));
    ASSERT_EQ(placed.status, QProcess::CrashExit);
    ASSERT_TRUE(CDeliveryXmlWriter::RecoverEarlierSet(out, nullptr));
    EXPECT_EQ(CDeliveryXmlWriter::VolumeFolders(out), QStringList({QStringLiteral("写真納品物_[1]")}));
    EXPECT_EQ(QDir(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList(QDir::Files).size(), 11);
    const Child next = deliverInto(w.folder, out, {});
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList({QStringLiteral("写真納品物_[1]")}));
}

// What stands in the output folder, hidden entries too.
QStringList entriesOf(const QString& out) { return QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); }

// Output folders noted as being placed, for the program's next start.
QStringList placingsNoted() { return QDir(TestEnv::settingsRoot() + QStringLiteral("/delivery-placing")).entryList(QDir::Files); }

// The hidden folders runs build their sets in, in out.
QStringList stagesIn(const QString& out)
{
    return QDir(out).entryList({QStringLiteral(".deliver-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).filter(
        QRegularExpression(QStringLiteral("^\\.deliver-[A-Za-z0-9]{6}$")));
}

// Killed while the earlier set (four volumes) is removed after the new one (one volume) stood
// whole: the new set stays in view, and what is left blocks neither the next run nor the next
// start, which both finish it off.
TEST(DeliveryKill, AKillWhileTheEarlierSetGoesLeavesTheNewSetAndBlocksNothing)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("outdrop"));
    const QStringList split = {QStringLiteral("--split-mb"), QStringLiteral("0")};
    const struct {
        const char* point;
        bool nextStart;  // the next start recovers first, else the next run alone
    } cases[] = {{"deliver-drop@1", false}, {"deliver-drop@3", false}, {"deliver-drop@2", true}, {"deliver-drop@4", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const Child earlier = deliverInto(w.folder, out, split);
        ASSERT_EQ(earlier.exitCode, 0) << earlier.output.toStdString();
        ASSERT_EQ(CDeliveryXmlWriter::VolumeFolders(out).size(), 4);
        const Child killed = deliverInto(w.folder, out, {}, QString::fromLatin1(c.point));
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        EXPECT_EQ(CDeliveryXmlWriter::VolumeFolders(out), QStringList({QStringLiteral("写真納品物_[1]")}));
        EXPECT_EQ(QDir(out + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList(QDir::Files).size(), 3);
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/.deliver-previous")));
        if (c.nextStart) {
            CDeliveryXmlWriter::RecoverInterruptedOutputs();
            EXPECT_EQ(entriesOf(out), QStringList({QStringLiteral("写真納品物_[1]")}));
            EXPECT_EQ(placingsNoted(), QStringList());
        }
        const Child next = deliverInto(w.folder, out, {});
        ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
        EXPECT_EQ(entriesOf(out), QStringList({QStringLiteral("写真納品物_[1]")}));
        EXPECT_EQ(placingsNoted(), QStringList());
    }
}

// The start's recovery meets the note of a run that is still placing its set (it holds the note's
// lock, as the deliver tool does while it places): that run's folders are left as they are. Once
// the run is gone (killed: its lock went with it), the start puts the earlier set back.
TEST(DeliveryKill, TheStartLeavesTheFoldersOfARunThatIsStillPlacing)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("outlive"));
    const Child earlier = deliverInto(w.folder, out, {QStringLiteral("--split-mb"), QStringLiteral("0")});
    ASSERT_EQ(earlier.exitCode, 0) << earlier.output.toStdString();
    const QStringList whole = filesBelow(out);
    const Child killed = deliverInto(w.folder, out, {}, QStringLiteral("deliver-aside@2"));
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
    const QStringList noted = placingsNoted();
    const QStringList notes = noted.filter(QRegularExpression(QStringLiteral("^[0-9a-f]+$")));
    ASSERT_EQ(notes.size(), 1) << noted.join(u' ').toStdString();
    const QStringList halfway = entriesOf(out);
    const QStringList stages = stagesIn(out);
    ASSERT_EQ(stages.size(), 1) << halfway.join(u' ').toStdString();
    {
        // The run as it places: its locks (placing, and its hidden folder's) held by a process of
        // its own.
        QProcess run;
        run.start(QStringLiteral("flock"), {TestEnv::settingsRoot() + QStringLiteral("/delivery-placing/") + notes[0] + QStringLiteral(".lock"),
                                            QStringLiteral("flock"), out + u'/' + stages[0] + QStringLiteral("/.stage"),
                                            QStringLiteral("-c"), QStringLiteral("echo held; read line")});
        ASSERT_TRUE(run.waitForStarted(10000));
        ASSERT_TRUE(run.waitForReadyRead(10000));
        ASSERT_EQ(run.readAll().trimmed(), QByteArray("held"));
        CDeliveryXmlWriter::RecoverInterruptedOutputs();
        EXPECT_EQ(entriesOf(out), halfway) << "a live run's folders were touched";
        EXPECT_EQ(placingsNoted(), noted);
        run.closeWriteChannel();
        ASSERT_TRUE(run.waitForFinished(10000));
    }
    CDeliveryXmlWriter::RecoverInterruptedOutputs();
    QStringList now = filesBelow(out);
    now.erase(std::remove_if(now.begin(), now.end(), [](const QString& f) { return f.startsWith(u'.'); }), now.end());
    EXPECT_EQ(now, whole);
    EXPECT_EQ(placingsNoted(), QStringList());
}

// A hidden earlier folder that a run of an older build left while removing it (part of one
// volume, no marker) beside a whole new set: the set in view stands and the next run goes through.
TEST(DeliveryKill, APartlyRemovedEarlierFolderBesideAWholeSetIsWaste)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    w.release();
    const QString out = TestEnv::makeFolder(QStringLiteral("outleft"));
    const Child first = deliverInto(w.folder, out, {});
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QStringList whole = filesBelow(out);
    const QString left = out + QStringLiteral("/.deliver-previous/写真納品物_[1]/PHOTO/PIC");
    ASSERT_TRUE(QDir().mkpath(left));
    QFile part(left + QStringLiteral("/P0000001.JPG"));
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write("cut");
    part.close();
    ASSERT_TRUE(CDeliveryXmlWriter::RecoverEarlierSet(out, nullptr));
    EXPECT_EQ(filesBelow(out), whole);
    const Child next = deliverInto(w.folder, out, {});
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList({QStringLiteral("写真納品物_[1]")}));
}

// Starts the built main program as a person does, on a book's launch path, in its smoke mode
// (it ends once its event loop runs); its exit code, -1 when it did not end normally.
int startMainProgram(const QString& launchPath, QString* output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("RZ_QUIT_AFTER_START"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("RZ_PROGRAM_DIR"), TestEnv::programFolder());
    env.insert(QStringLiteral("RZ_RUNTIME_DIR"), TestEnv::root() + QStringLiteral("/run"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral(RZ_MAIN_PROGRAM), {launchPath});
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    *output = QString::fromUtf8(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Killed while the earlier set (three volumes) was moved aside or the new one put in place: the
// folder shows a lone volume or none, and the program's next start, before anything is run,
// shows the earlier set whole again with nothing hidden left.
TEST(DeliveryKill, TheNextStartPutsTheEarlierSetBack)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 2);
    w.release();
    SampleBook book;
    ASSERT_NO_FATAL_FAILURE(MakeSampleBook(1, &book));
    const QString out = TestEnv::makeFolder(QStringLiteral("outstart"));
    const QStringList split = {QStringLiteral("--split-mb"), QStringLiteral("0")};
    const Child first = deliverInto(w.folder, out, split);
    ASSERT_EQ(first.exitCode, 0) << first.output.toStdString();
    const QStringList earlier = filesBelow(out);
    ASSERT_EQ(CDeliveryXmlWriter::VolumeFolders(out).size(), 3);
    const struct {
        const char* point;
        bool split;
    } cases[] = {{"deliver-aside@1", false}, {"deliver-aside@3", false}, {"deliver-place@2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        const Child killed = deliverInto(w.folder, out, c.split ? split : QStringList(), QString::fromLatin1(c.point));
        ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
        ASSERT_FALSE(CDeliveryXmlWriter::VolumeFolders(out).contains(QStringLiteral("写真納品物_[1]")));
        QString output;
        EXPECT_EQ(startMainProgram(book.launchPath, &output), 0) << output.toStdString();
        EXPECT_EQ(filesBelow(out), earlier);
        EXPECT_EQ(entriesOf(out), QStringList({QStringLiteral("写真納品物_[1]"), QStringLiteral("写真納品物_[2]"), QStringLiteral("写真納品物_[3]")}));
        EXPECT_EQ(placingsNoted(), QStringList());
    }
    // Into a folder that held no set: what the killed run placed of its new set goes.
    const QString fresh = TestEnv::makeFolder(QStringLiteral("outfresh"));
    const Child killed = deliverInto(w.folder, fresh, split, QStringLiteral("deliver-place@1"));
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
    ASSERT_EQ(CDeliveryXmlWriter::VolumeFolders(fresh), QStringList({QStringLiteral("写真納品物_[3]")}));
    QString output;
    EXPECT_EQ(startMainProgram(book.launchPath, &output), 0) << output.toStdString();
    EXPECT_EQ(entriesOf(fresh), QStringList());
}

// The deliver tool held at a point of its run (it stops itself there, SIGSTOP) as a run that is
// still going; finish lets it go on to its end.
class HeldRun {
public:
    HeldRun(const QStringList& args, const QString& point)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("RZ_PAUSE_POINT"), point);
        m_p.setProcessEnvironment(env);
        m_p.setProcessChannelMode(QProcess::MergedChannels);
        m_p.start(QStringLiteral(DELIVER_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder()} + args);
        if (!m_p.waitForStarted(10000)) return;
        // Returns once the child stopped (or ended); WNOWAIT leaves its end to QProcess.
        siginfo_t info{};
        int rc;
        do rc = ::waitid(P_PID, id_t(m_p.processId()), &info, WSTOPPED | WEXITED | WNOWAIT);
        while (rc != 0 && errno == EINTR);
        m_held = rc == 0 && info.si_code == CLD_STOPPED;
    }
    ~HeldRun()
    {
        if (m_p.state() == QProcess::NotRunning) return;
        ::kill(pid_t(m_p.processId()), SIGKILL);
        m_p.waitForFinished(10000);
    }
    bool held() const { return m_held; }
    // The run's exit code once it went on to its end; -1 when it did not end normally.
    int finish(QString* output)
    {
        ::kill(pid_t(m_p.processId()), SIGCONT);
        if (!m_p.waitForFinished(120000)) return -1;
        *output = QString::fromUtf8(m_p.readAll());
        return m_p.exitStatus() == QProcess::NormalExit ? m_p.exitCode() : -1;
    }

private:
    QProcess m_p;
    bool m_held = false;
};

// Runs killed while they wrote their sets (before placing) leave their hidden folders, which may
// hold every photo: the program's next start removes them wherever they are, and so does the
// next run of the work into another folder. The folder of a run still going stays (that run then
// places its set), and so do folders of such a name the program did not make: without its
// mark, with the mark of another folder, a link.
TEST(DeliveryKill, HiddenFoldersOfRunsKilledBeforePlacingGoAtTheNextStartOrRun)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    w.release();
    SampleBook book;
    ASSERT_NO_FATAL_FAILURE(MakeSampleBook(1, &book));
    const QString killedOut = TestEnv::makeFolder(QStringLiteral("outkilled"));
    const Child killed = deliverInto(w.folder, killedOut, {}, QStringLiteral("deliver-photo@2"));
    ASSERT_EQ(killed.status, QProcess::CrashExit) << killed.output.toStdString();
    const QStringList left = stagesIn(killedOut);
    ASSERT_EQ(left.size(), 1) << entriesOf(killedOut).join(u' ').toStdString();
    ASSERT_FALSE(filesBelow(killedOut + u'/' + left[0]).filter(QStringLiteral(".JPG")).isEmpty()) << "no photo written yet";

    // Folders of a stage's name that are not a killed run's stage, each with a file of its own.
    const QString elsewhere = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    const struct {
        const char* name;
        bool mark;  // a copy of the killed run's mark (it names another folder)
        bool link;  // a link to elsewhere
    } foreign[] = {{".deliver-abc123", false, false}, {".deliver-def456", true, false}, {".deliver-ghi789", true, true}};
    for (const auto& f : foreign) {
        const QString path = killedOut + u'/' + QLatin1String(f.name);
        const QString folder = f.link ? elsewhere : path;
        ASSERT_TRUE(QDir().mkpath(folder));
        if (f.link) ASSERT_TRUE(QFile::link(elsewhere, path));
        if (f.mark) EXPECT_TRUE(QFile::copy(killedOut + u'/' + left[0] + QStringLiteral("/.stage"), folder + QStringLiteral("/.stage")));
        QFile own(folder + QStringLiteral("/own.txt"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("not the program's");
    }
    const QStringList foreignEntries = [&] {
        QStringList names;
        for (const auto& f : foreign) names << QLatin1String(f.name);
        return names;
    }();
    const QStringList elsewhereFiles = filesBelow(elsewhere);

    // A run of the work that is still writing its set into another folder.
    const QString liveOut = TestEnv::makeFolder(QStringLiteral("outlive"));
    {
        HeldRun live({w.folder, liveOut}, QStringLiteral("deliver-photo@2"));
        ASSERT_TRUE(live.held());
        ASSERT_EQ(stagesIn(liveOut).size(), 1) << entriesOf(liveOut).join(u' ').toStdString();
        const QStringList liveFiles = filesBelow(liveOut);

        QString output;
        EXPECT_EQ(startMainProgram(book.launchPath, &output), 0) << output.toStdString();
        EXPECT_EQ(entriesOf(killedOut), foreignEntries) << "the killed run's hidden folder stays";
        EXPECT_EQ(filesBelow(liveOut), liveFiles) << "the live run's folder was touched";

        EXPECT_EQ(live.finish(&output), 0) << output.toStdString();
        EXPECT_EQ(entriesOf(liveOut), QStringList({QStringLiteral("写真納品物_[1]")}));
        EXPECT_EQ(QDir(liveOut + QStringLiteral("/写真納品物_[1]/PHOTO/PIC")).entryList(QDir::Files).size(), 3);
    }

    // Killed again, into another folder: the next run, into the folder with the foreign ones,
    // removes that hidden folder too, and leaves the foreign ones.
    const QString otherOut = TestEnv::makeFolder(QStringLiteral("outother"));
    const Child again = deliverInto(w.folder, otherOut, {}, QStringLiteral("deliver-photo@2"));
    ASSERT_EQ(again.status, QProcess::CrashExit) << again.output.toStdString();
    ASSERT_EQ(stagesIn(otherOut).size(), 1);
    const Child next = deliverInto(w.folder, killedOut, {});
    ASSERT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_EQ(entriesOf(otherOut), QStringList());
    EXPECT_EQ(entriesOf(killedOut), QStringList(foreignEntries) << QStringLiteral("写真納品物_[1]"));
    for (const auto& f : foreign)
        if (!f.link) EXPECT_TRUE(QFileInfo::exists(killedOut + u'/' + QLatin1String(f.name) + QStringLiteral("/own.txt"))) << f.name;
    EXPECT_TRUE(QFileInfo(killedOut + QStringLiteral("/.deliver-ghi789")).isSymLink());
    EXPECT_EQ(filesBelow(elsewhere), elsewhereFiles);
    EXPECT_EQ(QDir(TestEnv::settingsRoot() + QStringLiteral("/delivery-staging")).entryList(QDir::Files | QDir::Hidden), QStringList());
}

TEST(DeliveryKill, VolumeNumbersSortPastNine)
{
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"写真納品物_[1]", 1}, {"写真納品物_[10]", 10}, {"写真納品物_[123]", 123}, {"写真納品物_[]", 0}, {"PHOTO", 0}};
    for (const Case& c : cases) EXPECT_EQ(CDeliveryXmlWriter::VolumeNumber(QString::fromUtf8(c.name)), c.number) << c.name;
}

}  // namespace

// Output disks of several sizes (a small tmpfs in a mount namespace of its own) that fill at
// different steps (the stage, a picture, an XML file, a DTD): every run that fails says that the
// output disk is full, with its folder and the room left, and no earlier set is lost.
TEST(DeliveryDisk, EveryFailureOnAFullDiskSaysTheDiskIsFull)
{
    if (QProcess::execute(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("true")}) != 0)
        GTEST_SKIP() << "no mount namespace here";
    DeliveryWork w(QStringLiteral("令和5年3月"), 3);
    // Pictures of some size, so that the disk fills among them too.
    const QList<QVariant> names = {w.scalar(QStringLiteral("SELECT group_concat(PhotoFileName, '|') FROM TBL_PHOTO_MAIN"))};
    for (const QString& name : names.first().toString().split(u'|'))
        picturetest::makeJpeg(w.folder + name, QSize(300, 200), {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:00:00"}});
    w.release();
    int failed = 0;
    QStringList seen;
    for (const char* size : {"8k", "16k", "24k", "40k", "64k", "128k", "1m"}) {
        SCOPED_TRACE(size);
        const QString disk = TestEnv::makeFolder(QStringLiteral("disk-%1").arg(QLatin1String(size)));
        const QString script = QStringLiteral("mount -t tmpfs -o size=%1 tmpfs \"$1\" || exit 99; shift; exec \"$@\"").arg(QLatin1String(size));
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("unshare"), {QStringLiteral("-m"), QStringLiteral("sh"), QStringLiteral("-c"), script, QStringLiteral("sh"), disk,
                                            QStringLiteral(DELIVER_EXE), QStringLiteral("--program-folder"), TestEnv::programFolder(), w.folder,
                                            disk + QStringLiteral("out")});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString output = QString::fromUtf8(p.readAll());
        if (p.exitCode() == 99) GTEST_SKIP() << "cannot mount a tmpfs here: " << output.toStdString();
        seen << QStringLiteral("== %1 (exit %2)\n").arg(QLatin1String(size), QString::number(p.exitCode())) + output;
        if (p.exitCode() == 0) continue;
        ++failed;
        const QStringList failures = output.split(u'\n').filter(QStringLiteral("message: "));
        ASSERT_FALSE(failures.isEmpty()) << output.toStdString();
        for (const QString& line : failures) {
            EXPECT_TRUE(line.contains(QStringLiteral("ドライブの空き容量が不足しています。（") + disk + QStringLiteral("out：空き "))) << line.toStdString();
            EXPECT_FALSE(line.contains(QStringLiteral("Unknown error"))) << line.toStdString();
        }
    }
    EXPECT_GT(failed, 0) << seen.join(u'\n').toStdString();
    RecordProperty("runs", seen.join(u'\n').toStdString());
}

// An empty argument would be the current folder: the tool refuses it and writes nothing there.
TEST(DeliveryDisk, AnEmptyPathIsRefused)
{
    DeliveryWork w(QStringLiteral("令和5年3月"), 1);
    w.release();
    const QString cwd = TestEnv::makeFolder(QStringLiteral("cwd"));
    for (const QStringList& args : {QStringList{w.folder, QString()}, QStringList{QString(), cwd + QStringLiteral("/out")},
                                    QStringList{w.folder, QStringLiteral(" ")}}) {
        SCOPED_TRACE(args.join(u'|').toStdString());
        QProcess p;
        p.setWorkingDirectory(cwd);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(DELIVER_EXE), QStringList{QStringLiteral("--program-folder"), TestEnv::programFolder()} + args);
        ASSERT_TRUE(p.waitForFinished(120000));
        EXPECT_EQ(p.exitCode(), 2) << p.readAll().toStdString();
        EXPECT_EQ(QDir(cwd).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }
}
