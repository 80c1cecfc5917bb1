// CWorkPhotoStore: photo information copied into the linked text rows of album frames, the
// shooting date of a placed picture, and the pictures of an album registered as photos.
#include "workphotostore.h"
#include "argtext.h"

#include "albumpagestore.h"
#include "copytoalbumdatadlg.h"
#include "cp932.h"
#include "fileutils.h"
#include "textitemeditdlg.h"
#include "killpoint.h"
#include "messagebox.h"
#include "layoutcache.h"
#include "photoregistrar.h"
#include "photosaveasidestore.h"
#include "rowspan.h"
#include "vidavudoc.h"
#include "waitprogressdlg.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace {

const QString kDesign = QStringLiteral("設計値");
const QString kMeasured = QStringLiteral("実測値");
const QString kValuesLink = QStringLiteral("7");
const QString kDateLink = QStringLiteral("6");

bool isSeparator(QChar c)
{
    return c == u' ' || c == u'\u3000' || c == u',' || c == u';' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// cp932::byteLength and cp932::cutToBytes, with a text of ASCII (the values, the blanks) counted
// without the code page: one byte a character.
int byteLength(const QString& text) { return isAscii(text) ? int(text.size()) : cp932::byteLength(text); }

QString cutToBytes(const QString& text, int maxBytes)
{
    if (maxBytes <= 0 || !isAscii(text)) return cp932::cutToBytes(text, maxBytes);
    return text.size() <= maxBytes ? text : text.left(maxBytes);
}

// printf's "%-W.Ws" / "%W.Ws" with the width counted in code page 932 bytes.
QString padBytes(const QString& text, int width, bool left)
{
    const QString cut = cutToBytes(text, width);
    const QString fill(qMax(0, width - byteLength(cut)), u' ');
    return left ? cut + fill : fill + cut;
}

// The last n bytes of the text, dropping a character that would be split.
QString lastBytes(const QString& text, int n)
{
    QString out = text;
    while (byteLength(out) > n) out.remove(0, 1);
    return out;
}

// Rows 1 to the box's row count take the lines; rows past the last line become empty.
void writeRows(CAlbumPageStore* pages, qint32 frame, int textBox, const QStringList& lines)
{
    pages->SetTextRows(frame, textBox, pages->GetTextRowCount(frame, textBox), lines);
}

QString trimmedBlanks(QString text)
{
    CPhotoRegistrar::TrimBlanks(text);
    return text;
}

}  // namespace

AlbumLinkOptions CWorkPhotoStore::ReadLinkOptions()
{
    AlbumLinkOptions o;
    o.inPhoto = CCopyToAlbumDataDlg::GetInPhoto();
    o.withTitle = CCopyToAlbumDataDlg::GetWithTitle();
    o.leaveData = CCopyToAlbumDataDlg::GetLeaveData();
    o.sekoKanri = CCopyToAlbumDataDlg::GetSekoKanri();
    return o;
}

bool CWorkPhotoStore::confirmed()
{
    if (confirmCopy) return confirmCopy();
    CCopyToAlbumDataDlg dialog;
    dialog.DoModal();
    return dialog.IsConfirmed();
}

// ---- Tokens and the construction values table ----

QString CWorkPhotoStore::TruncateBytes(const QString& text, int n) { return cutToBytes(text, n); }

QString CWorkPhotoStore::NextToken(const QString& text, int& position)
{
    int p = qMax(0, position);
    while (p < text.size() && isSeparator(text.at(p))) ++p;
    const int start = p;
    while (p < text.size() && !isSeparator(text.at(p))) ++p;
    position = p;
    return text.mid(start, p - start);
}

