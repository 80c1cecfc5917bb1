// The external-media import: the three readers over small files drawn here (with damaged
// variants), XML read closed to the outside, and the confirm grid.
#include "cp932.h"
#include "externalmediaconfirmdlg.h"
#include "externalmediareader.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "shotcheck.h"
#include "spreadsheet.h"
#include "testenv.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QApplication>
#include <QTimer>

namespace {

// Creates or overwrites the file under the test root. The QFile closes as the function returns, so
// its bytes are on disk before a caller hands the path to a reader.
QString writeFile(const QString& name, const QByteArray& bytes)
{
    const QString path = TestEnv::root() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// Turns sample text into code page 932 bytes, the encoding in which the readers are given their
// input here.
QByteArray sjis(const QString& text) { return cp932::encode(text); }

// Line 3 of a CFD file with the given number of fields; field n holds "f<n>" unless given.
QByteArray cfdLine3(int fields, const QMap<int, QString>& values)
{
    // Fields count from 1, as in the CFD tables. A filler such as "f7" names its own position, so
    // a value taken from the wrong column shows in a failed comparison.
    QStringList f;
    for (int n = 1; n <= fields; ++n) f << values.value(n, QStringLiteral("f%1").arg(n));
    return sjis(f.join(u','));
}

// A CFD file of three lines. With fewer than 59 fields the named values past the end drop out: 40
// fields keep the place code in field 31 but lose the dates in 58 and 59. By default the file ends
// right after the last field, without a line end.
QByteArray sampleCfd(int line3Fields = 59, bool lastCr = false)
{
    // The first and third fields of this line come back as items -1 and -2; the "x" between them
    // is not expected anywhere.
    QByteArray b = sjis(QStringLiteral("CORINS,x,CTVer.0100\r\n2行目\r\n"));
    b += cfdLine3(line3Fields, {{3, QStringLiteral("国道改良工事")}, {6, QStringLiteral("12345678")}, {31, QStringLiteral("13101")},
                                {32, QStringLiteral("千代田区")}, {58, QStringLiteral("2024-04-01")}, {59, QStringLiteral("2025-03-31")}});
    if (lastCr) b += "\r\n";
    return b;
}

using Items = QList<QPair<qint32, QString>>;
// Reduces entries to item id and text, in their order, so that a whole result compares with one
// literal list and a failure prints both sides.
Items items(const QList<ExternalMediaEntry>& entries)
{
    Items out;
    for (const ExternalMediaEntry& e : entries) out.append({e.itemId, e.text});
    return out;
}

// Wraps a body in the root element. The doctype has to stand between the XML declaration and the
// root. The declaration names Shift_JIS, so the result must go through sjis() before it is read.
QString corinsXml(const QString& body, const QString& doctype = QString())
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n") + doctype + QStringLiteral("<コリンズ>") + body +
           QStringLiteral("</コリンズ>");
}

// Covers the repeats and gaps of a real file: a second work type with an empty method, a place
// whose end repeats its start, and a second place with another code and an empty address. The
// reader is expected to give 1049 and 1050 once, from the first start, and no 1048 for the empty
// method.
const QString kXmlBody = QStringLiteral(
    "<様式バージョン>CTVer.0120</様式バージョン><件名>①号橋補修工事</件名><請負金額>1000</請負金額>"
    "<発注機関情報><発注機関コード>12345678</発注機関コード></発注機関情報>"
    "<工種_工法_型式><工種>土工</工種><工法_型式>掘削</工法_型式></工種_工法_型式>"
    "<工種_工法_型式><工種>舗装工</工種><工法_型式></工法_型式></工種_工法_型式>"
    "<施工場所等><施工場所><起点><施工場所コード>13101</施工場所コード><住所>千代田区</住所></起点>"
    "<終点><施工場所コード>13101</施工場所コード><住所>千代田区</住所></終点></施工場所>"
    "<施工場所><起点><施工場所コード>13102</施工場所コード><住所></住所></起点></施工場所></施工場所等>");

// The orderer table as the lookup sees it: one orderer 1/23/45/678.
struct Orderers {
    // One list of code parts for each call, so that a test can also see that no call was made.
    QList<QStringList> asked;
    QStringList operator()(const QStringList& codes)
    {
        // Recorded before the comparison, so a lookup that finds nothing is still visible in the
        // list.
        asked << codes;
        // 12345678 is cut into 1, 23, 45 and 678. Of the four names returned, the last three
        // become items 1012 to 1014; the first, 国, gives no entry.
        if (codes == QStringList{QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("45"), QStringLiteral("678")})
            return {QStringLiteral("国"), QStringLiteral("国土交通省"), QStringLiteral("関東地方整備局"), QStringLiteral("東京国道事務所")};
        return {};
    }
};

}  // namespace

