// The one way in for pictures and drawings a user brought: what is opened, the kind by content,
// and drawings drawn from their own text only, inline drawings cleaned to any depth.
#include "picturesource.h"
#include "svgreferences.h"

#include "pipesentry.h"
#include "testenv.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <unistd.h>

namespace {
// Opening for writing alone empties a file already there, so the loops below can reuse one name
// for case after case without old bytes trailing a shorter text. The file is closed when f goes
// out of scope, so it can be read as soon as this returns.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Encodes in memory through a buffer on bytes. The result of save is not looked at: a format Qt
// cannot write gives an empty array, which would then be written out as an empty file.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    image.save(&b, format);
    return bytes;
}

QImage filled(QColor colour)
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A 100 x 100 drawing: its own blue square on the left half, then what is given.
QByteArray drawing(const QByteArray& body)
{
    // The body goes in as it stands, so it must be well-formed markup of its own; xlink is
    // declared on the root so that the body may use xlink:href. It comes after the rectangle and
    // is therefore painted over it. The fill #0000ff is relied on elsewhere: one test swaps it for
    // green, another looks for it in the cleaned text.
    return "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' width='100' height='100'>"
           "<rect width='50' height='100' fill='#0000ff'/>" + body + "</svg>";
}

// Base64 holds no quotes or angle brackets, so a whole drawing fits inside the single-quoted href
// that imageOf writes, also when it holds further drawings.
QByteArray inlineDrawing(const QByteArray& svg) { return "data:image/svg+xml;base64," + svg.toBase64(); }

// An image over the right half, from href.
QByteArray imageOf(const QByteArray& href) { return "<image x='50' width='50' height='100' xlink:href='" + href + "'/>"; }

// Counts the pixels whose three channels each lie less than 40 from the colour, which leaves room
// for blended edges. Against pure red, (216, 39, 39) counts and (215, 0, 0) does not, being
// exactly 40 away. A null image has no rows and gives 0, so a caller expecting 0 must first make
// sure that the image is there.
int countNear(const QImage& image, QRgb colour)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            if (std::abs(qRed(p) - qRed(colour)) < 40 && std::abs(qGreen(p) - qGreen(colour)) < 40 && std::abs(qBlue(p) - qBlue(colour)) < 40) ++n;
        }
    return n;
}
}  // namespace

