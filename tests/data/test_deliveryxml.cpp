// For each edition, a photo XML and a construction XML made from the shipped templates, filled by
// hand the way the delivery writer fills them, saved in Shift_JIS into a volume folder beside a
// copy of the DTD and validated with libxml2.
#include "cp932.h"
#include "shippeddata.h"
#include "testenv.h"
#include "xmlcheck.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace shipped;
using namespace xmlcheck;

namespace {

const QString R = QStringLiteral("/photodata/写真情報");

struct Saved {
    QString path;
    QByteArray bytes;
};

// Saves the document in Shift_JIS as <volume>/<sub>/<name> with a copy of the DTD beside it.
Saved saveIntoVolume(xmlDocPtr doc, const QString& sub, const QString& name, const QString& dtdSource)
{
    const QString folder = TestEnv::root() + QStringLiteral("/写真納品物_[1]") + (sub.isEmpty() ? QString() : QLatin1Char('/') + sub);
    QDir().mkpath(folder);
    const QString dtd = folder + QLatin1Char('/') + QFileInfo(dtdSource).fileName();
    QFile::remove(dtd);
    QFile::copy(dtdSource, dtd);
    const QString path = folder + QLatin1Char('/') + name;
    xmlSaveFormatFileEnc(QFile::encodeName(path).constData(), doc, "Shift_JIS", 1);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return {path, f.readAll()};
}

bool validates(const QString& path, QStringList* errors)
{
    bool valid = false;
    xmlDocPtr doc = parseValidated(path, &valid, errors);
    xmlFreeDoc(doc);
    return valid;
}

struct Photo {
    QString file, japaneseName, kind, work, sort, detail, title, reserve, drawing, drawingTitle, place, date, representative,
        frequency, values;
};

// Fills photo element i (1-based) like the writer: values set, optional elements without a value
// removed, required ones kept.
void fillPhoto(xmlDocPtr doc, int i, const Photo& p)
{
    const QString e = QStringLiteral("%1[%2]").arg(R).arg(i);
    const auto put = [&](const QString& rel, const QString& v) {
        const QString path = e + QLatin1Char('/') + rel;
        if (v.isEmpty()) ASSERT_TRUE(remove(doc, path)) << path.toStdString();
        else ASSERT_TRUE(setText(doc, path, v)) << path.toStdString();
    };
    put(QStringLiteral("写真ファイル情報/シリアル番号"), QString::number(i));
    put(QStringLiteral("写真ファイル情報/写真ファイル名"), p.file);
    put(QStringLiteral("写真ファイル情報/写真ファイル日本語名"), p.japaneseName);
    put(QStringLiteral("写真ファイル情報/メディア番号"), QStringLiteral("1"));
    put(QStringLiteral("撮影工種区分/写真-大分類"), QStringLiteral("工事"));
    put(QStringLiteral("撮影工種区分/写真区分"), p.kind);
    put(QStringLiteral("撮影工種区分/工種"), p.work);
    put(QStringLiteral("撮影工種区分/種別"), p.sort);
    put(QStringLiteral("撮影工種区分/細別"), p.detail);
    put(QStringLiteral("撮影工種区分/写真タイトル"), p.title);
    put(QStringLiteral("撮影工種区分/工種区分予備"), p.reserve);
    if (p.drawing.isEmpty()) {
        put(QStringLiteral("付加情報"), QString());
    } else {
        put(QStringLiteral("付加情報/参考図ファイル名"), p.drawing);
        put(QStringLiteral("付加情報/参考図ファイル日本語名"), QString());
        put(QStringLiteral("付加情報/参考図タイトル"), p.drawingTitle);
        put(QStringLiteral("付加情報/付加情報予備"), QString());
    }
    put(QStringLiteral("撮影情報/撮影箇所"), p.place);
    put(QStringLiteral("撮影情報/撮影年月日"), p.date);
    put(QStringLiteral("代表写真"), p.representative);
    put(QStringLiteral("提出頻度写真"), p.frequency);
    put(QStringLiteral("施工管理値"), p.values);
    put(QStringLiteral("請負者説明文"), QString());
}

}  // namespace

