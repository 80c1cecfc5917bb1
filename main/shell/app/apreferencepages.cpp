#include "apreferencepages.h"

#include "blackboardlibraries.h"
#include "fontsubstitution.h"
#include "formatcategoryquery.h"
#include "messagebox.h"
#include "numedit.h"
#include "spreadsheetex.h"
#include "vidavudoc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {
QVBoxLayout* groupBox(QLayout* outer, const QString& title)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QVBoxLayout(box);
    outer->addWidget(box);
    return layout;
}

// Thumbnail text codes in the order of the list "サムネイル表示時のテキスト内容".
constexpr int kThumbnailCodes[] = {1017, 4, 5, 6, 1042};
}  // namespace

// ---------------------------------------------------------------- 基本設定

CAPreferenceBasic::CAPreferenceBasic(CVidavuDoc* doc, QWidget* parent) : CPropertyPage(QStringLiteral("基本設定"), parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* display = groupBox(outer, QStringLiteral("アルバム表示設定"));
    m_albumOnly = new QRadioButton(QStringLiteral("アルバムだけ表示する"));
    m_explorerBeside = new QRadioButton(QStringLiteral("エクスプローラとアルバムを表示する"));
    display->addWidget(m_albumOnly);
    display->addWidget(m_explorerBeside);

    QVBoxLayout* thumbs = groupBox(outer, QStringLiteral("写真サムネイル"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("サムネイル表示時のテキスト内容　：")));
    m_thumbnailText = new QComboBox;
    m_thumbnailText->addItems({QStringLiteral("写真ファイル名"), QStringLiteral("写真タイトル"), QStringLiteral("撮影箇所"),
                               QStringLiteral("撮影年月日"), QStringLiteral("請負者説明文")});
    row->addWidget(m_thumbnailText);
    row->addStretch();
    thumbs->addLayout(row);

    QVBoxLayout* links = groupBox(outer, QStringLiteral("連携設定"));
    auto* titleRow = new QHBoxLayout;
    m_titleLink = new QCheckBox(QStringLiteral("写真タイトルを仕分け項目に連携して設定する"));
    m_titleLevel = new QComboBox;
    m_titleLevel->addItem(QStringLiteral("工種"), 1);
    m_titleLevel->addItem(QStringLiteral("種別"), 2);
    m_titleLevel->addItem(QStringLiteral("細別"), 3);
    titleRow->addWidget(m_titleLink);
    titleRow->addWidget(m_titleLevel);
    titleRow->addStretch();
    links->addLayout(titleRow);
    m_drawingTitleLink = new QCheckBox(QStringLiteral("参考図タイトルを写真タイトルに連携して設定する"));
    links->addWidget(m_drawingTitleLink);
    m_showAll = new QCheckBox(QStringLiteral("仕分けフォルダ以下の全写真を表示する"));
    m_showAll->setVisible(false);
    m_showAll->setEnabled(false);
    links->addWidget(m_showAll);
    outer->addStretch();
    connect(m_titleLink, &QCheckBox::toggled, m_titleLevel, &QWidget::setEnabled);
}

bool CAPreferenceBasic::OnInitDialog()
{
    (m_doc->GetAlbumModeLayout() == 1 ? m_explorerBeside : m_albumOnly)->setChecked(true);
    int index = 0;
    for (int i = 0; i < 5; ++i)
        if (kThumbnailCodes[i] == m_doc->GetThumbnailTextMode()) index = i;
    m_thumbnailText->setCurrentIndex(index);
    int level = 1;
    m_titleLink->setChecked(m_doc->GetPhotoTitleLink(&level) != 0);
    const int levelIndex = m_titleLevel->findData(level);
    m_titleLevel->setCurrentIndex(levelIndex < 0 ? 0 : levelIndex);
    m_titleLevel->setEnabled(m_titleLink->isChecked());
    m_drawingTitleLink->setChecked(m_doc->GetDrawingTitleLink() != 0);
    m_showAll->setChecked(m_doc->GetShowAllPhotos() != 0);
    return true;
}

