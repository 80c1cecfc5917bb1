// CAlbumPageStore: XML links (table 77), the frames' item files and the change notices.
#include "albumpagestore.h"

#include "layoutcache.h"
#include "messagebox.h"
#include "photosaveasidestore.h"
#include "picturesource.h"
#include "vidavudoc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Numeric form of GetXmlIdText. The return value tells whether the frame has a link row, so a row
// holding 0 gives xmlId 0 with return 1, while a frame without a row gives 0 and 0.
int CAlbumPageStore::GetXmlId(qint32 frameOrPosition, qint32& xmlId, int byPosition)
{
    QString text;
    const int found = GetXmlIdText(frameOrPosition, text, byPosition);
    xmlId = text.toInt();
    return found;
}

// Takes the id from the first link row at or after the frame's number and tidies it to plain
// decimal text; xmlId is "0" whenever 0 is returned. A cached answer does not move m_xmlLinks, so
// a caller must not count on that recordset standing at the frame's row afterwards.
int CAlbumPageStore::GetXmlIdText(qint32 frameOrPosition, QString& xmlId, int byPosition)
{
    xmlId = QStringLiteral("0");
    const qint32 frameNo = frameAt(frameOrPosition, byPosition);
    if (frameNo <= 0) return 0;
    // A frame's id is asked for several times in a row (its files, its picture, its texts).
    if (m_lastXmlId.frameNo == frameNo && m_lastXmlId.generation == m_xmlLinks.Generation()) {
        // A cached miss is an answer too: xmlId keeps the "0" set above.
        if (m_lastXmlId.found) xmlId = m_lastXmlId.xmlId;
        return m_lastXmlId.found;
    }
    int found = 0;
    // The seek stops at the next larger key when the frame has no row, so the frame number has to
    // be checked before the row is read.
    if (m_xmlLinks.SeekNotLess({int(frameNo)}) && m_xmlLinks.IsFrameNo(frameNo)) {
        QString text;
        m_xmlLinks.GetString(QStringLiteral("XMLID"), text);
        // The round trip through a number gives one spelling per id: " 0012" becomes "12" and
        // unreadable text becomes "0". AddPending compares these texts literally and depends on
        // it.
        xmlId = QString::number(text.trimmed().toInt());
        found = 1;
    }
    m_lastXmlId = {frameNo, m_xmlLinks.Generation(), found, xmlId};
    return found;
}

// Asks the predicate about each frame in position order. Frames without a linked photo are passed
// as 0, so a predicate that accepts 0 collects those as well.
QList<qint32> CAlbumPageStore::FramesShowing(const std::function<bool(qint32 xmlId)>& shows)
{
    QList<qint32> frames;
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        const qint32 frame = GetItem(i);
        qint32 xmlId = 0;
        GetXmlId(frame, xmlId);
        if (shows(xmlId)) frames << frame;
    }
    return frames;
}

// Finds the frame that shows a photo, going from id to frame. frameNo is written only on success;
// otherwise the caller's value stays.
int CAlbumPageStore::FindXmlLink(qint32 xmlId, qint32& frameNo)
{
    if (!m_xmlQuery.OpenQuery(QStringLiteral("SELECT * FROM XML WHERE (XML.XMLID = ?);"), {QString::number(xmlId)})) return 0;
    int found = 0;
    // The last row of a frame of the album: a deleted frame's link rows stay in the table, and
    // its photo's id can be given to a new photo.
    qint32 last = 0;
    for (bool more = m_xmlQuery.MoveFirst() && !m_xmlQuery.IsEOF(); more; more = m_xmlQuery.MoveNext() && !m_xmlQuery.IsEOF()) {
        // Starts at 0 for each row, so a failed read cannot carry over the number of the row
        // before.
        qint32 frame = 0;
        if (m_xmlQuery.GetLong(QStringLiteral("フレーム№"), frame) && FindItemObject(frame)) last = frame;
    }
    if (last) {
        frameNo = last;
        found = 1;
    }
    m_xmlQuery.CloseQuery();
    return found;
}

// With add set, a new row is appended without looking for an existing one for the same frame and
// slot. Without it, only the row matching both is rewritten, and a pair that has no row counts as
// success because there is nothing to change.
int CAlbumPageStore::SetXmlLink(qint32 frameNo, int slot, const QString& xmlId, int add)
{
    if (add) {
        if (!m_xmlLinks.AddNew()) return 0;
        CXmlLinkInfo link;
        link.frameNo = frameNo, link.indexNo = slot, link.xmlId = xmlId;
        m_xmlLinks.WriteRecord(link);
        return m_xmlLinks.Update() ? 1 : 0;
    }
    if (m_xmlLinks.SeekNotLess({int(frameNo), slot}) && m_xmlLinks.IsFrameNo(frameNo) && m_xmlLinks.IsIndexNo(slot) &&
        m_xmlLinks.Edit()) {
        m_xmlLinks.SetString(QStringLiteral("XMLID"), xmlId);
        return m_xmlLinks.Update() ? 1 : 0;
    }
    return 1;
}

