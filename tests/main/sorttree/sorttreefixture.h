/*
 * Builds a small work with known contents and attaches a document to it, for testing the sorting
 * trees. The constructor writes the folder, location, date and search rows into their separate
 * databases, adds the photos, links them into chains and only then gives the folder to the
 * document. The linking reads the photo rows back, so it has to follow the last photo. Two free
 * helpers support the tests: one feeds names to dialogs from a shared list, the other flattens a
 * tree item into text that can be compared.
 */
#pragma once
// A small work filed by hand: three classification folders, two shooting locations, one stored
// date (the others are added when the date tree loads), two custom folders and two searches,
// with seven photos whose counts per folder are known.
#include "pooledalbum.h"
#include "vidavudoc.h"

#include <QDateTime>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace sorttest {

inline QVariant date(const char* text)
{
    // A null text gives a null value that still has the QDateTime type, as photo 4 needs.
    // Otherwise the time is midnight, because the format has no time part.
    return text ? QVariant(QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd")))
                : QVariant(QMetaType(QMetaType::QDateTime));
}

class SortTreeWork : public album::PooledAlbum {
public:
    SortTreeWork() : album::PooledAlbum(album::kIssueYears.first(), QStringLiteral("sorttree"))
    {
        auto addFolder = [&](int no, int level, int parent, int order, const char* name) {
            insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CATEGORY"),
                   {{"FolderNo", no}, {"LevelCode", level}, {"ParentFolderNo", parent}, {"ViewOder", order},
                    {"Name", QString::fromUtf8(name)}, {"Attribute", 1}},
                   QStringLiteral("TreeFrm.mdb"));
        };
        // Folder 2 sits under folder 1; folders 1 and 3 are top level, with parent 0 and view
        // orders 1 and 2.
        addFolder(1, 0, 0, 1, "工種A");
        addFolder(2, 1, 1, 1, "区分X");
        addFolder(3, 0, 0, 2, "工種B");
        for (auto [id, name] : {std::pair{1, "P1"}, std::pair{2, "P2"}})
            insert(QStringLiteral("TBL_MNG_PHOTO_POINT"), {{"PhotoPointID", id}, {"PhotoPointName", QString::fromUtf8(name)}, {"ViewOder", id}},
                   QStringLiteral("PhotoPoint.mdb"));
        // Photos 3 and 6 are dated 2009-05-01 and 2010-01-02, which have no row here.
        insert(QStringLiteral("TBL_MNG_PHOTO_DATE"), {{"PhotoDate", date("2009-04-15")}}, QStringLiteral("PhotoDate.mdb"));
        auto custom = [&](int no, int parent, int order, const char* name) {
            insert(QStringLiteral("TBL_PHOTO_MNG_TREE_CUSTOM"),
                   {{"FolderNo", no}, {"ParentFolderNo", parent}, {"ViewOder", order}, {"Name", QString::fromUtf8(name)},
                    {"Attribute", 1}, {"Property1", 19}, {"Property2", 18}, {"Property3", 1}, {"Property4", -1}},
                   QStringLiteral("CustomTree.mdb"));
        };
        custom(10, 0, 1, "現場A");
        custom(11, 10, 1, "詳細");
        auto search = [&](int no, const char* when, const char* text, int hits) {
            insert(QStringLiteral("TBL_FIND_RESULT_TREE"),
                   {{"No", no}, {"FindDate", QDateTime::fromString(QString::fromLatin1(when), Qt::ISODate)},
                    {"FindSrcData", QString::fromUtf8(text)}, {"FindCounter", hits}, {"FindOption", 0}},
                   QStringLiteral("FindResultList.mdb"));
        };
        // Number order and date order are opposite here: search 1 is the later one. A list sorted
        // by either can therefore be told from the other.
        search(1, "2010-02-01T10:05:09", "杭", 3);
        search(2, "2010-01-01T08:00:00", "基礎", 5);
        struct Photo {
            int id, assort, custom, position, dateFolder, necessary;
            const char* shot;
            bool file;
        };
        // Leaving out photos 5 and 7, classification folder 2 directly holds photos 1 and 2,
        // folder 1 holds 3 and folder 3 holds 4. Custom folder 10 holds 1, 2 and 6, and folder 11
        // holds 3. The value -1 matches no folder row. Changing a row here changes these counts.
        const Photo photos[] = {
            {1, 2, 10, 1, 0, 1, "2009-04-15", true},   {2, 2, 10, 1, 0, 0, "2009-04-15", true},
            {3, 1, 11, 2, 0, 1, "2009-05-01", true},   {4, 3, -1, -1, 0, 1, nullptr, true},
            {5, -2, -2, -2, -2, 1, "2009-04-15", true},  // in the trash
            {6, -1, 10, 2, 0, 0, "2010-01-02", true},  {7, 2, 10, 1, 0, 0, "2009-04-15", false},  // no file: counts nowhere
        };
        for (const Photo& p : photos) {
            QVariantMap c{{"FolderIDAssort", p.assort},  {"FolderIDCustom", p.custom},     {"FolderIDPosition", p.position},
                          {"FolderIDDate", p.dateFolder}, {"NecessaryItemInput", p.necessary}, {"ID_6", date(p.shot)}};
            if (!p.file) c.insert(QStringLiteral("PhotoFileName"), QString());
            // The classification values follow the folder, as filing writes them.
            const char* const top = p.assort == 3 ? "工種B" : p.assort == 1 || p.assort == 2 ? "工種A" : "";
            // ID_19 takes the top folder's name and ID_18 the subfolder's. Photo 1 in folder 2
            // gets both, photo 3 in folder 1 gets only the first, and photos 5 and 6 get empty
            // strings.
            c.insert(QStringLiteral("ID_19"), QString::fromUtf8(top));
            c.insert(QStringLiteral("ID_18"), p.assort == 2 ? QStringLiteral("区分X") : QString());
            addPhoto(p.id, c);
        }
        // Classification and custom folders have separate chains in separate columns, so one photo
        // can have different neighbours in each.
        chain(QStringLiteral("FolderIDAssort"), QStringLiteral("PrePhotoID"), QStringLiteral("NextPhotoID"));
        chain(QStringLiteral("FolderIDCustom"), QStringLiteral("PrePhotoIDCustom"), QStringLiteral("NextPhotoIDCustom"));
        doc.SetAlbumFolder(folder());
    }

    CVidavuDoc doc;

private:
    // Links the photos of every folder into its order chain, in PhotoID order.
    void chain(const QString& folderColumn, const QString& pre, const QString& next)
    {
        QMap<qint32, QList<qint32>> folders;
        const QList<qint32> ids = ints(QStringLiteral("SELECT PhotoID FROM TBL_PHOTO_MAIN ORDER BY PhotoID"));
        // Both queries sort by PhotoID, so the same index in the two lists means the same photo.
        // Changing one order alone would pair photos with the wrong folders.
        const QList<qint32> owners = ints(QStringLiteral("SELECT %1 FROM TBL_PHOTO_MAIN ORDER BY PhotoID").arg(folderColumn));
        for (qsizetype i = 0; i < ids.size(); ++i) folders[owners[i]] << ids[i];
        // An end of a chain is marked by -1. Classification folder 2 holds 1, 2 and 7, so photo 1
        // gets -1 and 2, photo 2 gets 1 and 7, and photo 7 gets 2 and -1. The values -1 and -2 are
        // grouped like folders, so those photos are chained too.
        for (const QList<qint32>& run : folders)
            for (qsizetype i = 0; i < run.size(); ++i)
                database()->execute(QStringLiteral("UPDATE TBL_PHOTO_MAIN SET %1 = ?, %2 = ? WHERE PhotoID = ?").arg(pre, next),
                                    {i ? run[i - 1] : -1, i + 1 < run.size() ? run[i + 1] : -1, run[i]});
    }
};

