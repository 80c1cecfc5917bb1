// The programs installed with `cmake --install` into a folder nobody may write (chmod a-w, as a
// system-wide install is for its users): started as the README starts them, they insert a layout
// chosen in the installed layout program, print and save, and the installed folder is unchanged.
#include "roadfixture.h"

#include <QCryptographicHash>

using namespace road;

namespace {
// Every file and folder below `root` with its content's digest.
QStringList contentOf(const QString& root)
{
    QStringList out;
    QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QString line = path.mid(root.size());
        QFile f(path);
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            line += u' ' + QString::fromLatin1(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        out << line;
    }
    out.sort();
    return out;
}

bool run(const QString& program, const QStringList& args, QString* output = nullptr)
{
    QString text;
    const int code = ExitCodeOf(program, args, &text);
    if (output) *output = text;
    EXPECT_EQ(code, 0) << program.toStdString() << " " << args.join(u' ').toStdString() << ":\n" << text.toStdString();
    return code == 0;
}

class InstalledPrograms : public StartedSampleWork {
protected:
    void SetUp() override
    {
        prefix = TestEnv::root() + QStringLiteral("/installed");
        ASSERT_TRUE(run(QStringLiteral(RZ_CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(RZ_BUILD_DIR), QStringLiteral("--prefix"), prefix}));
        ASSERT_TRUE(run(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a-w"), prefix}));
        installed = contentOf(prefix);
        ASSERT_TRUE(QFileInfo(prefix + QStringLiteral("/bin/Plexor")).isExecutable());
        // The installed programs find their folder themselves.
        qunsetenv("RZ_PROGRAM_DIR");
        StartedSampleWork::SetUp();
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        qunsetenv("RZ_LAYOUT_CHOOSE");
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("u+w"), prefix});
    }
    // The README's start from the installed folder: its makebook makes a book, its main program
    // starts on the work and ends (the smoke run).
    void beforeStart(const SampleBook& book) override
    {
        QString made;
        ASSERT_TRUE(run(prefix + QStringLiteral("/tools/bin/makebook"), {QStringLiteral("Installed")}, &made));
        ASSERT_TRUE(made.contains(QStringLiteral("Installed"))) << made.toStdString();
        QString started;
        ASSERT_TRUE(run(prefix + QStringLiteral("/bin/Rovezeru"), {book.launchPath}, &started));
        // This program is the installed main program from here on.
        SetProgramFolder(prefix + QStringLiteral("/bin"));
    }
    QString prefix;
    QStringList installed;
};
}  // namespace

TEST_F(InstalledPrograms, InsertALayoutPrintAndSaveWithoutWritingTheirFolder)
{
    ASSERT_EQ(ProgramFolder(), prefix + QStringLiteral("/bin"));
    ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_ALBUM_MODE));
    ASSERT_NO_FATAL_FAILURE(selectFirstPage());
    const int pages = doc()->GetPageCount();
    // The installed layout program chooses the first layout of its list.
    qputenv("RZ_LAYOUT_CHOOSE", "0");
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_LAYOUT_INSERT, 60));
    EXPECT_EQ(doc()->GetPageCount(), pages + 1) << "no page inserted: " << messages.join(u'|').toStdString();

    const QString pdf = TestEnv::root() + QStringLiteral("/installed.pdf");
    dialogs.handler = printingToPdf(pdf);
    ASSERT_NO_FATAL_FAILURE(runCommand(ID_FILE_PRINT, 90));
    dialogs.handler = nullptr;
    EXPECT_TRUE(QFileInfo(pdf).isFile()) << "nothing was printed";

    ASSERT_NO_FATAL_FAILURE(saveAndStartAgain());
    EXPECT_EQ(doc()->GetPageCount(), pages + 1) << "the inserted page was not saved";
    EXPECT_TRUE(withoutNoPrinterNotice(messages).isEmpty()) << messages.join(u'|').toStdString();
    const QStringList now = contentOf(prefix);
    QStringList changed;
    for (const QString& line : now)
        if (!installed.contains(line)) changed << u'+' + line;
    for (const QString& line : std::as_const(installed))
        if (!now.contains(line)) changed << u'-' + line;
    EXPECT_TRUE(changed.isEmpty()) << "the programs wrote into their installed folder: " << changed.join(u' ').toStdString();
}