// Puts one id on every link row of the frame, whatever its slot. A frame without rows gives 0.
int CAlbumPageStore::SetFrameXmlId(qint32 frameNo, const QString& xmlId)
{
    int result = 0;
    if (!m_xmlLinks.SeekNotLess({int(frameNo)})) return 0;
    // The frame's rows lie next to each other in key order, so the first row of another frame ends
    // the walk.
    while (m_xmlLinks.IsFrameNo(frameNo)) {
        result = 0;
        if (m_xmlLinks.Edit()) {
            m_xmlLinks.SetString(QStringLiteral("XMLID"), xmlId);
            result = m_xmlLinks.Update() ? 1 : 0;
        }
        if (!m_xmlLinks.MoveNext()) break;
    }
    return result;
}

// Slots count from 1 while the list counts from 0: entries.at(0) becomes slot 1. An empty list
// adds nothing and returns 1.
int CAlbumPageStore::AddXmlLinks(qint32 frameOrPosition, const QList<CFramePictureEntry>& entries, int byPosition)
{
    const qint32 frameNo = frameAt(frameOrPosition, byPosition);
    int result = 1;
    for (int i = 0; i < entries.size(); ++i) result = SetXmlLink(frameNo, i + 1, entries.at(i).xmlId, 1);
    return result;
}

// The picture rows decide which entries come back; the link row with the same frame and slot only
// adds the id. A picture without a link keeps the entry's initial xmlId. The id is passed on as
// stored, not tidied as in GetXmlIdText.
int CAlbumPageStore::GetPictureEntries(qint32 frameOrPosition, QList<CFramePictureEntry>& entries, int byPosition)
{
    entries.clear();
    const qint32 frameNo = frameAt(frameOrPosition, byPosition);
    if (frameNo <= 0) return 0;
    QList<CAlbPictureInfo> pictures;
    m_pictures.LoadByFrame(frameNo, pictures);
    for (const CAlbPictureInfo& p : pictures) {
        CFramePictureEntry e;
        e.fileName = p.fileName;
        if (m_xmlLinks.SeekNotLess({int(frameNo), int(p.indexNo)}) && m_xmlLinks.IsFrameNo(frameNo) &&
            m_xmlLinks.IsIndexNo(p.indexNo))
            m_xmlLinks.GetString(QStringLiteral("XMLID"), e.xmlId);
        entries.append(e);
    }
    return entries.isEmpty() ? 0 : 1;
}

// ---- Item files ----

CFilePath CAlbumPageStore::GetAlbumFolderPath() const { return CFilePath(m_document ? m_document->GetAlbumFolder() : QString()); }

CFilePath CAlbumPageStore::GetItemPrefixPath() const { return CFilePath(m_document ? m_document->GetAlbumItemPath() : QString()); }

// Builds prefix + X + "_" + slot, relative to the album folder. With prefix "A", frame 12 showing
// photo 345 gives "A345_2" for slot 2, and "A-12_2" when it has no photo. With numberGiven set,
// number itself is X and no link is looked up. Since the name follows the link, changing a frame's
// id also changes which files it refers to.
CFilePath CAlbumPageStore::GetItemFilePath(qint32 number, int slot, int numberGiven)
{
    qint32 x = number;
    if (!numberGiven) {
        GetXmlId(number, x);
        // A frame without a photo of its own: its number, negated so that it never meets a
        // PhotoID, keeps its files apart from every other frame's.
        if (x == 0) x = -number;
    }
    return CFilePath(GetItemPrefixPath().text() + QString::number(x) + QLatin1Char('_') + QString::number(slot));
}

CFilePath CAlbumPageStore::GetItemFullPath(qint32 frameNo, int slot)
{
    CFilePath path = GetAlbumFolderPath();
    path.Append(GetItemFilePath(frameNo, slot, 0));
    return path;
}

// The text index takes the place of the slot, and the suffix is added to the finished name, so
// texts and pictures of a frame share one stem.
CFilePath CAlbumPageStore::GetTextFilePath(qint32 frameNo, int textIndex)
{
    return CFilePath(GetItemFullPath(frameNo, textIndex).text() + m_textFileSuffix);
}