bool CAPreferenceBasic::OnApply()
{
    m_doc->SetAlbumModeLayout(m_explorerBeside->isChecked() && !m_albumOnly->isChecked() ? 1 : 0);
    const int index = m_thumbnailText->currentIndex();
    m_doc->SetThumbnailTextMode(index >= 0 && index < 5 ? kThumbnailCodes[index] : 1017);
    int level = 1;
    m_doc->GetPhotoTitleLink(&level);
    if (m_titleLevel->currentIndex() >= 0) level = m_titleLevel->currentData().toInt();
    m_doc->SetPhotoTitleLink(m_titleLink->isChecked() ? 1 : 0, level);
    m_doc->SetDrawingTitleLink(m_drawingTitleLink->isChecked() ? 1 : 0);
    m_doc->SetShowAllPhotos(m_showAll->isChecked() ? 1 : 0);
    m_doc->SavePreferences();
    return true;
}

// ---------------------------------------------------------------- 取込設定

CAPreferenceInput::CAPreferenceInput(CVidavuDoc* doc, QWidget* parent) : CPropertyPage(QStringLiteral("取込設定"), parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* names = groupBox(outer, QStringLiteral("自動取得"));
    m_noJapaneseNames = new QCheckBox(QStringLiteral("写真ファイル日本語名及び参考図ファイル日本語名を自動取得しない"));
    names->addWidget(m_noJapaneseNames);
    QVBoxLayout* dates = groupBox(outer, QStringLiteral("取込ファイル日付設定"));
    const QString dateTexts[] = {QStringLiteral("ファイルの更新日付を設定する"), QStringLiteral("EXIF情報の撮影日付を設定する"),
                                 QStringLiteral("設定しない")};
    for (int i = 0; i < 3; ++i) {
        m_date[i] = new QRadioButton(dateTexts[i]);
        dates->addWidget(m_date[i]);
    }
    QVBoxLayout* board = groupBox(outer, QStringLiteral("電子小黒板情報取込設定"));
    m_blackboard = new QCheckBox(QStringLiteral("電子小黒板情報を取り込む"));
    m_resultScreen = new QCheckBox(QStringLiteral("信憑性チェック結果画面を表示する"));
    board->addWidget(m_blackboard);
    board->addWidget(m_resultScreen);
    outer->addStretch();
    connect(m_blackboard, &QCheckBox::clicked, this, [this] { m_resultScreen->setEnabled(m_blackboard->isChecked()); });
}

QRadioButton* CAPreferenceInput::dateRadio(int i) const { return i >= 0 && i < 3 ? m_date[i] : nullptr; }

bool CAPreferenceInput::OnInitDialog()
{
    m_noJapaneseNames->setChecked(m_doc->GetJapaneseNameSuppression() != 0);
    const int source = m_doc->GetImportDateSource();
    m_date[source == 0 ? 0 : source == 2 ? 2 : 1]->setChecked(true);
    m_librariesPresent = FindHashCheckDll() && HasBlackboardReaderDlls();
    if (!m_librariesPresent) {
        m_blackboard->setChecked(false);
        m_resultScreen->setChecked(false);
        m_blackboard->setEnabled(false);
        m_resultScreen->setEnabled(false);
        return true;
    }
    m_blackboard->setChecked(m_doc->GetBlackboardImport() != 0);
    m_resultScreen->setChecked(m_doc->GetBlackboardImport() != 0 && m_doc->GetAuthenticityResultScreen() != 0);
    m_resultScreen->setEnabled(m_blackboard->isChecked());
    return true;
}

bool CAPreferenceInput::OnApply()
{
    m_doc->SetJapaneseNameSuppression(m_noJapaneseNames->isChecked() ? 1 : 0);
    m_doc->SetImportDateSource(m_date[0]->isChecked() ? 0 : m_date[2]->isChecked() ? 2 : 1);
    const bool board = m_librariesPresent && m_blackboard->isChecked();
    m_doc->SetBlackboardImport(board ? 1 : 0);
    m_doc->SetAuthenticityResultScreen(board && m_resultScreen->isChecked() ? 1 : 0);
    m_doc->SaveImportPreferences();
    return true;
}

// ---------------------------------------------------------------- 出力設定