TEST(PictureSource, OpensOnlyARegularFileInsideItsFolderAndTellsTheKindByContent)
{
    // Paths here are made by plain concatenation, so the folder's name has to end in a separator.
    const QString dir = TestEnv::makeFolder(QStringLiteral("album"));
    const QString outside = TestEnv::makeFolder(QStringLiteral("elsewhere"));
    ASSERT_TRUE(writeBytes(dir + "photo.JPG", encoded(filled(Qt::green), "JPEG")));
    // Content and name disagree on purpose: the format expected below is png, which a judgement by
    // suffix would miss.
    ASSERT_TRUE(writeBytes(dir + "png named.JPG", encoded(filled(Qt::green), "PNG")));
    ASSERT_TRUE(writeBytes(dir + "drawing.JPG", drawing("")));
    ASSERT_TRUE(writeBytes(dir + "empty.JPG", {}));
    ASSERT_TRUE(writeBytes(dir + "text.JPG", "no picture at all\n"));
    // The length is given because the bytes hold zeros, at which a conversion from a plain C
    // string would stop. The literal is split before ftyp because a hex escape takes in every hex
    // digit that follows it, and f is one.
    ASSERT_TRUE(writeBytes(dir + "phone.JPG", QByteArray("\x00\x00\x00\x18" "ftypheic" "\x00\x00\x00\x00" "mif1heic" "\x00\x00\x00\x0c" "meta\x00\x00\x00\x00", 36)));
    ASSERT_TRUE(writeBytes(dir + "xl.JPG", QByteArray("\xFF\x0A\xFA\x7F\x01\x90\x08\x06\x01\x00\x48\x00", 12)));
    ASSERT_TRUE(writeBytes(dir + "xl boxed.JPG", QByteArray("\x00\x00\x00\x0CJXL \x0D\x0A\x87\x0A\x00\x00\x00\x14" "ftypjxl \x00\x00\x00\x00" "jxl ", 32)));
    ASSERT_TRUE(writeBytes(outside + "secret.JPG", encoded(filled(Qt::red), "JPEG")));
    ASSERT_TRUE(QFile::link(outside + "secret.JPG", dir + "link out.JPG"));
    ASSERT_TRUE(QFile::link(dir + "photo.JPG", dir + "link in.JPG"));
    // A link to a folder, not to a file: the last part of a path through it is a plain file, so
    // looking at that part alone would not show that the path leaves the album.
    ASSERT_TRUE(QFile::link(outside, dir + "folder out"));
    // This device gives zeros without end, so reading it to its end would never finish; it has to
    // be refused for what it is, before its content is asked for.
    ASSERT_TRUE(QFile::link("/dev/zero", dir + "device.JPG"));
    PipeSentry pipe(dir + "pipe.JPG");
    ASSERT_TRUE(pipe.made());
    ASSERT_TRUE(QFile::link(dir + "pipe.JPG", dir + "link to pipe.JPG"));
    struct Case {
        const char* name;
        QString within;
        bool readable;
        QByteArray format;
        // Needed in each refused row: every string contains the empty one, so an empty text here
        // would let any reason pass.
        const char* why;  // part of the reason when refused
    } cases[] = {
        {"photo.JPG", {}, true, "jpeg", ""},
        {"png named.JPG", {}, true, "png", ""},
        {"drawing.JPG", {}, true, "svg", ""},
        {"empty.JPG", {}, false, "", "0 バイト"},
        {"text.JPG", {}, false, "", "画像ではありません"},
        {"phone.JPG", {}, false, "", "読み込めない種類の画像です（HEIC）"},  // a phone's HEIC under a JPEG's name
        {"xl.JPG", {}, false, "", "読み込めない種類の画像です（JPEG XL）"},  // a JPEG XL codestream
        {"xl boxed.JPG", {}, false, "", "読み込めない種類の画像です（JPEG XL）"},  // in its container
        {"missing.JPG", {}, false, "", "ファイルがありません"},
        {"pipe.JPG", {}, false, "", "通常のファイルではありません"},
        {"link to pipe.JPG", {}, false, "", "通常のファイルではありません"},
        {"device.JPG", {}, false, "", "通常のファイルではありません"},
        {"link in.JPG", dir, true, "jpeg", ""},
        {"link in.JPG", {}, true, "jpeg", ""},
        {"photo.JPG", dir + "./", true, "jpeg", ""},
        // A plain file in a folder that leads out: outside the folder given, inside its own.
        {"folder out/secret.JPG", dir, false, "", "外"},
        {"folder out/secret.JPG", {}, true, "jpeg", ""},
        {"link out.JPG", dir, false, "", "外"},
        {"link out.JPG", {}, false, "", "外"},  // no folder given: its own folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new source for each row, since the folder it is held to is given at construction. The
        // same link appears with and without a folder, so both ways of judging it are met.
        CPictureSource source(dir + QString::fromUtf8(c.name), c.within);
        EXPECT_EQ(source.IsReadable(), c.readable) << source.Why().toStdString();
        if (c.readable) {
            EXPECT_EQ(source.Format(), c.format);
            EXPECT_FALSE(source.Reader().read().isNull());
        } else {
            EXPECT_TRUE(source.Why().contains(QString::fromUtf8(c.why))) << source.Why().toStdString();
            // Checked in both directions: the HEIC and JPEG XL reasons speak of a kind and must
            // set the flag, while a missing file, a pipe or plain text must leave it unset.
            EXPECT_EQ(source.IsUnreadKind(), source.Why().contains(QStringLiteral("種類")));
        }
    }
    // Asked after the loop, so it covers the pipe under its own name and through the link. A
    // refusal is not enough by itself: opening a pipe for reading can block until a writer comes.
    EXPECT_FALSE(pipe.opened());
}

