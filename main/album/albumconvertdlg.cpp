/*
 * Lets the user pick an album in the old data format, copies it to a destination folder and has a
 * separate converter program rework the copy. The source text drives RefreshAlbumTree, which reads
 * the index and fills the tree. ValidateInput turns the inputs into m_sourceFolder,
 * m_destinationFolder and m_albumPath, on which accept relies. accept then runs its remaining
 * checks, CopyOldAlbum and ConvertAlbum in that order, so nothing at the destination is removed
 * before the checks have passed. m_resultPath is set only once the conversion has succeeded.
 */
#include "albumconvertdlg.h"

#include "regularfile.h"
#include "appcontext.h"
#include "fileoperation.h"
#include "filepath.h"
#include "fileutils.h"
#include "folderpicker.h"
#include "historycombobox.h"
#include "messagebox.h"
#include "oleclientitem.h"
#include "olddata.h"
#include "processwaitdlg.h"
#include "programfolder.h"
#include "registry.h"
#include "resourcestrings.h"
#include "stringtable.h"
#include "waitcursor.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
// These numbers are keys into the table in EnsureStrings; messages are shown by number, so a new
// one needs a text there too.
enum : int {
    IDS_FOLDER_NOT_FOUND_CREATE = 62450,
    IDS_ALBUM_EXISTS_OVERWRITE = 62451,
    IDS_DEST_READ_ONLY = 62456,
    IDS_ALBUM_USED_ELSEWHERE = 62459,
    IDS_FOLDER_CREATE_FAILED = 62460,
    IDS_BAD_DRIVE = 62462,
    IDS_BAD_INPUT = 62463,
    IDS_DELETING_FILES = 62513,
    IDS_COPYING_FILES = 62514,
    IDS_CHOOSE_OLD_FOLDER = 62521,
    IDS_NO_OLD_DATA = 62522,
    IDS_CHOOSE_OLD_ALBUM = 62523,
    IDS_CHOOSE_DESTINATION = 62524,
    IDS_BAD_ALBUM_NAME = 62525,
    IDS_BAD_DESTINATION = 62526,
    IDS_SAME_SOURCE_DEST = 62527,
};

const QString kIndexFile = QStringLiteral("RURIRA/PHOTIDX.ini");
const QString kOldAlbumExtension = QStringLiteral(".ZAZOREDOZI");

// Two groups of texts are needed, and each is tested by one of its numbers before it is
// registered, so opening the dialog again adds nothing twice. IDS_CHOOSE_OLD_FOLDER stands for the
// whole table below.
void EnsureStrings()
{
    if (!StringTable::contains(IDS_ALBUM_NOT_FOUND)) RegisterMainProgramStrings();
    if (StringTable::contains(IDS_CHOOSE_OLD_FOLDER)) return;
    StringTable::add({
        {IDS_FOLDER_NOT_FOUND_CREATE, "フォルダが見つかりません。新規に作成しますか？"},
        {IDS_ALBUM_EXISTS_OVERWRITE, "既に同じアルバムが存在します。上書きしますか？\n「はい」を選択した場合、既存のアルバムは元に戻りません。"},
        {IDS_DEST_READ_ONLY, "保存先が読み取り専用です。書き込み可能な状態に設定してから実行して下さい。"},
        {IDS_ALBUM_USED_ELSEWHERE, "他で使用中のアルバムです。アルバムを閉じてから再度実行して下さい。"},
        {IDS_FOLDER_CREATE_FAILED, "フォルダの作成に失敗しました。"},
        {IDS_BAD_DRIVE, "ドライブの指定が不正です。"},
        {IDS_BAD_INPUT, "入力文字が不正です。"},
        {IDS_DELETING_FILES, "既存のファイルを削除しています。"},
        {IDS_COPYING_FILES, "ファイルをコピーしています。"},
        {IDS_CHOOSE_OLD_FOLDER, "旧バージョンデータフォルダを指定してください。"},
        {IDS_NO_OLD_DATA, "指定フォルダには旧バージョンデータがありません。"},
        {IDS_CHOOSE_OLD_ALBUM, "旧バージョンのアルバムを選択してください。"},
        {IDS_CHOOSE_DESTINATION, "変換したアルバムの出力先を指定してください。"},
        {IDS_BAD_ALBUM_NAME, "アルバム名に無効な文字が含まれています。"},
        {IDS_BAD_DESTINATION, "変換先に無効なフォルダが指定されています。"},
        {IDS_SAME_SOURCE_DEST, "変換元と変換先の指定が同じです。変換できません。"},
    });
}

