#pragma once
// Sources of the data links as the older products leave them, built in code: the input-data XML
// (a small builder of "RSaveElement" text), the XML data set folder "Quistal" and the album that
// receives the link (an album of a shipped standard in "<book>/Velmora" with a document over it).
#include "cp932.h"
#include "importfixture.h"
#include "messagebox.h"
#include "vidavudoc.h"

#include <QFile>
#include <QMap>

namespace linktest {

inline QString esc(const QString& s)
{
    QString o = s;
    o.replace(u'&', QStringLiteral("&amp;")).replace(u'<', QStringLiteral("&lt;")).replace(u'"', QStringLiteral("&quot;"));
    return o;
}

// One "RItem" (attribute name CatID unless given).
inline QString item(const QString& cat, const QString& text, const QString& attr = QStringLiteral("CatID"))
{
    return QStringLiteral("<RItem %1=\"%2\">%3</RItem>").arg(attr, esc(cat), esc(text));
}
inline QString multi(const QString& cat, const QStringList& texts)
{
    QString o = QStringLiteral("<RMultiItem CatID=\"%1\">").arg(cat);
    for (const QString& t : texts) o += QStringLiteral("<RItem>%1</RItem>").arg(esc(t));
    return o + QStringLiteral("</RMultiItem>");
}
inline QString subFile(int n, const QString& path, const QString& inner = {})
{
    return QStringLiteral("<RSubFile SubFileID=\"%1\" FilePath=\"%2\">").arg(n).arg(esc(path)) + inner + QStringLiteral("</RSubFile>");
}
inline QString file(const QString& id, const QString& path, const QString& inner = {})
{
    return QStringLiteral("<RFile FileID=\"%1\" FilePath=\"%2\">").arg(esc(id), esc(path)) + inner + QStringLiteral("</RFile>");
}
// The document: a root "INDEX_C" with the head and a root "PHOTO" with the files.
inline QString inputData(const QString& head, const QString& files, const QString& headRoot = QStringLiteral("INDEX_C"))
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<RSaveElement ChoiceNo=\"1\">"
                          "<RSaveRoot RootName=\"%1\" InputXML_Path=\"XMLInputTemp\\A\\x.xml\"><RHead>%2</RHead></RSaveRoot>"
                          "<RSaveRoot RootName=\"PHOTO\">%3</RSaveRoot></RSaveElement>\r\n")
        .arg(headRoot, head, files);
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// An XML data set below root: "Quistal" with its photo database, "pht.xml" and camera JPEGs at
// the given relative paths.
inline QString xmlDataSet(const QString& root, const QString& xml, const QStringList& pictures, bool withDatabase = true)
{
    const QString data = root + QStringLiteral("/Quistal/");
    QDir().mkpath(data);
    if (withDatabase) writeBytes(data + QStringLiteral("VivedIvu.mdb"), QByteArray("SQLite format 3\0", 16));
    writeBytes(data + QStringLiteral("pht.xml"), cp932::encode(xml));
    for (const QString& p : pictures) importtest::cameraJpeg(data + p, QSize(320, 240));
    return root;
}

// The album of a book: "<book>/Velmora" with the application's pool and work photo store, and
// the document over it; messages answered by their default button and recorded.
struct LinkAlbum {
    importtest::ImportAlbum album{album::kIssueYears.last(), QStringLiteral("book/Velmora")};
    CVidavuDoc doc;
    QString book;
    LinkAlbum()
    {
        EXPECT_EQ(CAlbumDatabaseCreator::EnsureConstructionDatabase(album.folder, TestEnv::shippedStandardFolder(album::kIssueYears.last()),
                                                                    album::kStandardName + album::kIssueYears.last()),
                  1);
        book = QFileInfo(album.folder + QStringLiteral("..")).canonicalFilePath();
        doc.SetAlbumFolder(album.folder);
        doc.SetDateDataFormat(QStringLiteral("-"));
        MessageBoxScript::set(MessageBoxScript::defaultAnswer);
        MessageBoxScript::clearShown();
    }
    ~LinkAlbum() { MessageBoxScript::clear(); }
    QStringList shown() const { return MessageBoxScript::shownTexts(); }
    QString work(const QString& item, int outer = 0, int inner = 1)
    {
        QString v;
        album.store->ItemValues()->GetWorkItemValue(item, &v, outer, inner);
        return v;
    }
    QString photo(qint32 id, const QString& item, int outer = 0, int inner = 1)
    {
        QString v;
        album.store->ItemValues()->GetPhotoItemValue(QString::number(id), item, &v, outer, inner);
        return v;
    }
    // Every row of every table of both work databases, for "nothing changed".
    QMap<QString, QString> snapshot()
    {
        QMap<QString, QString> out;
        for (const QString& file : {QStringLiteral("Photo.mdb"), QStringLiteral("Construction.mdb")}) {
            CDaoDatabase* d = album.pool->GetDatabase(album.folder + file);
            if (!d) continue;
            QStringList tables;
            auto names = d->openRecordset(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"), db::RecordsetType::Snapshot);
            for (; !names->isEOF(); names->moveNext()) tables << names->value(0).toString();
            for (const QString& t : tables) {
                QString rows;
                auto rs = d->openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(t), db::RecordsetType::Snapshot);
                for (; !rs->isEOF(); rs->moveNext())
                    for (int c = 0; c < rs->fieldCount(); ++c) rows += rs->value(c).toString() + u'|';
                out.insert(file + u'/' + t, rows);
            }
        }
        for (const QString& f : QDir(album.folder).entryList(QDir::Files)) out.insert(QStringLiteral("file/") + f, {});
        return out;
    }
};

}  // namespace linktest
