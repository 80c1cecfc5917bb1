/*
 * Edits the header and footer lines of a page layout held in the document's layout cache:
 * position, content, free text, font and colour. load() fills the controls from the layout of the
 * current page, and applyEnabling() keeps the text field in step with the content list. Font and
 * colour go to the cache as soon as their chooser is confirmed, while the other values wait for
 * accept(), which asks first and then calls save() for the header and the footer.
 */
#include "headerfooterdlg.h"

#include "messagebox.h"
#include "vidavudoc.h"

#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kUserEntry = QStringLiteral("ユーザー指定");
const QStringList kPositions = {QStringLiteral("左端"), QStringLiteral("中央"), QStringLiteral("右端")};
// These captions are also the stored keywords: load() looks the stored keyword up among them and
// save() writes the selected caption back. Changing one would leave layouts already stored with it
// without a matching entry.
const QStringList kContents = {QStringLiteral("（なし）"), QStringLiteral("n/m"), QStringLiteral("n"), QStringLiteral("日付"),
                               QStringLiteral("会社名"), QStringLiteral("工事名"), kUserEntry};

// Removes plain spaces at the end only; leading and full-width spaces stay.
QString trimmedEnd(const QString& s)
{
    int n = s.size();
    while (n > 0 && s.at(n - 1) == u' ') --n;
    return s.left(n);
}

// The list's exact-match search, which ignores letter case.
int findEntry(const QComboBox* list, const QString& text) { return list->findText(text, Qt::MatchFixedString); }

// 50 bytes of the program's code page: a double-byte character counts two.
int byteLength(const QString& s)
{
    int n = 0;
    // ASCII and half-width katakana (U+FF61 to U+FF9F) count one, all else two: "工事A" is 2 + 2 + 1
    // = 5, and 25 kanji fill the 50 bytes.
    for (const QChar c : s) n += c.unicode() < 0x80 || (c.unicode() >= 0xFF61 && c.unicode() <= 0xFF9F) ? 1 : 2;
    return n;
}
}  // namespace

// The list runs left, centre, right as 0, 1, 2, while the font stores 0, 6, 2. An alignment other
// than 6 or 2 shows as left, and an index without a selection (-1) becomes 0.
int HeaderFooterAlignToIndex(qint32 alignment) { return alignment == 6 ? 1 : alignment == 2 ? 2 : 0; }
qint32 HeaderFooterIndexToAlign(int index) { return index == 1 ? 6 : index == 2 ? 2 : 0; }

