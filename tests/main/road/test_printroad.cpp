// 印刷 to a real print system: a print server of the test's own with a PDF printer's queue, the
// print dialog answered as a user answers it (printer, ページ指定, 横 in the printer's
// properties, 印刷部数, a file), and what the queue received read back page by page.
#include "roadfixture.h"

#include "largejpeg.h"
#include "picturedifference.h"
#include "printqueue.h"

#include <QCheckBox>
#include <QImage>
#include <QImageReader>
#include <QTransform>
#include <QInputMethodEvent>
#include <QPrintDialog>
#include <QRegularExpression>
#include <QSpinBox>

using namespace road;

namespace {
struct PdfPage {
    QSizeF size;  // points, as the file has it
    int rotation = 0;
    // Upright, as it comes out of the printer.
    bool portrait() const { return (rotation % 180 == 0) ? size.height() > size.width() : size.width() > size.height(); }
};

// The pages of a PDF file as pdfinfo reads them.
QList<PdfPage> pdfPages(const QString& file)
{
    QString out;
    if (!RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("9999"), file}, &out))
        return {};
    QList<PdfPage> pages;
    static const QRegularExpression size(QStringLiteral("^Page\\s+(\\d+) size:\\s+([\\d.]+) x ([\\d.]+)"), QRegularExpression::MultilineOption);
    static const QRegularExpression rot(QStringLiteral("^Page\\s+(\\d+) rot:\\s+(\\d+)"), QRegularExpression::MultilineOption);
    for (auto it = size.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        pages.append({QSizeF(m.captured(2).toDouble(), m.captured(3).toDouble()), 0});
    }
    for (auto it = rot.globalMatch(out); it.hasNext();) {
        const auto m = it.next();
        const int i = m.captured(1).toInt() - 1;
        if (i >= 0 && i < pages.size()) pages[i].rotation = m.captured(2).toInt();
    }
    return pages;
}

// The pixels of colour (not grey) on the first page of a PDF file.
int colouredPixels(const QString& file)
{
    const QString prefix = file + QStringLiteral(".colour");
    QString out;
    if (!RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("15"), QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                              QStringLiteral("-singlefile"), QStringLiteral("-png"), file, prefix},
                 &out))
        return -1;
    const QImage page(prefix + QStringLiteral(".png"));
    QFile::remove(prefix + QStringLiteral(".png"));
    int coloured = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            if (std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 8) ++coloured;
        }
    return page.isNull() ? -1 : coloured;
}

// Each page of a PDF file as a small grey picture, upright as printed.
QList<QImage> pdfPictures(const QString& file)
{
    const QString prefix = file + QStringLiteral(".page");
    QString out;
    if (!RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("15"), QStringLiteral("-gray"), file, prefix}, &out)) return {};
    QList<QImage> pictures;
    QDir dir = QFileInfo(file).dir();
    QStringList names = dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.pgm")}, QDir::Files, QDir::Name);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.section(u'-', -1).section(u'.', 0, 0).toInt() < b.section(u'-', -1).section(u'.', 0, 0).toInt();
    });
    for (const QString& n : names) {
        pictures << QImage(dir.filePath(n)).convertToFormat(QImage::Format_Grayscale8);
        QFile::remove(dir.filePath(n));
    }
    return pictures;
}

// How far two page pictures differ: the mean difference of their grey values (255 for pages of
// other shapes).
double difference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull()) return 255;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uchar* pa = a.constScanLine(y);
        const uchar* pb = b.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) sum += std::abs(int(pa[x]) - int(pb[x]));
    }
    return sum / (double(a.width()) * a.height());
}

// What the queue received with its last job: the print system's attributes of the job, by name,
// as it writes them.
QMap<QString, QString> lastJobAttributes(const char* queue)
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue, 0, CUPS_WHICHJOBS_ALL);
    int last = 0;
    for (int i = 0; i < count; ++i) last = std::max(last, jobs[i].id);
    cupsFreeJobs(count, jobs);
    QMap<QString, QString> attributes;
    if (last <= 0) return attributes;
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    const QByteArray uri = "ipp://localhost/jobs/" + QByteArray::number(last);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri.constData());
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
    for (ipp_attribute_t* a = ippFirstAttribute(response); a; a = ippNextAttribute(response)) {
        if (!ippGetName(a)) continue;
        char value[1024];
        ippAttributeString(a, value, sizeof value);
        attributes.insert(QString::fromUtf8(ippGetName(a)), QString::fromUtf8(value));
    }
    ippDelete(response);
    return attributes;
}

