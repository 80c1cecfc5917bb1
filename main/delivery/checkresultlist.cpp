/*
 * Stores check findings as quoted text records in temporary files and reads them back one at a
 * time. Adding formats a row, appends it to the current slot's file and moves on to a new slot
 * once that one is full. Reading turns a row number into a slot and a position inside it, then
 * makes the parsed row and its raw record current. Saving and replacing walk the list with
 * MoveFirst and MoveNext, so they change the current row. Rows have to be added before the first
 * read, because both sides use the same file positions and slot index.
 */
#include "checkresultlist.h"

#include "cp932.h"

#include <QDir>
#include <QStringDecoder>
#include <QSaveFile>
#include <QTemporaryFile>

namespace {

// An inner quote is stored doubled and so adds two, which leaves the count odd exactly while a
// quoted text is open. The piece "a with its line feed has one quote and goes on; once b","c"
// follows, the count is 4 and the record is complete.
bool quotesBalanced(const QByteArray& bytes)
{
    return bytes.count('"') % 2 == 0;
}

// The stored record carries the photo's file too; the saved list has the six texts peers read.
constexpr int kFields = 7;
constexpr int kSavedFields = 6;

}  // namespace

CCheckResultList::CCheckResultList()
{
    // Slot 0 exists from the start, so AppendLine can index m_slots without a check. If its file
    // cannot be opened here, AppendLine tries again.
    m_slots.resize(1);
    m_slots[0].file = OpenTempFile();
}

CCheckResultList::~CCheckResultList() = default;  // QTemporaryFile removes its file

std::unique_ptr<QTemporaryFile> CCheckResultList::OpenTempFile()
{
    // QTemporaryFile replaces the six X with characters that make the name unique.
    auto file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("dcrXXXXXX")));
    file->setAutoRemove(true);
    if (!file->open()) return nullptr;
    return file;
}

// Doubles inner quotes and nothing more, so 5" becomes 5""; formatFields adds the enclosing pair.
QString CCheckResultList::QuoteField(const QString& text)
{
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return quoted;
}

QByteArray CCheckResultList::FormatLine(const CheckResultRow& row) { return formatFields(row, kFields); }

QByteArray CCheckResultList::formatFields(const CheckResultRow& row, int count)
{
    // ParseLine lists its targets in this same order, and the two must change together. A smaller
    // count takes the leading entries, so PhotoFile has to stay last to be left out of a saved
    // list.
    const QString fields[] = {row.Severity, row.Place, row.PhotoTitle, row.Item, row.Content, row.PhotoId, row.PhotoFile};
    QString line = QStringLiteral("\"");
    for (int i = 0; i < qMin(count, kFields); ++i) {
        // The separator closes one text and opens the next: a, b and c become "a","b","c" and a
        // line feed.
        if (i) line += QStringLiteral("\",\"");
        line += QuoteField(fields[i]);
    }
    line += QStringLiteral("\"\n");
    return line.toUtf8();
}

bool CCheckResultList::ParseLine(const QByteArray& line, CheckResultRow* row)
{
    QString* fields[] = {&row->Severity, &row->Place, &row->PhotoTitle, &row->Item, &row->Content, &row->PhotoId, &row->PhotoFile};
    // Stored records are UTF-8; a line of a saved code page 932 file reads as well.
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(line);
    // The decoder converts when its result is assigned to the QString, so hasError can be asked
    // only after that.
    if (utf8.hasError()) text = cp932::decode(line);
    const int n = int(text.size());
    int pos = 0;
    for (int f = 0; f < kFields; ++f) {
        QString value;
        if (pos < n && text[pos] == QLatin1Char('"')) {
            ++pos;
            for (;;) {
                if (pos >= n) return false;  // no closing quote
                if (text[pos] == QLatin1Char('"')) {
                    // Two quotes in a row stand for one in the text and do not close the field:
                    // "a""b" gives a"b.
                    if (pos + 1 < n && text[pos + 1] == QLatin1Char('"')) {
                        value += QLatin1Char('"');
                        pos += 2;
                        continue;
                    }
                    ++pos;
                    break;
                }
                value += text[pos++];
            }
            if (pos < n && text[pos] != QLatin1Char(',') && text[pos] != QLatin1Char('\n') && text[pos] != QLatin1Char('\r'))
                return false;
        } else {
            const int start = pos;
            while (pos < n && text[pos] != QLatin1Char(',') && text[pos] != QLatin1Char('\n') && text[pos] != QLatin1Char('\r'))
                ++pos;
            value = text.mid(start, pos - start);
        }
        *fields[f] = value;
        // Without a comma the position jumps to the end, where each further pass takes the
        // unquoted branch and yields an empty text. A line of six fields therefore leaves
        // PhotoFile empty.
        if (pos < n && text[pos] == QLatin1Char(','))
            ++pos;
        else
            pos = n;  // the line has ended: later fields are empty
    }
    return true;
}

