#pragma once
// CPhotoTextPane: the explanatory texts ("説明文") of the photo on the detail screen. One text row
// at a time is edited as rich text: face, size, colour, bold, italic and centring, and the row's
// three line flags (上線, 罫線, 枠線). A row is kept in its own RTF file in the album folder
// (CRtfText) and, when the photo is placed in the album, its paragraphs become the lines of the
// frame's text area. Every write of a row file is recorded in the screen's undo log (code 4,
// with a copy of the file), every change of line flags too (code 19), and the pane replays them.
//
// The default character format comes from the profile's section "Vidavu" ("FONT_色",
// "FONT_サイズ", "FONT_名称", "FONT_太字", "FONT_斜体"). A text keeps at most 10000 lines; a line
// of 200 or more characters is questioned. UI thread.
#include "photodetaildlg.h"
#include "phototextrows.h"
#include "workphotostore.h"
#include "xmllinkdlgs.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QWidget>

struct UnwrittenText;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTextEdit;
class QTextCharFormat;

class CPhotoTextPane : public QWidget {
    Q_OBJECT
public:
    enum : int { kUndoRow = 4, kUndoLineFlags = 19 };
    enum : int { kMaxLines = 10000, kMaxLineLength = 200 };

    CPhotoTextPane(CPhotoDetailDlg* screen, QWidget* parent = nullptr);
    ~CPhotoTextPane() override;

    // The album's frames (not owned); null: every photo has one unlinked row.
    void SetAlbum(CPhotoTextAlbum* album) { m_album = album; }

    // --- Rows, called by the screen in this order when it shows a photo ---
    void SetPhotoId(quint32 photo);
    void LoadRows();  // only when the photo has an album link
    void SetUpUnlinkedRow();
    void ShowCurrentRow();
    void SelectRow(int n);  // 1-based
    int GetRowNumber() const { return m_row + 1; }
    void ShowRow(int n);
    // Writes the current row when it changed (file, frame lines and flags, undo entry).
    void SaveCurrentRow();
    bool UndoRowEntry(const PhotoUndoEntry& e);
    bool UndoLineFlagsEntry(const PhotoUndoEntry& e);
    void SetLinkEnabled(int on) { m_linkEnabled = on; }
    int IsLinkEnabled() const { return m_linkEnabled; }

    // 写真情報連携: the frame's linked rows take the photo's item values (work photo store), one
    // undo group for the rows' files that were written. When the values cannot be had nothing
    // is written and no entry is left; a row file that cannot be saved is reported and left
    // out of the group, the rows written before and after it stay in it.
    void LinkPhotoInformation();
    // The runs of linked rows of a frame; the default reads the frame's layout of the document.
    using RowLinkSource = std::function<QList<FrameRowLink>(qint32 frame)>;
    void SetRowLinkSource(RowLinkSource source) { m_rowLinks = std::move(source); }
    QList<FrameRowLink> FrameRowLinksOf(qint32 frame) const;

    // 写真情報コピー設定: the XML link settings of the photo's frame layout.
    void OpenLinkCopySettings();
    // The standard's linkable items offered there (the work photo store reads them).
    void SetLinkItemSource(CTextLinkListDlg::ItemSource source) { m_linkItems = std::move(source); }

    // --- Line settings ---
    void EditLineSettings();
    void RecordLineSettingsUndo(qint32 frame, int row, bool allFrames);
    // Records text row n (from 1) of the shown photo for undo, as a save would.
    void RecordRowForUndo(int n) { RecordRowUndo(n - 1); }

    // --- Formatting and the clipboard ---
    void ApplyDefaultFormat();
    void ApplyDefaultFormatIfEmpty();
    void ResetFontSettings();
    void SaveFormatAsDefault();
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetCentred(bool on);
    void SetFontSize(int points);
    void SetFontFace(const QString& face);
    void SetColour(const QColor& colour);
    void ChooseColour();
    // 書式 > フォント: the pane's font from the dialog, applied as the default format.
    void ChooseFont();
    void ChooseWord();
    void Cut();
    void Copy();
    void Paste();
    void OnIdleUpdate();
    void OnSelectionChanged();
    // Lines as the editor shows them: each paragraph wrapped at the editor's width (what the
    // line limit counts).
    int DisplayedLineCount() const;