// Answers each name dialog with the next typed names: a refused name leaves it open, and it is
// cancelled when no name is left. The dialogs' titles are collected.
inline auto typedNameAnswers(QStringList* typed, QStringList* titles)
{
    // The returned function keeps only the two pointers, so both lists must outlive it. Names are
    // consumed as they are used, and any left over go to the next dialog.
    return [typed, titles](QDialog* dlg) {
        auto* edit = dlg->findChild<QLineEdit*>();
        *titles << dlg->windowTitle();
        // The result is checked after each accept, because a dialog that refuses the name does not
        // become Accepted; the next name is then tried in the same dialog.
        while (!typed->isEmpty()) {
            edit->setText(typed->takeFirst());
            dlg->accept();
            if (dlg->result() == QDialog::Accepted) return int(QDialog::Accepted);
        }
        dlg->reject();
        return int(QDialog::Rejected);
    };
}

// A tree's items as text: "name[child,child[grandchild]]".
inline QString shape(QTreeWidgetItem* item)
{
    QString out = item->text(0);
    // A leaf adds no brackets, so an item with a single child reads A[B].
    if (item->childCount()) {
        QStringList kids;
        for (int i = 0; i < item->childCount(); ++i) kids << shape(item->child(i));
        out += u'[' + kids.join(u',') + u']';
    }
    return out;
}

}  // namespace sorttest
