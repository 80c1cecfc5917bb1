/*
 * Lets the user edit the caption rows of one photo as rich text, with three line ticks per row.
 * SetPhotoId notes the photo, LoadRows builds the row list from the album, and ShowCurrentRow
 * brings one row's file into the editor. Leaving the editor, the row, the photo or the pane leads
 * to SaveCurrentRow, which writes the text file first and then the flags, lines and database
 * records. A text whose file cannot be written waits in the document, keyed by its path. m_row
 * counts from 0, while the album, the undo entries and the file lookup count rows from 1.
 */
#include "phototextpane.h"
#include "argtext.h"

#include "keyvaluetext.h"
#include "appcontext.h"
#include "fontsubstitution.h"
#include "linesettingdlg.h"
#include "makercontrols.h"
#include "messagebox.h"
#include "photopicturestrings.h"
#include "registry.h"
#include "rtftext.h"
#include "folderdatabase.h"
#include "photodatabase.h"
#include "stringtable.h"
#include "textedit.h"
#include "vidavudoc.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextEdit>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("Vidavu");
const QString kDefaultFace = QStringLiteral("ＭＳ ゴシック");

QString profile(const QString& key, const QString& def) { return GetProfileSetting(AppProfileName(), kSection, key, def); }
void saveProfile(const QString& key, const QString& value) { SaveProfileSetting(AppProfileName(), kSection, key, value); }

QString rowCaption(int n) { return QStringLiteral("%1 %2").arg(rz::argText(QStringLiteral("説明文")), rz::argText(n)); }

// COLORREF is 0x00BBGGRR.
QColor fromColorRef(long v) { return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF)); }
// The inverse of fromColorRef: pure red gives 255, pure blue gives 255 << 16 = 16711680. Alpha is
// not carried, so a colour read back from the profile is opaque.
long toColorRef(const QColor& c) { return long(c.red()) | (long(c.green()) << 8) | (long(c.blue()) << 16); }

}  // namespace

// Builds the controls, connects them, and only then shows the stored font defaults. No row is
// loaded here: the editor stays without a photo until SetPhotoId and LoadRows have run.
CPhotoTextPane::CPhotoTextPane(CPhotoDetailDlg* screen, QWidget* parent) : QWidget(parent), m_screen(screen)
{
    RegisterPhotoPictureStrings();
    auto button = [this](const char* text, const char* tip) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        // Keeps Enter in a surrounding dialog from pressing one of these small buttons.
        b->setAutoDefault(false);
        b->setFixedSize(28, 24);
        if (tip) b->setToolTip(QString::fromUtf8(tip));
        return b;
    };
    auto check = [this](const char* text, const char* tip) {
        auto* c = new QCheckBox(QString::fromUtf8(text), this);
        if (tip) c->setToolTip(QString::fromUtf8(tip));
        return c;
    };
    m_linkButton = new QPushButton(QStringLiteral("連携"), this);
    m_linkButton->setToolTip(QStringLiteral("写真情報連携"));
    m_linkButton->setFixedSize(40, 40);
    m_frameBox = check("枠線", nullptr);
    m_topBox = check("上線", nullptr);
    m_ruledBox = check("罫線", nullptr);
    m_boldBox = check("B", "太字");
    m_italicBox = check("I", "斜体");
    m_centreBox = check("中", "中央");
    m_cutButton = button("切", "切り取り");
    m_copyButton = button("写", "コピー");
    m_pasteButton = button("貼", "貼り付け");
    m_wordButton = button("辞", "用語選択");
    m_colourButton = button("色", "色");
    m_sizeCombo = new QComboBox(this);
    // The same range, 1 to 73, that ReadFontSettings clamps to. OnSelectionChanged adds a size
    // outside it when the text at the cursor has one.
    for (int s = 1; s <= 73; ++s) m_sizeCombo->addItem(QString::number(s));
    m_fontCombo = new QComboBox(this);
    // These four faces lead the list whether or not they are installed; the installed families
    // follow, leaving out those already named.
    QStringList faces = {kDefaultFace, QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("ＭＳ 明朝"), QStringLiteral("ＭＳ Ｐ明朝")};
    for (const QString& f : QFontDatabase::families())
        if (!faces.contains(f)) faces.push_back(f);
    m_fontCombo->addItems(faces);
    m_lineLabel = new QLabel(QStringLiteral("10行"), this);
    m_rowCombo = new QComboBox(this);
    auto* edit = new CTextEdit(this);
    // A paste keeps what a row's file keeps (faces, sizes, colours, bold, italic, underline,
    // alignment), never a picture or a link.
    edit->setPasteKeeper([](const QTextDocument& pasted) {
        // The round trip through RTF does the filtering: whatever Write does not put out, or Read
        // does not take in, is missing from the returned fragment.
        QTextDocument kept;
        CRtfText::Read(CRtfText::Write(pasted), &kept);
        return QTextDocumentFragment(&kept);
    });
    m_edit = edit;
    m_edit->setAcceptRichText(true);
    m_edit->setContextMenuPolicy(Qt::CustomContextMenu);
    // Needed for eventFilter to see the editor lose the focus, which is one of the moments a row
    // is saved.
    m_edit->installEventFilter(this);

    // clicked and activated come from user action alone. The setChecked and setCurrentText calls
    // that mirror the cursor's format in OnSelectionChanged therefore do not apply that format
    // again.
    connect(m_boldBox, &QCheckBox::clicked, this, &CPhotoTextPane::SetBold);
    connect(m_italicBox, &QCheckBox::clicked, this, &CPhotoTextPane::SetItalic);
    connect(m_centreBox, &QCheckBox::clicked, this, &CPhotoTextPane::SetCentred);
    connect(m_colourButton, &QPushButton::clicked, this, &CPhotoTextPane::ChooseColour);
    connect(m_linkButton, &QPushButton::clicked, this, &CPhotoTextPane::LinkPhotoInformation);
    connect(m_cutButton, &QPushButton::clicked, this, &CPhotoTextPane::Cut);
    connect(m_copyButton, &QPushButton::clicked, this, &CPhotoTextPane::Copy);
    connect(m_pasteButton, &QPushButton::clicked, this, &CPhotoTextPane::Paste);
    connect(m_wordButton, &QPushButton::clicked, this, &CPhotoTextPane::ChooseWord);
    // A click on a line tick writes nothing to the row at once. SaveCurrentRow later compares the
    // ticks with the row's flags and finds the difference.
    connect(m_ruledBox, &QCheckBox::clicked, this, &CPhotoTextPane::UpdateTopLineEnable);
    connect(m_frameBox, &QCheckBox::clicked, this, &CPhotoTextPane::UpdateTopLineEnable);
    connect(m_sizeCombo, &QComboBox::activated, this, [this](int i) { SetFontSize(m_sizeCombo->itemText(i).toInt()); });
    connect(m_fontCombo, &QComboBox::activated, this, [this](int i) { SetFontFace(m_fontCombo->itemText(i)); });
    connect(m_rowCombo, &QComboBox::activated, this, &CPhotoTextPane::OnRowChanged);
    connect(m_edit, &QTextEdit::cursorPositionChanged, this, &CPhotoTextPane::OnSelectionChanged);
    connect(m_edit, &QTextEdit::selectionChanged, this, &CPhotoTextPane::OnSelectionChanged);
    connect(m_edit, &QTextEdit::textChanged, this, &CPhotoTextPane::OnSelectionChanged);
    connect(m_edit, &QTextEdit::customContextMenuRequested, this, &CPhotoTextPane::ShowContextMenu);

    ReadFontSettings();
    m_fontCombo->setCurrentText(m_fontFace);
    m_sizeCombo->setCurrentText(QString::number(m_fontSize));
    // Nothing is selected yet. OnSelectionChanged turns cut and copy on with a selection, and
    // OnIdleUpdate sets the paste button from the clipboard.
    m_cutButton->setEnabled(false);
    m_copyButton->setEnabled(false);
    m_pasteButton->setEnabled(false);
    UpdateTopLineEnable();
    resize(420, 360);
}