// One browser for the whole process, made on first use and shared by all dialogs of this class.
// While it is empty, BrowseFrom shows CFolderPicker instead.
COldAlbumConvertDlg::FolderBrowser& folderBrowser()
{
    static COldAlbumConvertDlg::FolderBrowser b;
    return b;
}

QString ProgramRoot()
{
    // There are no drive letters: the program's drive is the root of its path.
    CFilePath root(ProgramFolder());
    return root.StripToRoot() ? root.text() : QStringLiteral("/");
}

QString Join(const QString& folder, const QString& name) { return QDir(folder).filePath(name); }

// The converter's result file as it stood before the converter started.
struct ResultStamp {
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;
    // A missing file keeps the defaults; its size of -1 then differs from that of an empty file,
    // which is 0.
    static ResultStamp of(const QString& path)
    {
        ResultStamp s;
        const QFileInfo fi(path);
        s.exists = fi.isFile();
        if (s.exists) {
            s.modified = fi.lastModified();
            s.size = fi.size();
        }
        return s;
    }
};
}  // namespace

void COldAlbumConvertDlg::SetFolderBrowser(FolderBrowser browser) { folderBrowser() = std::move(browser); }

QString COldAlbumConvertDlg::ConverterPath() { return Join(ProgramFolder(), QStringLiteral("Morvane")); }
// The result file lies in the program folder and not in the album, so it can outlive a conversion;
// ConvertAlbum therefore compares stamps and does not just test that it exists.
QString COldAlbumConvertDlg::ConverterResultPath() { return Join(ProgramFolder(), QStringLiteral("Morvok.ini")); }

COldAlbumConvertDlg::COldAlbumConvertDlg(QWidget* parent) : QDialog(parent)
{
    EnsureStrings();
    setWindowTitle(QStringLiteral("旧バージョンアルバム変換"));
    setObjectName(QStringLiteral("dialog165"));

    auto* layout = new QVBoxLayout(this);
    auto* oldGroup = new QGroupBox(QStringLiteral("旧バージョンデータ"), this);
    auto* oldGrid = new QGridLayout(oldGroup);
    m_source = new HistoryComboBox(oldGroup);
    m_source->setObjectName(QStringLiteral("c1088"));
    m_source->setMinimumWidth(320);
    auto* sourceBrowse = new QPushButton(QStringLiteral("..."), oldGroup);
    sourceBrowse->setObjectName(QStringLiteral("c1089"));
    sourceBrowse->setFixedWidth(32);
    m_tree = new QTreeWidget(oldGroup);
    m_tree->setObjectName(QStringLiteral("c1090"));
    m_tree->setHeaderHidden(true);
    m_tree->setMinimumHeight(180);
    oldGrid->addWidget(new QLabel(QStringLiteral("データパス:"), oldGroup), 0, 0);
    oldGrid->addWidget(m_source, 0, 1);
    oldGrid->addWidget(sourceBrowse, 0, 2);
    oldGrid->addWidget(m_tree, 1, 0, 1, 3);
    layout->addWidget(oldGroup);

    auto* destGroup = new QGroupBox(QStringLiteral("保存先"), this);
    auto* destGrid = new QGridLayout(destGroup);
    m_destination = new HistoryComboBox(destGroup);
    m_destination->setObjectName(QStringLiteral("c1091"));
    m_destination->setMinimumWidth(320);
    auto* destBrowse = new QPushButton(QStringLiteral("..."), destGroup);
    destBrowse->setObjectName(QStringLiteral("c1092"));
    destBrowse->setFixedWidth(32);
    m_albumName = new QLineEdit(destGroup);
    m_albumName->setObjectName(QStringLiteral("c1110"));
    destGrid->addWidget(new QLabel(QStringLiteral("データパス:"), destGroup), 0, 0);
    destGrid->addWidget(m_destination, 0, 1);
    destGrid->addWidget(destBrowse, 0, 2);
    destGrid->addWidget(new QLabel(QStringLiteral("アルバム名:"), destGroup), 1, 0);
    destGrid->addWidget(m_albumName, 1, 1, 1, 2);
    layout->addWidget(destGroup);

    auto* buttons = new QDialogButtonBox(this);
    m_convert = buttons->addButton(QStringLiteral("変換"), QDialogButtonBox::AcceptRole);
    m_convert->setObjectName(QStringLiteral("c1"));
    m_convert->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("ｷｬﾝｾﾙ"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("c2"));
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &COldAlbumConvertDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(sourceBrowse, &QPushButton::clicked, this, &COldAlbumConvertDlg::OnBrowseSource);
    connect(destBrowse, &QPushButton::clicked, this, &COldAlbumConvertDlg::OnBrowseDestination);
    // OnInitDialog changes the text while it fills the box; until m_initialised is set, such
    // changes do not read the index.
    connect(m_source, &QComboBox::editTextChanged, this, [this] {
        if (m_initialised) RefreshAlbumTree();
    });
    // The refresh waits until the combo box shows the chosen text.
    connect(m_source, qOverload<int>(&QComboBox::activated), this,
            [this] { QTimer::singleShot(0, this, [this] { RefreshAlbumTree(); }); });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &COldAlbumConvertDlg::OnTreeSelChanged);
}

