/*
 * Copies the EXIF shooting date of each photo file into that photo's item 6 and then offers to
 * change the import setting. Run drives the order: confirmation, SetDatesFromExif, a message
 * chosen by its failure count, then OfferExifImportDate. Document, store and parent window are
 * reached only through m_work, so the class also works with a hand-filled ExifDateWork. The two
 * counters describe the latest pass and are reset when the next one starts.
 */
#include "exifdatebulksetter.h"

#include "itemvaluetext.h"
#include "messagebox.h"
#include "photoregistrar.h"
#include "treeorderphotocache.h"
#include "vidavudoc.h"
#include "waitprogressdlg.h"
#include "workphotostore.h"

#include <QDate>
#include <QDir>

namespace {
const QString kCaption = QStringLiteral("EXIF情報一括設定");
}

CExifDateBulkSetter::CExifDateBulkSetter(const ExifDateWork& work) : m_work(work) {}

CExifDateBulkSetter::CExifDateBulkSetter(CVidavuDoc* doc, CWorkPhotoStore* store, QWidget* parent)
{
    m_work.parent = parent;
    if (store) m_work.values = store->ItemValues();
    // Without a document the folder stays empty and both callbacks stay unset; OfferExifImportDate
    // then behaves as if the source were already 1.
    if (!doc) return;
    m_work.albumFolder = doc->GetAlbumFolder();
    // Both callbacks keep the bare document pointer, so the document must outlive this object.
    m_work.importDateSource = [doc] { return doc->GetImportDateSource(); };
    m_work.setImportDateSource = [doc](int source) {
        doc->SetImportDateSource(source);
        doc->SaveImportPreferences();
    };
}

CExifDateBulkSetter::~CExifDateBulkSetter() = default;

QString CExifDateBulkSetter::DateText(int year, int month, int day)
{
    // 2024, 3, 5 gives "2024/3/5".
    return QString::number(year) + QLatin1Char('/') + QString::number(month) + QLatin1Char('/') + QString::number(day);
}

QString CExifDateBulkSetter::ImportDateSourceText(int source)
{
    switch (source) {
    case 0: return QStringLiteral("ファイルの更新日付を設定する");
    case 1: return QStringLiteral("EXIF情報の撮影日付を設定する");
    case 2: return QStringLiteral("設定しない");
    default: return {};
    }
}

int CExifDateBulkSetter::Run()
{
    const QString question = QStringLiteral("画像ファイルのEXIF情報「撮影日時」を管理項目「撮影年月日」に一括設定します。\n") + QStringLiteral("\n")
        + QStringLiteral("画像ファイルにEXIF情報「撮影日時」が存在している場合、\n")
        + QStringLiteral("入力済みの日付データ(管理項目「撮影年月日」)を上書きいたします。\n") + QStringLiteral("\n") + QStringLiteral("よろしいですか？");
    // Any answer but Yes ends here, before a date is written or the import setting is offered.
    if (MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION, kCaption, m_work.parent) != IDYES) return 0;
    const int failed = SetDatesFromExif();
    if (failed == 0)
        MessageBoxEx(QStringLiteral("設定が完了しました"), MB_OK | MB_ICONINFORMATION, kCaption, m_work.parent);
    else
        MessageBoxEx(QStringLiteral("撮影年月日を設定できなかった写真があります。（") + QString::number(failed)
                         + QStringLiteral("枚）\nそれらの写真は元の撮影年月日のままです。"),
                     MB_OK | MB_ICONWARNING, kCaption, m_work.parent);
    // The offer follows a pass with failures too, since the import setting does not depend on how
    // the pass went.
    OfferExifImportDate();
    return 1;
}

int CExifDateBulkSetter::SetDatesFromExif()
{
    // Reset before the early return below, so a work without photos reports zeros and not the
    // previous pass's counts.
    m_photoCount = 0;
    m_written = 0;
    CTreeOrderPhotoCache cache;
    cache.SetDataFolder(m_work.albumFolder);
    cache.CachePhotosInCategoryOrder();
    const QList<PhotoEntry> photos = cache.CachedPhotos();
    m_photoCount = int(photos.size());
    if (photos.isEmpty()) return 0;

    CWaitProgressDlg wait(m_work.parent);
    wait.setWindowTitle(QStringLiteral("しばらくお待ちください"));
    wait.SetMessage(QStringLiteral("EXIF情報設定中"));
    wait.SetRange(0, m_photoCount);
    wait.SetStep(1);
    wait.show();
    int failed = 0;
    const QDir album(m_work.albumFolder);
    for (const PhotoEntry& photo : photos) {
        QDate date;
        // A photo without a file name or a readable date moves neither counter. With 10 photos, 7
        // of them dated and 1 refused, m_photoCount is 10, m_written 6 and the result 1.
        if (!photo.FileName.isEmpty() && CPhotoRegistrar::ReadExifShootingDate(album.filePath(photo.FileName), &date)) {
            // With no value writer the code is 1, so each dated photo counts as failed and the
            // completion message is not shown.
            const int rc = m_work.values ? m_work.values->SetPhotoItemValue(QString::number(photo.PhotoID), QStringLiteral("6"),
                                                                            DateText(date.year(), date.month(), date.day()), 0, 1)
                                         : 1;
            if (rc == 0)
                ++m_written;
            else
                ++failed;
        }
        // Skipped photos step the bar too, because its range is the count of all photos.
        wait.StepIt();
    }
    wait.close();
    return failed;
}

int CExifDateBulkSetter::OfferExifImportDate()
{
    const int source = m_work.importDateSource ? m_work.importDateSource() : 1;
    if (source == 1) return 1;
    const QString question = QStringLiteral("環境設定「基本設定」-「取り込みファイル日付設定」\n") + QStringLiteral("\n") + QStringLiteral("「")
        + ImportDateSourceText(source) + QStringLiteral("」に設定されています。\n") + QStringLiteral("「EXIF情報の撮影日付を設定する」に変更しますか？");
    if (MessageBoxEx(question, MB_YESNO | MB_ICONQUESTION, kCaption, m_work.parent) != IDYES) return 1;
    if (m_work.setImportDateSource) m_work.setImportDateSource(1);
    MessageBoxEx(QStringLiteral("「取り込みファイル日付設定」を\n") + QStringLiteral("「EXIF情報の撮影日付を設定する」に変更しました。"),
                 MB_OK | MB_ICONINFORMATION, kCaption, m_work.parent);
    return 1;
}