CPhotoTextPane::~CPhotoTextPane() = default;

// Finds a check box by its numeric control id. An id not listed gives null, so the caller has to
// test the result.
QCheckBox* CPhotoTextPane::checkBox(int id) const
{
    switch (id) {
    case 1193: return m_frameBox;
    case 1191: return m_topBox;
    case 1192: return m_ruledBox;
    case 1197: return m_italicBox;
    case 1198: return m_centreBox;
    case 1196: return m_boldBox;
    default: return nullptr;
    }
}

QString CPhotoTextPane::AlbumFolder() const { return m_screen ? m_screen->GetAlbumFolder() : QString(); }

// Takes a row number from 1, so callers pass m_row + 1. With 3 rows, 0 and 4 both give an empty
// path, which LoadRowText shows as an empty text and SaveRowText reports as not saved.
QString CPhotoTextPane::rowFilePath(int n) const
{
    if (n < 1 || n > m_rows.size()) return {};
    return QDir(AlbumFolder()).filePath(m_rows[n - 1].file);
}

// The top is laid out from left to right and the bottom from below upwards, with the editor taking
// what remains. The link button is 40 wide and the other five 28, so x runs 4, 46, 76 and so on to
// 196; the font list then starts at 200 and the size list at 354.
void CPhotoTextPane::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    int x = 4;
    for (QWidget* w : std::initializer_list<QWidget*>{m_linkButton, m_cutButton, m_copyButton, m_pasteButton, m_wordButton, m_colourButton}) {
        w->move(x, 4);
        x += w->width() + 2;
    }
    m_fontCombo->setGeometry(x + 4, 4, 150, 24);
    m_sizeCombo->setGeometry(x + 158, 4, 50, 24);
    // The link button ends at 44 and reaches down beside this second line of controls, so the
    // check boxes begin to the right of it.
    x = 48;
    for (QCheckBox* c : {m_boldBox, m_italicBox, m_centreBox, m_ruledBox, m_topBox, m_frameBox}) {
        c->adjustSize();
        c->move(x, 34);
        x += c->width() + 6;
    }
    m_lineLabel->adjustSize();
    m_lineLabel->move(width() - m_lineLabel->width() - 4, height() - 8 - m_lineLabel->height());
    m_rowCombo->setGeometry(0, m_lineLabel->y() - 8 - 24, width(), 24);
    // In a very low pane the space between the check boxes and the row list would come out
    // negative; the editor then gets height 0.
    m_edit->setGeometry(0, 64, width(), std::max(0, m_rowCombo->y() - 8 - 64));
}

// ---------------------------------------------------------------------------------------------
// Font settings

void CPhotoTextPane::ReadFontSettings()
{
    // The colour is stored as a decimal COLORREF number. Text that is not a number converts to 0,
    // which is black.
    m_fontColour = fromColorRef(profile(QStringLiteral("FONT_色"), QStringLiteral("0")).toLong());
    // A stored text that is not a number converts to 0 and is raised to 1; 100 is lowered to 73.
    m_fontSize = std::clamp(profile(QStringLiteral("FONT_サイズ"), QStringLiteral("12")).toInt(), 1, 73);
    m_fontFace = profile(QStringLiteral("FONT_名称"), kDefaultFace);
    if (m_fontFace.isEmpty()) m_fontFace = kDefaultFace;
    // Any stored value other than FALSE, in upper or lower case, turns the style on.
    m_fontBold = profile(QStringLiteral("FONT_太字"), QStringLiteral("FALSE")).compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
    m_fontItalic = profile(QStringLiteral("FONT_斜体"), QStringLiteral("FALSE")).compare(QLatin1String("FALSE"), Qt::CaseInsensitive) != 0;
}