COldAlbumConvertDlg::~COldAlbumConvertDlg() = default;

int COldAlbumConvertDlg::DoModal()
{
    OnInitDialog();
    return exec() == QDialog::Accepted ? IDOK : IDCANCEL;
}

// Covers a dialog that is shown without DoModal. After DoModal the guard in OnInitDialog makes
// this call do nothing, so text already entered is not overwritten.
void COldAlbumConvertDlg::showEvent(QShowEvent* e)
{
    OnInitDialog();
    QDialog::showEvent(e);
}

void COldAlbumConvertDlg::OnInitDialog()
{
    if (m_initialised) return;
    m_source->SetSection(QStringLiteral("OldVerAlbum"));
    m_source->SetEntryFormat(QStringLiteral("OldPath%d"));
    m_source->SetMaxCount(5);
    m_source->SetRefreshOnAdd(1);
    m_source->SetSaveOnAdd(1);
    m_source->Load();
    m_source->RefreshItems();
    // An empty history gives an empty text here. The drives recorded in the settings are then
    // offered, and the program's root if there are none either.
    QString sourceText = m_source->entries().value(0);
    if (sourceText.isEmpty()) {
        for (const char* key : {"ReadDriveName3", "ReadDriveName2", "ReadDriveName"}) {
            const QString drive = GetProfileSetting(AppProfileName(), QStringLiteral("Environment"), QString::fromLatin1(key));
            if (!drive.isEmpty()) m_source->AddItem(drive);
        }
        sourceText = m_source->entries().value(0);
    }
    m_source->setEditText(sourceText.isEmpty() ? ProgramRoot() : sourceText);

    m_destination->SetSection(QStringLiteral("LastUsedAlbum"));
    m_destination->SetEntryFormat(QStringLiteral("ZazPath%d"));
    m_destination->SetMaxCount(5);
    m_destination->SetRefreshOnAdd(1);
    m_destination->SetSaveOnAdd(0);
    m_destination->Load();
    m_destination->RefreshItems();
    // A destination set in advance goes before the last used one; the program's root is the last
    // resort.
    QString destText = m_presetDestination;
    if (destText.isEmpty()) destText = m_destination->entries().value(0);
    m_destination->setEditText(destText.isEmpty() ? ProgramRoot() : destText);

    // Set after all the texts and before the refresh: from here on an edit of the source text
    // reads the index again, and the call below makes up for the changes passed over during the
    // fill.
    m_initialised = true;
    RefreshAlbumTree();
}

