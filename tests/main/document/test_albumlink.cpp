// Photo information copied into the linked text rows of a real album's frames: the batch and
// single-frame link numbers, the four options, the shooting date of a placed picture, and the
// album's pictures registered as photos.
#include "cp932.h"
#include "layoutcache.h"
#include "placementfixture.h"
#include "registry.h"
#include "rowxmllink.h"
#include "rtftext.h"
#include "textfilebytes.h"

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <string>

using namespace placement;

namespace {

class AlbumLink : public SampleAlbumDoc {
protected:
    // The eight rows of the sample layout's text box linked to these numbers (0 none).
    void linkRows(const QList<qint16>& links)
    {
        CLayoutCache* cache = doc->GetLayoutCache();
        const qint32 layout = pages->GetItemLayout(pages->GetItem(0));
        QList<CRowXmlLink> rows;
        ASSERT_TRUE(cache->GetXmlLinkedRows(layout, rows));
        ASSERT_EQ(rows.size(), links.size());
        for (int i = 0; i < rows.size(); ++i) rows[i].xmlLink = links[i];
        ASSERT_TRUE(cache->SetRowXmlLink(layout, rows));
    }
    // Photo a's information: title, two reserve values, two reference figures with titles and a
    // construction value.
    void fillPhotoA()
    {
        const QString id = QString::number(idOf(QStringLiteral("a")));
        CItemValueText* v = store.ItemValues();
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("4"), QStringLiteral("基礎工状況"), 0, 0), 0);
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("250"), QStringLiteral("予備A"), 0, 1), 0);
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("250"), QStringLiteral("予備B"), 0, 2), 0);
        for (int n = 1; n <= 2; ++n) ASSERT_GT(store.AddReferenceFigure(id, QString()), 0);
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("9"), QStringLiteral("図一"), 0, 1), 0);
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("9"), QStringLiteral("図二"), 0, 2), 0);
        ASSERT_EQ(v->SetPhotoItemValue(id, QStringLiteral("7"), QStringLiteral("幅 設計値 500 実測値 498"), 0, 0), 0);
    }
    // The frame's text box with a text of its own in every row (file and rows).
    void writeOldText(qint32 frame)
    {
        QTextDocument text;
        text.setPlainText(QStringLiteral("old1\nold2\nold3\nold4\nold5\nold6\nold7\nold8"));
        ASSERT_TRUE(CRtfText::SaveFile(pages->GetTextFilePath(frame, 1).text(), text));
        for (int r = 1; r <= 8; ++r) pages->SetTextRow(frame, 1, r, QStringLiteral("old%1").arg(r));
    }
    static void setOptions(int inPhoto, int withTitle, int leaveData, int sekoKanri)
    {
        const QString app = AppProfileName(), section = QStringLiteral("XmlToAlbum");
        SaveProfileSetting(app, section, QStringLiteral("InPhoto"), QString::number(inPhoto));
        SaveProfileSetting(app, section, QStringLiteral("WithTitle"), QString::number(withTitle));
        SaveProfileSetting(app, section, QStringLiteral("LeaveData"), QString::number(leaveData));
        SaveProfileSetting(app, section, QStringLiteral("SekoKanri"), QString::number(sekoKanri));
    }
};

QString spaces(int n) { return QString(n, u' '); }

}  // namespace