// Puts the font members on the editor at two levels: as the document's default font, for text
// without a format of its own, and as the format for what is typed next. The current paragraph is
// also set back to the left.
void CPhotoTextPane::ApplyDefaultFormat()
{
    QTextCharFormat f;
    const QString sub = SubstituteFontFamily(m_fontFace);
    // The wanted face stays first and its substitute second. The font list and SaveFormatAsDefault
    // read the first family, so they get the chosen name and not the substitute.
    f.setFontFamilies(sub == m_fontFace ? QStringList{m_fontFace} : QStringList{m_fontFace, sub});
    f.setFontPointSize(m_fontSize);
    f.setForeground(m_fontColour);
    f.setFontWeight(m_fontBold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(m_fontItalic);
    m_edit->document()->setDefaultFont(MakeSubstitutedFont(m_fontFace, m_fontSize));
    m_edit->setCurrentCharFormat(f);
    QTextCursor c = m_edit->textCursor();
    QTextBlockFormat b = c.blockFormat();
    b.setAlignment(Qt::AlignLeft);
    c.setBlockFormat(b);
}

// Gives an empty text the stored defaults, and otherwise just moves the cursor to the start. It
// ends with m_textState at 2, which keeps OnSelectionChanged from queueing it again until
// LoadRowText sets the state anew.
void CPhotoTextPane::ApplyDefaultFormatIfEmpty()
{
    if (m_edit->document()->isEmpty()) {
        // Read again because SaveFormatAsDefault writes to the profile without touching the
        // members.
        ReadFontSettings();
        m_edit->clear();
        ApplyDefaultFormat();
    } else {
        m_edit->moveCursor(QTextCursor::Start);
    }
    m_textState = 2;
}

// Resets the members, the two lists and the stored profile together; leaving one out would let the
// old value return at the next ReadFontSettings. Text already in the editor keeps its format.
void CPhotoTextPane::ResetFontSettings()
{
    m_fontSize = 12;
    m_fontBold = m_fontItalic = false;
    m_fontFace = kDefaultFace;
    m_fontColour = Qt::black;
    m_fontCombo->setCurrentText(m_fontFace);
    m_sizeCombo->setCurrentText(QString::number(m_fontSize));
    saveProfile(QStringLiteral("FONT_色"), QStringLiteral("0"));
    saveProfile(QStringLiteral("FONT_サイズ"), QStringLiteral("12"));
    saveProfile(QStringLiteral("FONT_名称"), kDefaultFace);
    saveProfile(QStringLiteral("FONT_太字"), QStringLiteral("FALSE"));
    saveProfile(QStringLiteral("FONT_斜体"), QStringLiteral("FALSE"));
}

// Stores the format at the cursor as the default for empty rows. A property the format does not
// carry is taken from the font members.
void CPhotoTextPane::SaveFormatAsDefault()
{
    const QTextCharFormat f = m_edit->textCursor().charFormat();
    const QStringList fams = f.fontFamilies().toStringList();
    const QString face = fams.isEmpty() ? m_fontFace : fams.first();
    // A format without a size reports 0 and falls back to m_fontSize. Sizes are stored whole, so
    // 10.5 becomes 11.
    const int size = f.fontPointSize() > 0 ? qRound(f.fontPointSize()) : m_fontSize;
    const QColor colour = f.hasProperty(QTextFormat::ForegroundBrush) ? f.foreground().color() : m_fontColour;
    saveProfile(QStringLiteral("FONT_名称"), face);
    saveProfile(QStringLiteral("FONT_サイズ"), QString::number(size));
    saveProfile(QStringLiteral("FONT_色"), QString::number(toColorRef(colour)));
    saveProfile(QStringLiteral("FONT_太字"), f.fontWeight() >= QFont::Bold ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    saveProfile(QStringLiteral("FONT_斜体"), f.fontItalic() ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

// Merging changes just the properties set in the given format. Making a selection bold thus leaves
// its mixed faces, sizes and colours as they are.
void CPhotoTextPane::MergeFormat(const QTextCharFormat& format)
{
    m_edit->mergeCurrentCharFormat(format);
}

void CPhotoTextPane::SetBold(bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    MergeFormat(f);
}

void CPhotoTextPane::SetItalic(bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    MergeFormat(f);
}

// Alignment belongs to paragraphs, so this goes through the block format and affects each
// paragraph the selection touches, not merely the selected characters.
void CPhotoTextPane::SetCentred(bool on)
{
    m_centreBox->setChecked(on);
    QTextCursor c = m_edit->textCursor();
    QTextBlockFormat b;
    b.setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
    c.mergeBlockFormat(b);
    m_edit->setTextCursor(c);
}

// A size below 1, such as the 0 that toInt gives for text that is not a number, is ignored. The
// member is kept in step as the fallback for SaveFormatAsDefault.
void CPhotoTextPane::SetFontSize(int points)
{
    if (points < 1) return;
    QTextCharFormat f;
    f.setFontPointSize(points);
    MergeFormat(f);
    m_fontSize = points;
}

void CPhotoTextPane::SetFontFace(const QString& face)
{
    if (face.isEmpty()) return;
    QTextCharFormat f;
    const QString sub = SubstituteFontFamily(face);
    // The same order as in ApplyDefaultFormat: the chosen face first, a differing substitute after
    // it.
    f.setFontFamilies(sub == face ? QStringList{face} : QStringList{face, sub});
    MergeFormat(f);
    m_fontFace = face;
}

void CPhotoTextPane::SetColour(const QColor& colour)
{
    QTextCharFormat f;
    f.setForeground(colour);
    MergeFormat(f);
}

QColor CPhotoTextPane::RunColourDialog(const QColor& initial) { return QColorDialog::getColor(initial, this); }

void CPhotoTextPane::ChooseColour()
{
    const QColor c = RunColourDialog(m_edit->textCursor().charFormat().foreground().color());
    // A cancelled colour dialog returns an invalid colour, and the text then keeps the one it has.
    if (c.isValid()) SetColour(c);
}

QString CPhotoTextPane::RunWordChoice()
{
    C_QZSvyDic dictionary(this);
    dictionary.Invoke60030005(2);
    return dictionary.GetProp68030004();
}

void CPhotoTextPane::ChooseWord()
{
    const QString word = RunWordChoice();
    // textCursor returns a copy, but inserting through it edits the editor's own document and
    // replaces any selected text. An empty word leaves the selection alone.
    if (!word.isEmpty()) m_edit->textCursor().insertText(word);
}

void CPhotoTextPane::Cut()
{
    m_edit->cut();
}

void CPhotoTextPane::Copy() { m_edit->copy(); }

void CPhotoTextPane::Paste()
{
    m_edit->paste();
    // The pasted text has taken the place of any selection, so there is nothing left to cut or
    // copy.
    m_cutButton->setEnabled(false);
    m_copyButton->setEnabled(false);
}

// The clipboard can change without the editor sending a signal, so the paste button is refreshed
// here and not in OnSelectionChanged.
void CPhotoTextPane::OnIdleUpdate()
{
    m_pasteButton->setEnabled(m_edit->canPaste());
    m_linkButton->setEnabled(m_linkEnabled != 0);
}

// The top line can be chosen only along with ruled lines or a frame. The tick is cleared as well
// as disabled, because the saving code reads isChecked and would still write 1 for a disabled but
// ticked box.
void CPhotoTextPane::UpdateTopLineEnable()
{
    if (m_ruledBox->isChecked() || m_frameBox->isChecked()) {
        m_topBox->setEnabled(true);
    } else {
        m_topBox->setChecked(false);
        m_topBox->setEnabled(false);
    }
}

// Runs on each cursor, selection and text change: it enforces the line and length limits first,
// then makes the buttons, lists and check boxes follow the cursor. The order matters because a
// limit may undo the last edit, and the controls must show what is left after that.
void CPhotoTextPane::OnSelectionChanged()
{
    if (m_checking) return;
    // The undo calls below change the text and so send the same signals again. Those nested calls
    // return at once instead of checking a half-finished state.
    m_checking = true;
    QTextDocument* doc = m_edit->document();
    const int lines = DisplayedLineCount();
    if (lines > kMaxLines) {
        const QString text = StringTable::text(IDS_TEXT_LINES_PREFIX) + QString::number(lines) + StringTable::text(IDS_TEXT_LINES_SUFFIX);
        if (MessageBoxEx(text, MB_OK, {}, this) == IDOK) m_lineWarning = 1;
        // Too many lines are taken back whatever the answer to the message; the limit on length
        // below leaves the user the choice.
        m_edit->undo();
    } else {
        m_lineWarning = 0;
    }
    bool longLine = false;
    // A block's length includes its paragraph separator, so a paragraph of 5 characters reports 6.
    // The test is met as soon as the characters reach kMaxLineLength, not one later.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.length() - 1 >= kMaxLineLength) longLine = true;
    if (!longLine) {
        m_lengthWarning = 0;
    } else if (!m_lengthWarning) {
        const QString text = StringTable::text(IDS_TEXT_CHARS_PREFIX) + QString::number(kMaxLineLength) + StringTable::text(IDS_TEXT_CHARS_SUFFIX);
        if (MessageBoxEx(text, MB_OKCANCEL, {}, this) == IDOK) m_lengthWarning = 1;
        else m_edit->undo();
    }
    const QTextCursor c = m_edit->textCursor();
    m_cutButton->setEnabled(c.hasSelection());
    m_copyButton->setEnabled(c.hasSelection());
    const QTextCharFormat f = c.charFormat();
    if (f.fontPointSize() > 0) {
        const QString size = QString::number(qRound(f.fontPointSize()));
        // A size missing from the list is added so that it can be shown. A face missing from the
        // font list is not added; the list then keeps its previous choice.
        if (m_sizeCombo->findText(size) < 0) m_sizeCombo->addItem(size);
        m_sizeCombo->setCurrentText(size);
    }
    const QStringList fams = f.fontFamilies().toStringList();
    if (!fams.isEmpty() && m_fontCombo->findText(fams.first()) >= 0) m_fontCombo->setCurrentText(fams.first());
    m_boldBox->setChecked(f.fontWeight() >= QFont::Bold);
    m_italicBox->setChecked(f.fontItalic());
    m_centreBox->setChecked(c.blockFormat().alignment() & Qt::AlignHCenter);
    if (doc->isEmpty() && m_textState == 1)
        QMetaObject::invokeMethod(this, &CPhotoTextPane::ApplyDefaultFormatIfEmpty, Qt::QueuedConnection);
    m_checking = false;
}

// Counts lines as wrapped on screen, so the result depends on the editor's width as well as on the
// text. A paragraph wrapped into 3 lines followed by an empty one gives 3 + 1 = 4.
int CPhotoTextPane::DisplayedLineCount() const
{
    QTextDocument* doc = m_edit->document();
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        layout->blockBoundingRect(b);  // lays the block out when it is not yet
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    }
    return lines;
}

void CPhotoTextPane::ShowContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    QAction* cut = menu.addAction(QStringLiteral("切り取り(&T)"), this, &CPhotoTextPane::Cut);
    QAction* copy = menu.addAction(QStringLiteral("コピー(&C)"), this, &CPhotoTextPane::Copy);
    QAction* paste = menu.addAction(QStringLiteral("貼り付け(&P)"), this, &CPhotoTextPane::Paste);
    menu.addAction(QStringLiteral("用語辞書(&D)..."), this, &CPhotoTextPane::ChooseWord);
    QAction* link = menu.addAction(QStringLiteral("写真情報連携(&K)"), this, &CPhotoTextPane::LinkPhotoInformation);
    // Taken afresh each time the menu opens, so the entries do not depend on when the buttons were
    // last refreshed.
    const bool selected = m_edit->textCursor().hasSelection();
    cut->setEnabled(selected);
    copy->setEnabled(selected);
    paste->setEnabled(m_edit->canPaste());
    link->setEnabled(m_linkEnabled != 0);
    menu.exec(m_edit->mapToGlobal(pos));
}

// Saves the row when the editor loses the focus, then passes the event on so that the editor still
// handles it.
bool CPhotoTextPane::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_edit && e->type() == QEvent::FocusOut) SaveCurrentRow();
    return QWidget::eventFilter(watched, e);
}