// Runs on edits of the source text, so a half-typed path is normal. Old results are cleared first,
// and the tree stays empty unless the folder holds an index. Nothing is reported here;
// ValidateInput explains an empty tree when the user asks for the conversion.
void COldAlbumConvertDlg::RefreshAlbumTree()
{
    m_tree->clear();
    m_folderNames.clear();
    m_damagedIndexLines = 0;
    CFilePath folder(m_source->currentText());
    folder.MakeFullPath();
    const QString index = Join(folder.text(), kIndexFile);
    if (!folder.IsDirectory() || !QFileInfo(index).isFile()) return;
    // The history takes the folder; keep the text the user is typing as it is.
    const QString typed = m_source->currentText();
    {
        // Changing the history or the text can emit editTextChanged, which would call this method
        // again from within itself, so the signals are held back meanwhile.
        const QSignalBlocker block(m_source);
        m_source->AddItem(QDir::cleanPath(folder.text()));
        m_source->setEditText(typed);
    }
    const OldData::OldAlbumIndex read = OldData::ReadOldAlbumIndex(index);
    // An index that cannot be read at all counts as one damaged line, so ValidateInput reports
    // damage and not absence.
    m_damagedIndexLines = read.readable ? read.damagedLines : 1;
    for (const OldData::OldAlbumEntry& e : read.entries) {
        m_folderNames << e.folder;
        QTreeWidgetItem* root = nullptr;
        // Albums of one group share a heading: a top-level item with the same text is reused, and
        // a new one is made only when there is none.
        for (int i = 0; i < m_tree->topLevelItemCount() && !root; ++i)
            if (m_tree->topLevelItem(i)->text(0) == e.group) root = m_tree->topLevelItem(i);
        if (!root) {
            root = new QTreeWidgetItem(m_tree, {e.group});
            root->setData(0, Qt::UserRole, 0);
        }
        auto* album = new QTreeWidgetItem(root, {e.name});
        // The folder was appended just above, so the list size is its position counted from 1: the
        // third entry stores 3 and is found again as m_folderNames[2]. Counting from 1 keeps 0
        // free to mark the headings.
        album->setData(0, Qt::UserRole, int(m_folderNames.size()));
        root->setExpanded(true);
    }
}

void COldAlbumConvertDlg::OnTreeSelChanged()
{
    // A cleared tree has no current item; the album name already in the field then stays.
    if (QTreeWidgetItem* item = m_tree->currentItem()) m_albumName->setText(item->text(0));
}

// Browsing starts at the text in the box if that is an existing folder, else at the first item of
// its list if that is one, else with no start folder. An empty result means nothing was chosen,
// and both callers then leave the box as it is.
QString COldAlbumConvertDlg::BrowseFrom(int titleId, HistoryComboBox* combo)
{
    QString start;
    if (QFileInfo(combo->currentText()).isDir()) start = combo->currentText();
    else if (combo->count() > 0 && QFileInfo(combo->itemText(0)).isDir()) start = combo->itemText(0);
    if (folderBrowser()) return folderBrowser()(this, titleId, start);
    CFolderPicker picker(this);
    picker.SetTitleId(titleId, 3, 0);
    return picker.Browse(start) == 1 ? picker.GetSelectedPath() : QString();
}

void COldAlbumConvertDlg::OnBrowseSource()
{
    const QString chosen = BrowseFrom(IDS_CHOOSE_OLD_FOLDER, m_source);
    if (chosen.isEmpty()) return;
    m_source->setEditText(chosen);
    // Choosing the folder already shown changes no text and so emits no signal; the direct call
    // rereads the index in that case too.
    RefreshAlbumTree();
}

void COldAlbumConvertDlg::OnBrowseDestination()
{
    const QString chosen = BrowseFrom(IDS_CHOOSE_DESTINATION, m_destination);
    if (!chosen.isEmpty()) m_destination->setEditText(chosen);
}