class PrintRoad : public StartedSampleWork {
protected:
    void SetUp() override
    {
        // The print server first: the program asks it for printers from its start.
        server = std::make_unique<printqueue::PrintServer>();
        if (server->running()) {
            output = server->root + QStringLiteral("/out/job.pdf");
            ASSERT_TRUE(server->addQueue(QStringLiteral("pdfq"), output, true));
        }
        StartedSampleWork::SetUp();
        if (!HasFatalFailure()) ASSERT_NO_FATAL_FAILURE(switchMode(ID_VIEW_SORT_AND_ALBUM));
    }
    void TearDown() override
    {
        StartedSampleWork::TearDown();
        server.reset();
    }

    // 印刷 with the print dialog answered by `answer` (the dialog is accepted after it unless it
    // returns false); true when the dialog came.
    bool print(const std::function<bool(QPrintDialog&)>& answer, const std::function<bool(QDialog*)>& other = {})
    {
        QFile::remove(output);
        bool shown = false;
        dialogs.handler = [&](QDialog* d) {
            auto* dialog = qobject_cast<QPrintDialog*>(d);
            if (!dialog) return other ? other(d) : false;
            shown = true;
            if (answer(*dialog)) dialog->accept();
            else dialog->reject();
            return true;
        };
        runCommand(ID_FILE_PRINT, 120);
        dialogs.handler = nullptr;
        if (server->running()) EXPECT_TRUE(server->waitUntilIdle()) << server->log().toStdString();
        return shown;
    }
    // The printer chosen in the dialog's list.
    static bool choosePrinter(QPrintDialog& d, const QString& name)
    {
        auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
        if (!printers) return false;
        const int i = printers->findText(name);
        if (i < 0) return false;
        printers->setCurrentIndex(i);
        QCoreApplication::processEvents();
        return true;
    }
    // ページ指定 typed into the dialog's pages field.
    static bool choosePages(QPrintDialog& d, const QString& pages)
    {
        auto* radio = d.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
        auto* field = d.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
        if (!radio || !field) return false;
        // The options come up with the dialog's "Options >>" button.
        if (!radio->isVisibleTo(&d))
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text().contains(QLatin1String(">>"))) QTest::mouseClick(b, Qt::LeftButton);
        if (!radio->isVisibleTo(&d) || !radio->isEnabled()) return false;
        radio->click();
        field->clear();
        QTest::keyClicks(field, pages);
        return true;
    }
    // 横 chosen in the printer's properties, which are then closed with OK.
    bool chooseLandscape(QPrintDialog& d)
    {
        auto* properties = d.findChild<QPushButton*>(QStringLiteral("properties"));
        if (!properties || !properties->isEnabled()) return false;
        bool chosen = false;
        const DialogCloser::Handler outer = dialogs.handler;
        dialogs.handler = [&](QDialog* p) {
            if (QString::fromLatin1(p->metaObject()->className()) != QLatin1String("QPrintPropertiesDialog")) return false;
            if (auto* landscape = p->findChild<QRadioButton*>(QStringLiteral("landscape"))) {
                landscape->click();
                chosen = landscape->isChecked();
            }
            p->accept();
            return true;
        };
        QTest::mouseClick(properties, Qt::LeftButton);
        dialogs.handler = outer;
        return chosen;
    }

    // Typed with the input method on: the word shown, then committed, into the field (its text
    // chosen first, as the user selects it to type over it).
    static void typeWithMethod(QWidget* field, const QString& word)
    {
        field->setFocus(Qt::MouseFocusReason);
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
        if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
        QInputMethodEvent shown(word, {});
        QCoreApplication::sendEvent(field, &shown);
        QInputMethodEvent commit;
        commit.setCommitString(word);
        QCoreApplication::sendEvent(field, &commit);
    }
    // The dialog's options, which come up with its "Options >>" button.
    static void showOptions(QPrintDialog& d)
    {
        auto* reverse = d.findChild<QCheckBox*>(QStringLiteral("reverse"));
        if (reverse && !reverse->isVisibleTo(&d))
            for (QPushButton* b : d.findChildren<QPushButton*>())
                if (b->text().contains(QLatin1String(">>"))) QTest::mouseClick(b, Qt::LeftButton);
    }

    std::unique_ptr<printqueue::PrintServer> server;
    QString output;
};
}  // namespace

