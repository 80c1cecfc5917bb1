// The document's clipboard commands over the real sample album (six drawn photos on two pages):
// a page copied into another album of the work arrives with its layout and photo files under
// the new frames' own names, and a cut page pasted in its own album leaves its source empty.
#include "appcontext.h"
#include "clipboardtransfer.h"
#include "daodatabasepool.h"
#include "itemdefinitiontable.h"
#include "messagebox.h"
#include "qstringprint.h"
#include "resourcestrings.h"
#include "samplebook.h"
#include "testenv.h"
#include "vidavudoc.h"
#include "zave.h"
#include "zavelocalbook.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <memory>

namespace {

struct QuietApp : CAppContext {
    void ChooseEditMode() override {}
    int IsEditModeChosen() const override { return 0; }
    void SetEditModeChosen(int) override {}
    void PostCommand(int) override {}
    void SetReadOnlyMode(int) override {}
    int AskIndexClose(const QString&, int) override { return 0; }
};

QByteArray digestOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Md5).toHex();
}

class AlbumClip : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestEnv::seedProgramFolder();
        RegisterMainProgramStrings();
        SampleBook made;
        ASSERT_NO_FATAL_FAILURE(MakeSampleBook(6, &made));
        folder = made.infoFile.chopped(4);
        ZaVESetMenuRegPath(made.launchPath);
        pool.OpenWorkspace();
        SetApplicationDatabasePool(&pool);
        SetAppContext(&ctx);
        MessageBoxScript::set([](const ShownMessage& m) { return MessageBoxScript::defaultAnswer(m); });
        MessageBoxScript::clearShown();
        CVidavuDoc::SetFolderWaitForTesting(1, 0);
        doc = std::make_unique<CVidavuDoc>();
        ASSERT_TRUE(doc->OnOpenDocument(made.infoFile)) << shown().toStdString();
        store.SetDataFolder(folder);
        doc->SetWorkPhotoStore(&store);
        pages = doc->GetPageStore();
    }
    void TearDown() override
    {
        if (doc) doc->SetWorkPhotoStore(nullptr);
        doc.reset();
        QGuiApplication::clipboard()->clear();
        SetAppContext(nullptr);
        SetApplicationDatabasePool(nullptr);
        pool.CloseAll();
        MessageBoxScript::clear();
        CVidavuDoc::SetFolderWaitForTesting(50, 500);
        ZaVEEnd();
    }
    QString shown() const { return MessageBoxScript::shownTexts().join(u'|'); }
    // The picture of slot 1 of every frame of the page: its file name and the digest of its bytes.
    QList<QPair<QString, QByteArray>> pictures(int page)
    {
        QList<QPair<QString, QByteArray>> out;
        CAlbumPageIndex* index = doc->GetPageIndex();
        for (int k = 0; k < index->GetPageFrameCount(page); ++k) {
            QString name;
            pages->GetPictureFile(index->GetPageItem(page, k), 1, name);
            out.append({name, name.isEmpty() ? QByteArray() : digestOf(folder + u'/' + name)});
        }
        return out;
    }
    static QList<QByteArray> digests(const QList<QPair<QString, QByteArray>>& pictures)
    {
        QList<QByteArray> out;
        for (const auto& p : pictures) out << p.second;
        return out;
    }

    QString folder;
    CDaoDatabasePool pool;
    QuietApp ctx;
    CItemDefinitionTable store;
    std::unique_ptr<CVidavuDoc> doc;
    CAlbumPageStore* pages = nullptr;
};

// The album switch empties the program's own clipboard; the page then comes as another copy of
// the program (one album each) would hand it over: the same formats, not this process's object.
std::unique_ptr<QMimeData> clipboardCopy()
{
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* data = QGuiApplication::clipboard()->mimeData())
        for (const QString& format : data->formats()) copy->setData(format, data->data(format));
    return copy;
}

}  // namespace