// Stops at the first problem, with its message shown and the focus on the field to correct. The
// three path members are filled along the way, so after a failure they may be partly new and
// partly from an earlier attempt; they may be used only when the result is true.
bool COldAlbumConvertDlg::ValidateInput()
{
    auto fail = [this](int id, QWidget* focus) {
        MessageBoxId(id, MB_OK, {}, this);
        focus->setFocus();
        return false;
    };
    // Text made of blanks alone ends up empty and is refused as if nothing had been entered.
    QString sourceText = m_source->currentText();
    while (!sourceText.isEmpty() && sourceText.front().isSpace()) sourceText.remove(0, 1);
    if (sourceText.isEmpty()) return fail(IDS_CHOOSE_OLD_FOLDER, m_source);
    if (m_tree->topLevelItemCount() == 0) {
        // An index with lines that cannot be used is named as damaged, not as missing.
        if (m_damagedIndexLines > 0) {
            MessageBoxEx(StringTable::text(IDS_NO_OLD_DATA) + QStringLiteral("\n(") + kIndexFile +
                             QStringLiteral(" の内容が壊れています。)"),
                         MB_OK, {}, this);
            m_source->setFocus();
            return false;
        }
        return fail(IDS_NO_OLD_DATA, m_source);
    }
    QTreeWidgetItem* item = m_tree->currentItem();
    const int entry = item ? item->data(0, Qt::UserRole).toInt() : 0;
    // A current item need not be selected, and a group heading carries 0, so both are tested
    // besides the upper limit. After this, entry - 1 is a valid index into m_folderNames.
    if (!item || !item->isSelected() || entry <= 0 || entry > m_folderNames.size()) return fail(IDS_CHOOSE_OLD_ALBUM, m_source);
    CFilePath oldFolder(sourceText);
    oldFolder.MakeFullPath();
    m_sourceFolder = QDir::cleanPath(Join(Join(oldFolder.text(), QStringLiteral("RURIRA")), m_folderNames[entry - 1]));

    QString destText = m_destination->currentText();
    while (!destText.isEmpty() && destText.back().isSpace()) destText.chop(1);
    if (destText.isEmpty()) return fail(IDS_CHOOSE_DESTINATION, m_destination);
    CFilePath dest(destText);
    dest.MakeFullPath();
    // StripToRoot changes the path it is called on, so it works on a copy; dest is still needed
    // whole.
    CFilePath root(dest);
    if (!root.StripToRoot() || !root.IsExistingRoot()) return fail(IDS_BAD_DRIVE, m_destination);
    if (!dest.IsValid()) return fail(IDS_BAD_DESTINATION, m_destination);
    if (!dest.IsDirectory()) {
        if (MessageBoxId(IDS_FOLDER_NOT_FOUND_CREATE, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) {
            m_destination->setFocus();
            return false;
        }
        if (!CreateFolderPath(dest)) return fail(IDS_FOLDER_CREATE_FAILED, m_destination);
    }
    m_destinationFolder = QDir::cleanPath(dest.text());
    // The album name is one entry of the destination, nothing above or below it.
    const QString name = m_albumName->text();
    const CFilePath album(Join(m_destinationFolder, name));
    if (!OldData::IsPlainEntryName(name) || !album.IsValid()) return fail(IDS_BAD_ALBUM_NAME, m_albumName);
    m_albumPath = album.text();
    // CopyOldAlbum clears the target before it copies, so with equal paths the source itself would
    // be deleted first. Case is ignored: "/data/Album" and "/data/album" count as the same folder.
    if (m_albumPath.compare(m_sourceFolder, Qt::CaseInsensitive) == 0) return fail(IDS_SAME_SOURCE_DEST, m_destination);
    // An album some program has open (this one's own included) is never cleared for the result.
    const QString lock = QDir(m_albumPath).filePath(QStringLiteral("album.pck"));
    if (QFileInfo(lock).isFile() && !CanOpenExclusively(CFilePath(lock))) {
        if (!StringTable::contains(IDS_ALBUM_IN_USE)) RegisterMainProgramStrings();
        return fail(IDS_ALBUM_IN_USE, m_destination);
    }
    // A finished album is a folder with a .zaz file of the same name beside it, as ConvertAlbum
    // leaves them. When both are there, the user has to agree before CopyOldAlbum clears them.
    if (QFileInfo(m_albumPath).isDir() && QFileInfo(m_albumPath + QStringLiteral(".zaz")).exists()) {
        if (MessageBoxId(IDS_ALBUM_EXISTS_OVERWRITE, MB_YESNO | MB_ICONQUESTION, {}, this) != IDYES) {
            m_destination->setFocus();
            return false;
        }
    }
    return true;
}

void COldAlbumConvertDlg::accept()
{
    if (!ValidateInput()) return;
    CWaitCursor wait;
    // Only 1 lets the conversion go on; 2 gets the read-only message and other values the general
    // one.
    const int access = CheckWriteAccess(CFilePath(m_destinationFolder));
    if (access == 2) {
        MessageBoxId(IDS_DEST_READ_ONLY, MB_OK, {}, this);
        return;
    }
    if (access != 1) {
        MessageBoxId(IDS_BAD_INPUT, MB_OK, {}, this);
        return;
    }
    // The overwrite question can stay open for a long time, so whether the album is in use is
    // asked again after it.
    if (!CanOpenExclusively(CFilePath(Join(m_albumPath, QStringLiteral("album.pck"))))) {
        MessageBoxId(IDS_ALBUM_USED_ELSEWHERE, MB_OK, {}, this);
        return;
    }
    // The space asked for is the allocated size of the source plus 0x100000 bytes (1 MiB) of
    // headroom: for 5,000,000 bytes the call gets 6,048,576. A result of 0 or less ends the
    // attempt with the dialog still open.
    if (GetUsableFreeSpace(CFilePath(m_destinationFolder), GetAllocatedSize(CFilePath(m_sourceFolder)) + 0x100000, true) <= 0)
        return;
    if (!QFileInfo(m_sourceFolder).isDir()) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK, {}, this);
        return;
    }
    // The converter belongs to another maker's product: without it nothing is copied, so an
    // album already at the destination is not taken away for a conversion that cannot run.
    const QFileInfo converter(ConverterPath());
    if (!converter.isFile() || !converter.isExecutable()) {
        MessageBoxEx(StringTable::text(IDS_ALBUM_CONVERT_FAILED) + QStringLiteral("\n変換プログラム「Morvane」がインストールされていません。"),
                     MB_OK | MB_ICONERROR, {}, this);
        return;
    }
    const QString albumName = QFileInfo(m_albumPath).fileName();
    // This is the first step that removes anything at the destination, so a new check that can
    // refuse the conversion belongs above it.
    if (!CopyOldAlbum(m_destinationFolder, albumName, m_sourceFolder)) return;
    if (!ConvertAlbum(m_destinationFolder, albumName)) {
        // ConvertAlbum can stop with the copy half reworked, so the copy is cleared away and not
        // left under the album's name.
        RemoveTarget(m_destinationFolder, albumName);
        return;
    }
    m_resultPath = m_albumPath + QStringLiteral(".zaz");
    QDialog::accept();
}