// While m_folderListing is set the answer comes from it instead of the disk, and is only as
// current as that listing.
bool CAlbumPageStore::TextFileExists(qint32 frameNo, int textIndex)
{
    if (m_folderListing) {
        const QString name = GetItemFilePath(frameNo, textIndex, 0).text() + m_textFileSuffix;
        // The listing is asked only for bare names; a prefix that leads into a subfolder goes to
        // the disk check below.
        if (!name.contains(u'/') && !name.contains(u'\\')) return m_folderListing->contains(name);
    }
    return QFileInfo(GetTextFilePath(frameNo, textIndex).text()).isFile();
}

CFilePath CAlbumPageStore::GetItemFileWithExt(qint32 frameNo, int slot, const QString& extension)
{
    CFilePath path = GetItemFullPath(frameNo, slot);
    path.RenameExtension(extension);
    return path;
}

// Small image of a slot: "A345_2" becomes "small/S_A345_2.jpg" under the album folder.
// DeleteFrameFiles searches for this same "S_" and ".jpg" form, so the two must change together.
CFilePath CAlbumPageStore::GetPictureSmallPath(qint32 number, int slot, int numberGiven)
{
    CFilePath path = GetAlbumFolderPath();
    path.Append(QStringLiteral("small"));
    path.Append(QStringLiteral("S_") + GetItemFilePath(number, slot, numberGiven).text() + QStringLiteral(".jpg"));
    return path;
}

// Derives the small image from the picture's own path, without a frame or a link lookup.
CFilePath CAlbumPageStore::GetThumbnailPath(const CFilePath& path)
{
    CFilePath small = path.GetFolder();
    small.Append(QStringLiteral("small"));
    small.Append(QStringLiteral("S_") + path.GetFileTitle().text() + QStringLiteral(".jpg"));
    return small;
}

// Has to run before a file is replaced or removed, while its old content is still there. On false
// the caller must leave the file as it is.
bool CAlbumPageStore::preUpdate(const QString& path)
{
    CPhotoSaveAsideStore* store = m_document ? m_document->GetPhotoFileStore() : nullptr;
    // Without an active store the album's files are changed directly.
    return !store || store->PreUpdateFile(path) != 0;
}

// An empty path or a file that is already gone counts as success, so callers need not check first.
// 0 means the save-aside step refused or the removal failed.
int CAlbumPageStore::DeleteItemFile(const CFilePath& path)
{
    const QString file = path.text();
    if (file.isEmpty() || !QFileInfo(file).isFile()) return 1;
    if (!preUpdate(file)) return 0;
    return QFile::remove(file) ? 1 : 0;
}

int CAlbumPageStore::DeleteTextFile(qint32 frameNo, int textIndex) { return DeleteItemFile(GetTextFilePath(frameNo, textIndex)); }

// Removes a slot's picture, its small image and the ".ole" file beside it. The picture row and the
// link row must still exist, since the names and the id in the notice are read from them.
int CAlbumPageStore::DeletePictureFiles(qint32 frameNo, int slot)
{
    QString name;
    if (!GetPictureFile(frameNo, slot, name)) return 0;
    CFilePath picture = GetAlbumFolderPath();
    picture.Append(name);
    // With an empty name, picture does not point at a file of the slot, so both this step and the
    // ".ole" step are skipped.
    if (!name.isEmpty()) DeleteItemFile(picture);
    int result = DeleteItemFile(GetPictureSmallPath(frameNo, slot, 0));
    if (result && !name.isEmpty()) {
        CFilePath ole = picture;
        ole.RenameExtension(QStringLiteral(".ole"));
        if (QFileInfo(ole.text()).isFile()) result = DeleteItemFile(ole);
    }
    // Only slot 1 stands for the frame's photo in the change notices. Kind 3 reports it as removed
    // once FlushPending runs.
    if (slot == 1 && !name.isEmpty()) {
        QString xmlId;
        GetXmlIdText(frameNo, xmlId);
        AddPending(3, xmlId);
    }
    return result;
}

