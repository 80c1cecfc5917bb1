#include "importrun.h"

#include "albumdatabasecreator.h"
#include "daodatabasepool.h"
#include "folderimporter.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "programfolder.h"
#include "workphotostore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace {
const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
}  // namespace

ImportRunResult RunFolderImport(const ImportRunOptions& o, QTextStream& out)
{
    ImportRunResult r;
    QString album = QDir(o.albumFolder).absolutePath() + u'/';
    const QString standardFolder = ProgramFolder() + QStringLiteral("/XML/MakerDB/国/国土交通省/デジタル写真管理情報基準/") + o.edition;
    const QString standard = kStandardName + o.edition;
    if (!QDir().mkpath(album + QStringLiteral("small"))) {
        r.error = QStringLiteral("cannot make the album folder %1").arg(album);
        return r;
    }
    // The file store first: a run that was killed is put back to its last save before the
    // databases are opened.
    CPhotoSaveAsideStore files;
    // The store keeps the album's own database file with its saved state; a bare data folder
    // gets an empty one to keep.
    if (QDir(album).entryList({QStringLiteral("*.ZAZOREDOZI")}, QDir::Files).isEmpty()) {
        QFile marker(album + QStringLiteral("album.ZAZOREDOZI"));
        marker.open(QIODevice::WriteOnly);
    }
    if (files.CreateBackup(CFilePath(album.chopped(1))) != 1) {
        r.error = QStringLiteral("cannot start the photo file store beside %1").arg(album);
        return r;
    }
    if (CAlbumDatabaseCreator::EnsurePhotoDatabase(album, standardFolder, standard) != 1 || CAlbumDatabaseCreator::EnsureTreeDatabases(album) != 1) {
        r.error = QStringLiteral("cannot make the album databases (standard %1 in %2)").arg(standard, standardFolder);
        return r;
    }
    CDaoDatabasePool pool;
    pool.OpenWorkspace();
    CDaoDatabasePool* before = GetApplicationDatabasePool();
    SetApplicationDatabasePool(&pool);
    {
        CHeadlessAlbumSide side;
        side.prefix = o.prefix;
        side.store = &files;
        CWorkPhotoStore store;
        store.SetStandardFolder(standardFolder);
        store.SetStandardKey(standard);
        if (store.LoadDefinitions() != 0) {
            r.error = store.LastLoadError();
        } else {
            store.SetDataFolder(album);
            store.SetAlbumSide(&side);
            MessageBoxScript::set([&](const ShownMessage& m) {
                if (!(m.buttons() == MB_YESNO && m.text.startsWith(QStringLiteral("フォルダ「"))))
                    out << "message: " << QString(m.text).replace(u'\n', u' ') << '\n';
                return m.buttons() == MB_YESNO ? (m.text == QStringLiteral("中断しますか？") ? IDNO : IDYES) : IDOK;
            });
            RegistrarSettings settings;
            settings.albumFolder = album;
            CFolderImporter importer(&store, settings);
            importer.prefetch = o.prefetch >= 0 ? o.prefetch : qMax(0, QThread::idealThreadCount() - 1) * 2;
            importer.Registrar().askDuplicate = [](const DuplicateQuestion&, int*) { return 2; };
            importer.onFile = [&](const QString& path, const QString& outcome) {
                if (outcome.startsWith(QLatin1String("imported")) || outcome.startsWith(QLatin1String("replaced"))) ++r.imported;
                else if (outcome.startsWith(QLatin1String("skipped"))) ++r.skipped;
                else ++r.refused;
                if (!o.quiet) {
                    out << path << ": " << outcome << '\n';
                    out.flush();  // a watcher sees every file as it is done
                }
            };
            auto save = [&] {
                if (pool.CommitAll() == 0) files.InitializeBackup();
            };
            if (o.saveEveryFolder) importer.onFolderDone = save;
            CategoryFolderValues root{-1, {}};
            r.ok = importer.Import(o.pictureFolder, root, false);
            save();
            MessageBoxScript::clear();
            if (!r.ok && r.error.isEmpty()) r.error = QStringLiteral("the import ended early");
        }
        store.SetAlbumSide(nullptr);
    }
    SetApplicationDatabasePool(before);
    pool.CloseAll();
    files.ReleaseBackup();
    out << QStringLiteral("imported %1, skipped %2, refused %3").arg(r.imported).arg(r.skipped).arg(r.refused) << '\n';
    out.flush();
    return r;
}