CAPreferenceOutput::CAPreferenceOutput(CVidavuDoc* doc, QWidget* parent)
    : CPropertyPage(QStringLiteral("出力設定"), parent), m_doc(doc), m_grid(new CSpreadSheetEx)
{
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* kinds = groupBox(outer, QStringLiteral("工種設定"));
    m_omitCategory = new QCheckBox(QStringLiteral("写真区分の値に応じて、工種、種別、細別を出力しない"));
    kinds->addWidget(m_omitCategory);
    m_grid->setFont(font());
    m_grid->setFixedSize(MapDialogSize(font(), 150, 62));
    kinds->addWidget(m_grid);
    // Kept for the layout of the page; their settings are made elsewhere.
    auto* exif = new QGroupBox(QStringLiteral("EXIF設定"));
    auto* exifLayout = new QVBoxLayout(exif);
    exifLayout->addWidget(new QCheckBox(QStringLiteral("電子納品データ作成時にEXIF情報を削除する")));
    exifLayout->addWidget(new QCheckBox(QStringLiteral("電子納品データ作成時に撮影日付を変更する")));
    exif->setVisible(false);
    outer->addWidget(exif);
    outer->addStretch();
}

void CAPreferenceOutput::fitColumn()
{
    int width = 0, height = 0;
    m_grid->InvokeF0(&width, &height);
    float units = 0;
    m_grid->Invoke10E(width, &units);
    m_grid->SetColWidth(1, units - 0.1);
}

bool CAPreferenceOutput::OnInitDialog()
{
    m_omitCategory->setChecked(m_doc->GetOmitCategoryByPhotoKind() != 0);
    m_grid->SetMaxCols(1);
    m_grid->SetMaxRows(0);
    m_grid->SetProp6E(0);
    m_grid->SetProp74(0);
    m_grid->SetColWidth(0, 0);
    fitColumn();
    m_grid->SetCol(1);
    m_grid->SetRow(0);
    m_grid->SetCellType(CGridControl::CellStatic);
    m_grid->SetPropD7(1);
    const QColor face = palette().button().color();
    m_grid->SetBackColor(quint32(face.red()) | (quint32(face.green()) << 8) | (quint32(face.blue()) << 16));
    m_grid->SetPropA8(2);
    m_grid->SetProp118(2);
    m_grid->SetValue(QStringLiteral("写真区分"));

    const QString dbName = m_doc->GetStandardDbName();
    if (dbName.isEmpty()) return true;
    QStringList values;
    CFormatCategoryQuery query;
    const QString path = QDir(m_doc->GetStandardFolder()).filePath(dbName + QStringLiteral(".MDB"));
    if (query.ReadColumnList(path, &values) != 0) return true;
    int shown = 0;
    for (const QString& value : values) {
        if (value.isEmpty()) continue;
        m_grid->SetMaxRows(m_grid->GetMaxRows() + 1);
        m_grid->SetCol(1);
        m_grid->SetRow(m_grid->GetMaxRows());
        m_grid->SetCellType(CGridControl::CellStatic);
        m_grid->SetValue(value);
        ++shown;
    }
    if (shown > 3) {
        m_grid->SetProp6E(2);
        fitColumn();
    }
    return true;
}

bool CAPreferenceOutput::OnApply()
{
    m_doc->SetOmitCategoryByPhotoKind(m_omitCategory->isChecked() ? 1 : 0);
    m_doc->SaveOutputPreferences();
    return true;
}

// ---------------------------------------------------------------- カスタム仕分け

CAPreferenceCustomSort::CAPreferenceCustomSort(CVidavuDoc* doc, QWidget* parent)
    : CPropertyPage(QStringLiteral("カスタム仕分け"), parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* move = groupBox(outer, QStringLiteral("写真ファイル移動"));
    move->addWidget(new QLabel(QStringLiteral("移動先フォルダの下段にXML連携設定がされていた場合の動作 ：")));
    const QString texts[] = {QStringLiteral("下段に連携されているXML管理項目を消去し 移動先フォルダに写真を格納する"),
                             QStringLiteral("XML管理項目を残し 移動先フォルダの下段フォルダに写真を自動的に振り分ける"),
                             QStringLiteral("移動方法を毎回尋ねる")};
    for (int i = 0; i < 3; ++i) {
        m_radio[i] = new QRadioButton(texts[i]);
        move->addWidget(m_radio[i]);
    }
    outer->addStretch();
}

QRadioButton* CAPreferenceCustomSort::moveRadio(int value) const { return value >= 0 && value < 3 ? m_radio[value] : nullptr; }