QString CWorkPhotoStore::FormatConstructionValues(const QString& text, bool titleLine)
{
    QString result;
    int pos = 0;
    if (text.isEmpty()) return result;
    // The value after a keyword, or "0" with nothing consumed.
    auto valueAfter = [&text, &pos](const QString& keyword) {
        int look = pos;
        if (NextToken(text, look) != keyword) return QStringLiteral("0");
        const QString value = NextToken(text, look);
        pos = look;
        return value;
    };
    do {
        const QString name = NextToken(text, pos);
        if (!name.isEmpty() && name != kDesign && name != kMeasured) {
            const QString design = TruncateBytes(lastBytes(valueAfter(kDesign), 9), 10);
            const QString measured = TruncateBytes(lastBytes(valueAfter(kMeasured), 9), 10);
            result += padBytes(TruncateBytes(name, 10), 12, true) + padBytes(design, 11, false) + padBytes(measured, 12, false);
        }
        result += u'\n';
    } while (pos < text.size());
    if (titleLine && !result.isEmpty()) {
        result = padBytes(QStringLiteral(" "), 12, true) + padBytes(kDesign, 11, false) + padBytes(kMeasured, 12, false) + u'\n' + result;
        result.chop(1);
    }
    return result;
}

// ---- Runs, progress, text boxes ----

bool CWorkPhotoStore::LoadFrameRowLinks(CVidavuDoc& doc, qint32 frame)
{
    m_rowLinks.clear();
    CLayoutCache* cache = doc.GetLayoutCache();
    CAlbumPageStore* pages = doc.GetPageStore();
    QList<CRowSpan> spans;
    if (!cache || !pages || !cache->GetRowRecords(pages->GetItemLayout(frame), spans)) return false;
    for (const CRowSpan& s : std::as_const(spans)) m_rowLinks.append({s.textIndex, s.firstRow, int(s.lastRow), s.label});
    return !m_rowLinks.isEmpty();
}

int CWorkPhotoStore::FindRowLink(const QString& link) const
{
    for (int i = 0; i < m_rowLinks.size(); ++i)
        if (m_rowLinks.at(i).link == link) return i;
    return -1;
}

void CWorkPhotoStore::ShowLinkProgress(int range)
{
    m_progress = std::make_unique<CWaitProgressDlg>();
    m_progress->SetMessage(QStringLiteral("XML情報からテキスト欄へコピー中…"));
    m_progress->SetStep(1);
    m_progress->SetRange(0, qMax(1, range));
    m_progress->show();
}

void CWorkPhotoStore::StepLinkProgress()
{
    if (m_progress) m_progress->StepIt();
}

void CWorkPhotoStore::CloseLinkProgress() { m_progress.reset(); }

int CWorkPhotoStore::FrameRepeatCount(CVidavuDoc& doc, qint32 frame) const
{
    const int records = doc.GetPageStore() ? doc.GetPageStore()->GetPictureCount(frame) : 0;
    return qMax(0, records - 1);
}

void CWorkPhotoStore::ClearFrameTextFiles(CVidavuDoc& doc, qint32 frame)
{
    CAlbumPageStore* pages = doc.GetPageStore();
    CLayoutCache* cache = doc.GetLayoutCache();
    const qint32 layout = pages->GetItemLayout(frame);
    // Every text box of the frame (their number, not the frame's picture count).
    for (int i = 0, n = pages->GetItemTextCount(frame); i < n; ++i) {
        const int box = cache->GetTextSlotIndexAt(layout, i);
        // With the folder's listing set, a box without a file costs no file system call.
        if (!pages->TextFileExists(frame, box)) continue;
        const QString path = pages->GetTextFilePath(frame, box).text();
        if (!QFileInfo(path).isFile()) continue;
        if (CPhotoSaveAsideStore* store = doc.GetPhotoFileStore()) store->PreUpdateFile(path);
        if (!QFile::remove(path)) continue;
        // The rows show what the file held: a box that takes no value would keep its old text.
        writeRows(pages, frame, box, {});
    }
}

bool CWorkPhotoStore::LoadTextItem(const QString& path, const CPhotoSaveAsideStore* files)
{
    m_editor->SetFilePath(path);
    if (m_editor->LoadText(files) == 1) return true;
    m_editor->ClearText();
    return false;
}

void CWorkPhotoStore::RebuildTextRows(CVidavuDoc& doc, qint32 frame, int textBox)
{
    CAlbumPageStore* pages = doc.GetPageStore();
    LoadTextItem(pages->GetTextFilePath(frame, textBox).text());
    writeRows(pages, frame, textBox, m_editor->GetTextLines());
}