TEST_F(AlbumClip, APageCopiedIntoAnotherAlbumOfTheWorkBringsItsLayoutAndFiles)
{
    ASSERT_EQ(doc->GetPageCount(), 2);
    const auto source = pictures(1);
    ASSERT_EQ(source.size(), 3);
    for (const auto& p : source) ASSERT_FALSE(p.second.isEmpty()) << "the sample's photos are files of the album";
    const qint32 sourceLayout = doc->GetPageIndex()->GetPageLayout(1);
    ASSERT_EQ(doc->CopyAlbumPages({1}), 1);
    const std::unique_ptr<QMimeData> copied = clipboardCopy();

    // A second album of the work, its first page of another library layout.
    CAlbumSet* set = doc->GetAlbumSet();
    const qint32 second = set->AddAlbum(QStringLiteral("第二"), 0xff, -1, 2);
    set->SetCurrentAlbum(second);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1) << shown().toStdString();
    ASSERT_FALSE(copied->formats().isEmpty());
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    EXPECT_FALSE(now && now->hasFormat(copied->formats().first())) << "the switch empties the program's clipboard";
    ASSERT_EQ(doc->GetPageCount(), 1);
    const qint32 ownLayout = doc->GetPageIndex()->GetPageLayout(1);
    EXPECT_FALSE(pages->IsOwnClipboardData(copied.get())) << "copied from another album";

    ASSERT_EQ(doc->PasteAlbumPages(1, 1, copied.get()), 1) << shown().toStdString();
    EXPECT_EQ(doc->GetPageCount(), 2);
    const qint32 pastedLayout = doc->GetPageIndex()->GetPageLayout(1);
    EXPECT_GT(pastedLayout, 100);
    EXPECT_NE(pastedLayout, ownLayout) << "the copied layout came into this album";
    EXPECT_EQ(doc->GetPageIndex()->GetPageLayout(2), ownLayout);
    const auto pasted = pictures(1);
    EXPECT_EQ(digests(pasted), digests(source)) << "the same photos";
    for (int k = 0; k < pasted.size(); ++k) {
        EXPECT_NE(pasted[k].first, source[k].first) << "each under its own frame's name";
        EXPECT_TRUE(pasted[k].first.startsWith(pages->GetItemFilePath(doc->GetPageIndex()->GetPageItem(1, k), 1, 0).text()));
    }
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();

    // The master album kept its page as it was.
    set->SetCurrentAlbum(0);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1) << shown().toStdString();
    EXPECT_EQ(doc->GetPageCount(), 2);
    EXPECT_EQ(doc->GetPageIndex()->GetPageLayout(1), sourceLayout);
    EXPECT_EQ(pictures(1), source);
}

TEST_F(AlbumClip, ACutPagePastedInItsAlbumLeavesItsSourceEmpty)
{
    const auto first = pictures(1);
    const auto second = pictures(2);
    ASSERT_EQ(doc->CutAlbumPages({1}), 1);
    EXPECT_EQ(doc->GetCutMarks().size(), 3);
    EXPECT_EQ(pictures(1), first) << "a cut only marks its source";

    ASSERT_EQ(doc->PasteAlbumPages(2, 0), 1) << shown().toStdString();
    EXPECT_TRUE(doc->GetCutMarks().isEmpty());
    EXPECT_EQ(doc->GetPageCount(), 2) << "the pages stay";
    EXPECT_EQ(digests(pictures(2)), digests(first));
    for (const auto& p : pictures(1)) EXPECT_TRUE(p.first.isEmpty()) << "the source page is empty";
    for (const auto& p : first) EXPECT_FALSE(QFile::exists(folder + u'/' + p.first)) << p.first.toStdString();
    // The target frames keep their photos' names, now with the pasted pictures.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(pictures(2)[k].first, second[k].first);
    // Each source frame has an empty photo of its own; the moved photos are gone from the work.
    CAlbumPageIndex* index = doc->GetPageIndex();
    for (int k = 0; k < 3; ++k) {
        qint32 xmlId = 0;
        pages->GetXmlId(index->GetPageItem(1, k), xmlId);
        EXPECT_GT(xmlId, 0);
        qint32 pastedId = 0;
        pages->GetXmlId(index->GetPageItem(2, k), pastedId);
        EXPECT_NE(xmlId, pastedId);
    }
    EXPECT_TRUE(shown().isEmpty()) << shown().toStdString();
}

// A cut pasted in another album is a copy there: the album that cut keeps its page.
TEST_F(AlbumClip, ACutPastedInAnotherAlbumLeavesTheSourceAlone)
{
    const auto first = pictures(1);
    ASSERT_EQ(doc->CutAlbumPages({1}), 1);
    const std::unique_ptr<QMimeData> cut = clipboardCopy();
    CAlbumSet* set = doc->GetAlbumSet();
    set->SetCurrentAlbum(set->AddAlbum(QStringLiteral("第二"), 0xff, -1, 2));
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1) << shown().toStdString();
    ASSERT_EQ(doc->PasteAlbumPages(1, 1, cut.get()), 1) << shown().toStdString();
    set->SetCurrentAlbum(0);
    ASSERT_EQ(doc->ApplyAlbumSetChanges(), 1) << shown().toStdString();
    EXPECT_EQ(pictures(1), first);
}