void CPhotoTextPane::hideEvent(QHideEvent* e)
{
    SaveCurrentRow();
    QWidget::hideEvent(e);
}

// ---------------------------------------------------------------------------------------------
// Rows

void CPhotoTextPane::SetPhotoId(quint32 photo)
{
    // Setting the same photo again acts as a save and keeps the loaded rows.
    if (photo == m_photoId) {
        SaveCurrentRow();
        return;
    }
    if (m_loaded || !m_rows.isEmpty()) {
        // Must come before m_photoId changes: the undo entry and the database records of the row
        // being left are written under the current photo id.
        SaveCurrentRow();
        m_row = 0;
    }
    m_photoId = photo;
    // The new rows are not read here. Clearing the flag lets the next LoadRows do it.
    m_loaded = false;
}

// Builds the row list and selects row 1 but does not fill the editor; ShowCurrentRow does that.
// Repeated calls for a loaded photo return at once, and photo 0 counts as no photo.
void CPhotoTextPane::LoadRows()
{
    if (m_loaded || m_photoId == 0) return;
    m_rows.clear();
    m_frame = m_album ? m_album->FindFrame(m_photoId) : 0;
    const int n = m_frame ? m_album->TextAreaCount(m_frame) : 0;
    // A photo without a frame in the album, or whose frame has no text areas, still gets one row
    // to write in.
    if (n <= 0) return SetUpUnlinkedRow();
    m_rowCombo->clear();
    for (int i = 1; i <= n; ++i) {
        m_rowCombo->addItem(rowCaption(i));
        PhotoTextRow row;
        row.lines = m_album->TextAreaLineCount(m_frame, i);
        row.file = m_album->RowFileName(m_photoId, i);
        int ul = 0, rl = 0, fl = 0;
        if (m_album->GetTextRowFlags(m_frame, i, &ul, &rl, &fl)) {
            // Only the lowest bit of the top line value is kept, so 3 is held as 1 and matches the
            // 0 or 1 read from the tick.
            row.UL = ul & 1;
            row.RL = rl;
            row.FL = fl;
        }
        m_rows.push_back(row);
    }
    m_row = 0;
    // Setting the index from code does not send activated, so OnRowChanged does not run and
    // nothing is saved or shown by this.
    m_rowCombo->setCurrentIndex(0);
    m_loaded = true;
    m_linked = true;
}