void CWorkPhotoStore::StoreEditorRows(CVidavuDoc& doc, qint32 frame, int textBox)
{
    m_editor->SaveText(doc.GetPhotoFileStore());
    writeRows(doc.GetPageStore(), frame, textBox, m_editor->GetTextLines());
}

void CWorkPhotoStore::WriteLinkedRows(const QString& value, const FrameRowLink& run, const QString& title, int sekoKanri,
                                      bool splitFields)
{
    const bool table = run.link == kValuesLink;
    // The inserted text: the default format without bold, italic or underline; 9 points in a
    // table of values.
    CTextItemEditDlg::FormatChange format;
    format.mask = CTextItemEditDlg::kMaskBold | CTextItemEditDlg::kMaskItalic | CTextItemEditDlg::kMaskUnderline;
    if (table) {
        format.mask |= CTextItemEditDlg::kMaskSize;
        format.points = 9;
    }
    const QStringList fields = splitFields ? value.split(u'\t') : QStringList{value};
    const int count = splitFields ? run.lastRow - run.firstRow + 1 : 1;
    for (int i = 0; i < count; ++i) {
        const QString field = trimmedBlanks(fields.value(i));
        QString text;
        if (table) {
            text = FormatConstructionValues(field, sekoKanri != 0);
            // The title takes the place of the header line's first blanks.
            if (sekoKanri && !text.isEmpty()) text = title + text.mid(title.size());
        } else if (!field.isEmpty()) {
            text = title + field;
        }
        if (!text.isEmpty()) m_editor->SetLineTextFormatted(run.firstRow - 1 + i, text, format);
    }
}

QString CWorkPhotoStore::SingleLinkValue(const QString& link, const QString& photoId, int rows)
{
    const qint32 n = link.toInt();
    const qint32 itemId = n >= 100 && n <= 999 ? n / 10 * 10 : n;
    ItemDefinition def;
    if (FindItem(itemId, kPhotoInformation, &def) != 0) return QString();
    const QString item = QString::number(itemId);
    auto value = [&](qint32 outer, qint32 inner) {
        QString text;
        if (m_values.GetPhotoItemValue(photoId, item, &text, outer, inner) != 0) text.clear();
        return text;
    };
    if (def.Level == 2 || (def.Level == 1 && def.PhotoInfoCategory == 1)) {
        QStringList values;
        for (int k = 1; k <= qMax(1, rows); ++k) values << (def.Level == 2 ? value(1, k) : value(0, k));
        return values.join(u'\n');
    }
    return def.Level == 2 ? value(1, 1) : value(0, 1);
}

// ---- The copies ----