QByteArray CCheckResultList::ReadRecord(QFile* file)
{
    QByteArray record;
    while (!file->atEnd()) {
        const QByteArray piece = file->readLine();
        // An empty piece before the end means that reading failed; without this exit the loop
        // could go on forever.
        if (piece.isEmpty()) break;
        record += piece;
        // A line feed inside a quoted text does not end the record.
        if (record.endsWith('\n') && quotesBalanced(record)) break;
    }
    return record;
}

int CCheckResultList::AppendLine(const QByteArray& line)
{
    Slot& slot = m_slots[size_t(m_currentSlot)];
    if (!slot.file) slot.file = OpenTempFile();
    // Reading moves the shared position; a row always goes to the end.
    if (!slot.file) return -1;
    // The seek is skipped while rows simply follow one another; it is needed only when something
    // has moved the position away from the end.
    if ((slot.file->pos() != slot.end && !slot.file->seek(slot.end)) || slot.file->write(line) != line.size()) {
        slot.end = slot.file->size();  // what a failed write left
        return -1;
    }
    slot.end += line.size();
    // A slot is left only when it holds exactly kRowsPerFile rows. MoveNext and MoveTo find a
    // row's slot by division and depend on this.
    if (++slot.rows >= kRowsPerFile) {
        ++m_currentSlot;
        // Doubling leaves slots without a file until they are reached. The resize can also move
        // the slots in memory, so the reference slot must not be used after it.
        if (size_t(m_currentSlot) >= m_slots.size()) m_slots.resize(m_slots.size() * 2);
        m_slots[size_t(m_currentSlot)].file = OpenTempFile();
    }
    return ++m_rowCount;
}

int CCheckResultList::AddRow(CheckResultRow row)
{
    return AppendLine(FormatLine(row));
}

// Reads the record that lies skip records behind the file's position, or behind its start with
// rewind. The current row is replaced only once a record has been read, so a failed move keeps the
// previous texts.
bool CCheckResultList::ReadRow(int slotIndex, bool rewind, int skip)
{
    if (slotIndex < 0 || size_t(slotIndex) >= m_slots.size()) return false;
    QTemporaryFile* file = m_slots[size_t(slotIndex)].file.get();
    if (!file) return false;
    if (rewind && !file->seek(0)) return false;
    for (int i = 0; i < skip; ++i)
        if (ReadRecord(file).isEmpty()) return false;
    const QByteArray record = ReadRecord(file);
    if (record.isEmpty()) return false;
    CheckResultRow row;
    ParseLine(record, &row);
    // AppendLine writes to this same slot index, which is why appending has to be finished before
    // reading starts.
    m_currentSlot = slotIndex;
    m_current = row;
    m_line = record;
    return true;
}

int CCheckResultList::MoveFirst()
{
    if (m_rowCount <= 0 || !ReadRow(0, true, 0)) return -1;
    return m_currentRow = 1;
}

int CCheckResultList::MoveNext()
{
    if (m_currentRow <= 0 || m_currentRow >= m_rowCount) return -1;
    // No rewind happens inside a file: the position already stands behind the current record. From
    // row 9999 the next one is read on in slot 0; from row 10000 it is slot 1, read from its
    // start.
    const int slot = m_currentRow / kRowsPerFile;  // the slot of row m_currentRow + 1
    const bool newFile = m_currentRow % kRowsPerFile == 0;
    if (!ReadRow(slot, newFile, 0)) return -1;
    return ++m_currentRow;
}

int CCheckResultList::MoveTo(int n)
{
    if (n <= 0 || n > m_rowCount) return -1;
    // Row 25000 gives slot 2 and 4999 records to skip. The skipped records are read one by one, so
    // a run of rows is better read with MoveNext.
    const int slot = (n - 1) / kRowsPerFile;
    const int k = (n - 1) % kRowsPerFile;
    if (!ReadRow(slot, true, k)) return -1;
    return m_currentRow = n;
}

namespace {
int copyOut(const QString& from, QString* to)
{
    if (to) *to = from;
    return 1;
}
}  // namespace

// The getters give empty texts until a move has succeeded.
int CCheckResultList::GetSeverity(QString* text) const { return copyOut(m_current.Severity, text); }
int CCheckResultList::GetPlace(QString* text) const { return copyOut(m_current.Place, text); }
int CCheckResultList::GetPhotoTitle(QString* text) const { return copyOut(m_current.PhotoTitle, text); }
int CCheckResultList::GetItem(QString* text) const { return copyOut(m_current.Item, text); }
int CCheckResultList::GetContent(QString* text) const { return copyOut(m_current.Content, text); }
int CCheckResultList::GetPhotoId(QString* text) const { return copyOut(m_current.PhotoId, text); }