// Sets up a single empty row for a photo without text areas in the album. Its text can still be
// saved to a file, but with m_linked false the flags and lines are not written to the album.
void CPhotoTextPane::SetUpUnlinkedRow()
{
    // Keeps OnSelectionChanged from running on the emptied editor while the row list still belongs
    // to the previous state.
    m_edit->blockSignals(true);
    m_edit->clear();
    m_edit->document()->clearUndoRedoStacks();
    m_edit->document()->setModified(false);
    m_edit->blockSignals(false);
    m_lineLabel->setText(QStringLiteral("%1 行").arg(0));
    m_rows.clear();
    m_linked = false;
    m_frame = 0;
    m_textState = 0;
    m_rowCombo->clear();
    m_rowCombo->addItem(rowCaption(1));
    PhotoTextRow row;
    // Without an album the name is put together here: photo 12 gets 12_1.rtf.
    row.file = m_album ? m_album->RowFileName(m_photoId, 1) : QStringLiteral("%1_1.rtf").arg(m_photoId);
    m_rows.push_back(row);
    m_row = 0;
    m_rowCombo->setCurrentIndex(0);
    m_loaded = true;
}

void CPhotoTextPane::SetChecks(const PhotoTextRow& row)
{
    m_ruledBox->setChecked(row.RL);
    m_frameBox->setChecked(row.FL);
    m_topBox->setChecked(row.UL);
    // setChecked sends no clicked signal, so the top line box has to be brought in step by hand.
    UpdateTopLineEnable();
}

void CPhotoTextPane::ShowCurrentRow()
{
    setUpdatesEnabled(false);
    if (m_row >= 0 && m_row < m_rows.size()) {
        // Done before LoadRowText, which may replace these ticks by the ones kept with a text that
        // could not be written.
        SetChecks(m_rows[m_row]);
        m_lineLabel->setText(QStringLiteral("%1 行").arg(m_rows[m_row].lines));
    }
    LoadRowText();
    m_lineWarning = m_lengthWarning = 0;
    ApplyDefaultFormatIfEmpty();
    // Applying the default format marks the document as modified. Clearing the mark keeps a row
    // that was merely shown from being saved as an edit; a kept, unwritten text is still
    // recognised by its m_savedLength of -1.
    m_edit->document()->setModified(false);
    setUpdatesEnabled(true);
    update();
}

// Moves the selection without saving the old row or loading the new one. A number outside 1 to the
// row count is ignored.
void CPhotoTextPane::SelectRow(int n)
{
    if (n < 1 || n > m_rows.size()) return;
    m_row = n - 1;
    m_rowCombo->setCurrentIndex(m_row);
}

// Saves nothing, unlike OnRowChanged, so edits that matter must be saved before the call. A number
// out of range shows the current row again from its file.
void CPhotoTextPane::ShowRow(int n)
{
    SelectRow(n);
    ShowCurrentRow();
}

void CPhotoTextPane::OnRowChanged(int index)
{
    if (index == m_row) return;
    // Saves while m_row still names the row being left; after the assignment the editor's text
    // would go into the file of the new row.
    SaveCurrentRow();
    m_row = index;
    ShowCurrentRow();
}

// The table belongs to the document and not to the pane, so a kept text outlasts a change of row
// or photo. Without a screen or a document the result is null, which callers test.
QHash<QString, UnwrittenText>* CPhotoTextPane::UnwrittenTexts() const
{
    CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
    return doc ? &doc->UnwrittenTexts() : nullptr;
}

