// The README's sample work as a new user meets it: the program started on the book makebook
// makes, the commands reached through their menu actions with the real dialogs. It opens on the
// first folder with photos, the photos are complete, 工事情報 shows its pages with the work's
// values, and 納品物作成 writes a set that libxml2 (its own Shift_JIS decoding) validates
// against the shipped DTDs.
#include "codeselectdlg.h"
#include "commandids.h"
#include "commandrouter.h"
#include "datacheckresultdlg.h"
#include "deliveryorderdlg.h"
#include "deliveryoutputdlg.h"
#include "mainframe.h"
#include "messagebox.h"
#include "onshown.h"
#include "orderercontractorpage.h"
#include "programfolder.h"
#include "resourcestrings.h"
#include "samplealbum.h"
#include "testenv.h"
#include "vidavuapp.h"
#include "vidavudoc.h"
#include "workinfopage.h"
#include "workinfosheet.h"
#include "itemvaluetext.h"
#include "workphotostore.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <libxml/parser.h>
#include <libxml/valid.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDirIterator>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTableView>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Parses and validates against the file's own DTD (network off); the messages of a failure.
bool validXml(const QString& path, QString* errors)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *errors = QStringLiteral("cannot be read");
        return false;
    }
    // The parser gets the bytes undecoded, so the encoding named in the file itself is what
    // decides how they are read.
    const QByteArray bytes = f.readAll();
    // Read from the file's own folder under its bare name: the set's folder names hold brackets,
    // which libxml2 does not take in a base path to find the DTD beside the file.
    const QString before = QDir::currentPath();
    // The current folder belongs to the whole process. It is put back right after parsing, with no
    // return in between, so later relative paths are not affected.
    QDir::setCurrent(QFileInfo(path).absolutePath());
    const QByteArray name = QFile::encodeName(QFileInfo(path).fileName());
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    // The flags load the DTD the file names and validate against it, while the network stays off.
    // The bare file name serves as the base for finding that DTD.
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.constData(), int(bytes.size()), name.constData(), nullptr,
                                      XML_PARSE_DTDLOAD | XML_PARSE_DTDVALID | XML_PARSE_NONET);
    QDir::setCurrent(before);
    // A well-formed file that breaks its DTD still yields a document, so both the document and the
    // valid flag have to be tested.
    const bool ok = doc && ctxt->valid;
    if (!ok) {
        // The error belongs to the context, so its message is copied before the context is freed.
        const xmlError* e = xmlCtxtGetLastError(ctxt);
        *errors = e && e->message ? QString::fromUtf8(e->message) : QStringLiteral("no document");
    }
    // Freeing the parser context does not free the document, so each is released on its own.
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

// Builds a complete program environment for each test: program folder, book, sample album, then
// the started application. Each step needs the one before it, as the album goes into the book's
// launch path and the application opens that same path.
class SampleWorkRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        qputenv("RZ_RUNTIME_DIR", TestEnv::makeFolder(QStringLiteral("run")).toLocal8Bit());
        ZaVELocalBookRequest request;
        request.serverRoot = TestEnv::serverFolder();
        request.bookName = QStringLiteral("Sample");
        const ZaVELocalBookResult book = ZaVEMakeLocalBook(request);
        ASSERT_TRUE(book.ok) << book.error.toStdString();
        QString log;
        QTextStream logStream(&log);
        const SampleAlbumResult album = MakeSampleAlbum(book.launchPath, 6, logStream);
        ASSERT_TRUE(album.ok) << album.error.toStdString() << log.toStdString();
        // Message boxes are answered by the script, so none waits for a user. The record is
        // emptied before the start, so the tests also see boxes shown while the program opens.
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
        app = std::make_unique<CVidavuApp>();
        ASSERT_TRUE(app->InitInstance({QStringLiteral("Rovezeru"), book.launchPath}));
        // Events still queued by the start are delivered before the document is asked for its
        // album folder.
        QCoreApplication::sendPostedEvents();
        ASSERT_FALSE(app->GetDocument()->GetAlbumFolder().isEmpty());
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when the application may not have been created
        // yet.
        if (app) {
            // Without the modified flag the exit has no changed document to ask about.
            app->GetDocument()->SetModifiedFlag(false);
            app->ExitInstance();
        }
        app.reset();
        MessageBoxScript::clear();
        qunsetenv("RZ_RUNTIME_DIR");
    }
    void trigger(int id)
    {
        const QList<QAction*> actions = app->GetRouter()->actionsOf(id);
        ASSERT_FALSE(actions.isEmpty()) << id;
        // The enabled state is brought up to date first, since it may still reflect an earlier
        // state of the document. The assertions leave only this function, so the tests also check
        // how often the dialog was shown.
        app->GetRouter()->updateAction(actions.first());
        ASSERT_TRUE(actions.first()->isEnabled()) << id;
        actions.first()->trigger();
    }
    std::unique_ptr<CVidavuApp> app;
};

}  // namespace