// Needs the frame's layout, picture and link rows intact, because every file name is worked out
// from them; delete the rows afterwards. Known texts and pictures go first, then surplus reference
// figures, then whatever is left under the frame's name.
int CAlbumPageStore::DeleteFrameFiles(qint32 frameNo)
{
    const qint32 layout = GetItemLayout(frameNo);
    const int texts = GetItemTextCount(frameNo);
    for (int i = 0; i < texts && m_layoutCache; ++i) DeleteTextFile(frameNo, m_layoutCache->GetTextSlotIndexAt(layout, i));
    const int pictures = GetItemPictureCount(frameNo);
    for (int i = 1; i <= pictures; ++i) DeletePictureFiles(frameNo, i);

    qint32 xmlId = 0;
    GetXmlId(frameNo, xmlId);
    if (xmlId > 0 && m_photoStore) {
        const QString id = QString::number(xmlId);
        // Removes the figures numbered above the picture count, from the top down, so that no
        // deletion can disturb a number still to come. With 5 figures and 2 pictures it deletes 5,
        // 4 and 3.
        for (int n = m_photoStore->CountReferenceFigures(id); n >= pictures + 1; --n)
            m_photoStore->DeleteReferenceFigure(id, qint16(n));
    }

    // Every file under the frame's name ("<prefix><X>_*.*"), then their small images
    // ("small/S_<prefix><X>_*.jpg"). The names are compared as text, not as a wildcard pattern,
    // so a prefix holding "[" or "*" matches only itself. Each listing is taken once, and the
    // first file that cannot go ends the deletion.
    const QString stem = GetItemFilePath(frameNo, 0, 0).text().chopped(1);  // prefix + X + "_"
    const QString folder = GetAlbumFolderPath().text();
    const struct {
        QString folder, head, tail;
    } passes[] = {{folder, stem, QStringLiteral(".")},
                  {QDir(folder).filePath(QStringLiteral("small")), QStringLiteral("S_") + stem, QStringLiteral(".jpg")}};
    for (const auto& pass : passes) {
        const QDir dir(pass.folder);
        if (pass.folder.isEmpty() || !dir.exists()) continue;
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (!name.startsWith(pass.head, Qt::CaseInsensitive)) continue;
            const QString rest = name.mid(pass.head.size());
            // A tail of "." asks for a dot anywhere after the stem: "A345_2.bmp" goes, "A345_2"
            // stays. The other pass demands the ".jpg" ending.
            if (pass.tail == QStringLiteral(".") ? !rest.contains(QLatin1Char('.')) : !rest.endsWith(pass.tail, Qt::CaseInsensitive))
                continue;
            const QString path = dir.filePath(name);
            if (!DeleteItemFile(CFilePath(path))) {
                MessageBoxEx(QStringLiteral("次のファイルを削除できませんでした。\n") + QDir::toNativeSeparators(path),
                             MB_OK | MB_ICONERROR);
                return 0;
            }
        }
    }
    return 1;
}

// Makes the destination match the source: an existing source replaces it, a missing source deletes
// it, and when neither exists the result is 1.
int CAlbumPageStore::CopyOrDeleteItemFile(const CFilePath& source, const CFilePath& destination, qint32 frameNo, int slot)
{
    const QString s = source.text(), d = destination.text();
    const bool sourceExists = QFileInfo(s).isFile(), destinationExists = QFileInfo(d).isFile();
    if (!sourceExists && !destinationExists) return 1;
    // A replaced or deleted file whose saved state could not be kept would be lost on discard.
    if (destinationExists && !preUpdate(d)) return 0;
    // Kinds as queued here: 1 for a replaced picture, 2 for one where none was, 3 for a removed
    // one.
    if (frameNo > 0 && slot == 1) {
        QString xmlId;
        GetXmlIdText(frameNo, xmlId);
        if (sourceExists) AddPending(destinationExists ? 1 : 2, xmlId);
        else AddPending(3, xmlId);
    }
    if (destinationExists && !QFile::remove(d)) return 0;
    // From one opening of the source, never through a link out of its folder.
    if (sourceExists) return CopyPictureBytes(s, d) ? 1 : 0;
    return 1;
}

// ---- Change notices ----

void CAlbumPageStore::AddPending(int kind, const QString& name)
{
    // Keeps one entry per id, the later kind replacing the earlier, except that 3 followed by 2
    // becomes 5.
    for (CPendingEntry& e : m_pending) {
        if (e.Text != name) continue;
        // A photo whose picture left slot 1 and came back changed nothing to count.
        e.Kind = kind == 2 && e.Kind == 3 ? 5 : kind;
        return;
    }
    CPendingEntry e;
    e.Kind = kind;
    e.Text = name;
    m_pending.append(e);
}

void CAlbumPageStore::FlushPending()
{
    QStringList lists[6];
    // Kinds outside 1 to 5 are dropped, since they would index past the lists; lists[0] stays
    // unused.
    for (const CPendingEntry& e : m_pending)
        if (e.Kind >= 1 && e.Kind <= 5) lists[e.Kind].append(e.Text);
    // Sends one notice per kind with the ids joined by commas, such as "12,15". Removals go out
    // first and additions last.
    for (int kind : {3, 1, 4, 5, 2})
        if (!lists[kind].isEmpty()) notifyDocument(kind, lists[kind].join(QLatin1Char(',')));
}

void CAlbumPageStore::notifyDocument(int kind, const QString& list)
{
    if (m_document) m_document->NotifyPhotosChanged(kind, list);
}