void CPhotoTextPane::LoadRowText()
{
    const QString path = rowFilePath(m_row + 1);
    m_edit->blockSignals(true);
    QTextDocument* doc = m_edit->document();
    const QHash<QString, UnwrittenText>* unwritten = UnwrittenTexts();
    // A kept text goes before the file, because the file still holds the state from before the
    // failed save. If the kept RTF cannot be read, the file is tried after all.
    const bool kept = unwritten && !path.isEmpty() && unwritten->contains(path) && CRtfText::Read(unwritten->value(path).rtf, doc);
    // The ticks left with it show as left.
    if (kept && unwritten->value(path).ul >= 0 && m_row >= 0 && m_row < m_rows.size()) {
        PhotoTextRow ticked = m_rows[m_row];
        ticked.UL = unwritten->value(path).ul, ticked.RL = unwritten->value(path).rl, ticked.FL = unwritten->value(path).fl;
        SetChecks(ticked);
    }
    if (!kept && (path.isEmpty() || !CRtfText::LoadFile(path, doc))) {
        // A missing or damaged row file shows empty; it is replaced only when the row is saved.
        m_edit->clear();
    }
    // Otherwise undo could step back into the text of the row shown before, and OnSelectionChanged
    // calls undo by itself.
    doc->clearUndoRedoStacks();
    m_edit->blockSignals(false);
    // A text whose file could not be written counts as changed: the row's next save writes it.
    m_savedLength = kept ? -1 : doc->toPlainText().size();
    // State 1 means a text was loaded: if the user then deletes all of it, OnSelectionChanged
    // queues the default format.
    m_textState = doc->isEmpty() ? 0 : 1;
}

// Writes just the row's text file. False stands for a missing path, a refused preparation or a
// failed write alike, and SaveRowWithoutUndo treats all three as a failed save.
bool CPhotoTextPane::SaveRowText()
{
    const QString path = rowFilePath(m_row + 1);
    if (path.isEmpty()) return false;
    // A row whose saved state cannot be kept aside is not written: 保存しない could not bring it back.
    if (m_screen && !m_screen->PreUpdateFile(path)) return false;
    return CRtfText::SaveFile(path, *m_edit->document());
}

// Copies the row's file aside and fills in an undo entry without adding it, so the caller can drop
// both if the save fails. row counts from 0 but the entry from 1: row 0 gives a text starting with
// 1=, then the copy's name and the flags. The flags come from the row and not from the ticks, so
// this has to run before WriteRowFlags.
bool CPhotoTextPane::BackupRowForUndo(int row, PhotoUndoEntry* entry, QString* copy)
{
    if (!m_screen || row < 0 || row >= m_rows.size()) return false;
    const PhotoTextRow& r = m_rows[row];
    *copy = m_screen->MakeUndoCopyName(r.file);
    // A row file that does not exist yet has no copy: undo then removes the file.
    m_screen->BackupToUndo(r.file, *copy, false);
    *entry = {kUndoRow, qint64(m_photoId), quint32(row + 1), QStringLiteral("%1=%2,%3").arg(rz::argText(row + 1), rz::argText(*copy), rz::argText(LineFlagsText(r.UL, r.RL, r.FL)))};
    return true;
}

void CPhotoTextPane::RecordRowUndo(int row)
{
    PhotoUndoEntry entry;
    QString copy;
    if (BackupRowForUndo(row, &entry, &copy)) m_screen->AddUndoEntry(entry);
}

// Copies the ticks into the row held in memory, which is what the next SaveCurrentRow compares
// with. The album gets them only when the photo has a frame there. m_row must be a valid index.
void CPhotoTextPane::WriteRowFlags()
{
    PhotoTextRow& r = m_rows[m_row];
    r.UL = m_topBox->isChecked() ? 1 : 0;
    r.RL = m_ruledBox->isChecked() ? 1 : 0;
    r.FL = m_frameBox->isChecked() ? 1 : 0;
    if (m_linked && m_album && m_frame) m_album->SetTextRowFlags(m_frame, m_row + 1, r.UL, r.RL, r.FL);
}

void CPhotoTextPane::WriteRowLines(const QStringList& paragraphs)
{
    if (!m_linked || !m_album || !m_frame) return;
    const QStringList lines = FrameLinesOf(paragraphs, m_rows[m_row].lines);
    for (int j = 0; j < lines.size(); ++j) m_album->SetTextRow(m_frame, m_row + 1, j + 1, lines[j]);
}

namespace {
// The photo's text records of row n (from 1): its text file is named and marked as existing.
// Without the album's photo database, or without the photo's row, nothing is recorded.
void recordPhotoText(const QString& albumFolder, quint32 photo, int n, const QString& file)
{
    CPhotoDataBase photos;
    if (AttachFolderDatabase(photos, albumFolder, QStringLiteral("Photo.mdb")) != DAO_OK) return;
    bool found = false;
    if (photos.OpenByPhotoId(dbOpenDynaset, 0, qint32(photo)) == DAO_OK) {
        PhotoRow row{};
        found = photos.GetRecordCount() > 0 && photos.MoveFirst() == DAO_OK && photos.ReadPhotoRow(&row) == DAO_OK;
        // The record is written only when the mark is not set yet; later saves of the same photo
        // leave it alone.
        if (found && row.TextFileExist != 1) {
            row.TextFileExist = 1;
            photos.WritePhotoRow(row);
        }
        photos.CloseRecordset(0);
    }
    // The file name is recorded after the photo's recordset is closed, and only if its row could
    // be read.
    if (found) photos.SetPhotoTextFile(qint32(photo), n, file);
    photos.CloseDatabase();
}
}  // namespace

void CPhotoTextPane::UpdatePhotoTextRecords() { recordPhotoText(AlbumFolder(), m_photoId, m_row + 1, m_rows[m_row].file); }