// Rows linked to 4, 250 (two rows), 251, 9, 10, 99 (no item) and 7, copied for photo a by the batch
// command and by the single-frame command, with the options that change what lands in them.
TEST_F(AlbumLink, LinkNumbersGiveTheirItemsValuesRowByRow)
{
    const QString table = QStringLiteral("幅") + spaces(10) + spaces(8) + "500" + spaces(9) + "498";
    const QString tableHead = QStringLiteral("施工管理値:") + spaces(6) + spaces(5) + QStringLiteral("設計値") + spaces(6) + QStringLiteral("実測値");
    struct Case {
        const char* name;
        bool batch;
        int withTitle, leaveData, sekoKanri;
        QStringList rows;
    };
    const Case cases[] = {
        {"batch", true, 0, 0, 0, {"基礎工状況", "予備A", "予備B", "予備B", "図一", "図二", "", table}},
        {"single frame", false, 0, 0, 0, {"基礎工状況", "予備A", "予備B", "予備A", "図一", "", "", table}},
        {"batch with titles", true, 1, 0, 0,
         {"写真タイトル:基礎工状況", "工種区分予備:予備A", "予備B", "予備B", "参考図タイトル:図一", "参考図タイトル2:図二", "", table}},
        {"single frame with titles", false, 1, 0, 0,
         {"写真タイトル:基礎工状況", "工種区分予備:予備A", "予備B", "予備A", "参考図タイトル:図一", "", "", table}},
        {"the title line of construction values", true, 1, 0, 1,
         {"写真タイトル:基礎工状況", "工種区分予備:予備A", "予備B", "予備B", "参考図タイトル:図一", "参考図タイトル2:図二", "", tableHead}},
        // The two lines of 250 push the kept lines down by one.
        {"rows without a value keep their text", true, 0, 1, 0, {"基礎工状況", "予備A", "予備B", "予備B", "図一", "図二", "old6", table}},
        {"single frame keeps them too", false, 0, 1, 0, {"基礎工状況", "予備A", "予備B", "予備A", "図一", "old5", "old6", table}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        linkRows({4, 250, 250, 251, 9, 10, 99, 7});
        fillPhotoA();
        const qint32 frame = frameOf(QStringLiteral("a"));
        writeOldText(frame);
        setOptions(0, c.withTitle, c.leaveData, c.sekoKanri);
        int asked = 0;
        store.confirmCopy = [&] { return ++asked > 0; };
        const int done = c.batch ? store.CopyLinkedItemsToFrames(*doc, {frame}) : store.CopyLinkedItemsToFrame(*doc, frame);
        EXPECT_EQ(done, 1);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(rowsOf(frame, 1), c.rows);
        // The box's file holds the same lines.
        QTextDocument saved;
        ASSERT_TRUE(CRtfText::LoadFile(pages->GetTextFilePath(frame, 1).text(), &saved));
        EXPECT_EQ(saved.toPlainText().split(u'\n').mid(0, 8), c.rows);
        EXPECT_EQ(store.LinkProgress(), nullptr) << "the progress window is closed";
    }
}

// Which frames take part: a cancelled dialog changes nothing; InPhoto passes over a frame
// without a picture; a frame whose layout links nothing still loses its texts unless LeaveData.
TEST_F(AlbumLink, FramesTakePartAsTheOptionsSay)
{
    struct Case {
        const char* name;
        bool confirm;
        int inPhoto, leaveData;
        bool emptyPicture, linked;
        int result;
        QString row1;
    };
    const Case cases[] = {
        {"cancelled", false, 0, 0, false, true, 0, "old1"},
        {"InPhoto passes over an empty frame", true, 1, 0, true, true, 0, "old1"},
        {"InPhoto takes a frame with its picture", true, 1, 0, false, true, 1, "基礎工状況"},
        {"no links: the texts are cleared", true, 0, 0, false, false, 1, ""},
        {"no links with LeaveData: kept", true, 0, 1, false, false, 1, "old1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        linkRows(c.linked ? QList<qint16>{4, 0, 0, 0, 0, 0, 0, 0} : QList<qint16>{0, 0, 0, 0, 0, 0, 0, 0});
        fillPhotoA();
        const qint32 frame = frameOf(QStringLiteral("a"));
        writeOldText(frame);
        if (c.emptyPicture) pages->SetPictureFile(frame, 1, QString());
        setOptions(c.inPhoto, 0, c.leaveData, 0);
        store.confirmCopy = [&] { return c.confirm; };
        EXPECT_EQ(store.CopyLinkedItemsToFrame(*doc, frame), c.result);
        EXPECT_EQ(rowsOf(frame, 1).value(0), c.row1);
        EXPECT_EQ(QFileInfo(pages->GetTextFilePath(frame, 1).text()).isFile(), c.row1 != QString()) << "the file follows the rows";
        // The batch command over the same frame agrees.
        reopen();
        linkRows(c.linked ? QList<qint16>{4, 0, 0, 0, 0, 0, 0, 0} : QList<qint16>{0, 0, 0, 0, 0, 0, 0, 0});
        fillPhotoA();
        writeOldText(frameOf(QStringLiteral("a")));
        if (c.emptyPicture) pages->SetPictureFile(frameOf(QStringLiteral("a")), 1, QString());
        EXPECT_EQ(store.CopyLinkedItemsToFrames(*doc, {frameOf(QStringLiteral("a"))}), c.confirm ? 1 : 0);
        EXPECT_EQ(rowsOf(frameOf(QStringLiteral("a")), 1).value(0), c.row1);
    }
}

// A picture placed into a frame: its date into the row linked to 6 and into the photo's item 6,
// by the document's date source.
TEST_F(AlbumLink, ThePlacedPicturesDateGoesIntoTheDateRowAndTheItem)
{
    const QString picture = drawnJpeg(TestEnv::makeFolder(QStringLiteral("paste")) + "p.jpg", Qt::gray);
    {
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(QDateTime(QDate(2024, 5, 3), QTime(10, 0)), QFileDevice::FileModificationTime));
    }
    struct Case {
        const char* name;
        int source, datePaste;
        QString row, item;
    };
    const Case cases[] = {
        {"exif else file time, unpadded", 1, 1, "2024/5/3", "2024/5/3"},
        {"file time, padded", 0, 1, "2024/05/03", "2024/5/3"},
        {"no date source", 2, 1, "old1", ""},
        {"paste date off: only the item", 0, 0, "old1", "2024/5/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reopen();
        linkRows({6, 0, 0, 0, 0, 0, 0, 0});
        const qint32 frame = frameOf(QStringLiteral("b"));
        writeOldText(frame);
        const QString id = QString::number(idOf(QStringLiteral("b")));
        store.ItemValues()->SetPhotoItemValue(id, QStringLiteral("6"), QString(), 0, 0);
        QString before;
        store.ItemValues()->GetPhotoItemValue(id, QStringLiteral("6"), &before, 0, 0);
        doc->SetImportDateSource(c.source);
        store.PasteShootingDate(*doc, frame, picture, c.datePaste, 1);
        EXPECT_EQ(rowsOf(frame, 1).value(0), c.row);
        QString item;
        store.ItemValues()->GetPhotoItemValue(id, QStringLiteral("6"), &item, 0, 0);
        EXPECT_EQ(item, c.item.isEmpty() ? before : c.item);
    }
    // A layout without linked rows takes nothing.
    reopen();
    const qint32 frame = frameOf(QStringLiteral("b"));
    writeOldText(frame);
    store.PasteShootingDate(*doc, frame, picture, 1, 1);
    EXPECT_EQ(rowsOf(frame, 1).value(0), QStringLiteral("old1"));
}

// Every picture of the album becomes a photo of its own, hidden until filed; the frames name it.
TEST_F(AlbumLink, TheAlbumsPicturesAreRegisteredAsPhotos)
{
    QStringList files;
    QList<qint32> before;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        QString f;
        pages->GetPictureFile(pages->GetItem(i), 1, f);
        files << f;
        qint32 id = 0;
        pages->GetXmlId(pages->GetItem(i), id);
        before << id;
    }
    ASSERT_EQ(store.RegisterAlbumPictures(*doc), 1);
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        qint32 id = 0;
        pages->GetXmlId(pages->GetItem(i), id);
        EXPECT_FALSE(before.contains(id)) << i;
        QString title;
        store.ItemValues()->GetPhotoItemValue(QString::number(id), QStringLiteral("1017"), &title, 0, 1);
        EXPECT_EQ(title, files[i]);
    }
    // Without the work's photo database nothing gets an id: 0, and the first frame keeps its link.
    store.SetDataFolder(TestEnv::makeFolder(QStringLiteral("nophotos")));
    qint32 first = 0;
    pages->GetXmlId(pages->GetItem(0), first);
    EXPECT_EQ(store.RegisterAlbumPictures(*doc), 0);
    qint32 after = 0;
    pages->GetXmlId(pages->GetItem(0), after);
    EXPECT_EQ(after, first);
}