// For an album "A" the targets are "A.zaz", "A" and "A$BA$". Those that do not exist are passed
// over, so the result is 1 for an empty destination as well. A result of 0 means that something
// could not be removed; whatever was deleted before that point stays deleted.
int COldAlbumConvertDlg::RemoveTarget(const QString& destination, const QString& albumName)
{
    const QString album = Join(destination, albumName);
    const QString settings = album + QStringLiteral(".zaz");
    if (QFileInfo(settings).exists()) {
        if (!SetFileAttributesOf(settings, FILE_ATTRIBUTE_NORMAL) || !QFile::remove(settings)) {
            MessageBoxId(IDS_DELETE_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return 0;
        }
    }
    for (const QString& folder : {album, album + QStringLiteral("$BA$")}) {
        if (!QFileInfo(folder).isDir()) continue;
        // Read-only entries could keep the tree from being deleted, so the attributes are reset
        // before DeleteTree.
        if (!SetAttributesTree(CFilePath(folder), FILE_ATTRIBUTE_NORMAL)) {
            MessageBoxId(IDS_DELETE_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return 0;
        }
        if (!CFileOperation().DeleteTree(CFilePath(folder))) return 0;
    }
    return 1;
}

int COldAlbumConvertDlg::CopyOldAlbum(const QString& destination, const QString& albumName, const QString& source)
{
    // Clearing first keeps files of an earlier album from mixing with the copied ones.
    if (!RemoveTarget(destination, albumName)) return 0;
    const QString album = Join(destination, albumName);
    // Copied files may bring a read-only attribute along, and later steps have to write into the
    // copy, so the attributes are reset over the whole tree.
    if (!CFileOperation().CopyTree(CFilePath(source), CFilePath(album)) ||
        !SetAttributesTree(CFilePath(album), FILE_ATTRIBUTE_NORMAL)) {
        MessageBoxId(IDS_DEST_READ_ONLY, MB_OK | MB_ICONERROR, {}, this);
        return 0;
    }
    return 1;
}

// Works on the copy at the destination, in a fixed order: find the old file, run the converter,
// add the marker files, rewrite the .ole files and create the .zaz file last. As CopyOldAlbum has
// removed any earlier .zaz, a new one appears only after the other steps have succeeded. Failures
// are reported here and give 0; removing the copy is left to the caller.
int COldAlbumConvertDlg::ConvertAlbum(const QString& destination, const QString& albumName)
{
    CWaitCursor wait;
    const QString album = Join(destination, albumName);
    QString oldFile;
    // The list is sorted by name and the loop runs to its end, so the last file whose base name
    // ends in "00" wins: of A00, A01 and B00, it is B00.
    for (const QFileInfo& f : QDir(album).entryInfoList({QStringLiteral("*") + kOldAlbumExtension}, QDir::Files, QDir::Name))
        if (f.completeBaseName().endsWith(QLatin1String("00"))) oldFile = f.fileName();
    if (oldFile.isEmpty()) {
        MessageBoxId(IDS_ALBUM_NOT_FOUND, MB_OK, {}, this);
        return 0;
    }

    // Only a result file written by this run counts: one left by an earlier conversion does not.
    const QString result = ConverterResultPath();
    // Must be taken before Start, as the converter may write the file at any time after that.
    const ResultStamp before = ResultStamp::of(result);
    {
        CProcessWaitDlg run(this);
        // The converter gets the album folder as a path, but the old file as a bare name within
        // that folder.
        if (!run.Start(ConverterPath(), {album, oldFile, QStringLiteral("Control_Velmora.xml")})) {
            MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return 0;
        }
        run.Wait();
    }
    const ResultStamp after = ResultStamp::of(result);
    // A result file that was not there before counts at once; an existing one counts when its time
    // or its size has changed. With 120 bytes before and 134 after, the run is accepted even if
    // both times are equal, as can happen where file times are coarse.
    const bool written = after.exists && (!before.exists || after.modified != before.modified || after.size != before.size);
    if (!written) {
        MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR, {}, this);
        return 0;
    }
    // album.pck is the file that ValidateInput and accept test to see whether an album is open.
    for (const QString& marker : {QStringLiteral("album.pck"), QStringLiteral("album.chk")}) {
        if (!CreateRegularFile(Join(album, marker))) {
            MessageBoxId(IDS_ALBUM_INFO_CREATE_FAILED, MB_OK | MB_ICONERROR, {}, this);
            MessageBoxId(IDS_ALBUM_CONVERT_FAILED, MB_OK | MB_ICONERROR, {}, this);
            return 0;
        }
    }
    if (!ResaveEmbeddedObjects(album)) {
        MessageBoxId(IDS_CLIPBOARD_COPY_FAILED, MB_OK, {}, this);
        return 0;
    }
    // Nothing is written into the file; creating it is the whole step, and accept hands its path
    // on in m_resultPath.
    QFile settings(album + QStringLiteral(".zaz"));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        MessageBoxId(IDS_ALBUM_INFO_CREATE_FAILED, MB_OK | MB_ICONERROR, {}, this);
        return 0;
    }
    return 1;
}

// Each .ole file is loaded and saved again under its own name, so that it is stored the way
// CVidavuCntrItem writes it. An object that cannot be loaded does not count as a failure. A
// standard exception ends the loop with false, and files rewritten before it stay rewritten.
bool COldAlbumConvertDlg::ResaveEmbeddedObjects(const QString& album)
{
    try {
        for (const QFileInfo& f : QDir(album).entryInfoList({QStringLiteral("*.ole")}, QDir::Files, QDir::Name)) {
            if (f.suffix().compare(QLatin1String("ole"), Qt::CaseInsensitive) != 0) continue;
            // An object that cannot be taken in (unreadable, empty, refused content) is left as it is.
            CVidavuCntrItem item(nullptr);
            if (!item.LoadFromFile(f.absoluteFilePath())) continue;
            item.SaveToFile(f.absoluteFilePath());
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

#include "moc_albumconvertdlg.cpp"