TEST(PictureSource, DrawsADrawingFromItsOwnTextOnlyThroughEveryInlineDepth)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("drawings"));
    ASSERT_TRUE(writeBytes(dir + "red.png", encoded(filled(Qt::red), "PNG")));
    PipeSentry pipe(dir + "pipe.png");
    ASSERT_TRUE(pipe.made());
    const QByteArray red = QFile::encodeName(dir + "red.png");
    const QByteArray pipeName = QFile::encodeName(dir + "pipe.png");
    // PNG keeps the colour exactly, so the green looked for in the drawn image is not shifted by
    // compression.
    const QByteArray green = "data:image/png;base64," + encoded(filled(Qt::green), "PNG").toBase64();
    // A drawing that is whole and harmless, inline: it stays and is drawn.
    const QByteArray ownGreen = drawing(imageOf(green)).replace("#0000ff", "#00ff00");
    // Wraps the drawing in as many further drawings as levels says, each holding the one before as
    // an inline image; 0 gives it back unchanged. With two levels around a drawing that names two
    // outside files the expected count is 2: references add up over the depths and are not counted
    // again at each level. One level more than kMaxInlineDrawingDepth costs one reference, the
    // inline drawing past the limit.
    auto deep = [](QByteArray svg, int levels) {
        for (int i = 0; i < levels; ++i) svg = drawing(imageOf(inlineDrawing(svg)));
        return svg;
    };
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    struct Case {
        const char* name;
        QByteArray svg;
        int outside;  // references taken out, through every depth
        bool green;   // a kept inline picture or drawing shows
    } cases[] = {
        {"inline drawing naming a picture", drawing(imageOf(inlineDrawing(drawing(imageOf(red))))), 1, false},
        {"inline drawing naming a pipe", drawing(imageOf(inlineDrawing(drawing(imageOf(pipeName))))), 1, false},
        {"two deep", deep(drawing(imageOf(red) + imageOf("file://" + red)), 2), 2, false},
        {"past the depth", deep(drawing(""), kMaxInlineDrawingDepth + 1), 1, false},
        {"not well-formed inline drawing", drawing(imageOf(inlineDrawing("<svg><image xlink:href='" + red + "'"))), 1, false},
        {"compressed inline drawing", drawing(imageOf("data:image/svg+xml;base64," + gzip.toBase64())), 1, false},
        {"upper-case data is a file name", drawing(imageOf("DATA:" + red)), 1, false},
        {"fragment on an image is a file name", drawing(imageOf("#" + red)), 1, false},
        {"picture named svg+xml stays", drawing(imageOf(green)), 0, true},
        {"harmless inline drawing stays", drawing(imageOf(inlineDrawing(ownGreen))), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at a value no count can have, so a call that leaves it unset fails the comparison
        // even where 0 is expected.
        int outside = -1;
        const QByteArray own = StripSvgExternalReferences(c.svg, &outside);
        // An empty result would also come out of a second cleaning unchanged, so it is ruled out
        // before the comparisons.
        ASSERT_FALSE(own.isEmpty());
        EXPECT_EQ(outside, c.outside);
        // Cleaning again finds nothing more: what is kept is clean at every depth.
        int again = -1;
        // Compared byte for byte: text that has been cleaned once must pass through again without
        // being rewritten, not merely without a new finding.
        EXPECT_EQ(StripSvgExternalReferences(own, &again), own);
        EXPECT_EQ(again, 0);
        // Named as a photo: read by its content, drawn from its cleaned text.
        ASSERT_TRUE(writeBytes(dir + "P0000001.JPG", c.svg));
        CPictureSource source(dir + "P0000001.JPG");
        ASSERT_TRUE(source.IsReadable()) << source.Why().toStdString();
        EXPECT_TRUE(source.IsDrawing());
        // The source must report the same count as the direct call above, though it was given only
        // a file with a photo's name.
        EXPECT_EQ(source.OutsideReferences(), c.outside);
        const QImage image = ReadPicture(dir + "P0000001.JPG");
        ASSERT_FALSE(image.isNull());
        // Red exists only in the outside file, so a single red pixel would mean that it was
        // fetched. Blue shows that the drawing itself was still painted, and green must appear
        // exactly in the rows that keep an inline picture.
        EXPECT_EQ(countNear(image, qRgb(255, 0, 0)), 0);
        EXPECT_GT(countNear(image, qRgb(0, 0, 255)), 0);
        EXPECT_EQ(countNear(image, qRgb(0, 255, 0)) > 0, c.green);
    }
    EXPECT_FALSE(pipe.opened());
}

