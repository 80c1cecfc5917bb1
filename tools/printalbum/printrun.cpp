#include "printrun.h"
#include "albumsettingsfile.h"
#include "argtext.h"

#include "pageolemap.h"
#include "programfolder.h"
#include "vidavudoc.h"
#include "vidavuview.h"
#include "wholefilewrite.h"

#include <QDir>
#include <QPdfWriter>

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
    db->SetUserFolder(ProgramFolder() + QStringLiteral("/User"));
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
                r.error = QStringLiteral("nothing printed (pages %1 to %2 of %3)").arg(rz::argText(o.fromPage), rz::argText(last), rz::argText(doc.GetPageCount()));
            else if (!CVidavuView::PlacePrintedPdf(beside)) {
                r.ok = false;
                r.error = QStringLiteral("cannot write ") + o.pdfPath;
            }
        }
        r.pages = r.ok ? std::min(last, doc.GetPageCount()) - o.fromPage + 1 : 0;
    }
    out << "printed " << r.pages << " pages to " << o.pdfPath << '\n';
    cache->CloseTables();
    store->Close(1);
    db->CloseAlbum(false);
    CPageOleMap::ClearSharedCache();
    return r;
}