// The pages chosen in ページ指定 come out of the printer once each, as they come out when the
// whole album is printed; 横 chosen in the printer's properties changes nothing of them: each
// page whole, upright in its layout's direction.
TEST_F(PrintRoad, ThePagesChosenComeOutOnceEachWholeAndUpright)
{
    if (!server->running()) GTEST_SKIP() << server->skipReason.toStdString();
    const int count = albumView()->GetPageCount();
    ASSERT_GE(count, 5) << "the sample album has five pages at least";

    ASSERT_TRUE(print([&](QPrintDialog& d) { return choosePrinter(d, QStringLiteral("pdfq")); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    const QList<PdfPage> allPages = pdfPages(output);
    ASSERT_EQ(allPages.size(), count) << server->log().toStdString();
    const QList<QImage> whole = pdfPictures(output);
    ASSERT_EQ(whole.size(), count);
    QDir().mkpath(QStringLiteral(RZ_SCREENSHOT_DIR));
    whole.first().save(QStringLiteral(RZ_SCREENSHOT_DIR "/print-queue-page1.png"));

    const struct {
        const char* name;
        QString pages;  // empty: all
        bool landscape;
        QList<int> expected;
    } cases[] = {
        {"3-4", QStringLiteral("3-4"), false, {3, 4}},
        {"2,5", QStringLiteral("2,5"), false, {2, 5}},
        {"横, all pages", QString(), true, {}},
        {"横, 2-3", QStringLiteral("2-3"), true, {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QList<int> expected = c.expected;
        if (expected.isEmpty())
            for (int p = 1; p <= count; ++p) expected << p;
        bool chosen = true;
        ASSERT_TRUE(print([&](QPrintDialog& d) {
            chosen = choosePrinter(d, QStringLiteral("pdfq")) && (c.pages.isEmpty() || choosePages(d, c.pages)) && (!c.landscape || chooseLandscape(d));
            return chosen;
        }));
        ASSERT_TRUE(chosen) << "the dialog offers the printer, ページ指定 and 横";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        const QList<PdfPage> pages = pdfPages(output);
        const QList<QImage> pictures = pdfPictures(output);
        ASSERT_EQ(pages.size(), expected.size()) << server->log().toStdString();
        ASSERT_EQ(pictures.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) {
            const int page = expected[i];
            EXPECT_EQ(pages[i].portrait(), allPages[page - 1].portrait()) << "sheet " << i + 1;
            EXPECT_LT(difference(pictures[i], whole[page - 1]), 2.0) << "sheet " << i + 1 << " is album page " << page;
        }
        if (c.landscape) pictures.first().save(QStringLiteral(RZ_SCREENSHOT_DIR "/print-queue-landscape-chosen.png"));
    }
}

// A job the print system does not take is named with its printer and why: a queue set to refuse
// jobs, a printer taken from the server while the dialog was up.
TEST_F(PrintRoad, AJobThePrintSystemDidNotTakeIsNamedWithThePrinterAndWhy)
{
    if (!server->running()) GTEST_SKIP() << server->skipReason.toStdString();
    const struct {
        const char* name;
        std::function<void()> before;       // before the command
        std::function<void()> inDialog;     // while the dialog is up, before 印刷
        std::function<void()> after;
    } cases[] = {
        {"a queue refusing jobs", [&] { ASSERT_TRUE(server->admin(QStringLiteral("cupsreject"), {QStringLiteral("pdfq")})); }, [] {},
         [&] { ASSERT_TRUE(server->admin(QStringLiteral("cupsaccept"), {QStringLiteral("pdfq")})); }},
        {"a printer gone", [] {}, [&] { ASSERT_TRUE(server->admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), QStringLiteral("pdfq")})); },
         [&] { ASSERT_TRUE(server->addQueue(QStringLiteral("pdfq"), output, true)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.before());
        ASSERT_TRUE(print([&](QPrintDialog& d) {
            if (!choosePrinter(d, QStringLiteral("pdfq"))) return false;
            c.inDialog();
            return true;
        }));
        ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("印刷できませんでした。\nプリンター: pdfq\n"))) << messages[0].toStdString();
        EXPECT_GT(messages[0].section(u'\n', 2).size(), 5) << "the print system's reason";
        EXPECT_FALSE(QFileInfo::exists(output));
        messages.clear();
        ASSERT_NO_FATAL_FAILURE(c.after());
    }
    // Taking jobs again, the queue prints.
    ASSERT_TRUE(print([&](QPrintDialog& d) { return choosePrinter(d, QStringLiteral("pdfq")); }));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_EQ(pdfPages(output).size(), albumView()->GetPageCount());
}

// No print service: the user hears so before the dialog, which then offers a file; 印刷部数 2
// puts two copies into the file.
TEST_F(PrintRoad, WithoutAPrinterTheUserIsToldFirstAndCopiesGoIntoTheFile)
{
    // A print server that is not there.
    cupsSetServer((TestEnv::root() + QStringLiteral("/no-print-server.sock")).toLocal8Bit().constData());
    const QString file = TestEnv::root() + QStringLiteral("/album.pdf");
    QStringList before;
    ASSERT_TRUE(print([&](QPrintDialog& d) {
        before = messages;
        auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
        auto* copies = d.findChild<QSpinBox*>(QStringLiteral("copies"));
        if (!name || !copies) return false;
        name->setText(file);
        copies->setValue(2);
        return true;
    }));
    ASSERT_EQ(before.size(), 1) << before.join(u'|').toStdString();
    EXPECT_TRUE(before[0].startsWith(QStringLiteral("使用できるプリンターがありません。"))) << before[0].toStdString();
    EXPECT_EQ(messages, before) << "nothing more said";
    const int count = albumView()->GetPageCount();
    const QList<QImage> pictures = pdfPictures(file);
    ASSERT_EQ(pictures.size(), 2 * count);
    for (int i = 0; i < count; ++i) EXPECT_LT(difference(pictures[i], pictures[count + i]), 0.5) << "page " << i + 1;
    EXPECT_GT(difference(pictures[0], pictures[1]), 0.5) << "the copies come one whole album after the other";
}

namespace {
// The largest image on page 1 of a PDF, as pdfimages pulls it out.
QImage largestPdfImage(const QString& pdf)
{
    const QString prefix = pdf + QStringLiteral(".img");
    QString out;
    if (!RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-png"), pdf, prefix}, &out))
        return {};
    QImage largest;
    const QDir dir = QFileInfo(pdf).dir();
    for (const QString& name : dir.entryList({QFileInfo(prefix).fileName() + QStringLiteral("-*.png")}, QDir::Files)) {
        const QImage image(dir.filePath(name));
        QFile::remove(dir.filePath(name));
        if (qint64(image.width()) * image.height() > qint64(largest.width()) * largest.height()) largest = image;
    }
    return largest.convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// 印刷 to the PDF printer's queue and into a file (the road offered without a printer), page 1's
// first photo a 48 MP phone's: its frame in what the queue received and in the file is the photo
// itself, not its small image, and nothing is said. A photo no decode may read is named in the frame and, after the
// job, with its page in Japanese.
TEST_F(PrintRoad, ACameraSizedPhotoPrintsAsItselfAndOneNotReadIsNamed)
{
    const qint32 item = doc()->GetPageIndex()->GetPageItem(1, 0);
    QString name;
    ASSERT_TRUE(doc()->GetPageStore()->GetPictureFile(item, 1, name));
    const QString photo = QDir(doc()->GetAlbumFolder()).filePath(name);
    ASSERT_NO_FATAL_FAILURE(writeLargeJpegApart(photo, 8000, 6000));
    QImageReader reader(photo);
    reader.setScaledSize(QSize(1000, 750));
    const QImage own = reader.read();
    ASSERT_FALSE(own.isNull());
    // The PDF printer's queue: what it received holds the photo itself.
    if (server->running()) {
        ASSERT_TRUE(print([&](QPrintDialog& d) { return choosePrinter(d, QStringLiteral("pdfq")); }));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        const QImage queued = largestPdfImage(output);
        EXPECT_GT(queued.width(), 1000) << queued.width() << " x " << queued.height() << ": the small image is 400 wide";
        EXPECT_LT(pictureDifference(queued, own), 6.0);
    }
    // Without a printer, into a file.
    cupsSetServer((TestEnv::root() + QStringLiteral("/no-print-server.sock")).toLocal8Bit().constData());
    const QString file = TestEnv::root() + QStringLiteral("/large.pdf");
    const auto printPageOne = [&] {
        return print([&](QPrintDialog& d) {
            auto* field = d.findChild<QLineEdit*>(QStringLiteral("filename"));
            if (!field) return false;
            field->setText(file);
            return true;
        });
    };
    ASSERT_TRUE(printPageOne());
    ASSERT_EQ(messages.size(), 1) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("使用できるプリンターがありません。")));
    messages.clear();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QImage printed = largestPdfImage(file);
    EXPECT_GT(printed.width(), 2000) << printed.width() << " x " << printed.height() << ": the small image is 400 wide";
    EXPECT_LT(pictureDifference(printed, own), 6.0);

    // A photo whose decode no budget holds: named, not passed off.
    QFile huge(photo);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_GT(huge.write(progressiveJpegDeclaring(20000)), 0);
    huge.close();
    ASSERT_TRUE(printPageOne());
    ASSERT_EQ(messages.size(), 2) << messages.join(u'|').toStdString();
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("次の写真は写真そのものを印刷できませんでした"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("1ページ: ") + QFileInfo(photo).fileName())) << messages[1].toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));
}