    // State for the screen and the tests.
    QTextEdit* editor() const { return m_edit; }
    QComboBox* rowCombo() const { return m_rowCombo; }
    QComboBox* sizeCombo() const { return m_sizeCombo; }
    QComboBox* fontCombo() const { return m_fontCombo; }
    QCheckBox* checkBox(int id) const;
    QLabel* lineLabel() const { return m_lineLabel; }
    const QList<PhotoTextRow>& rows() const { return m_rows; }
    bool isLinked() const { return m_linked; }
    QString rowFilePath(int n) const;  // absolute

protected:
    void resizeEvent(QResizeEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // The colour and font choices (tests answer them).
    virtual QColor RunColourDialog(const QColor& initial);
    // The font dialog: font in as the start, out as chosen; false when cancelled.
    virtual bool RunFontDialog(QFont* font);
    virtual QString RunWordChoice();

private:
    void ReadFontSettings();
    // The row's text: one kept when its file could not be written (changed then), else its file.
    void LoadRowText();
    // The open work's texts whose file could not be written; null without a document.
    QHash<QString, UnwrittenText>* UnwrittenTexts() const;
    bool SaveRowText();
    void RecordRowUndo(int row);
    // The copy and entry RecordRowUndo makes, without handing the entry to the log.
    bool BackupRowForUndo(int row, PhotoUndoEntry* entry, QString* copy);
    void WriteRowFlags();
    void WriteRowLines(const QStringList& paragraphs);
    // The row's text, flags, frame lines and photo records; false when its file could not be
    // written (said, naming the cause; nothing else written, the text left changed).
    bool SaveRowWithoutUndo();
    // "説明文のファイルを保存できませんでした。" with why writing the work failed, when that is known.
    void ShowRowSaveFailure();
    void UpdatePhotoTextRecords();
    // The shown row as kept for the work when its file could not be written: its text, its ticks
    // and the rows its save writes after the file.
    UnwrittenText UnwrittenRow(const QStringList& paragraphs) const;
    void UpdateTopLineEnable();
    void SetChecks(const PhotoTextRow& row);
    QString AlbumFolder() const;
    void MergeFormat(const QTextCharFormat& format);
    void ShowContextMenu(const QPoint& pos);
    void OnRowChanged(int index);

    CPhotoDetailDlg* m_screen;
    CPhotoTextAlbum* m_album = nullptr;

    QPushButton* m_linkButton;
    QCheckBox* m_frameBox;   // 1193 枠線
    QCheckBox* m_topBox;     // 1191 上線
    QCheckBox* m_ruledBox;   // 1192 罫線
    QCheckBox* m_italicBox;  // 1197
    QCheckBox* m_centreBox;  // 1198
    QCheckBox* m_boldBox;    // 1196
    QPushButton* m_pasteButton;
    QPushButton* m_cutButton;
    QPushButton* m_copyButton;
    QPushButton* m_wordButton;
    QPushButton* m_colourButton;
    QComboBox* m_sizeCombo;
    QComboBox* m_fontCombo;
    QLabel* m_lineLabel;
    QComboBox* m_rowCombo;
    QTextEdit* m_edit;

    QList<PhotoTextRow> m_rows;
    quint32 m_photoId = 0;
    int m_row = 0;
    bool m_loaded = false;
    bool m_linked = false;
    qint32 m_frame = 0;
    int m_savedLength = 0;
    int m_textState = 0;
    int m_lineWarning = 0;
    int m_lengthWarning = 0;
    int m_linkEnabled = 0;
    CTextLinkListDlg::ItemSource m_linkItems;
    RowLinkSource m_rowLinks;
    bool m_checking = false;
    bool m_saving = false;       // a row save is under way (its failure message may be up)
    bool m_failureSaid = false;  // a row save failed and was said in this pass of the event loop

    int m_fontSize = 12;
    QColor m_fontColour = Qt::black;
    bool m_fontBold = false;
    bool m_fontItalic = false;
    QString m_fontFace;
};