// Takes a snapshot of the editor's text and ticks for a row whose file could not be written, along
// with the work still to be done once it is. Without a document the snapshot has no such
// follow-up.
UnwrittenText CPhotoTextPane::UnwrittenRow(const QStringList& paragraphs) const
{
    UnwrittenText kept;
    kept.rtf = CRtfText::Write(*m_edit->document());
    kept.ul = m_topBox->isChecked() ? 1 : 0;
    kept.rl = m_ruledBox->isChecked() ? 1 : 0;
    kept.fl = m_frameBox->isChecked() ? 1 : 0;
    CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
    if (!doc) return kept;
    // What the row's save writes after its file, done by the work's save once the file is
    // written: the screen may be closed by then, so only the document's objects are reached.
    const QPointer<CVidavuDoc> owner(doc);
    // Everything is copied into locals for the lambda to capture by value, since the pane may show
    // another row or photo, or be gone, when it runs.
    const QString folder = AlbumFolder();
    const quint32 photo = m_photoId;
    const int n = m_row + 1;
    const PhotoTextRow row = m_rows[m_row];
    const bool linked = m_linked && m_album;
    const int ul = kept.ul, rl = kept.rl, fl = kept.fl;
    kept.writeRows = [owner, folder, photo, n, row, linked, ul, rl, fl, paragraphs] {
        // Does nothing if the document has been destroyed or now has a different album folder; the
        // row would otherwise be written into the wrong album.
        if (!owner || owner->GetAlbumFolder() != folder) return;
        if (linked && owner->GetPageStore()) {
            CAlbumPhotoTextAlbum album(owner->GetPageStore(), QString());
            // The frame is looked up again from the photo id, because the one known at the time of
            // the failure may no longer apply.
            if (const qint32 frame = album.FindFrame(photo)) {
                album.SetTextRowFlags(frame, n, ul, rl, fl);
                const QStringList lines = FrameLinesOf(paragraphs, row.lines);
                for (int j = 0; j < lines.size(); ++j) album.SetTextRow(frame, n, j + 1, lines[j]);
            }
        }
        recordPhotoText(folder, photo, n, row.file);
        MakeTextDrawFile(folder, row.file);
    };
    return kept;
}

void CPhotoTextPane::ShowRowSaveFailure()
{
    QString text = QStringLiteral("説明文のファイルを保存できませんでした。");
    CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
    // The cause goes on a line of its own, and only when the document can name one.
    if (const QString cause = doc ? doc->WorkFailureCause() : QString(); !cause.isEmpty()) text += u'\n' + cause;
    MessageBoxEx(text, MB_OK | MB_ICONERROR, {}, this);
}

bool CPhotoTextPane::SaveRowWithoutUndo()
{
    // The failure's message takes the focus from the editor: that is no new attempt.
    if (m_saving || m_failureSaid) return false;
    // Resets the flag on every way out. While it is set, the focus change caused by the failure
    // message cannot start a second save through eventFilter.
    const QScopedValueRollback saving(m_saving, true);
    // Split before the file is written, so that the album lines, or the kept follow-up after a
    // failure, come from the same text as the file.
    const QStringList paragraphs = SplitTextParagraphs(*m_edit->document());
    if (!SaveRowText()) {
        // Nothing else of the row is written, and the text stays changed, in the editor and for
        // the open work: the row's next save (leaving it again, showing it again) tries it again.
        if (QHash<QString, UnwrittenText>* unwritten = UnwrittenTexts()) unwritten->insert(rowFilePath(m_row + 1), UnwrittenRow(paragraphs));
        ShowRowSaveFailure();
        // What leaves the row in one step (the editor's focus, then the pane's hiding) is one
        // attempt: said once.
        m_failureSaid = true;
        QMetaObject::invokeMethod(this, [this] { m_failureSaid = false; }, Qt::QueuedConnection);
        return false;
    }
    // The file now holds the newest text. An entry left in the table would go before it at the
    // next LoadRowText.
    if (QHash<QString, UnwrittenText>* unwritten = UnwrittenTexts()) unwritten->remove(rowFilePath(m_row + 1));
    WriteRowFlags();
    WriteRowLines(paragraphs);
    UpdatePhotoTextRecords();
    // Length and modified mark together form the state that the next SaveCurrentRow compares with.
    m_savedLength = m_edit->document()->toPlainText().size();
    m_edit->document()->setModified(false);
    return true;
}

// The usual way to save: it returns early if nothing changed, and otherwise saves with an undo
// entry. It may be called often, as focus loss and hiding can follow each other directly.
void CPhotoTextPane::SaveCurrentRow()
{
    if (m_saving || m_failureSaid || m_row < 0 || m_row >= m_rows.size()) return;
    const PhotoTextRow& r = m_rows[m_row];
    const bool sameFlags = r.UL == (m_topBox->isChecked() ? 1 : 0) && r.RL == (m_ruledBox->isChecked() ? 1 : 0) &&
                           r.FL == (m_frameBox->isChecked() ? 1 : 0);
    const int length = m_edit->document()->toPlainText().size();
    // Replacing one letter keeps the length but sets the modified mark, so it is saved. An empty
    // text that was empty before is not saved for a change of format alone. A kept text has
    // m_savedLength -1, which no length equals, so it is tried again.
    if (sameFlags && length == m_savedLength && (length == 0 || !m_edit->document()->isModified())) return;
    // The row's copy is taken before it is written; its undo entry is kept only once it was.
    PhotoUndoEntry entry;
    QString copy;
    const bool copied = BackupRowForUndo(m_row, &entry, &copy);
    MakeTextDrawFile(AlbumFolder(), r.file);
    if (!SaveRowWithoutUndo()) {
        // No undo entry will refer to this copy, so it is removed again.
        if (copied) m_screen->DeleteUndoFile(copy, false);
        return;
    }
    if (copied) m_screen->AddUndoEntry(entry);
}