namespace {
// The page texts and page sets of the print dialog, each print read back from the queue: a case
// of its own for the number of jobs it prints.
class PrintPageChoiceRoad : public PrintRoad {};
}  // namespace

// Every page text ページ指定 takes prints the pages it names, in the print system's syntax (a range
// open at its end runs to the last page, one written backwards stands for the same pages), or is
// refused in words; 奇数 and 偶数 pick from the album's page numbers, not from the job's sheets.
TEST_F(PrintPageChoiceRoad, EveryPageTextPrintsThePagesItNamesOrIsRefused)
{
    if (!server->running()) GTEST_SKIP() << server->skipReason.toStdString();
    const int count = albumView()->GetPageCount();
    ASSERT_GE(count, 6) << "the sample album has six pages at least";
    ASSERT_TRUE(print([&](QPrintDialog& d) { return choosePrinter(d, QStringLiteral("pdfq")); }));
    const QList<QImage> whole = pdfPictures(output);
    ASSERT_EQ(whole.size(), count) << server->log().toStdString();

    const auto upTo = [](int from, int to, int step = 1) {
        QList<int> pages;
        for (int p = from; p <= to; p += step) pages << p;
        return pages;
    };
    const struct {
        QString pages;  // empty: all pages
        int pageSet;    // the dialog's page set: 0 all, 1 odd, 2 even
        QList<int> expected;  // empty: refused
    } cases[] = {
        {QStringLiteral("4-"), 0, upTo(4, count)},
        {QStringLiteral("1,3-"), 0, QList<int>{1} + upTo(3, count)},
        {QStringLiteral("5-3"), 0, {3, 4, 5}},
        {QStringLiteral("-2"), 0, {1, 2}},
        {QStringLiteral("3-999"), 0, upTo(3, count)},
        {QStringLiteral("0"), 0, {}},
        {QStringLiteral("999"), 0, {}},
        {QStringLiteral("2,3,5"), 1, {3, 5}},
        {QStringLiteral("2-5"), 2, {2, 4}},
        {QString(), 1, upTo(1, count, 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pages.toStdString() + " set " + std::to_string(c.pageSet));
        bool chosen = true;
        ASSERT_TRUE(print([&](QPrintDialog& d) {
            chosen = choosePrinter(d, QStringLiteral("pdfq")) && (c.pages.isEmpty() || choosePages(d, c.pages));
            auto* field = d.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
            chosen = chosen && (c.pages.isEmpty() || (field && field->text() == c.pages));
            auto* pageSet = d.findChild<QComboBox*>(QStringLiteral("pageSetCombo"));
            if (c.pageSet != 0) {
                if (!pageSet || !pageSet->isEnabled() || pageSet->count() != 3) return chosen = false;
                pageSet->setCurrentIndex(c.pageSet);
            }
            return chosen;
        }));
        ASSERT_TRUE(chosen) << "the dialog takes the text and offers the page set";
        if (c.expected.isEmpty()) {
            EXPECT_EQ(messages, QStringList{QStringLiteral("印刷できませんでした。\n指定されたページがありません。")});
            EXPECT_FALSE(QFileInfo::exists(output)) << "nothing printed";
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
            const QList<QImage> pictures = pdfPictures(output);
            EXPECT_EQ(pictures.size(), c.expected.size()) << server->log().toStdString();
            for (int i = 0; i < c.expected.size() && pictures.size() == c.expected.size(); ++i)
                EXPECT_LT(difference(pictures[i], whole[c.expected[i] - 1]), 2.0) << "sheet " << i + 1 << " is album page " << c.expected[i];
        }
        messages.clear();
    }
}

// What is typed with the input method on (full-width digits, dashes, waves and commas) prints as
// typed, in the pages' From and To, ページ指定 and 印刷部数 (the copies the queue was asked for;
// a file holds them as pages), and what a number field cannot take leaves the value it shows;
// 逆順 prints the pages last first and grayscale in grey, to the printer and into a file.
TEST_F(PrintPageChoiceRoad, FullWidthNumbersReverseOrderAndGreyPrintAsChosen)
{
    if (!server->running()) GTEST_SKIP() << server->skipReason.toStdString();
    const int count = albumView()->GetPageCount();
    ASSERT_GE(count, 5) << "the sample album has five pages at least";
    ASSERT_TRUE(print([&](QPrintDialog& d) { return choosePrinter(d, QStringLiteral("pdfq")); }));
    const QList<QImage> whole = pdfPictures(output);
    ASSERT_EQ(whole.size(), count) << server->log().toStdString();
    QList<int> allReversed;
    for (int p = count; p >= 1; --p) allReversed << p;
    const QString file = TestEnv::root() + QStringLiteral("/album.pdf");

    const struct {
        const char* name;
        bool toFile;
        QString from, to;  // typed into the range's boxes
        QString pages;     // typed into ページ指定
        QString copies;    // typed into 印刷部数
        bool reverse;
        QList<int> expected;
        int jobCopies = 1;  // the copies the queue was asked for
        bool grayscale = false;
    } cases[] = {
        {"from ３ to ４", false, QStringLiteral("３"), QStringLiteral("４"), {}, {}, false, {3, 4}},
        {"２－４", false, {}, {}, QStringLiteral("２－４"), {}, false, {2, 3, 4}},
        {"１、３〜４", false, {}, {}, QStringLiteral("１、３〜４"), {}, false, {1, 3, 4}},
        {"５ in ２ copies", false, {}, {}, QStringLiteral("５"), QStringLiteral("２"), false, {5}, 2},
        {"into a file, from ５ to ５ in ２ copies", true, QStringLiteral("５"), QStringLiteral("５"), {}, QStringLiteral("２"), false, {5, 5}},
        {"from ２ to ４, あ typed into 印刷部数", false, QStringLiteral("２"), QStringLiteral("４"), {}, QStringLiteral("あ"), false, {2, 3, 4}},
        {"逆順", false, {}, {}, {}, {}, true, allReversed},
        {"逆順, ２－３", false, {}, {}, QStringLiteral("２－３"), {}, true, {3, 2}},
        {"逆順, ２－３ in grey", false, {}, {}, QStringLiteral("２－３"), {}, true, {3, 2}, 1, true},
        {"逆順 into a file, from ２ to ４ in ２ copies", true, QStringLiteral("２"), QStringLiteral("４"), {}, QStringLiteral("２"), true,
         {4, 3, 2, 4, 3, 2}, 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(file);
        QString shown;
        bool chosen = true;
        ASSERT_TRUE(print([&](QPrintDialog& d) {
            auto* printers = d.findChild<QComboBox*>(QStringLiteral("printers"));
            if (!printers) return chosen = false;
            // A file is the list's last entry.
            if (c.toFile) printers->setCurrentIndex(printers->count() - 1);
            else chosen = choosePrinter(d, QStringLiteral("pdfq"));
            QCoreApplication::processEvents();
            showOptions(d);
            if (c.toFile) {
                auto* name = d.findChild<QLineEdit*>(QStringLiteral("filename"));
                if (!name || !name->isEnabled()) return chosen = false;
                name->setText(file);
            }
            if (!c.from.isEmpty()) {
                auto* range = d.findChild<QRadioButton*>(QStringLiteral("printRange"));
                auto* from = d.findChild<QSpinBox*>(QStringLiteral("from"));
                auto* to = d.findChild<QSpinBox*>(QStringLiteral("to"));
                if (!range || !from || !to) return chosen = false;
                range->click();
                typeWithMethod(to, c.to);
                typeWithMethod(from, c.from);
                shown = from->text() + u'-' + to->text();
            }
            if (!c.pages.isEmpty()) {
                auto* radio = d.findChild<QRadioButton*>(QStringLiteral("pagesRadioButton"));
                auto* field = d.findChild<QLineEdit*>(QStringLiteral("pagesLineEdit"));
                if (!radio || !field || !radio->isEnabled()) return chosen = false;
                radio->click();
                typeWithMethod(field, c.pages);
                shown = field->text();
            }
            auto* copies = d.findChild<QSpinBox*>(QStringLiteral("copies"));
            auto* collate = d.findChild<QCheckBox*>(QStringLiteral("collate"));
            auto* reverse = d.findChild<QCheckBox*>(QStringLiteral("reverse"));
            if (!copies || !collate || !reverse || !reverse->isEnabled()) return chosen = false;
            if (!c.copies.isEmpty()) {
                // A word the field cannot take leaves its value, shown.
                const int digit = c.copies.at(0).digitValue();
                const int before = copies->value();
                typeWithMethod(copies, c.copies);
                shown = copies->text();
                if (shown != QString::number(digit < 0 ? before : digit) || copies->value() != (digit < 0 ? before : digit)) return chosen = false;
                collate->setChecked(true);
            }
            reverse->setChecked(c.reverse);
            auto* colour = d.findChild<QRadioButton*>(QStringLiteral("color"));
            auto* grey = d.findChild<QRadioButton*>(QStringLiteral("grayscale"));
            if (!colour || !grey || !grey->isEnabled()) return chosen = false;
            (c.grayscale ? grey : colour)->click();
            return chosen;
        }));
        ASSERT_TRUE(chosen) << "the dialog offers the fields and shows what was typed: " << shown.toStdString();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        messages.clear();
        if (!c.toFile) {
            const QMap<QString, QString> job = lastJobAttributes("pdfq");
            QStringList all;
            for (auto it = job.cbegin(); it != job.cend(); ++it) all << it.key() + u'=' + it.value();
            EXPECT_EQ(job.value(QStringLiteral("copies"), QStringLiteral("1")), QString::number(c.jobCopies)) << all.join(u' ').toStdString();
        }
        // Album page 3 has colour: in grey it has none.
        const int coloured = colouredPixels(c.toFile ? file : output);
        if (c.grayscale) EXPECT_EQ(coloured, 0);
        else if (c.expected.first() == 3) EXPECT_GT(coloured, 0);
        const QList<QImage> pictures = pdfPictures(c.toFile ? file : output);
        ASSERT_EQ(pictures.size(), c.expected.size()) << server->log().toStdString();
        for (int i = 0; i < c.expected.size(); ++i)
            EXPECT_LT(difference(pictures[i], whole[c.expected[i] - 1]), 2.0) << "sheet " << i + 1 << " is album page " << c.expected[i];
    }
}
