// The data check result list takes its size from the album it checks: the size it was closed
// with lasts through the album's save and the next opening, and another album starts afresh.
#include "albumsettingsfile.h"
#include "checkresultlist.h"
#include "datacheckresultdlg.h"
#include "makercontrols.h"
#include "resourcestrings.h"
// Last: it uses the string registration without including it.
#include "docfixture.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

CCheckResultList& oneFinding()
{
    static CCheckResultList list;
    if (list.GetCount() == 0)
        list.AddRow({QStringLiteral("警告"), QStringLiteral("工事情報"), QString(), QStringLiteral("[工事名称] "),
                     QStringLiteral("必須項目が記入されていません。"), QString()});
    return list;
}

// Opens the list on the document's kept size and closes it at the given size (an empty size:
// closed as opened); the size it opened with.
QSize openAndClose(CVidavuDoc* doc, const QSize& closeAt)
{
    CDataCheckResultDlg dlg;
    dlg.KeepRectWith(doc);
    dlg.SetCheckList(&oneFinding());
    dlg.OnInitDialog();
    const QSize opened = dlg.size();
    if (closeAt.isValid()) dlg.resize(closeAt);
    dlg.accept();
    return opened;
}

}  // namespace

TEST_F(SampleAlbum, CheckListSizeIsKeptWithTheAlbumSettings)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QSize first(qMax(300, screen.width() / 10 * 7), qMax(200, screen.height() / 10 * 3));
    const QSize chosen(first.width() + 37, first.height() + 23);

    CVidavuDoc* doc = openDoc();
    int rect[4] = {-1, -1, -1, -1};
    doc->GetCheckListRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    EXPECT_EQ(QList<int>(rect, rect + 4), QList<int>({0, 0, 0, 0})) << "nothing kept in a new album";
    EXPECT_EQ(openAndClose(doc, chosen), first);
    doc->GetCheckListRect(&rect[0], &rect[1], &rect[2], &rect[3]);
    EXPECT_EQ(QSize(rect[2] - rect[0], rect[3] - rect[1]), chosen);

    ctx.answer = C_QZMenuIndex::AnswerSave;
    ASSERT_TRUE(doc->SaveModified()) << shownTexts().join(u'|').toStdString();
    AlbumSettings written;
    ASSERT_EQ(CAlbumSettingsFile::ReadFile(info, &written), CAlbumSettingsFile::Ok);
    EXPECT_EQ(QList<int>(written.checkListRect, written.checkListRect + 4), QList<int>(rect, rect + 4));

    CVidavuDoc* again = openDoc();
    int reread[4] = {};
    again->GetCheckListRect(&reread[0], &reread[1], &reread[2], &reread[3]);
    EXPECT_EQ(QList<int>(reread, reread + 4), QList<int>(rect, rect + 4));
    EXPECT_EQ(openAndClose(again, {}), chosen);
    // A dialog without an album keeps nothing and starts at the first size.
    EXPECT_EQ(openAndClose(nullptr, chosen), first);
    EXPECT_EQ(openAndClose(nullptr, {}), first);
    EXPECT_TRUE(shownTexts().isEmpty()) << shownTexts().join(u'|').toStdString();
}