int CWorkPhotoStore::CopyLinkedItemsToFrames(CVidavuDoc& doc, const QList<qint32>& frames)
{
    if (GetUsableFreeSpace(CFilePath(doc.GetAlbumFolder()), 1048576, true) <= 0) return 0;
    if (!confirmed()) return 0;
    const AlbumLinkOptions options = ReadLinkOptions();
    CAlbumPageStore* pages = doc.GetPageStore();

    struct Listed {
        qint32 frame;
        QString photo;
    };
    QList<Listed> listed;
    int estimate = 2;
    qint32 lastLayout = 0;
    // The runs are the layout's: read once for a stretch of frames of one layout.
    qint32 linksLayout = 0;
    bool haveLinks = false;
    // Which frames have text files to clear, from one listing of the album folder (clearing only
    // removes files, so the listing never misses one).
    QSet<QString> listing;
    const QSet<QString>* const outerListing = pages->FolderListing();
    if (!options.leaveData && !doc.GetAlbumFolder().isEmpty()) {
        for (const QString& name : QDir(doc.GetAlbumFolder()).entryList(QDir::Files | QDir::Hidden, QDir::NoSort)) listing.insert(name);
        pages->SetFolderListing(&listing);
    }
    auto endListing = qScopeGuard([pages, outerListing] { pages->SetFolderListing(outerListing); });
    for (qint32 frame : frames) {
        QString picture;
        const bool firstPicture = pages->GetPictureFile(frame, 1, picture) == 1;
        if (options.inPhoto && picture.isEmpty()) continue;
        const qint32 frameLayout = pages->GetItemLayout(frame);
        if (frameLayout == 0 || frameLayout != linksLayout) {
            haveLinks = LoadFrameRowLinks(doc, frame);
            linksLayout = frameLayout;
        }
        // A frame with its first picture row has picture rows: the list of them (each with its
        // link looked up) is read only for a frame without it.
        QList<CFramePictureEntry> entries;
        if (haveLinks && (firstPicture || pages->GetPictureEntries(frame, entries))) {
            qint32 photo = 0;
            pages->GetXmlId(frame, photo);
            if (listed.isEmpty() || frameLayout != lastLayout) estimate += int(m_rowLinks.size());
            lastLayout = frameLayout;
            listed.append({frame, QString::number(photo)});
        }
        if (!options.leaveData) ClearFrameTextFiles(doc, frame);
    }
    endListing.dismiss();
    pages->SetFolderListing(outerListing);
    if (listed.isEmpty()) return 1;
    // Every new text of the run takes the same default font: the profile is read once for all.
    m_editor->HoldDefaultFont(true);
    const auto releaseFont = qScopeGuard([this] { m_editor->HoldDefaultFont(false); });
    estimate += int(listed.size() * 11 / 10);
    ShowLinkProgress(estimate);
    StepLinkProgress();
    m_framesWritten = 0;

    // Groups of consecutive frames of one layout, with their layout's runs.
    struct Group {
        qsizetype first, end;
        QList<FrameRowLink> runs;
    };
    QList<Group> groups;
    for (qsizetype first = 0; first < listed.size();) {
        const qint32 layout = pages->GetItemLayout(listed.at(first).frame);
        qsizetype end = first + 1;
        while (end < listed.size() && pages->GetItemLayout(listed.at(end).frame) == layout) ++end;
        LoadFrameRowLinks(doc, listed.at(first).frame);
        groups.append({first, end, m_rowLinks});
        first = end;
    }
    // Each text box's file path, looked up once (it goes through the frame's photo link).
    QHash<QPair<qint32, int>, QString> textPaths;
    auto textPath = [&textPaths, pages](qint32 frame, int box) {
        auto it = textPaths.find({frame, box});
        if (it == textPaths.end()) it = textPaths.insert({frame, box}, pages->GetTextFilePath(frame, box).text());
        return *it;
    };
    // The text files are written as one run: their saved state kept for all of them at once
    // (one marker for the new ones) and one sync at the end instead of one per file.
    CPhotoSaveAsideStore* files = doc.GetPhotoFileStore();
    if (files) {
        QStringList paths;
        for (const Group& g : std::as_const(groups))
            for (qsizetype i = g.first; i < g.end; ++i)
                for (const FrameRowLink& run : g.runs) {
                    const QString path = textPath(listed.at(i).frame, run.textBox);
                    if (paths.isEmpty() || paths.last() != path) paths << path;
                }
        files->BeginFileRun();
        files->PreUpdateFiles(paths);
        db::testing::killPoint(QStringLiteral("link-run-kept"));
    }

    for (const Group& group : std::as_const(groups)) {
        const qsizetype first = group.first, end = group.end;
        m_rowLinks = group.runs;
        const QList<FrameRowLink>& runs = group.runs;
        QStringList photos;
        for (qsizetype i = first; i < end; ++i) photos << listed.at(i).photo;

        QStringList titles;
        const int repeat = FrameRepeatCount(doc, listed.at(first).frame);
        for (const FrameRowLink& run : runs) {
            titles << (options.withTitle ? FindItemTitle(run.link, repeat) : QString());
            if (options.withTitle) StepLinkProgress();
        }
        // By run: an item the standard does not define leaves its run empty without shifting the
        // values of the others; the runs of one item are read in one pass.
        QList<QStringList> values;  // [run][photo]
        if (!runs.isEmpty()) {
            QStringList links;
            QList<qint16> rows;
            for (const FrameRowLink& run : runs) {
                links << run.link;
                rows << qint16(qBound(1, run.lastRow - run.firstRow + 1, 999));
            }
            m_values.ReadItemTextsByItem(links, photos, rows, &values, nullptr, [this] { StepLinkProgress(); });
        }

        for (qsizetype i = first; i < end; ++i) {
            const qint32 frame = listed.at(i).frame;
            if (++m_framesWritten % 10 == 0) StepLinkProgress();
            // The runs of one text box one after the other on the box's text, kept once.
            for (int r = 0; r < runs.size();) {
                const int box = runs[r].textBox;
                LoadTextItem(textPath(frame, box), files);
                for (; r < runs.size() && runs[r].textBox == box; ++r)
                    WriteLinkedRows(values[r].value(int(i - first)), runs[r], titles[r], options.sekoKanri, false);
                StoreEditorRows(doc, frame, box);
            }
        }
    }
    if (files) {
        db::testing::killPoint(QStringLiteral("link-run-written"));
        files->EndFileRun();
    }
    StepLinkProgress();
    CloseLinkProgress();
    return 1;
}