TEST_F(SampleWorkRoad, OpensOnItsFirstPhotoFolderWithCompletePhotos)
{
    app->GetRouter()->updateIdle();
    const QString status = app->GetMainFrame()->photoCountText();
    // Two photos, none of them incomplete. Only the start of the text is compared, so anything
    // after it may vary.
    EXPECT_TRUE(status.startsWith(QStringLiteral("プレキャストU型側溝 2枚(内 未入力写真 0枚)"))) << status.toStdString();
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
}

TEST_F(SampleWorkRoad, WorkInformationOpensWithItsPagesAndTheWorksValues)
{
    // The code tables of the program folder are only read: showing the second page (its lists
    // come from them) leaves them as shipped, without safety copies beside them.
    const QString codes = ProgramFolder() + QStringLiteral("/XML/Tree/Template");
    // Gives one entry per file, its relative path and the hash of its content, so a changed byte,
    // a new file and a removed one all alter the list. Hidden files are included.
    const auto shipped = [&] {
        QStringList files;
        for (QDirIterator it(codes, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            const QString path = it.next();
            QFile f(path);
            files << QDir(codes).relativeFilePath(path) + u' ' + QString::fromLatin1(f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex() : QByteArray());
        }
        // The directory iterator promises no order, so without sorting two equal folders could
        // compare as different.
        files.sort();
        return files;
    };
    const QStringList before = shipped();
    int tabs = 0;
    QString title, field;
    QStringList fields, ordererNames, namesOfTheCode;
    // Runs while the sheet is open inside trigger. The values are copied to the outer variables
    // because the sheet's controls are not available after it closes.
    OnShown<CWorkInfoSheet> sheet([&](CWorkInfoSheet* d) {
        tabs = d->tabBar()->count();
        if (CWorkInfoPage* page = d->GetPage(0))
            if (auto* edit = qobject_cast<QLineEdit*>(page->item(1051))) title = edit->text();
        // The second page is brought to the front before its list is read.
        d->tabBar()->setCurrentIndex(1);
        // The sample's values are ones its lists and code tables give: 工事分野 one of its list,
        // the orderer's names those its code names.
        if (CWorkInfoPage* page = d->GetPage(1))
            if (auto* combo = qobject_cast<QComboBox*>(page->item(1051))) {
                field = combo->currentText();
                for (int i = 0; i < combo->count(); ++i) fields << combo->itemText(i);
            }
        if (CWorkInfoPage* page = d->GetPage(5)) {
            for (int id : {1105, 1107, 1109})
                if (auto* edit = qobject_cast<QLineEdit*>(page->item(id))) ordererNames << edit->text();
            CCodeSelectDlg lookup;
            lookup.SetSourceKind(3);
            // The code shown on the page is split into its levels and looked up again, so the
            // expected names come from the code tables and are not written into the test.
            lookup.SetSelectionList(COrdererContractorPage::SplitOrdererCode(qobject_cast<QLineEdit*>(page->item(1102))->text()));
            if (lookup.LookupCodes() == 0) lookup.GetResultList(&namesOfTheCode);
        }
        // The sheet has to be closed from here, otherwise trigger would not return. Rejecting it
        // leaves the work's values as they were.
        d->reject();
    });
    trigger(ID_WORK_INFO);
    EXPECT_EQ(sheet.count, 1);
    EXPECT_GT(tabs, 1);
    EXPECT_EQ(title, QStringLiteral("令和6年度 サンプル市道改良工事"));
    EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " / " << fields.join(u' ').toStdString();
    // The first name found is dropped, because the three fields hold only the names of the lower
    // levels.
    EXPECT_EQ(ordererNames.join(u'/').toStdString(), namesOfTheCode.mid(1).join(u'/').toStdString()) << "the names of the code's levels 2 to 4";
    EXPECT_TRUE(MessageBoxScript::shownTexts().isEmpty()) << MessageBoxScript::shownTexts().join(u'|').toStdString();
    EXPECT_EQ(shipped(), before);
}

TEST_F(SampleWorkRoad, DeliveryWritesASetTheDtdsAccept)
{
    const QString destination = TestEnv::makeFolder(QStringLiteral("delivery"));
    int findings = -1;
    // This dialog is not expected. It is still handled, so that an unexpected one is closed and
    // its number of rows goes into the failure message instead of blocking the run.
    OnShown<CDataCheckResultDlg> results([&findings](CDataCheckResultDlg* d) {
        findings = d->grid()->model()->rowCount();
        d->accept();
    });
    OnShown<CCreateOrderDlg> order([](CCreateOrderDlg* d) {
        d->button(3)->setChecked(true);
        d->accept();
    });
    OnShown<CXmlOutputDlg> output([&](CXmlOutputDlg* d) {
        d->destination()->edit()->setText(destination);
        d->checkData()->setChecked(true);
        d->split()->setChecked(false);
        d->viewer()->setChecked(false);
        // The slot is called by name and directly, so the output starts inside this callback. The
        // handlers for the dialogs it may open are therefore set up before the command is
        // triggered.
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    trigger(ID_DELIVERY_OUTPUT);
    EXPECT_EQ(output.count, 1);
    // The data check finds nothing to report in the sample.
    EXPECT_EQ(results.count, 0) << findings << " findings";
    const QStringList shown = MessageBoxScript::shownTexts();
    // Stops here when no box was shown, since last() must not be called on an empty list.
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("納品物の作成が完了しました。")) << shown.join(u'|').toStdString();

    QStringList xmlFiles;
    for (QDirIterator it(destination, {QStringLiteral("*.XML")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) xmlFiles << it.next();
    ASSERT_EQ(xmlFiles.size(), 2) << xmlFiles.join(u'|').toStdString();
    for (const QString& file : xmlFiles) {
        SCOPED_TRACE(file.toStdString());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The XML declaration stands on the first line, so the encoding is checked there before
        // the parser relies on it.
        EXPECT_TRUE(f.readLine().contains("Shift_JIS"));
        QString errors;
        EXPECT_TRUE(validXml(file, &errors)) << errors.toStdString();
    }
    int photos = 0;
    // The loop step moves the iterator on and the body counts, so each JPG file in the set adds
    // one. The sample album was made with the same number, 6.
    for (QDirIterator it(destination, {QStringLiteral("*.JPG")}, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next()) ++photos;
    EXPECT_EQ(photos, 6);
}

// An orderer code typed one digit short is kept as typed; the data check of 納品物作成 names it
// as a 警告, as it names the other values the delivery standard refuses.
TEST_F(SampleWorkRoad, AShortOrdererCodeIsKeptAndTheDataCheckNamesIt)
{
    bool accepted = false;
    OnShown<CWorkInfoSheet> sheet([&](CWorkInfoSheet* d) {
        d->activateWindow();
        // Simulated keys need an active window, so the test waits for it before typing.
        EXPECT_TRUE(QTest::qWaitForWindowActive(d));
        // A page's slot number need not equal its tab position, so the tab is searched by slot and
        // clicked in its middle.
        for (int tab = 0; tab < d->tabBar()->count(); ++tab)
            if (d->GetTabSlot(tab) == 5) QTest::mouseClick(d->tabBar(), Qt::LeftButton, {}, d->tabBar()->tabRect(tab).center());
        auto* code = d->GetPage(5) ? qobject_cast<QLineEdit*>(d->GetPage(5)->item(1102)) : nullptr;
        if (code && code->isVisible()) {
            QTest::mouseClick(code, Qt::LeftButton);
            // Selecting everything first makes the typed seven digits replace the old code instead
            // of being added to it.
            QTest::keyClick(code, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(code, QStringLiteral("1010100"));
            // Tab moves the focus away, so the field goes through its normal end of editing before
            // OK is pressed.
            QTest::keyClick(code, Qt::Key_Tab);
        }
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("OK") && b->isVisible()) QTest::mouseClick(b, Qt::LeftButton);
        // A sheet that is still visible has refused the OK. It is then rejected so that the test
        // fails at the assertion below instead of hanging.
        accepted = !d->isVisible();
        if (!accepted) d->reject();
    });
    trigger(ID_WORK_INFO);
    ASSERT_TRUE(accepted) << MessageBoxScript::shownTexts().join(u'|').toStdString();
    QString stored;
    // The value is read back from the store under item number 1015, while the field on the page
    // has the control number 1102. A return of 0 means the value was found.
    ASSERT_EQ(app->GetMainFrame()->GetWorkPhotoStore()->ItemValues()->GetWorkItemValue(QStringLiteral("1015"), &stored, 0, 0), 0);
    EXPECT_EQ(stored, QStringLiteral("1010100"));

    QStringList rows;
    // Joins each result row into one string while the dialog is open, then accepts it so that the
    // output can continue.
    OnShown<CDataCheckResultDlg> results([&rows](CDataCheckResultDlg* d) {
        const QAbstractItemModel* m = d->grid()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < m->columnCount(); ++c) cells << m->index(r, c).data().toString();
            rows << cells.join(u'|');
        }
        d->accept();
    });
    OnShown<CCreateOrderDlg> order([](CCreateOrderDlg* d) { d->accept(); });
    OnShown<CXmlOutputDlg> output([&](CXmlOutputDlg* d) {
        d->destination()->edit()->setText(TestEnv::makeFolder(QStringLiteral("delivery")));
        d->checkData()->setChecked(true);
        QMetaObject::invokeMethod(d, "accept", Qt::DirectConnection);
    });
    trigger(ID_DELIVERY_OUTPUT);
    const QStringList named = rows.filter(QStringLiteral("[発注者コード] 1010100"));
    // Exactly one row may name the code; a second one would mean that the same value was reported
    // twice.
    ASSERT_EQ(named.size(), 1) << rows.join(u'\n').toStdString();
    EXPECT_TRUE(named.first().contains(QStringLiteral("警告"))) << named.first().toStdString();
    EXPECT_TRUE(named.first().contains(QStringLiteral("文字数が不正です。"))) << named.first().toStdString();
}