int CCheckResultList::SaveAs(const QString& path)
{
    // Code page 932 as the users' tools expect, unless a row holds a character it lacks: then the
    // file is UTF-8 (with its mark), so that no text turns into "?".
    bool cp932Fits = true;
    // A first pass over the rows settles the encoding, since it must be known before the first
    // byte is written. It tests the same converted text that the second pass encodes.
    for (int r = 1; r <= m_rowCount && cp932Fits; ++r) {
        if ((r == 1 ? MoveFirst() : MoveNext()) < 0) break;
        cp932Fits = !cp932::hasNonCp932(cp932::toCp932Forms(QString::fromUtf8(formatFields(m_current, kSavedFields))));
    }
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return -2;
    if (!cp932Fits && out.write("\xEF\xBB\xBF") != 3) return -2;
    int written = 0;
    for (int r = 1; r <= m_rowCount; ++r) {
        if ((r == 1 ? MoveFirst() : MoveNext()) < 0) break;
        const QByteArray saved = formatFields(m_current, kSavedFields);
        QByteArray line = cp932Fits ? cp932::encode(cp932::toCp932Forms(QString::fromUtf8(saved))) : saved;
        // This also changes line feeds inside texts. Working on bytes is possible because 0x0A is
        // not part of a multibyte character in either encoding.
        line.replace("\n", "\r\n");
        if (out.write(line) != line.size()) return -2;
        ++written;
    }
    // Checked before commit: without a commit QSaveFile drops what was written, and a file already
    // at the path stays as it was.
    if (written == 0 || written != m_rowCount) return -1;
    if (!out.commit()) return -2;
    return written;
}

QStringList CCheckResultList::TempFilePaths() const
{
    QStringList paths;
    for (const Slot& s : m_slots)
        if (s.file) paths << s.file->fileName();
    return paths;
}

int CCheckResultList::CopyRowsTo(QFile* file, CCheckResultList& other)
{
    if (other.GetCount() <= 0) return 0;
    int written = 0;
    for (int r = 1; r <= other.GetCount(); ++r) {
        if ((r == 1 ? other.MoveFirst() : other.MoveNext()) < 0) return -1;
        // The stored bytes are copied as they are, without parsing and quoting them again.
        if (file->write(other.m_line) != other.m_line.size()) return -1;
        ++written;
    }
    return written;
}

// Copies the list into a work file, putting other's rows in place of the first match and dropping
// the later matches. With ids 5, 7, 7, 9, key 7 and three new rows, the result has five rows; with
// other empty, only 5 and 9 remain. An empty key matches the rows without a photo id. other must
// be a different list, as copying moves its current row.
int CCheckResultList::ReplaceRows(const QString& key, CCheckResultList& other)
{
    if (MoveFirst() < 0) return 0;
    std::unique_ptr<QTemporaryFile> work = OpenTempFile();
    if (!work) return 0;
    bool inserted = false;
    for (int r = 1;; ++r) {
        if (m_current.PhotoId == key) {
            if (!inserted) {
                if (CopyRowsTo(work.get(), other) < 0) return 0;
                inserted = true;
            }
        } else if (work->write(m_line) != m_line.size()) {
            return -1;
        }
        // Tested before MoveNext, whose -1 on the last row would otherwise count as a read
        // failure.
        if (r == m_rowCount) break;
        if (MoveNext() < 0) return inserted ? 0 : -1;
    }
    if (!inserted) return 1;  // nothing matched: the rows stay as they are
    return Rebuild(work.get()) ? 1 : 0;
}

bool CCheckResultList::Rebuild(QFile* work)
{
    if (!work->flush() || !work->seek(0)) return false;
    // The rows go into fresh files first, so that a failure leaves the list as it was.
    CCheckResultList fresh;
    for (;;) {
        const QByteArray record = ReadRecord(work);
        if (record.isEmpty()) break;
        if (fresh.AppendLine(record) < 0) return false;
    }
    // An empty record can also come from a read error; only at the end of the file are the rows
    // complete.
    if (!work->atEnd()) return false;
    // The old files pass to fresh and are removed with it on return.
    m_slots.swap(fresh.m_slots);
    m_rowCount = fresh.m_rowCount;
    m_currentSlot = fresh.m_currentSlot;
    // No row is current now: MoveNext gives -1 until MoveFirst or MoveTo has run.
    m_currentRow = 0;
    return true;
}