// A batch over frames of two layouts: each frame takes the runs of its own layout, and the
// values stay with their frames across the groups.
TEST_F(AlbumLink, EachLayoutOfABatchHasItsOwnLinks)
{
    int asked = 0;
    const qint32 other = doc->GetLayoutCache()->InsertLayout(2, asked);
    ASSERT_GT(other, 101) << placement::shownTexts().join(u'|').toStdString();
    linkRows({251, 0, 0, 0, 0, 0, 0, 0});
    fillPhotoA();
    CItemValueText* v = store.ItemValues();
    const QString b = QString::number(idOf(QStringLiteral("b")));
    ASSERT_EQ(v->SetPhotoItemValue(b, QStringLiteral("250"), QStringLiteral("B予備1"), 0, 1), 0);
    ASSERT_EQ(v->SetPhotoItemValue(b, QStringLiteral("250"), QStringLiteral("B予備2"), 0, 2), 0);
    // A frame of the other layout (one text row, linked to the photo title) between a and b.
    const qint32 a = frameOf(QStringLiteral("a"));
    ASSERT_TRUE(pages->InsertItems(a, other, 0, 1, 1, 0, 0));
    const qint32 middle = pages->GetNextItem(a);
    qint32 middlePhoto = 0;
    pages->GetXmlId(middle, middlePhoto);
    ASSERT_GT(middlePhoto, 0);
    ASSERT_EQ(v->SetPhotoItemValue(QString::number(middlePhoto), QStringLiteral("4"), QStringLiteral("別レイアウト"), 0, 0), 0);
    QList<CRowXmlLink> rows;
    ASSERT_TRUE(doc->GetLayoutCache()->GetXmlLinkedRows(other, rows));
    ASSERT_EQ(rows.size(), 1);
    rows[0].xmlLink = 4;
    ASSERT_TRUE(doc->GetLayoutCache()->SetRowXmlLink(other, rows));

    setOptions(0, 0, 0, 0);
    store.confirmCopy = [] { return true; };
    ASSERT_EQ(store.CopyLinkedItemsToFrames(*doc, {a, middle, frameOf(QStringLiteral("b")), frameOf(QStringLiteral("c"))}), 1);
    EXPECT_EQ(rowsOf(a, 1).value(0), QStringLiteral("予備B"));
    EXPECT_EQ(rowsOf(middle, 1), QStringList{QStringLiteral("別レイアウト")});
    EXPECT_EQ(rowsOf(frameOf(QStringLiteral("b")), 1).value(0), QStringLiteral("B予備2"));
    EXPECT_EQ(rowsOf(frameOf(QStringLiteral("c")), 1).value(0), QString()) << "c has no value: its row is emptied";
}