CHeaderFooterDlg::CHeaderFooterDlg(CVidavuDoc* doc, std::function<int()> currentPage, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_currentPage(std::move(currentPage))
{
    setWindowTitle(QStringLiteral("ヘッダー/フッター設定"));
    auto* top = new QVBoxLayout(this);
    // Builds one group, header or footer, and stores its controls in the matching members. Only
    // the header's group and labels are kept, because load() may have to disable them.
    const auto part = [this, top](bool footer) {
        auto* group = new QGroupBox(footer ? QStringLiteral("フッター設定") : QStringLiteral("ヘッダー設定"), this);
        auto* g = new QGridLayout(group);
        QLabel* labels[3] = {new QLabel(QStringLiteral("表示位置"), group), new QLabel(QStringLiteral("表示内容"), group),
                             new QLabel(QStringLiteral("入力文字"), group)};
        auto* pos = new QComboBox(group);
        pos->addItems(kPositions);
        pos->setCurrentIndex(-1);
        auto* content = new QComboBox(group);
        content->addItems(kContents);
        content->setCurrentIndex(-1);
        auto* text = new QLineEdit(group);
        auto* font = new QPushButton(QStringLiteral("フォント"), group);
        auto* colour = new QPushButton(QStringLiteral("色"), group);
        g->addWidget(labels[0], 0, 0);
        g->addWidget(pos, 0, 1);
        g->addWidget(font, 0, 2);
        g->addWidget(colour, 0, 3);
        g->addWidget(labels[1], 1, 0);
        g->addWidget(content, 1, 1, 1, 3);
        g->addWidget(labels[2], 2, 0);
        g->addWidget(text, 2, 1, 1, 3);
        top->addWidget(group);
        // textEdited fires for the user's input only, so the setText() below does not call this
        // handler again. Characters are dropped whole from the end: 49 bytes plus a kanji make 51
        // and are cut back to 49.
        connect(text, &QLineEdit::textEdited, text, [text](const QString& s) {
            QString cut = s;
            while (byteLength(cut) > 50) cut.chop(1);
            if (cut != s) text->setText(cut);
        });
        // Connected after the list is filled and reset to -1; those changes would otherwise call
        // applyEnabling() before the members it works on are set.
        connect(content, &QComboBox::currentIndexChanged, this, [this, footer] { applyEnabling(footer); });
        connect(font, &QPushButton::clicked, this, [this, footer] { editFont(footer, false); });
        connect(colour, &QPushButton::clicked, this, [this, footer] { editFont(footer, true); });
        if (footer) {
            m_footerPos = pos, m_footerContent = content, m_footerText = text, m_footerFont = font, m_footerColour = colour;
        } else {
            m_headerGroup = group;
            m_headerPos = pos, m_headerContent = content, m_headerText = text, m_headerFont = font, m_headerColour = colour;
            m_headerLabels = {labels[0], labels[1], labels[2]};
        }
    };
    part(false);
    part(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    top->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CHeaderFooterDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Both choosers return false when cancelled and leave the font record unchanged, which
    // editFont() relies on to skip the write.
    chooseFont = [this](TFontInfo& f) {
        QFont font(f.name);
        // QFont accepts only point sizes above 0, so a stored 0 is raised to 1.
        font.setPointSize(qMax(1, int(f.size)));
        font.setBold(f.bold != 0);
        font.setItalic(f.italic != 0);
        bool ok = false;
        const QFont chosen = QFontDialog::getFont(&ok, font, this);
        if (!ok) return false;
        f.name = chosen.family();
        // Only the exact weight Bold counts as bold; semi-bold or black is stored as 0.
        f.bold = chosen.weight() == QFont::Bold ? 1 : 0;
        f.italic = chosen.italic() ? 1 : 0;
        // Whole points, rounded down (10.5 becomes 10).
        f.size = qint16(int(chosen.pointSizeF() * 10) / 10);
        return true;
    };
    chooseColour = [this](TFontInfo& f) {
        // Red is in the lowest byte, then green, then blue: red 255, green 128, blue 0 is
        // 0x0080FF.
        const QColor start(f.colour & 0xFF, (f.colour >> 8) & 0xFF, (f.colour >> 16) & 0xFF);
        const QColor c = QColorDialog::getColor(start, this);
        if (!c.isValid()) return false;
        f.colour = c.red() | (c.green() << 8) | (c.blue() << 16);
        return true;
    };
    // Comes last, since it needs the controls of both parts.
    load();
}

// Asked anew at each use instead of being kept, so loading, font editing and saving each take the
// page m_currentPage reports at that moment. Without that function page 1 is used, without a
// document code 0.
qint32 CHeaderFooterDlg::layout() const
{
    return m_doc ? m_doc->GetPageIndex()->GetPageLayout(m_currentPage ? m_currentPage() : 1) : 0;
}

void CHeaderFooterDlg::load()
{
    CLayoutCache* cache = m_doc ? m_doc->GetLayoutCache() : nullptr;
    if (!cache) return;
    const qint32 code = layout();
    QString text, keyword;
    cache->GetHeaderText(code, text, keyword);
    keyword = trimmedEnd(keyword);
    TFontInfo font;
    // A header has three cases: a keyword makes it editable, a header name without a keyword is
    // shown locked, and with neither the lists stay without a selection.
    if (!keyword.isEmpty()) {
        cache->GetHeaderFont(code, font);
        m_headerPos->setCurrentIndex(HeaderFooterAlignToIndex(font.alignment));
        m_headerContent->setCurrentIndex(findEntry(m_headerContent, keyword));
        // Called explicitly because setting an index the list already has sends no signal. It must
        // precede setText(), as it clears the field for any content but the user entry.
        applyEnabling(false);
        if (m_headerContent->currentText() == kUserEntry) m_headerText->setText(text);
    } else {
        QString headerName;
        cache->GetHeaderName(code, headerName);
        if (!headerName.isEmpty()) {
            // The header line is taken by a page header from the library: shown, not edited.
            cache->GetHeaderFont(code, font);
            m_headerPos->setCurrentIndex(HeaderFooterAlignToIndex(font.alignment));
            m_headerPos->setEnabled(false);
            // The name becomes an extra entry just to be displayed. It cannot be stored as a
            // keyword, because save() returns early for a header whose stored keyword is empty.
            m_headerContent->addItem(headerName);
            m_headerContent->setCurrentIndex(m_headerContent->count() - 1);
            for (QWidget* w : {static_cast<QWidget*>(m_headerContent), static_cast<QWidget*>(m_headerGroup),
                               static_cast<QWidget*>(m_headerFont), static_cast<QWidget*>(m_headerColour)})
                w->setEnabled(false);
            for (QLabel* l : m_headerLabels) l->setEnabled(false);
        }
        applyEnabling(false);
    }
    // Both strings still hold the header's values and are reused for the footer.
    text.clear();
    keyword.clear();
    cache->GetFooterText(code, text, keyword);
    // The drawing trims the footer keyword too: a stored "n/m " is the entry "n/m".
    keyword = trimmedEnd(keyword);
    TFontInfo footerFont;
    cache->GetFooterFont(code, footerFont);
    m_footerPos->setCurrentIndex(HeaderFooterAlignToIndex(footerFont.alignment));
    // An empty or unknown keyword gives -1, so no content is selected.
    m_footerContent->setCurrentIndex(findEntry(m_footerContent, keyword));
    applyEnabling(true);
    if (m_footerContent->currentText() == kUserEntry) m_footerText->setText(text);
}

void CHeaderFooterDlg::applyEnabling(bool footer)
{
    QComboBox* content = contentList(footer);
    QLineEdit* text = userText(footer);
    // Leaving the user entry discards the typed text, and returning to it starts with an empty
    // field. As a result save() writes an empty text for any other content.
    const bool user = content->currentText() == kUserEntry && content->currentIndex() >= 0;
    if (!user) text->clear();
    text->setEnabled(user);
}

void CHeaderFooterDlg::editFont(bool footer, bool colour)
{
    CLayoutCache* cache = m_doc ? m_doc->GetLayoutCache() : nullptr;
    if (!cache) return;
    const qint32 code = layout();
    TFontInfo font;
    // The whole record is read, changed by one chooser and written back, so picking a colour keeps
    // the name, size and alignment. A failed read or a cancelled chooser ends before the write.
    if (!(footer ? cache->GetFooterFont(code, font) : cache->GetHeaderFont(code, font))) return;
    if (!(colour ? chooseColour(font) : chooseFont(font))) return;
    if (footer) cache->SetFooterFont(code, font);
    else cache->SetHeaderFont(code, font);
}

// Needs a document with a layout cache; accept() checks both before calling.
void CHeaderFooterDlg::save(bool footer)
{
    CLayoutCache* cache = m_doc->GetLayoutCache();
    const qint32 code = layout();
    QString text, keyword;
    if (footer) cache->GetFooterText(code, text, keyword);
    else cache->GetHeaderText(code, text, keyword);
    keyword = trimmedEnd(keyword);
    // A header line without a keyword is a page header's or absent: it is not saved.
    if (!footer && keyword.isEmpty()) return;
    const int position = positionList(footer)->currentIndex();
    // The cache's alignment setters take the list index, whereas the font record below takes the
    // converted number: centre is 1 here and 6 there.
    if (position >= 0 && position <= 2) {
        if (footer) cache->SetFooterAlignment(code, position);
        else cache->SetHeaderAlignment(code, position);
    }
    TFontInfo font;
    // Read afresh so that a font or colour set through editFont() survives; only the alignment is
    // replaced.
    if (footer ? cache->GetFooterFont(code, font) : cache->GetHeaderFont(code, font)) {
        font.alignment = HeaderFooterIndexToAlign(position);
        if (footer) cache->SetFooterFont(code, font);
        else cache->SetHeaderFont(code, font);
    }
    QComboBox* content = contentList(footer);
    // Without a selected entry the header keeps its stored keyword, for example one the list does
    // not know, while the footer's becomes empty.
    const QString newKeyword = content->currentIndex() >= 0 ? content->currentText() : footer ? QString() : keyword;
    if (footer) cache->SetFooterText(code, userText(true)->text(), newKeyword);
    else cache->SetHeaderText(code, userText(false)->text(), newKeyword);
}

void CHeaderFooterDlg::accept()
{
    // Only Yes saves. No and Cancel also close the dialog as accepted, leaving position, content
    // and text unwritten.
    if (MessageBoxEx(QStringLiteral("レイアウトのデータを登録しますか？"), MB_YESNOCANCEL | MB_ICONQUESTION, {}, this) == IDYES &&
        m_doc && m_doc->GetLayoutCache()) {
        save(false);
        save(true);
    }
    QDialog::accept();
}

#include "moc_headerfooterdlg.cpp"
