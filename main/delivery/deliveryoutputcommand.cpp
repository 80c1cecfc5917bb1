#include "deliveryoutputcommand.h"

#include "albumpagestore.h"
#include "folderpicker.h"
#include "frameframeinfo.h"
#include "messagebox.h"
#include "vidavudoc.h"

#include <QDir>

DeliveryContext MakeDeliveryContext(CVidavuDoc& doc, CItemDefinitionTable* definitions)
{
    DeliveryContext c;
    c.definitions = definitions;
    c.albumFolder = doc.GetAlbumFolder();
    c.standardId = doc.GetStandardId();
    c.standardXmlFolder = doc.GetStandardXmlFolder();
    c.standardFolder = doc.GetStandardFolder();
    c.standardDbName = doc.GetStandardDbName();
    c.dateSeparator = doc.GetDateDataFormat();
    c.omitCategoryByPhotoKind = doc.GetOmitCategoryByPhotoKind();
    CAlbumPageStore* pages = doc.GetPageStore();
    c.albumOrderPhotoIds = [pages] { return AlbumOrderPhotoIds(pages); };
    return c;
}

QList<qint32> AlbumOrderPhotoIds(CAlbumPageStore* pages)
{
    QList<qint32> ids;
    if (!pages) return ids;
    for (int i = 0; i < pages->GetItemCount(); ++i) {
        const qint32 frame = pages->GetItem(i);
        QString file;
        if (!pages->GetPictureFile(frame, 1, file) || file.isEmpty()) continue;
        qint32 photoId = 0;
        if (pages->GetXmlId(frame, photoId) && photoId > 0) ids.append(photoId);
    }
    return ids;
}

DeliveryRunResult RunDeliveryOutput(CVidavuDoc& doc, CItemDefinitionTable* definitions, QWidget* parent,
                                    const std::function<QString()>& chooseFolder)
{
    QString folder;
    if (chooseFolder) {
        folder = chooseFolder();
    } else {
        CFolderPicker picker(parent, 3, QStringLiteral("出力先フォルダの選択"), 0);
        if (picker.Browse(QDir::homePath()) == 1) folder = picker.GetSelectedPath();
    }
    if (folder.isEmpty()) return DeliveryRunResult::Failed;
    DeliveryContext c = MakeDeliveryContext(doc, definitions);
    c.progressOwner = parent;
    c.showProgress = true;
    DeliveryRunResult result;
    {
        CDeliveryXmlWriter writer(c);
        writer.OutputFolder = folder;
        result = writer.Run();
    }
    if (result == DeliveryRunResult::Completed)
        MessageBoxEx(QStringLiteral("納品物の作成が完了しました。"), MB_OK | MB_ICONINFORMATION, {}, parent);
    else if (result == DeliveryRunResult::CompletedWithProblems)
        MessageBoxEx(QStringLiteral("納品物を作成しましたが、問題がありました。表示された内容を確認してください。"), MB_OK | MB_ICONWARNING, {}, parent);
    return result;
}