// The profile's text font is read once for a batch run, and again for whatever comes next: a
// font changed after a run is the font of the next batch's and the next single frame's new texts.
TEST_F(AlbumLink, EachRunTakesTheProfilesFontAsItStands)
{
    linkRows({4, 0, 0, 0, 0, 0, 0, 0});
    fillPhotoA();
    const QString b = QString::number(idOf(QStringLiteral("b")));
    ASSERT_EQ(store.ItemValues()->SetPhotoItemValue(b, QStringLiteral("4"), QStringLiteral("B題"), 0, 0), 0);
    setOptions(0, 0, 0, 0);
    store.confirmCopy = [] { return true; };
    const QList<qint32> frames{frameOf(QStringLiteral("a")), frameOf(QStringLiteral("b"))};
    struct Case {
        const char* name;
        bool batch;
        int points;
    } const cases[] = {{"batch", true, 10}, {"single frame after a batch", false, 16}, {"batch again", true, 11}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SaveProfileSetting(AppProfileName(), QStringLiteral("Vidavu"), QStringLiteral("FONT_サイズ"), QString::number(c.points));
        ASSERT_EQ(c.batch ? store.CopyLinkedItemsToFrames(*doc, frames) : store.CopyLinkedItemsToFrame(*doc, frames.first()), 1);
        for (const qint32 frame : c.batch ? frames : frames.first(1)) {
            QTextDocument saved;
            ASSERT_TRUE(CRtfText::LoadFile(pages->GetTextFilePath(frame, 1).text(), &saved));
            const QTextBlock first = saved.begin();
            ASSERT_FALSE(first.text().isEmpty());
            EXPECT_DOUBLE_EQ(first.begin().fragment().charFormat().font().pointSizeF(), c.points) << first.text().toStdString();
        }
    }
}

// A batch over many frames (their files looked up in one listing of the album folder) with
// LeaveData: a frame with a text file keeps the lines the copy does not write, frames without one
// get new files.
TEST_F(AlbumLink, ALongBatchKeepsTheTextsOfFramesThatHaveThem)
{
    linkRows({4, 0, 0, 0, 0, 0, 0, 0});
    fillPhotoA();
    const qint32 a = frameOf(QStringLiteral("a"));
    writeOldText(a);
    ASSERT_TRUE(pages->InsertItems(pages->GetItem(pages->GetItemCount() - 1), pages->GetItemLayout(a), 0, 40, 1, 0, 0));
    QList<qint32> frames;
    for (int i = 0; i < pages->GetItemCount(); ++i) frames << pages->GetItem(i);
    ASSERT_GT(frames.size(), 40);
    setOptions(0, 0, 1, 0);
    store.confirmCopy = [] { return true; };
    ASSERT_EQ(store.CopyLinkedItemsToFrames(*doc, frames), 1);
    const QStringList kept{"基礎工状況", "old2", "old3", "old4", "old5", "old6", "old7", "old8"};
    EXPECT_EQ(rowsOf(a, 1), kept);
    QTextDocument saved;
    ASSERT_TRUE(CRtfText::LoadFile(pages->GetTextFilePath(a, 1).text(), &saved));
    EXPECT_EQ(saved.toPlainText().split(u'\n').mid(0, 8), kept);
    EXPECT_TRUE(QFileInfo(pages->GetTextFilePath(frames.last(), 1).text()).isFile()) << "a frame without a file gets one";
}