TEST(ExternalMediaReaders, CfdFieldsAndFdLinesByTheirTables)
{
    QList<ExternalMediaEntry> e;
    ASSERT_EQ(ExternalMedia::ReadCfd(sampleCfd(), &e), 0);
    const Items got = items(e);
    // value() gives a default pair when the list is too short, so a missing entry fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(got.value(0), qMakePair(qint32(-1), QStringLiteral("CORINS")));
    EXPECT_EQ(got.value(1), qMakePair(qint32(-2), QStringLiteral("CTVer.0100")));
    EXPECT_TRUE(got.contains(qMakePair(qint32(1009), QStringLiteral("国道改良工事"))));
    EXPECT_TRUE(got.contains(qMakePair(qint32(1015), QStringLiteral("12345678"))));
    EXPECT_TRUE(got.contains(qMakePair(qint32(1050), QStringLiteral("千代田区"))));
    EXPECT_EQ(got.last(), qMakePair(qint32(1011), QStringLiteral("2025-03-31"))) << "the last field without CR is taken";
    // The total includes the two entries of the first line, -1 and -2.
    EXPECT_EQ(e.size(), 20);

    // Line 3 ending before field 58 gives no dates.
    ASSERT_EQ(ExternalMedia::ReadCfd(sampleCfd(40, true), &e), 0);
    // The list still held 1011 from the first read, so this also shows that a read replaces the
    // earlier entries.
    for (const ExternalMediaEntry& x : e) EXPECT_TRUE(x.itemId != 1010 && x.itemId != 1011);

    QByteArray fd;
    for (int n = 1; n <= 35; ++n) fd += sjis(QStringLiteral("行%1").arg(n)) + (n < 35 ? "\r\n" : "");
    ASSERT_EQ(ExternalMedia::ReadFd(fd, &e), 0);
    // Comparing the complete list also proves that the other lines give no entry, and fixes the
    // order.
    EXPECT_EQ(items(e), (Items{{1009, QStringLiteral("行14")}, {1015, QStringLiteral("行17")}, {1012, QStringLiteral("行18")},
                               {1010, QStringLiteral("行30")}, {1011, QStringLiteral("行31")}, {1049, QStringLiteral("行32")},
                               {1050, QStringLiteral("行33")}, {1008, QStringLiteral("行35")}}));
}

