#include "printrun.h"
#include "albumsettingsfile.h"
#include "argtext.h"

#include "pageolemap.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "wholefilewrite.h"

#include <QDir>
#include <QFileInfo>
#include <QPdfWriter>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace {
// Less room than this left where the file was being written: its disk is full.
constexpr qint64 kFullDiskRoom = 1048576;

// Why a print made no file: no page in the range, the disk that holds the file full, or the
// file's writing refused.
QString printFailureCause(int from, int to, int count, const QString& file)
{
    if (from < 1 || from > std::min(to, count)) return QStringLiteral("the album has no page in that range");
    const QString folder = QFileInfo(file).absolutePath();
    QStorageInfo disk(folder);
    disk.refresh();
    // The part written so far still takes its room: a disk that took all it could is full.
    if (disk.isValid() && disk.bytesAvailable() < kFullDiskRoom)
        return QStringLiteral("the disk of %1 is full (%2 bytes free, the file had %3 bytes when it stopped)")
            .arg(QDir::toNativeSeparators(folder), rz::argText(disk.bytesAvailable()), rz::argText(QFileInfo(file).size()));
    return QStringLiteral("the PDF file could not be written in %1").arg(QDir::toNativeSeparators(folder));
}
}  // namespace

PrintRunResult RunPrintAlbum(const PrintRunOptions& o, QTextStream& out)
{
    PrintRunResult r;
    const QString folder = QDir(o.albumFolder).absolutePath();
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files);
    if (files.size() != 1) {
        r.error = QStringLiteral("no single album database in ") + folder;
        return r;
    }
    CVidavuDoc doc;
    CAlbumDatabase* db = doc.GetAlbumDatabase();
    db->SetUserFolder(WritableProgramSubfolder(QStringLiteral("User")));
    db->SetTemplateFolder(ProgramFolder() + QStringLiteral("/Template"));
    if (!db->OpenAlbum(folder, files.first(), 0)) {
        r.error = QStringLiteral("cannot open the album in ") + folder;
        return r;
    }
    doc.SetAlbumFolder(folder);
    doc.SetAlbumItemPath(files.first().section(u'.', 0, 0));
    CAlbumPageStore* store = doc.GetPageStore();
    CLayoutCache* cache = doc.GetLayoutCache();
    if (store->Open(1) != 1 || cache->OpenTables() != 1) {
        r.error = QStringLiteral("cannot read the album's pages or layouts");
        db->CloseAlbum(false);
        return r;
    }
    doc.GetPageIndex()->Paginate(0, 1);
    {
        CVidavuView view;
        view.SetDocument(&doc);
        // The album's own picture options (centring, trimming), as the program's view shows and
        // prints the pages; without its settings file the pictures stand at their slots' corners.
        AlbumSettings settings;
        if (CAlbumSettingsFile::ReadFile(folder + QStringLiteral(".pex"), &settings) == CAlbumSettingsFile::Ok) {
            view.SetPictureOptions(settings.photoCentring, settings.autoTrim);
        } else {
            out << "the album's settings file was not read: pictures at their slots' corners, untrimmed\n";
        }
        const int last = o.toPage < 0 ? doc.GetPageCount() : o.toPage;
        // Written beside the name and put in its place whole: a kill or a full disk leaves the
        // earlier file.
        CFileBeside beside(o.pdfPath);
        if (!beside.isValid()) {
            r.error = QStringLiteral("cannot write beside ") + o.pdfPath;
        } else {
            {
                QPdfWriter pdf(beside.path());
                pdf.setResolution(o.dpi);
                r.ok = view.PrintPages(pdf, o.fromPage, last, false);
            }
            if (!r.ok)
                r.error = QStringLiteral("nothing printed (pages %1 to %2 of %3): %4")
                              .arg(rz::argText(o.fromPage), rz::argText(last), rz::argText(doc.GetPageCount()),
                                   printFailureCause(o.fromPage, last, doc.GetPageCount(), beside.path()));
            else if (!CVidavuView::PlacePrintedPdf(beside)) {
                r.ok = false;
                r.error = QStringLiteral("cannot write ") + o.pdfPath + QStringLiteral(": ") +
                          printFailureCause(o.fromPage, last, doc.GetPageCount(), beside.path());
            }
        }
        r.pages = r.ok ? std::min(last, doc.GetPageCount()) - o.fromPage + 1 : 0;
        // A page with a photo not printed as itself is not counted as printed.
        if (r.ok) {
            r.unprinted = view.UnprintedPictures();
            QSet<int> pages;
            for (const CVidavuView::UnprintedPicture& u : r.unprinted) pages.insert(u.page);
            r.pages -= int(pages.size());
            if (!r.unprinted.isEmpty())
                r.error = QStringLiteral("次の写真は写真そのものを印刷できませんでした（枠に理由を印刷しました）。\n") +
                          CVidavuView::UnprintedText(r.unprinted);
        }
    }
    // A count only for a file that was made.
    if (r.ok) out << "printed " << r.pages << " pages to " << o.pdfPath << '\n';
    cache->CloseTables();
    store->Close(1);
    db->CloseAlbum(false);
    CPageOleMap::ClearSharedCache();
    return r;
}