// Puts back a row's file and flags from an entry made by BackupRowForUndo. The entry may belong to
// a photo other than the one shown; then the file name comes from the album and the pane's own
// rows stay untouched. False means only that the entry is of another kind.
bool CPhotoTextPane::UndoRowEntry(const PhotoUndoEntry& e)
{
    if (e.kind != kUndoRow) return false;
    const quint32 photo = quint32(e.number);
    const int row = int(e.value);
    const QStringList values = KeyValueValues(e.text);
    const bool current = photo == m_photoId && row >= 1 && row <= m_rows.size();
    const QString file = current ? m_rows[row - 1].file : (m_album ? m_album->RowFileName(photo, row) : QString());
    if (m_screen && !file.isEmpty()) {
        // The undo takes back a text that could not be written too.
        if (QHash<QString, UnwrittenText>* unwritten = UnwrittenTexts()) unwritten->remove(QDir(AlbumFolder()).filePath(file));
        m_screen->RestoreFromUndo(values.value(0), file, false);
    }
    int ul = 0, rl = 0, fl = 0;
    // The copy's name stands at index 0 and the three flags at 1 to 3, hence at least four values.
    if (values.size() > 3 && ParseLineFlags(values, 1, &ul, &rl, &fl)) {
        const qint32 frame = m_album ? m_album->FindFrame(photo) : 0;
        if (frame) m_album->SetTextRowFlags(frame, row, ul, rl, fl);
        if (current) {
            PhotoTextRow& r = m_rows[row - 1];
            r.UL = ul, r.RL = rl, r.FL = fl;
        }
    }
    // The editor is reloaded only if it shows this very row. The ticks are set after the text so
    // that they show the restored flags.
    if (current && row - 1 == m_row) {
        LoadRowText();
        SetChecks(m_rows[m_row]);
        m_edit->moveCursor(QTextCursor::Start);
        m_lineWarning = m_lengthWarning = 0;
        m_edit->document()->setModified(false);
    }
    return true;
}

// Puts back the three flags of one row and leaves its text alone. The row in memory is updated
// even when the album has no frame for the photo; the result tells whether the album took the
// flags.
bool CPhotoTextPane::UndoLineFlagsEntry(const PhotoUndoEntry& e)
{
    if (e.kind != kUndoLineFlags) return false;
    int ul = 0, rl = 0, fl = 0;
    if (!ParseLineFlags(KeyValueValues(e.text), 0, &ul, &rl, &fl)) return false;
    const qint32 frame = m_album ? m_album->FindFrame(quint32(e.number)) : 0;
    const bool written = frame && m_album->SetTextRowFlags(frame, int(e.value), ul, rl, fl);
    const int row = int(e.value);
    if (quint32(e.number) == m_photoId && row >= 1 && row <= m_rows.size()) {
        PhotoTextRow& r = m_rows[row - 1];
        r.UL = ul & 1, r.RL = rl, r.FL = fl;
        if (row - 1 == m_row) SetChecks(r);
    }
    return written;
}

// Records the present flags, so it must run before they are overwritten. With allFrames, each
// frame sharing the layout gets its own entry, and the group holds them together under one label.
void CPhotoTextPane::RecordLineSettingsUndo(qint32 frame, int row, bool allFrames)
{
    if (!m_screen || !m_album) return;
    auto record = [&](qint32 f) {
        int ul = 0, rl = 0, fl = 0;
        m_album->GetTextRowFlags(f, row, &ul, &rl, &fl);
        // The entry names the photo's id and not the frame, because UndoLineFlagsEntry finds the
        // frame again from that id.
        m_screen->AddUndoEntry({kUndoLineFlags, qint64(m_album->XmlIdOfFrame(f)), quint32(row), LineFlagsText(ul, rl, fl)});
    };
    if (!allFrames) return record(frame);
    const QString label = QStringLiteral("罫線情報一括更新");
    m_screen->BeginUndoGroup(m_photoId, row, label);
    for (qint32 f : m_album->FramesWithLayoutOf(frame)) record(f);
    m_screen->EndUndoGroup(m_photoId, row, label);
}

void CPhotoTextPane::EditLineSettings()
{
    if (m_row < 0 || m_row >= m_rows.size()) return;
    const int row = m_row + 1;
    const qint32 frame = m_album ? m_album->FindFrame(m_photoId) : 0;
    CLineSettingDlg dlg(m_topBox->isChecked(), m_ruledBox->isChecked(), m_frameBox->isChecked(),
                        [this, frame, row](bool all, int ul, int rl, int fl) {
                            if (!frame) return true;  // a photo outside the album keeps the flags in its row
                            // The old flags are recorded before the loop replaces them. Both steps
                            // use the same choice of frames, so each changed frame has its undo
                            // entry.
                            RecordLineSettingsUndo(frame, row, all);
                            const QList<qint32> frames = all ? m_album->FramesWithLayoutOf(frame) : QList<qint32>{frame};
                            for (qint32 f : frames) m_album->SetTextRowFlags(f, row, ul, rl, fl);
                            return true;
                        },
                        this);
    dlg.exec();
    // A result of 0 leaves the row and its ticks as they were.
    if (dlg.result() == 0) return;
    // Brings the row in memory in line with the dialog's choice, so that SaveCurrentRow does not
    // take the new ticks for another change.
    PhotoTextRow& r = m_rows[m_row];
    r.UL = dlg.topLine(), r.RL = dlg.ruledLines(), r.FL = dlg.frameLines();
    SetChecks(r);
}

void CPhotoTextPane::OpenLinkCopySettings()
{
    if (m_photoId == 0) return;
    // Saved first, so that the page store handed to the dialog already holds the latest text and
    // ticks of a linked row.
    SaveCurrentRow();
    CVidavuDoc* doc = m_screen ? m_screen->GetDocument() : nullptr;
    CTextLinkListDlg dlg(doc ? doc->GetLayoutCache() : nullptr, doc ? doc->GetPageStore() : nullptr, m_linkItems, nullptr);
    dlg.SetXmlId(qint32(m_photoId));
    dlg.DoModal();
}

#include "moc_phototextpane.cpp"