TEST(ExternalMediaReaders, CorinsXmlPathsPlacesAndOrdererNames)
{
    Orderers orderers;
    QList<ExternalMediaEntry> e;
    // std::ref makes the reader call this very object. A copy would keep the recorded calls to
    // itself.
    ASSERT_EQ(ExternalMedia::ReadCorinsXml(sjis(corinsXml(kXmlBody)), std::ref(orderers), &e), 0);
    EXPECT_EQ(items(e), (Items{{-2, QStringLiteral("CTVer.0120")},
                               {1009, QStringLiteral("①号橋補修工事")},
                               {1379, QStringLiteral("1000")},
                               {1012, QStringLiteral("国土交通省")},
                               {1013, QStringLiteral("関東地方整備局")},
                               {1014, QStringLiteral("東京国道事務所")},
                               {1015, QStringLiteral("12345678")},
                               {1047, QStringLiteral("土工")},
                               {1048, QStringLiteral("掘削")},
                               {1047, QStringLiteral("舗装工")},
                               {1049, QStringLiteral("13101")},
                               {1050, QStringLiteral("千代田区")}}));
    // The first entry is the form version, item -2.
    EXPECT_EQ(e.first().kind, 1);
    // The version check works on the bytes alone and gives 11 for CTVer.0120 but -1 for
    // CTVer.0100.
    EXPECT_EQ(ExternalMedia::CheckCorinsXmlVersion(sjis(corinsXml(kXmlBody))), 11);
    EXPECT_EQ(ExternalMedia::CheckCorinsXmlVersion(sjis(corinsXml(QStringLiteral("<様式バージョン>CTVer.0100</様式バージョン>")))), -1);

    // Six digits give three parts and no names; a code that is no number never reaches the
    // lookup (and the table's query), but is taken itself.
    struct Case {
        const char* name;
        QString code;
        // The lookup calls expected, one inner list for each call; an empty outer list means the
        // lookup was not called.
        QList<QStringList> asked;
    };
    const Case cases[] = {
        {"six digits", QStringLiteral("123456"), {{QStringLiteral("1"), QStringLiteral("23"), QStringLiteral("45")}}},
        {"not a number", QStringLiteral("1\" OR \"1\"=\"1"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Orderers o;
        // Escaping keeps the document well-formed whatever characters the code holds; the reader
        // must hand back the unescaped text, which is compared with c.code.
        const QString body = QStringLiteral("<発注機関情報><発注機関コード>") + c.code.toHtmlEscaped() + QStringLiteral("</発注機関コード></発注機関情報>");
        // This body has no version element and still reads with 0: judging the version is left to
        // CheckCorinsXmlVersion.
        ASSERT_EQ(ExternalMedia::ReadCorinsXml(sjis(corinsXml(body)), std::ref(o), &e), 0);
        // The lookup finds no names for these codes, so the code itself is the single entry.
        EXPECT_EQ(items(e), (Items{{1015, c.code}}));
        EXPECT_EQ(o.asked, c.asked);
    }
}

// Outside files are read closed: no external entity, no DTD, no network, and an internal entity
// adds nothing; a damaged file is refused whole.
TEST(ExternalMediaReaders, ClosedToTheOutsideAndDamagedFilesGiveNothing)
{
    // The target really exists and is readable, so a reader that followed the entity would show
    // SECRET in the item text.
    writeFile(QStringLiteral("secret.txt"), "SECRET");
    const QString secret = TestEnv::root() + QStringLiteral("/secret.txt");
    // Each level repeats the one below ten times: a is 10 characters, b 100, c 1000 and d 10000,
    // so one short reference stands for a long text.
    const QString laughs = QStringLiteral("<!DOCTYPE コリンズ [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                                          "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>");
    struct Open {
        const char* name;
        QString xml;
    };
    // These documents are well-formed and must be accepted. Each has the plain text x in 件名, so
    // anything fetched or expanded would appear next to it.
    const Open open[] = {
        {"external entity", corinsXml(QStringLiteral("<件名>x&e;</件名>"),
                                      QStringLiteral("<!DOCTYPE コリンズ [<!ENTITY e SYSTEM \"file://") + secret + QStringLiteral("\">]>"))},
        {"parameter entity", corinsXml(QStringLiteral("<件名>x</件名>"),
                                       QStringLiteral("<!DOCTYPE コリンズ [<!ENTITY % p SYSTEM \"file://") + secret + QStringLiteral("\"> %p;]>"))},
        {"external DTD", corinsXml(QStringLiteral("<件名>x</件名>"), QStringLiteral("<!DOCTYPE コリンズ SYSTEM \"http://127.0.0.1:9/c.dtd\">"))},
        {"internal entity", corinsXml(QStringLiteral("<件名>x&t;</件名>"), QStringLiteral("<!DOCTYPE コリンズ [<!ENTITY t \"TEXT\">]>"))},
    };
    for (const Open& c : open) {
        SCOPED_TRACE(c.name);
        QList<ExternalMediaEntry> e;
        // No document here holds an orderer code, so an empty lookup is enough.
        ASSERT_EQ(ExternalMedia::ReadCorinsXml(sjis(c.xml), {}, &e), 0);
        EXPECT_EQ(items(e), (Items{{1009, QStringLiteral("x")}}));
    }

    QByteArray badSjis = sampleCfd();
    badSjis.insert(30, "\x81\x20");  // a lead byte without its second byte
    struct Damaged {
        const char* name;
        qint16 kind;
        QByteArray bytes;
    };
    // Each input breaks one rule. The size case is a single byte over the limit, and the last case
    // shows that nested entities refuse the file, although a single internal entity above was
    // merely left out.
    const Damaged damaged[] = {
        {"CFD not code page 932", ExternalMedia::Cfd, badSjis},
        {"CFD with a NUL byte", ExternalMedia::Cfd, sampleCfd().insert(10, '\0')},
        {"FD not code page 932", ExternalMedia::Fd, QByteArray("line\r\n\xFF\xFF\r\n")},
        {"XML cut short", ExternalMedia::CorinsXml, sjis(corinsXml(kXmlBody)).left(200)},
        {"XML not code page 932", ExternalMedia::CorinsXml, sjis(corinsXml(kXmlBody)).append("\x81")},
        {"too large", ExternalMedia::Fd, QByteArray(ExternalMedia::kMaxFileSize + 1, 'a')},
        {"entity expansion bomb", ExternalMedia::CorinsXml, sjis(corinsXml(QStringLiteral("<件名>x&d;</件名>"), laughs))},
    };
    for (const Damaged& c : damaged) {
        SCOPED_TRACE(c.name);
        const QString path = writeFile(QStringLiteral("damaged.bin"), c.bytes);
        // Starts with an old entry, so the empty list below proves that a failed read clears what
        // the caller passed in.
        QList<ExternalMediaEntry> e{{0, 1, 1, QStringLiteral("old")}};
        QString why;
        EXPECT_EQ(ExternalMedia::ReadFile(path, c.kind, {}, &e, &why), 2);
        EXPECT_TRUE(e.isEmpty());
        EXPECT_FALSE(why.isEmpty());
    }
    QList<ExternalMediaEntry> e;
    // A missing file gives the same result, 2, as a damaged one; the reason argument may be left
    // out.
    EXPECT_EQ(ExternalMedia::ReadFile(TestEnv::root() + QStringLiteral("/none.cfd"), ExternalMedia::Cfd, {}, &e), 2);
}

namespace {

// The standard's work items: every id of the readers but 1379 and 1062.
bool standardNames(qint32 item, QString* name)
{
    // The limit of 1000 also shuts out the negative ids of the file header, which therefore get no
    // grid row. On false the name is left as it was.
    if (item == 1379 || item == 1062 || item < 1000) return false;
    *name = QStringLiteral("項目%1").arg(item);
    return true;
}

// One grid row as text; check is "-" where the first cell is not a check box.
struct GridRow {
    QString check, name, text, index;
};

// Reads through the grid's current cell and leaves it on the last row, so a test must set row and
// column again before it writes. Grid rows count from 1, the returned list from 0.
QList<GridRow> gridRows(CSpreadSheet* g)
{
    QList<GridRow> rows;
    for (int r = 1; r <= g->GetMaxRows(); ++r) {
        g->SetRow(r);
        GridRow row;
        g->SetCol(1);
        // Cell type and value belong to the current cell, so the row and column have to be set
        // first.
        row.check = g->GetCellType() == CGridControl::CellCheck ? g->GetValue() : QStringLiteral("-");
        g->SetCol(2);
        row.name = g->GetValue();
        g->SetCol(3);
        row.text = g->GetValue();
        g->SetCol(4);
        row.index = g->GetValue();
        rows << row;
    }
    return rows;
}

}  // namespace

// The grid lists what the standard defines, a row unchecked is not taken, and the sheet's one
// call returns the taken values.
TEST(ExternalMediaConfirmDlg, ListsTheStandardsItemsAndTakesTheCheckedOnes)
{
    // Message boxes are answered by the script, as nobody is there to close them.
    MessageBoxScript::set(MessageBoxScript::defaultAnswer);
    const QString xml = writeFile(QStringLiteral("corins.xml"), sjis(corinsXml(kXmlBody)));
    {
        CExternalMediaConfirmDlg dlg;
        dlg.SetFilePath(xml);
        EXPECT_EQ(dlg.CheckCorinsXmlVersion(), 11);
        // An unknown kind is refused with 2, and a valid kind can still be set afterwards.
        EXPECT_EQ(dlg.SetFileKind(5), 2);
        ASSERT_EQ(dlg.SetFileKind(ExternalMedia::CorinsXml), 0);
        // Names and lookup have to be in place before InitDialog, which fills the grid from them.
        dlg.SetItemNames(standardNames);
        dlg.SetOrdererLookup([](const QStringList&) { return QStringList(); });
        ASSERT_EQ(dlg.InitDialog(), 0);
        const QList<GridRow> rows = gridRows(dlg.grid());
        // The lookup returns no names, so eight entries follow the version: 1009, 1379, 1015, 1047
        // twice, 1048, 1049 and 1050. Without 1379 seven rows remain.
        ASSERT_EQ(rows.size(), 7) << "1379 is not the standard's, the version is no value";
        EXPECT_EQ(rows[0].name, QStringLiteral("項目1009"));
        EXPECT_EQ(rows[0].text, QStringLiteral("①号橋補修工事"));
        EXPECT_EQ(rows[0].check, QStringLiteral("1"));
        // The dialog is not shown yet, so isVisible() would be false for both labels;
        // isVisibleTo() asks whether a label would appear with it.
        EXPECT_TRUE(dlg.fileInfoLabel(1243)->isVisibleTo(&dlg));
        EXPECT_EQ(dlg.fileInfoLabel(1243)->text(), QStringLiteral("CTVer.0120"));
        EXPECT_FALSE(dlg.fileInfoLabel(1241)->isVisibleTo(&dlg));

        dlg.show();
        const QImage picture = dlg.grab().toImage();
        picture.save(QStringLiteral(RZ_SCREENSHOT_DIR "/external_media_confirm.png"));
        EXPECT_TRUE(shot::VisibleInside(dlg.grid(), &dlg));
        EXPECT_TRUE(shot::CaptionShown(&dlg, QStringLiteral("読み込むデータにチェックを付けてください。")));
        // The name and value columns take the grid's width: both are drawn readable.
        CSpreadSheet* g = dlg.grid();
        // Qt counts columns from 0 and the sheet's SetCol from 1, so column 1 here is the name
        // read with SetCol(2), and column 2 is the value.
        EXPECT_GT(g->columnWidth(1), g->viewport()->width() / 5);
        EXPECT_GT(g->columnWidth(2), g->viewport()->width() / 2);
        // Cell positions are relative to the viewport, while the picture is of the whole dialog,
        // so they are mapped before the pixels are looked at.
        const QPoint nameCell = g->viewport()->mapTo(&dlg, QPoint(g->columnViewportPosition(1), g->rowViewportPosition(0)));
        const QPoint valueCell = g->viewport()->mapTo(&dlg, QPoint(g->columnViewportPosition(2), g->rowViewportPosition(0)));
        EXPECT_TRUE(shot::HasInk(picture, QRect(nameCell, QSize(g->columnWidth(1), g->rowHeight(0))), Qt::white, 20));
        EXPECT_TRUE(shot::HasInk(picture, QRect(valueCell, QSize(g->columnWidth(2), g->rowHeight(0))), Qt::white, 20));

        // Unchecking 件名 leaves its entry without text.
        dlg.grid()->SetRow(1);
        dlg.grid()->SetCol(1);
        dlg.grid()->SetValue(QStringLiteral("0"));
        dlg.accept();
        qint32 item = 0;
        // Starts non-empty so that the empty text below must have been written by GetEntry.
        QString text = QStringLiteral("x");
        // Entries count from 1 in the reader's order, not by grid row: entry 1 is the version,
        // entry 2 is 件名 and entry 3 is 1379, which has no row at all.
        ASSERT_EQ(dlg.GetEntry(2, &item, &text), 0);
        EXPECT_EQ(item, 1009);
        EXPECT_TRUE(text.isEmpty());
        ASSERT_EQ(dlg.GetEntry(3, &item, &text), 0);
        EXPECT_EQ(item, 1379);
        EXPECT_TRUE(text.isEmpty()) << "a value the standard does not define is never applied";
        // One past the last entry is refused with 2.
        EXPECT_EQ(dlg.GetEntry(dlg.GetEntryCount() + 1, &item, &text), 2);
    }
    {
        // CFD: one row per table row the standard defines; rows without data have no check box.
        const QString cfd = writeFile(QStringLiteral("old.cfd"), sampleCfd(40));
        CExternalMediaConfirmDlg dlg;
        dlg.SetFilePath(cfd);
        dlg.SetFileKind(ExternalMedia::Cfd);
        dlg.SetItemNames(standardNames);
        ASSERT_EQ(dlg.InitDialog(), 0);
        const QList<GridRow> rows = gridRows(dlg.grid());
        ASSERT_EQ(rows.size(), 17);
        for (const GridRow& r : rows)
            if (r.name == QStringLiteral("項目1010")) EXPECT_EQ(r.check, QStringLiteral("-"));
        EXPECT_EQ(dlg.fileInfoLabel(1241)->text(), QStringLiteral("CORINS"));
    }

    // The sheet's call: OK takes the checked values of the standard's items.
    QList<ExternalMediaEntry> taken;
    // Set before the call because ReadExternalMedia returns only when its dialog closes; the timer
    // fires inside the dialog's own event loop and presses OK there.
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<CExternalMediaConfirmDlg*>(w); d && d->isVisible()) d->accept();
    });
    EXPECT_EQ(ReadExternalMedia(xml, ExternalMedia::CorinsXml, 0, standardNames, &taken), IDOK);
    ASSERT_FALSE(taken.isEmpty());
    for (const ExternalMediaEntry& e : taken) EXPECT_NE(e.itemId, 1379);

    // A damaged file: 62672 and nothing taken.
    MessageBoxScript::clearShown();
    // The cut leaves elements open, so the XML cannot be complete.
    const QString bad = writeFile(QStringLiteral("bad.xml"), sjis(corinsXml(kXmlBody)).left(100));
    EXPECT_EQ(ReadExternalMedia(bad, ExternalMedia::CorinsXml, 0, standardNames, &taken), 2);
    // The list was filled by the call before, so it must have been emptied by the failing one.
    EXPECT_TRUE(taken.isEmpty());
    EXPECT_EQ(MessageBoxScript::shownTexts(), QStringList{QStringLiteral("外部メディアファイルが読み込めません。")});
    MessageBoxScript::clear();
}