int CWorkPhotoStore::CopyLinkedItemsToFrame(CVidavuDoc& doc, qint32 frame)
{
    if (GetUsableFreeSpace(CFilePath(doc.GetAlbumFolder()), 1048576, true) <= 0) return 0;
    if (!confirmed()) return 0;
    const AlbumLinkOptions options = ReadLinkOptions();
    CAlbumPageStore* pages = doc.GetPageStore();
    ShowLinkProgress(1);
    StepLinkProgress();
    QString picture;
    pages->GetPictureFile(frame, 1, picture);
    if (options.inPhoto && picture.isEmpty()) {
        CloseLinkProgress();
        return 0;
    }
    if (!options.leaveData) ClearFrameTextFiles(doc, frame);
    QList<CFramePictureEntry> entries;
    if (LoadFrameRowLinks(doc, frame) && pages->GetPictureEntries(frame, entries)) {
        QString photo;
        pages->GetXmlIdText(frame, photo);
        const int repeat = FrameRepeatCount(doc, frame);
        const QList<FrameRowLink> runs = m_rowLinks;
        for (int r = 0; r < runs.size();) {
            const int box = runs[r].textBox;
            LoadTextItem(pages->GetTextFilePath(frame, box).text());
            for (; r < runs.size() && runs[r].textBox == box; ++r) {
                const FrameRowLink& run = runs[r];
                const QString title = options.withTitle ? FindItemTitle(run.link, repeat) : QString();
                WriteLinkedRows(SingleLinkValue(run.link, photo, run.lastRow - run.firstRow + 1), run, title, options.sekoKanri, true);
            }
            StoreEditorRows(doc, frame, box);
        }
    }
    CloseLinkProgress();
    return 1;
}

void CWorkPhotoStore::PasteShootingDate(CVidavuDoc& doc, qint32 frame, const QString& pictureFile, int datePaste, int xmlCopy)
{
    CAlbumPageStore* pages = doc.GetPageStore();
    QString photo;
    pages->GetXmlIdText(frame, photo);
    if (!LoadFrameRowLinks(doc, frame)) return;
    if (!datePaste && !xmlCopy) return;
    const QFileInfo file(pictureFile);
    if (!file.isFile()) return;
    QString date;
    const int source = doc.GetImportDateSource();
    if (source == 1) {
        QDate shot;
        if (!CPhotoRegistrar::ReadExifShootingDate(pictureFile, &shot)) shot = file.lastModified().date();
        if (!shot.isValid()) return;
        date = QStringLiteral("%1/%2/%3").arg(rz::argText(shot.year()), rz::argText(shot.month()), rz::argText(shot.day()));
    } else if (source == 0) {
        const QDate changed = file.lastModified().toLocalTime().date();
        if (!changed.isValid()) return;
        date = changed.toString(QStringLiteral("yyyy/MM/dd"));
    }
    const int run = FindRowLink(kDateLink);
    if (datePaste && run >= 0) {
        const FrameRowLink link = m_rowLinks.at(run);
        LoadTextItem(pages->GetTextFilePath(frame, link.textBox).text());
        WriteLinkedRows(date, link, QString(), 0, true);
        StoreEditorRows(doc, frame, link.textBox);
    }
    if (xmlCopy) m_values.SetItemValueFromText(kDateLink, date, photo, 1, 0);
}

