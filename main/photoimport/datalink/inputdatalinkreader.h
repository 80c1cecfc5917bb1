#pragma once
// CInputDataLinkReader: reads the input-data XML of the older products ("RSaveElement" with its
// "RSaveRoot" elements, a work head "RHead" and one "RFile" per photo) into the open work: the
// work information into "Construction.mdb", each photo's information into "Photo.mdb", every
// value through the active standard's input checks, with what was changed or refused reported
// into a check-result list. It also copies the photo files an "RFile" names and files a linked
// photo into the sorting trees. The two data-link importers derive from it.
//
// No value of the data ever becomes part of an XPath expression: a photo's element is found by
// comparing "FileID" attributes here and then named by its position. File paths of the data are
// taken only when they stay inside the source folder (CheckSourcePaths refuses a file that names
// one that does not).
//
// Work values already present are never overwritten; photo values replace the stored ones. A
// value that cannot be written is reported, never dropped silently. UI thread.
#include "xmldocument.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

class CCheckResultList;
class CVidavuDoc;
class CWorkPhotoStore;
struct ItemDefinition;

class CInputDataLinkReader {
public:
    // doc: the open album's document (date separator, standard, album folder); store: the main
    // frame's work photo store keyed to it. Both borrowed.
    CInputDataLinkReader(CVidavuDoc* doc, CWorkPhotoStore* store);
    virtual ~CInputDataLinkReader();
    CInputDataLinkReader(const CInputDataLinkReader&) = delete;
    CInputDataLinkReader& operator=(const CInputDataLinkReader&) = delete;

    void SetCheckList(CCheckResultList* list) { m_checkList = list; }

    // 0 loaded; else the loader's code with LoadErrorText() saying why (a missing file too).
    int LoadXml(const QString& path);
    QString LoadErrorText() const { return m_loadError; }
    void CloseXml();

    // Every "FilePath" of the loaded file resolved inside the source folder: empty when all
    // stay there, else the first one that does not (as written).
    QString CheckSourcePaths(const QString& sourceFolder);
    // The file a "FilePath" names inside the source folder; empty when it would leave it.
    static QString ResolveSourceFile(const QString& sourceFolder, const QString& relative);

    // 0 work information, 1 photo information. 1 when the list holds an item.
    int BuildItemList(int kind);
    QString FindWorkHead();
    // The work-information walks below a head path.
    int ReadWorkItems(const QString& path, int group, int firstOccurrence, const QString& forcedKey);
    int ReadWorkMultiItems(const QString& head, int group);
    int ReadWorkCategories(const QString& head);

    // The photo walks below a photo's element path.
    int ReadPhotoItems(const QString& photoIdText, const QString& path, int group, int firstOccurrence, const QString& forcedKey);
    int ReadPhotoMultiItems(const QString& photoIdText, const QString& path, int group);
    int ReadPhotoSubFiles(const QString& photoIdText, const QString& path);
    // (message, item name) of the current photo, handed over and emptied.
    QList<QPair<QString, QString>> TakePhotoMessages();

    int ReadPhotoItemValue(qint32 photoId, const QString& itemIdText, QString* out, int group, int occurrence);
    int ReadWorkItemValue(const QString& key, QString* out, int group, int occurrence);
    // Classification, location and custom folders from the photo's values; a photo whose file
    // is not in the album folder is hidden, one whose file is there is shown.
    int PlacePhotoInTrees(qint32 photoId);

    int GetFileCount();
    // "FileID" of the n-th "RFile" (from 1); empty when there is none.
    QString GetFileId(int n);
    // The path of the "RFile" elements whose "FileID" equals fileId; matches receives their
    // number. Empty when none matches. The path of a single match ("$file") holds until the
    // next call.
    QString PhotoElementPath(const QString& fileId, int* matches);
    // The photo file and the reference figures of the file id's element into the album folder
    // (only when exactly one element has that id). The number of files that failed to copy; the
    // copies say nothing themselves, *failure gets the first failure's text (a full disk named
    // with its folder).
    int CopyPhotoFiles(const QString& albumFolder, const QString& sourceFolder, const QString& photoIdText, const QString& fileId,
                       QString* failure = nullptr);

    static void NormaliseItemKey(QString& key, int& occurrence);
    bool IsListedItem(const QString& key) const;
    int StoreWorkItemValue(const QString& key, const QString& value, int group, int occurrence);
    int StorePhotoItemValue(const QString& photoIdText, const QString& key, const QString& value, int group, int occurrence);

    // The photo's information from its element: items, multi-row items, reference figures,
    // trees, then its messages into the check list. 1.
    int LinkPhotoInformation(qint32 photoId, const QString& fileId);
    // The work information from the head; the progress callback is stepped between the walks.
    int LinkWorkInformationWalks(const std::function<void()>& step);

    // A date as the data writes it, full-width digits and separators included: year, month,
    // day; false when it forms no date.
    static bool ParseDate(const QString& value, int* year, int* month, int* day);

protected:
    CVidavuDoc* m_doc;
    CWorkPhotoStore* m_store;
    CXmlDocument m_xml;
    CCheckResultList* m_checkList = nullptr;
    // Row keys (outer, inner) of a value of the item from its group and occurrence.
    static QPair<qint32, qint32> RowKeys(const ItemDefinition& def, int group, int occurrence);

private:
    struct ListedItem {
        QString id;
        int multiInput = 0;
    };
    int count(const QString& path);
    QString attributeOf(const QString& path, const QString& name);
    // Texts of the nodes a path selects: (key attribute, second attribute, text) each.
    struct NodeValue {
        QString catId, inputId, text;
    };
    QList<NodeValue> nodeValues(const QString& path);
    int readItems(bool work, const QString& photoIdText, const QString& path, int group, int firstOccurrence, const QString& forcedKey);
    // The value made fit for the item, with a message for each change; false when refused.
    bool checkValue(const ItemDefinition& def, QString& value, const std::function<void(const QString&)>& report,
                    const QString& prefix, bool photo);
    void addWorkRow(const ItemDefinition& def, const QString& value, const QString& message);

    QList<ListedItem> m_items;
    QList<QPair<QString, QString>> m_photoMessages;
    QString m_loadError;
    // The "FileID" of every "RFile" in order, and the positions of each id: read once a
    // document, so that a photo is found without a walk over all of them.
    bool m_filesIndexed = false;
    QStringList m_fileIds;
    QHash<QString, QList<int>> m_filePositions;
    void indexFiles();
};