TEST(ShippedDeliveryXml, PhotoXmlWithTwoPhotosValidatesAgainstEachEditionsDtd)
{
    const QList<Edition> eds = editions();
    ASSERT_EQ(eds.size(), 2);
    for (const Edition& e : eds) {
        SCOPED_TRACE(e.issueYear.toStdString());
        const QString templ = e.xmlFolder() + QStringLiteral("/PHOTO/") + e.photoXml;
        bool valid = false;
        QStringList errors;
        xmlDocPtr doc = parseValidated(templ, &valid, &errors);
        ASSERT_NE(doc, nullptr) << errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(valid) << errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(count(doc, R), 1);
        ASSERT_EQ(count(doc, QStringLiteral("/photodata[@DTD_version='05']")), 1);

        const QString guideline = e.issueYear == QLatin1String("平成28年3月") ? QStringLiteral("土木201603-01") : QStringLiteral("土木202303-01");
        ASSERT_TRUE(setText(doc, QStringLiteral("/photodata/基礎情報/写真フォルダ名"), QStringLiteral("PHOTO/PIC")));
        ASSERT_TRUE(setText(doc, QStringLiteral("/photodata/基礎情報/参考図フォルダ名"), QStringLiteral("PHOTO/DRA")));
        ASSERT_TRUE(setText(doc, QStringLiteral("/photodata/基礎情報/適用要領基準"), guideline));
        // The photo element is multiplied before the first photo is written.
        xmlNodePtr first = one(doc, R);
        xmlAddNextSibling(first, xmlDocCopyNode(first, doc, 1));
        ASSERT_EQ(count(doc, R), 2);
        fillPhoto(doc, 1, {QStringLiteral("P0000001.JPG"), QStringLiteral("DSC00001.JPG"), QStringLiteral("施工状況写真"),
                           QStringLiteral("道路土工"), QStringLiteral("掘削工"), QStringLiteral("掘削"), QStringLiteral("掘削状況"),
                           QStringLiteral("No.10付近"), QStringLiteral("D0000001.JPG"), QStringLiteral("位置図"),
                           QStringLiteral("No.10+5.0"), QStringLiteral("2023-04-01"), QStringLiteral("1"), QStringLiteral("0"),
                           QStringLiteral("H=1.20m")});
        fillPhoto(doc, 2, {QStringLiteral("P0000002.JPG"), QString(), QStringLiteral("着手前及び完成写真"), QString(), QString(),
                           QString(), QStringLiteral("着手前"), QString(), QString(), QString(), QString(),
                           QStringLiteral("2023-04-02"), QStringLiteral("0"), QStringLiteral("0"), QString()});
        if (HasFatalFailure()) return;

        const Saved saved = saveIntoVolume(doc, QStringLiteral("PHOTO"), e.photoXml, e.xmlFolder() + QStringLiteral("/PHOTO/") + e.photoDtd);
        errors.clear();
        EXPECT_TRUE(validates(saved.path, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
        // The file is Shift_JIS as its declaration says: its text reads back in code page 932.
        EXPECT_TRUE(saved.bytes.startsWith("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>"));
        bool ok = false;
        const QString text = cp932::decode(saved.bytes, &ok);
        EXPECT_TRUE(ok);
        EXPECT_TRUE(text.contains(QStringLiteral("<写真タイトル>掘削状況</写真タイトル>")));
        EXPECT_TRUE(text.contains(QStringLiteral("<!DOCTYPE photodata SYSTEM \"PHOTO05.DTD\">")));
        static const QRegularExpression name(QStringLiteral("<写真ファイル名>(.*?)</写真ファイル名>"));
        int names = 0;
        for (auto it = name.globalMatch(text); it.hasNext(); ++names)
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^P\\d{7}\\.JPG$")).match(it.next().captured(1)).hasMatch());
        EXPECT_EQ(names, 2);

        // A drawing whose title is empty keeps its (empty) title element and stays valid.
        {
            xmlDocPtr copy = xmlCopyDoc(doc, 1);
            ASSERT_TRUE(setText(copy, R + QStringLiteral("[1]/付加情報/参考図タイトル"), QString()));
            const Saved s = saveIntoVolume(copy, QStringLiteral("PHOTO"), QStringLiteral("EMPTYTTL.XML"), e.xmlFolder() + QStringLiteral("/PHOTO/") + e.photoDtd);
            xmlFreeDoc(copy);
            errors.clear();
            EXPECT_TRUE(validates(s.path, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
        }
        // The DTD really checks what the public standard requires: each of these breaks validity.
        struct Break {
            const char* what;
            QString path;   // element removed
            QString unknown;  // or: element renamed to a name the standard does not know
        };
        const QList<Break> breaks = {
            {"photo title", R + QStringLiteral("[2]/撮影工種区分/写真タイトル"), QString()},
            {"serial number", R + QStringLiteral("[1]/写真ファイル情報/シリアル番号"), QString()},
            {"drawing file name", R + QStringLiteral("[1]/付加情報/参考図ファイル名"), QString()},
            {"drawing title", R + QStringLiteral("[1]/付加情報/参考図タイトル"), QString()},
            {"unknown element", R + QStringLiteral("[1]/写真ファイル情報/シリアル番号"), QStringLiteral("シリーズ番号")},
        };
        for (const Break& b : breaks) {
            SCOPED_TRACE(b.what);
            xmlDocPtr copy = xmlCopyDoc(doc, 1);
            if (b.unknown.isEmpty()) {
                ASSERT_TRUE(remove(copy, b.path));
            } else {
                xmlNodePtr n = one(copy, b.path);
                ASSERT_NE(n, nullptr);
                xmlNodeSetName(n, reinterpret_cast<const xmlChar*>(b.unknown.toUtf8().constData()));
            }
            const Saved broken = saveIntoVolume(copy, QStringLiteral("PHOTO"), QStringLiteral("BROKEN.XML"), e.xmlFolder() + QStringLiteral("/PHOTO/") + e.photoDtd);
            xmlFreeDoc(copy);
            errors.clear();
            EXPECT_FALSE(validates(broken.path, &errors));
            EXPECT_FALSE(errors.isEmpty());
        }
        xmlFreeDoc(doc);
    }
}

TEST(ShippedDeliveryXml, ConstructionXmlWithTwoWorkTypesValidatesAgainstEachEditionsDtd)
{
    const QList<Edition> eds = editions();
    ASSERT_EQ(eds.size(), 2) << "no catalogue in " << programDir().toStdString();
    for (const Edition& e : eds) {
        SCOPED_TRACE(e.issueYear.toStdString());
        bool valid = false;
        QStringList errors;
        xmlDocPtr doc = parseValidated(e.xmlFolder() + QLatin1Char('/') + e.constructionXml, &valid, &errors);
        ASSERT_NE(doc, nullptr) << errors.join(QLatin1Char('\n')).toStdString();
        ASSERT_TRUE(valid) << errors.join(QLatin1Char('\n')).toStdString();
        const QString c = QStringLiteral("/constdata");
        const QString version = e.constructionDtd.mid(7, 2);  // INDEX_C04.DTD -> 04
        EXPECT_EQ(count(doc, QStringLiteral("/constdata[@DTD_version='%1']").arg(version)), 1);
        const QList<QPair<QString, QString>> values = {
            {QStringLiteral("基礎情報/メディア番号"), QStringLiteral("1")},
            {QStringLiteral("基礎情報/メディア総枚数"), QStringLiteral("1")},
            {QStringLiteral("基礎情報/適用要領基準"), QStringLiteral("土木202303-01")},
            {QStringLiteral("基礎情報/写真フォルダ名"), QStringLiteral("PHOTO")},
            {QStringLiteral("工事件名等/発注年度"), QStringLiteral("2023")},
            {QStringLiteral("工事件名等/工事番号"), QStringLiteral("R5-001")},
            {QStringLiteral("工事件名等/工事名称"), QStringLiteral("国道1号改良工事")},
            {QStringLiteral("工事件名等/工事分野"), QStringLiteral("道路")},
            {QStringLiteral("工事件名等/工事業種"), QStringLiteral("土木一式工事")},
            {QStringLiteral("工事件名等/住所情報/住所コード"), QStringLiteral("13101")},
            {QStringLiteral("工事件名等/住所情報/住所"), QStringLiteral("東京都千代田区")},
            {QStringLiteral("工事件名等/工期開始日"), QStringLiteral("2023-04-01")},
            {QStringLiteral("工事件名等/工期終了日"), QStringLiteral("2024-03-15")},
            {QStringLiteral("工事件名等/工事内容"), QStringLiteral("道路改良 L=200m")},
            {QStringLiteral("場所情報/測地系"), QStringLiteral("01")},
            {QStringLiteral("場所情報/境界座標情報/西側境界座標経度"), QStringLiteral("1394500")},
            {QStringLiteral("場所情報/境界座標情報/東側境界座標経度"), QStringLiteral("1394530")},
            {QStringLiteral("場所情報/境界座標情報/北側境界座標緯度"), QStringLiteral("0354100")},
            {QStringLiteral("場所情報/境界座標情報/南側境界座標緯度"), QStringLiteral("0354030")},
            {QStringLiteral("発注者情報/発注者-大分類"), QStringLiteral("国土交通省")},
            {QStringLiteral("発注者情報/発注者-中分類"), QStringLiteral("地方整備局")},
            {QStringLiteral("発注者情報/発注者-小分類"), QStringLiteral("本局")},
            {QStringLiteral("発注者情報/発注者コード"), QStringLiteral("10101001")},
            {QStringLiteral("受注者情報/受注者名"), QStringLiteral("株式会社 見本建設")},
        };
        for (const auto& v : values) ASSERT_TRUE(setText(doc, c + QLatin1Char('/') + v.first, v.second)) << v.first.toStdString();
        ASSERT_TRUE(remove(doc, c + QStringLiteral("/工事件名等/工事実績システム登録番号")));
        ASSERT_TRUE(remove(doc, c + QStringLiteral("/受注者情報/受注者コード")));
        // Two work types: the repeated element copied once, then both filled.
        xmlNodePtr kind = one(doc, c + QStringLiteral("/工事件名等/工種-工法型式"));
        ASSERT_NE(kind, nullptr);
        xmlAddNextSibling(kind, xmlDocCopyNode(kind, doc, 1));
        for (int i = 1; i <= 2; ++i) {
            ASSERT_TRUE(setText(doc, c + QStringLiteral("/工事件名等/工種-工法型式[%1]/工種").arg(i), i == 1 ? QStringLiteral("道路土工") : QStringLiteral("舗装工")));
            ASSERT_TRUE(setText(doc, c + QStringLiteral("/工事件名等/工種-工法型式[%1]/工法型式").arg(i), i == 1 ? QStringLiteral("掘削工") : QStringLiteral("アスファルト舗装工")));
        }
        const Saved saved = saveIntoVolume(doc, QString(), e.constructionXml, e.xmlFolder() + QLatin1Char('/') + e.constructionDtd);
        errors.clear();
        EXPECT_TRUE(validates(saved.path, &errors)) << errors.join(QLatin1Char('\n')).toStdString();
        bool ok = false;
        EXPECT_TRUE(cp932::decode(saved.bytes, &ok).contains(QStringLiteral("<工事名称>国道1号改良工事</工事名称>")));
        EXPECT_TRUE(ok);

        ASSERT_TRUE(remove(doc, c + QStringLiteral("/工事件名等/工事名称")));
        const Saved broken = saveIntoVolume(doc, QString(), QStringLiteral("BROKEN.XML"), e.xmlFolder() + QLatin1Char('/') + e.constructionDtd);
        EXPECT_FALSE(validates(broken.path, nullptr));
        xmlFreeDoc(doc);
    }
}