// The text files the copy writes, byte for byte: the batch into new boxes in the profile's font
// (another face, bold, coloured) with titles and the construction values' table, for a photo of
// Japanese values and one of ASCII values with empty rows; the batch that leaves the lines of a
// box whose old file has other fonts and a line break; the single-frame command.
TEST_F(AlbumLink, TheWrittenTextFilesKeepTheirBytes)
{
    const QString app = AppProfileName();
    SaveProfileSetting(app, QStringLiteral("Vidavu"), QStringLiteral("FONT_名称"), QStringLiteral("ＭＳ 明朝"));
    SaveProfileSetting(app, QStringLiteral("Vidavu"), QStringLiteral("FONT_色"), QStringLiteral("32768"));
    SaveProfileSetting(app, QStringLiteral("Vidavu"), QStringLiteral("FONT_太字"), QStringLiteral("TRUE"));
    linkRows({4, 250, 250, 251, 9, 10, 99, 7});
    fillPhotoA();
    const QString b = QString::number(idOf(QStringLiteral("b")));
    CItemValueText* v = store.ItemValues();
    ASSERT_EQ(v->SetPhotoItemValue(b, QStringLiteral("4"), QStringLiteral("Footing {A} \\ 1"), 0, 0), 0);
    ASSERT_EQ(v->SetPhotoItemValue(b, QStringLiteral("7"), QStringLiteral("W 設計値 1200 実測値 1195 H 設計値 300"), 0, 0), 0);
    const qint32 a = frameOf(QStringLiteral("a")), fb = frameOf(QStringLiteral("b"));
    const QByteArray old =
        "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}{\\f1\\fnil\\fcharset0 Arial;}}\r\n"
        "{\\colortbl ;\\red200\\green0\\blue0;}\r\n"
        "\\pard\\qc\\f0\\fs20\\cf1 \\'8b\\'8c\\'82\\'a2\\line second\\par\r\n"
        "\\pard\\f1\\fs28\\b Bold\\b0  plain\\par\r\n\\pard\\par\r\n\\pard\\par\r\n\\pard\\par\r\n"
        "\\pard\\f0 \\'8e\\'4f\\par\r\n\\pard seven\\par\r\n\\pard eight\\par\r\n}\r\n";
    struct Case {
        const char* name;
        bool batch;
        int withTitle, leaveData, sekoKanri;
        const char* bytesA;
        const char* bytesB;  // nullptr: frame b is not written
    };
    const Case cases[] = {
        {"batch into new boxes with titles and the values' title line", true, 1, 0, 1,
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\n"
         "{\\colortbl ;\\red0\\green128\\blue0;}\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8e\\'ca\\'90\\'5e\\'83\\'5e\\'83\\'43\\'83\\'67\\'83\\'8b:\\'8a\\'ee\\'91\\'62\\'8d\\'48\\'8f\\'f3\\'8b\\'b5\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8d\\'48\\'8e\\'ed\\'8b\\'e6\\'95\\'aa\\'97\\'5c\\'94\\'f5:\\'97\\'5c\\'94\\'f5A\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8e\\'51\\'8d\\'6c\\'90\\'7d\\'83\\'5e\\'83\\'43\\'83\\'67\\'83\\'8b:\\'90\\'7d\\'88\\'ea\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8e\\'51\\'8d\\'6c\\'90\\'7d\\'83\\'5e\\'83\\'43\\'83\\'67\\'83\\'8b2:\\'90\\'7d\\'93\\'f1\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'8e\\'7b\\'8d\\'48\\'8a\\'c7\\'97\\'9d\\'92\\'6c:           \\'90\\'dd\\'8c\\'76\\'92\\'6c      \\'8e\\'c0\\'91\\'aa\\'92\\'6c\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'95\\'9d                  500         498\\par\n"
         "}\n",
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\n"
         "{\\colortbl ;\\red0\\green128\\blue0;}\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8e\\'ca\\'90\\'5e\\'83\\'5e\\'83\\'43\\'83\\'67\\'83\\'8b:Footing \\{A\\} \\\\ 1\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8d\\'48\\'8e\\'ed\\'8b\\'e6\\'95\\'aa\\'97\\'5c\\'94\\'f5:\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'8e\\'7b\\'8d\\'48\\'8a\\'c7\\'97\\'9d\\'92\\'6c:           \\'90\\'dd\\'8c\\'76\\'92\\'6c      \\'8e\\'c0\\'91\\'aa\\'92\\'6c\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 W                  1200        1195\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 H                   300           0\\par\n"
         "}\n"},
        {"batch leaving an old file's lines", true, 0, 1, 0,
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'83\\'53\\'83\\'56\\'83\\'62\\'83\\'4e;}}\n"
         "{\\colortbl ;\\red200\\green0\\blue0;}\n"
         "\\pard\\qc\\plain\\f0\\fs24 \\'8a\\'ee\\'91\\'62\\'8d\\'48\\'8f\\'f3\\'8b\\'b5\\par\n"
         "\\pard\\plain\\f0\\fs24 \\'97\\'5c\\'94\\'f5A\\par\n"
         "\\pard\\plain\\f0\\fs24 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\plain\\f0\\fs24 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\plain\\f0\\fs24 \\'90\\'7d\\'88\\'ea\\par\n"
         "\\pard\\plain\\f0\\fs24 \\'90\\'7d\\'93\\'f1\\par\n"
         "\\pard\\plain\\f1\\fs28\\cf1 \\'8e\\'4f\\par\n"
         "\\pard\\plain\\f0\\fs18 \\'95\\'9d                  500         498\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f1\\fs28\\cf1 eight\\par\n"
         "}\n",
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\n"
         "{\\colortbl ;\\red0\\green128\\blue0;}\n"
         "\\pard\\plain\\f0\\fs24 Footing \\{A\\} \\\\ 1\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs18 W                  1200        1195\\par\n"
         "\\pard\\plain\\f0\\fs18 H                   300           0\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'8e\\'7b\\'8d\\'48\\'8a\\'c7\\'97\\'9d\\'92\\'6c:           \\'90\\'dd\\'8c\\'76\\'92\\'6c      \\'8e\\'c0\\'91\\'aa\\'92\\'6c\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 W                  1200        1195\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 H                   300           0\\par\n"
         "}\n"},
        {"single frame", false, 0, 0, 0,
         "{\\rtf1\\ansi\\ansicpg932\\deff0\\uc1{\\fonttbl{\\f0\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 \\'96\\'be\\'92\\'a9;}}\n"
         "{\\colortbl ;\\red0\\green128\\blue0;}\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'8a\\'ee\\'91\\'62\\'8d\\'48\\'8f\\'f3\\'8b\\'b5\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'97\\'5c\\'94\\'f5A\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'97\\'5c\\'94\\'f5B\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'97\\'5c\\'94\\'f5A\\par\n"
         "\\pard\\plain\\f0\\fs24\\cf1 \\'90\\'7d\\'88\\'ea\\par\n"
         "\\pard\\par\n"
         "\\pard\\par\n"
         "\\pard\\plain\\f0\\fs18\\cf1 \\'95\\'9d                  500         498\\par\n"
         "\\pard\\par\n"
         "}\n",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFile f(pages->GetTextFilePath(a, 1).text());
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(old);
        }
        setOptions(0, c.withTitle, c.leaveData, c.sekoKanri);
        store.confirmCopy = [] { return true; };
        ASSERT_EQ(c.batch ? store.CopyLinkedItemsToFrames(*doc, {a, fb}) : store.CopyLinkedItemsToFrame(*doc, a), 1);
        const std::pair<qint32, const char*> boxes[] = {{a, c.bytesA}, {fb, c.bytesB}};
        for (const auto& [frame, expected] : boxes) {
            if (!expected) continue;
            QFile f(pages->GetTextFilePath(frame, 1).text());
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            EXPECT_EQ(bytes, textfilebytes::crlf(expected)) << textfilebytes::shown(bytes);
        }
    }
}