// SVG text as other programs write it is a drawing on every road, whatever comes before its
// first element; what is no SVG text is none.
TEST(PictureSource, TellsDrawingTextWhateverComesBeforeItsFirstElement)
{
    const QByteArray svg = drawing("");
    // Writes the byte order mark, then two bytes for each UTF-16 unit. The sign < is 0x003C and
    // becomes 3C 00 in little endian, 00 3C in big endian.
    auto utf16 = [](const QByteArray& text, bool littleEndian) {
        QByteArray out = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        for (QChar c : QString::fromUtf8(text)) {
            const ushort u = c.unicode();
            out.append(char(littleEndian ? u & 0xFF : u >> 8));
            out.append(char(littleEndian ? u >> 8 : u & 0xFF));
        }
        return out;
    };
    QByteArray gzip("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    struct Case {
        const char* name;
        QByteArray bytes;
        // Stands for readable as well: the loop expects a source to open exactly where this is
        // true.
        bool drawing;
        const char* why;  // part of the reason when refused
    } cases[] = {
        {"plain", svg, true, ""},
        {"40 leading blanks", QByteArray(40, ' ') + svg, true, ""},
        {"blanks and lines before the declaration", "\r\n\t  <?xml version='1.0'?>\n" + svg, true, ""},
        {"byte order mark", "\xEF\xBB\xBF" + svg, true, ""},
        {"UTF-16 little endian with its declaration", utf16("<?xml version='1.0' encoding='UTF-16'?>" + svg, true), true, ""},
        {"UTF-16 big endian", utf16(svg, false), true, ""},
        {"comment and document type first", "<!-- made by hand -->\n<!DOCTYPE svg [ <!ENTITY a 'b'> ]>\n" + svg, true, ""},
        {"prefixed root", "<s:svg xmlns:s='http://www.w3.org/2000/svg' width='10' height='10'/>", true, ""},
        {"a page holding a drawing", "<html><body>" + svg + "</body></html>", false, "画像ではありません"},
        {"text mentioning svg", "not a <svg> at all", false, "画像ではありません"},
        {"compressed drawing", gzip + QByteArray(64, 'x'), false, ".svgz"},
    };
    const QString dir = TestEnv::makeFolder(QStringLiteral("kinds"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The bytes are judged here without any file, and below through a source on a file named
        // as a photo; both roads must agree.
        EXPECT_EQ(IsDrawingText(c.bytes), c.drawing && !c.bytes.startsWith("\x1f\x8b"));
        const QString path = dir + QStringLiteral("photo.JPG");
        ASSERT_TRUE(writeBytes(path, c.bytes));
        CPictureSource source(path);
        EXPECT_EQ(source.IsReadable(), c.drawing) << source.Why().toStdString();
        if (c.drawing) {
            EXPECT_TRUE(source.IsDrawing());
            EXPECT_FALSE(source.Reader().read().isNull());
        } else {
            EXPECT_TRUE(source.Why().contains(QString::fromUtf8(c.why))) << source.Why().toStdString();
            EXPECT_EQ(source.IsUnreadKind(), source.Why().contains(QStringLiteral("種類")));
        }
    }
}

// A drawing of a few bytes may declare any size: it is drawn within bounds, at once, on the
// reader every road takes.
TEST(PictureSource, DrawsATinyDrawingDeclaringAHugeSizeWithinBounds)
{
    const QString dir = TestEnv::makeFolder(QStringLiteral("huge"));
    for (const QSize declared : {QSize(16000, 12000), QSize(16000, 16000), QSize(84100, 59400)}) {
        SCOPED_TRACE(declared.width());
        // Only a percent sign followed by a digit is a place for arg, so the two 100% lengths stay
        // as written.
        const QByteArray tiny = QStringLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='%1' height='%2'><rect width='100%' height='100%' fill='red'/></svg>")
                                    .arg(declared.width()).arg(declared.height()).toUtf8();
        ASSERT_TRUE(writeBytes(dir + QStringLiteral("tiny.svg"), tiny));
        const QImage image = ReadPicture(dir + QStringLiteral("tiny.svg"));
        ASSERT_FALSE(image.isNull());
        EXPECT_LE(std::max(image.width(), image.height()), kMaxDrawingSide);
        // Widened before multiplying: 84100 x 59400 is 4,995,540,000, past what an int holds, so a
        // picture drawn at its declared size would otherwise overflow instead of failing here.
        EXPECT_LE(qint64(image.width()) * image.height(), kMaxDrawingPixels);
        // The shape must survive the reduction. For 16000 x 12000 the ratio is 1.333 and the
        // margin 0.027 + 0.5, so about 0.81 to 1.86 passes, while sides exchanged, at 0.75, do
        // not.
        EXPECT_NEAR(double(image.width()) / image.height(), double(declared.width()) / declared.height(), 0.02 * declared.width() / declared.height() + 0.5);
    }
    // A size already within the bounds comes back as it is, neither reduced nor enlarged towards
    // them.
    EXPECT_EQ(BoundedDrawingSize(QSizeF(400, 300)), QSize(400, 300));
}

// What is stored and delivered of a drawing names nothing outside it, also where the renderer
// would not have fetched it: style sheets, a base, a foreign page, a page inline.
TEST(PictureSource, CleansOutsideNamesTheRendererIgnoresFromTheStoredText)
{
    struct Case {
        const char* name;
        QByteArray body;
        int outside;
        const char* gone;  // text that must not stay
    } cases[] = {
        {"style sheet import", "<style>@import url('http://x.example/a.css'); rect{fill:blue}</style>", 1, "x.example"},
        {"style url", "<style>rect{fill:url(file:///etc/passwd)}</style>", 1, "passwd"},
        // A style's text is one text, however a comment, an instruction or a CDATA boundary splits it.
        {"style url split by a comment", "<style>rect{fill:url(http://x.ex<!-- -->ample/p.svg#g)}</style>", 1, "ample"},
        {"style url split by an instruction", "<style>rect{fill:ur<?pi x?>l(http://x.example/p.svg#g)}</style>", 1, "x.example"},
        {"style url split by a CDATA boundary", "<style><![CDATA[rect{fill:url(http://x.]]>example/p.svg#g)}</style>", 1, "example"},
        {"style import split by a comment", "<style>@imp<!---->ort 'http://x.example/a.css';</style>", 1, "x.example"},
        {"presentation url", "<rect width='1' height='1' fill='url(http://x.example/p.svg#g)'/>", 1, "x.example"},
        {"fragment url stays", "<rect width='1' height='1' fill='url(#g)'/>", 0, "x.example"},
        {"base", "<g xml:base='http://x.example/'><rect width='1' height='1'/></g>", 1, "x.example"},
        {"foreign page", "<foreignObject width='10' height='10'><div xmlns='http://www.w3.org/1999/xhtml'><img src='http://x.example/i.png'/></div></foreignObject>", 1, "x.example"},
        {"inline page", "<a xlink:href='data:text/html;base64,PGltZyBzcmM9J2h0dHA6Ly94LmV4YW1wbGUnPg=='><rect width='1' height='1'/></a>", 1, "text/html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int outside = -1;
        const QByteArray own = StripSvgExternalReferences(drawing(c.body), &outside);
        // Without this an empty result would pass the check for text that must be gone.
        ASSERT_FALSE(own.isEmpty());
        EXPECT_EQ(outside, c.outside);
        EXPECT_FALSE(own.contains(c.gone)) << own.toStdString();
        EXPECT_TRUE(own.contains("#0000ff")) << own.toStdString();  // the drawing's own stays
    }
}

// A set's photo swapped again and again between itself and a link to a file outside the set
// while copies judged within the set run: a copy holds the set's photo or is refused, never
// the outside file.
TEST(PictureSource, CopiesJudgedWithinASetNeverHoldAFileFromOutsideWhileItsNameIsSwapped)
{
    // cleanPath takes off the closing separator, which is why the paths built on set begin with
    // one.
    const QString set = QDir::cleanPath(TestEnv::makeFolder(QStringLiteral("swappedset")));
    const QString outside = TestEnv::makeFolder(QStringLiteral("swappedout")) + QStringLiteral("B.JPG");
    const QString work = TestEnv::makeFolder(QStringLiteral("swappedwork"));
    const QString pic = set + QStringLiteral("/PHOTO/PIC/");
    ASSERT_TRUE(QDir().mkpath(pic));
    // The two colours give different bytes, so comparing a copy with own is enough to tell whose
    // picture it holds.
    const QByteArray own = encoded(filled(Qt::green), "jpeg"), theirs = encoded(filled(Qt::red), "jpeg");
    ASSERT_TRUE(writeBytes(set + QStringLiteral("/keep.jpg"), own) && writeBytes(outside, theirs));
    ASSERT_TRUE(QFile::copy(set + QStringLiteral("/keep.jpg"), pic + QStringLiteral("P1.JPG")));
    // Both are shared between the threads; as plain variables, the flag written here and read in
    // the swapper's loop would be a data race.
    std::atomic<bool> done{false};
    std::atomic<int> swaps{0};
    std::thread swapper([&] {
        const QByteArray name = QFile::encodeName(pic + QStringLiteral("P1.JPG")), keep = QFile::encodeName(set + QStringLiteral("/keep.jpg"));
        const QByteArray file = QFile::encodeName(pic + QStringLiteral("f.tmp")), link = QFile::encodeName(pic + QStringLiteral("l.tmp"));
        const QByteArray out = QFile::encodeName(outside);
        while (!done.load()) {
            // symlink does not replace an existing name, so the link is made beside the photo and
            // renamed over it. The rename replaces the name in one step, so it always leads to one
            // file or the other and is never missing.
            if (::symlink(out.constData(), link.constData()) == 0) ::rename(link.constData(), name.constData());
            // A hard link brings back the photo whole, with no moment when it is half written. It
            // has to follow the swap to the outside link: renaming one hard link over another of
            // the same file does nothing and would leave f.tmp in the way.
            if (::link(keep.constData(), file.constData()) == 0) ::rename(file.constData(), name.constData());
            ++swaps;
        }
    });
    int copied = 0, fromOutside = 0;
    for (int i = 0; i < 1500; ++i) {
        const QString target = work + QStringLiteral("P1.JPG");
        QString why;
        // A refusal is an allowed outcome and is passed over. The folder given is the root of the
        // set, not the folder the photo lies in.
        if (!CopyPictureBytes(pic + QStringLiteral("P1.JPG"), target, set, &why)) continue;
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        ++copied;
        // Anything but the exact bytes of the set's photo counts, so a copy mixed from both files
        // would be caught too.
        if (bytes != own) ++fromOutside;
    }
    done = true;
    // The swapper uses this function's variables by reference, so it must have ended before they
    // go; after the join its count of swaps is final for the message.
    swapper.join();
    EXPECT_EQ(fromOutside, 0) << copied << " copies, " << swaps.load() << " swaps";
}