int CWorkPhotoStore::RegisterAlbumPictures(CVidavuDoc& doc)
{
    if (doc.GetAlbumFolder().isEmpty()) return 1;
    CAlbumPageStore* pages = doc.GetPageStore();
    for (int i = 0, n = pages->GetItemCount(); i < n; ++i) {
        const qint32 frame = pages->GetItem(i);
        QList<CFramePictureEntry> entries;
        if (!pages->GetPictureEntries(frame, entries)) continue;
        // As many pictures as the layout has places, and never past the frame's records.
        const int count = qMin(int(entries.size()), pages->GetItemPictureCount(frame));
        QString first;
        for (int k = 0; k < count; ++k) {
            CFramePictureEntry& e = entries[k];
            const QString before = e.xmlId;
            e.xmlId.clear();
            if (k == 0) {
                const QString id = CreatePhotoRow(e.fileName);
                if (id.toInt() > 0) first = id;
            } else if (!first.isEmpty() && AddReferenceFigure(first, e.fileName) > 0) {
                e.xmlId = first;
            }
            if (k == 0) e.xmlId = first;
            if (e.xmlId.isEmpty()) return 0;
            pages->SetXmlLink(frame, k + 1, e.xmlId, before.trimmed().isEmpty() ? 1 : 0);
        }
    }
    return 1;
}

// ---- Pictures placed into frames ----

int CWorkPhotoStore::RegisterSlotPicture(CVidavuDoc& doc, const QString& stored, const QString& linkText, int slot,
                                         const QString& source, const QString& givenName, int sourceKnown, QStringList* importedNames)
{
    RegistrarSettings settings;
    settings.albumFolder = doc.GetAlbumFolder();
    settings.fileStore = doc.GetPhotoFileStore();
    settings.japaneseNameSuppression = doc.GetJapaneseNameSuppression();
    settings.dateSource = doc.GetImportDateSource();
    CPhotoRegistrar registrar(this, settings);
    registrar.SetSmallMaxPixels(160000);
    registrar.SetSmallMaxSide(400);
    // The caller copies the source onto the item path after the placement; the small image is
    // made now, so it is made from the source's bytes (not from a missing file or the old one).
    const QFileInfo from(source);
    if (!stored.isEmpty() && from.isFile() && from.canonicalFilePath() != QFileInfo(stored).canonicalFilePath() &&
        !registrar.CopyPhotoFile(source, stored))
        return 0;
    const qsizetype unreadableBefore = registrar.UnreadablePictures().size();
    const qsizetype roomBefore = registrar.AwaitingRoomPictures().size();
    const bool ok = registrar.RegisterFigureFile(source, stored, linkText, slot, sourceKnown != 0, givenName);
    if (importedNames) registrar.CopyImportedList(*importedNames);
    // A picture the import would name (cut short, damaged, no picture) is named here too, by the
    // name it came with: it stays in the frame with the icon, as an imported one stays.
    if (registrar.UnreadablePictures().size() > unreadableBefore && !source.isEmpty()) {
        const QString line = registrar.UnreadablePictures().last();
        const QString storedName = QFileInfo(stored).fileName() + QStringLiteral(": ");
        const QString why = line.startsWith(storedName) ? line.mid(storedName.size()) : line;
        MessageBoxEx(QStringLiteral("画像として読み込めなかった為、アイコンを縮小画像としたファイルがあります。\n") + from.fileName() + QStringLiteral(": ") + why,
                     MB_OK | MB_ICONINFORMATION);
    }
    if (registrar.AwaitingRoomPictures().size() > roomBefore && !source.isEmpty())
        MessageBoxEx(CPhotoRegistrar::AwaitingRoomText() + QLatin1Char('\n') + from.fileName(), MB_OK | MB_ICONINFORMATION);
    return ok ? 1 : 0;
}