bool CAPreferenceCustomSort::OnInitDialog()
{
    const int mode = m_doc->GetPhotoMoveMode();
    m_radio[mode == 0 || mode == 1 ? mode : 2]->setChecked(true);
    return true;
}

bool CAPreferenceCustomSort::OnApply()
{
    m_doc->SetPhotoMoveMode(m_radio[0]->isChecked() ? 0 : m_radio[1]->isChecked() ? 1 : 2);
    m_doc->SavePhotoMoveMode();
    return true;
}

// ---------------------------------------------------------------- 自動保存

CAPreferenceAutoSave::CAPreferenceAutoSave(CVidavuDoc* doc, QWidget* parent)
    : CPropertyPage(QStringLiteral("自動保存"), parent), m_doc(doc)
{
    auto* outer = new QVBoxLayout(this);
    QVBoxLayout* box = groupBox(outer, QStringLiteral("自動保存"));
    m_enabled = new QCheckBox(QStringLiteral("自動保存を有効にする"));
    m_confirm = new QCheckBox(QStringLiteral("保存時に確認画面を表示する"));
    box->addWidget(m_enabled);
    box->addWidget(m_confirm);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("保存間隔")));
    m_interval = new CNumEdit;
    m_interval->SetAllowNegative(false);
    m_interval->SetAllowDecimal(false);
    m_interval->setMaxLength(2);
    m_interval->setFixedWidth(MapDialogSize(font(), 24, 12).width());
    m_spin = new QScrollBar(Qt::Vertical);
    m_spin->setRange(1, 60);
    m_spin->setInvertedAppearance(true);
    m_spin->setInvertedControls(false);
    m_spin->setFixedHeight(m_interval->sizeHint().height());
    row->addWidget(m_interval);
    row->addWidget(m_spin);
    row->addWidget(new QLabel(QStringLiteral("分")));
    row->addStretch();
    box->addLayout(row);
    outer->addStretch();
    connect(m_enabled, &QCheckBox::clicked, this, &CAPreferenceAutoSave::updateEnabling);
    connect(m_spin, &QScrollBar::valueChanged, this, [this](int v) {
        if (m_interval->text().toInt() != v) m_interval->setText(QString::number(v));
    });
    connect(m_interval, &QLineEdit::textEdited, this, [this](const QString& t) {
        bool ok = false;
        const int v = t.toInt(&ok);
        if (ok && v >= 1 && v <= 60) {
            const QSignalBlocker block(m_spin);
            m_spin->setValue(v);
        }
    });
}

void CAPreferenceAutoSave::updateEnabling()
{
    const bool on = m_enabled->isChecked();
    m_confirm->setEnabled(on);
    m_interval->setEnabled(on);
    m_spin->setEnabled(on);
}

bool CAPreferenceAutoSave::OnInitDialog()
{
    m_enabled->setChecked(m_doc->IsAutoSaveEnabled());
    m_confirm->setChecked(m_doc->IsAutoSaveConfirm());
    if (m_enabled->isChecked()) m_minutes = m_doc->GetAutoSaveInterval();
    m_interval->setText(QString::number(m_minutes));
    {
        const QSignalBlocker block(m_spin);
        m_spin->setValue(qBound(1, m_minutes, 60));
    }
    updateEnabling();
    return true;
}

bool CAPreferenceAutoSave::OnKillActive()
{
    bool ok = false;
    const int minutes = m_interval->text().trimmed().toInt(&ok);
    if (!ok || minutes < 1 || minutes > 60) {
        MessageBoxEx(QStringLiteral("1 から 60 までの整数を入力してください。"), MB_OK | MB_ICONEXCLAMATION, {}, this);
        m_interval->setFocus();
        m_interval->selectAll();
        return false;
    }
    m_minutes = minutes;
    return true;
}

bool CAPreferenceAutoSave::OnApply()
{
    if (!OnKillActive()) return false;
    m_doc->SetAutoSaveEnabled(m_enabled->isChecked());
    m_doc->SetAutoSaveConfirm(m_confirm->isChecked());
    m_doc->SetAutoSaveInterval(m_minutes);
    m_doc->SaveAutoSavePreferences();
    return true;
}

#include "moc_apreferencepages.cpp"
