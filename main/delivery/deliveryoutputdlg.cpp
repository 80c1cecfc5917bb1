/*
 * Lets the user choose where and how the delivery is written, then checks that choice and runs the
 * writer. CDeliveryDestination keeps the path field and its drive information, free functions
 * handle sizes and old output, and CXmlOutputDlg joins them. On OK the order is fixed: path,
 * volume size, storing the settings, free space, creation order, data check, question about old
 * data, writer. A refusal on the way returns to the open dialog. This dialog deletes old entries
 * only after the writer has finished a set.
 */
#include "deliveryoutputdlg.h"

#include "albumsettingsfile.h"
#include "blackboardlibraries.h"
#include "datacheckresultdlg.h"
#include "deliverydatacheck.h"
#include "deliveryorderdlg.h"
#include "deliveryoutputcommand.h"
#include "deliveryoutputsettings.h"
#include "deliveryxmlwriter.h"
#include "fileoperation.h"
#include "filepath.h"
#include "fileutils.h"
#include "folderpicker.h"
#include "inputchecker.h"
#include "messagebox.h"
#include "numcombobox.h"
#include "programfolder.h"
#include "registrysettings.h"
#include "vidavudoc.h"
#include "waitcursor.h"
#include "zave.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QVBoxLayout>

namespace {
const QString kNotHere = QStringLiteral("指定したフォルダには出力できません。再度パスを指定してください。");

// The nearest existing folder of a full path (the path itself when it exists).
QString DestNearestExisting(const QString& path)
{
    // Climbs until something exists: for /home/a/new/out with only /home/a present the answer is
    // /home/a. The test of up against p ends the loop where path() gives the same text again.
    QString p = path;
    while (!p.isEmpty() && !QFileInfo(p).exists()) {
        const QString up = QFileInfo(p).path();
        if (up == p) break;
        p = up;
    }
    return p;
}

// The root of the destination's volume; false when there is none to be had (the drive is not
// valid).
bool DestRoot(const QString& fullPath, QString* root)
{
    // A destination still to be created has no volume to ask, so the nearest existing folder
    // stands in for it.
    const QString existing = DestNearestExisting(fullPath);
    if (existing.isEmpty()) return false;
    const QStorageInfo storage(existing);
    if (!storage.isValid()) return false;
    *root = storage.rootPath();
    return true;
}

// True when the block device (a disk or one of its partitions) says it can be taken out.
bool RemovableDevice(const QByteArray& device)
{
    if (!device.startsWith("/dev/")) return false;
    // The canonical path follows links, so that the last part is the kernel's own name of the
    // device. It is empty when the device file does not exist.
    const QString name = QFileInfo(QString::fromLocal8Bit(device)).canonicalFilePath().section(QLatin1Char('/'), -1);
    if (name.isEmpty()) return false;
    // A partition's own folder holds no flag: its disk's folder, one up, does.
    const QString block = QFileInfo(QStringLiteral("/sys/class/block/") + name).canonicalFilePath();
    // The first flag file that opens decides: for a whole disk its own, for a partition such as
    // sdb1 the one of sdb. When neither opens, the device counts as fixed.
    for (const QString& flag : {block + QStringLiteral("/removable"), block + QStringLiteral("/../removable")}) {
        QFile f(flag);
        if (f.open(QIODevice::ReadOnly)) return f.read(1) == "1";
    }
    return false;
}

QString DestMediaTypeName(const QString& root)
{
    const QStorageInfo storage(root);
    return DriveTypeName(storage.fileSystemType(), storage.device(), RemovableDevice(storage.device()));
}

QString DestFullPath(const QString& text)
{
    CFilePath p(text);
    p.MakeFullPath();
    return p.text();
}

bool DestIsInside(const QString& path, const QString& folder)
{
    // The slash is added before the prefix is compared, so /a/work2 does not count as inside
    // /a/work. The root already ends in a slash and must not get a second one.
    const QString p = QDir::cleanPath(path);
    const QString f = QDir::cleanPath(folder);
    return p == f || p.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

QGroupBox* DestGroup(const QString& title, QWidget* parent) { return new QGroupBox(title, parent); }
}  // namespace

QString DriveTypeName(const QByteArray& fileSystemType, const QByteArray& device, bool removable)
{
    const QByteArray type = fileSystemType.toLower();
    // The first case that fits wins, so the order matters: network types and share names come
    // before the optical test, and that before removable, because an optical drive can report
    // itself as removable too. A vfat stick on /dev/sdb1 passes the first tests and ends as リムーバブル
    // ディスク.
    if (type.isEmpty()) return QStringLiteral("不明");
    static const char* const network[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "9p", "ceph", "glusterfs",
                                          "fuse.sshfs", "fuse.glusterfs", "davfs", "fuse.davfs2", "fuse.rclone"};
    for (const char* n : network)
        if (type == n) return QStringLiteral("ネットワーク ドライブ");
    // A share named by its server: "//server/share" or "server:/path".
    if (device.startsWith("//") || (device.contains(":/") && !device.startsWith("/"))) return QStringLiteral("ネットワーク ドライブ");
    if (type == "iso9660" || type == "udf" || device.startsWith("/dev/sr")) return QStringLiteral("CD/DVD ドライブ");
    if (removable) return QStringLiteral("リムーバブル ディスク");
    return QStringLiteral("ローカル ディスク");
}

QWidget* CDeliveryDestination::MakePlaceGroup(QWidget* parent)
{
    // The controls already exist as children of the dialog; placing them in these layouts moves
    // them into the groups. They exist once per destination, so a second group would take them
    // away from the first.
    auto* place = DestGroup(QStringLiteral("保存先"), parent);
    auto* placeLayout = new QVBoxLayout(place);
    auto* row = new QHBoxLayout;
    row->addWidget(m_edit, 1);
    row->addWidget(m_browse);
    placeLayout->addLayout(row);
    auto* info = DestGroup(QStringLiteral("保存先の情報"), place);
    auto* infoLayout = new QGridLayout(info);
    infoLayout->addWidget(new QLabel(QStringLiteral("メディアの種類："), info), 0, 0);
    infoLayout->addWidget(new QLabel(QStringLiteral("空き容量："), info), 1, 0);
    infoLayout->addWidget(new QLabel(QStringLiteral("必要な容量："), info), 2, 0);
    QLabel* const values[3] = {typeLabel(), spaceLabel(), sizeLabel()};
    // Each value goes beside the caption of the same row, so the array must keep the order of the
    // three captions above.
    for (int i = 0; i < 3; ++i) {
        values[i]->setParent(info);
        infoLayout->addWidget(values[i], i, 1);
    }
    infoLayout->setColumnStretch(1, 1);
    placeLayout->addWidget(info);
    return place;
}

// Only builds the row: the caller gets both buttons back and has to connect them.
void AddOkCancelRow(QDialog* dialog, QBoxLayout* layout, QPushButton** ok, QPushButton** cancel)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    *ok = new QPushButton(QStringLiteral("OK"), dialog);
    (*ok)->setObjectName(QStringLiteral("1"));
    (*ok)->setDefault(true);
    *cancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), dialog);
    (*cancel)->setObjectName(QStringLiteral("2"));
    buttons->addWidget(*ok);
    buttons->addWidget(*cancel);
    layout->addLayout(buttons);
}

namespace {
// Watches the keys of every control of one dialog before the control itself sees them, so that
// no control (a browse button, a field) takes the Enter for its own.
class EnterMovesOnFilter : public QObject
{
public:
    EnterMovesOnFilter(QDialog* dialog, const QWidget* ok, const QWidget* cancel) : QObject(dialog), m_dialog(dialog), m_ok(ok), m_cancel(cancel)
    {
        // The filter hangs on the application and so gets the events of all windows, which
        // eventFilter has to sort out. As a child of the dialog it is deleted with it, and Qt then
        // drops it from the application's filters.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        // This runs for every event of the program, so the cheap tests come first. Key presses
        // also reach QWindow objects, which are no widgets, so the widget test must stand before
        // the cast below.
        if (e->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
        auto* w = static_cast<QWidget*>(watched);
        // A combo box's open list is a window of its own: Enter there picks the item.
        if (w->window() != m_dialog || w == m_ok || w == m_cancel) return false;
        // A Tab sent to the dialog moves its focus on as the Tab key would.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        // The sent Tab passes through this filter too, but is let through because it is no Enter.
        // Answering true swallows the Enter, which could otherwise press the default button. On OK
        // and Cancel themselves Enter keeps its usual effect.
        QCoreApplication::sendEvent(m_dialog, &tab);
        return true;
    }

private:
    QDialog* m_dialog;
    const QWidget* m_ok;
    const QWidget* m_cancel;
};
}  // namespace

void EnterMovesOn(QDialog* dialog, const QWidget* ok, const QWidget* cancel) { new EnterMovesOnFilter(dialog, ok, cancel); }

QString FormatByteSize(qint64 bytes)
{
    static const char* const units[5] = {"バイト", "KB", "MB", "GB", "TB"};
    qint64 value = bytes;
    qint64 smaller = bytes;
    int unit = 0;
    // smaller keeps the amount in the next lower unit, because the division of value loses the
    // fraction. 1536 gives value 1 and smaller 1536, then 15360 / 1024 = 15 and the digit 5: "1.5
    // KB". The digit is cut, not rounded, so 2047 shows "1.9 KB". Amounts beyond TB stay in TB.
    while (unit < 4 && value / 1024 != 0) {
        smaller = value;
        value /= 1024;
        ++unit;
    }
    const qint64 decimal = unit == 0 ? 0 : (smaller * 10 / 1024) % 10;
    return QString::number(value) + QLatin1Char('.') + QString::number(decimal) + QLatin1Char(' ') + QString::fromUtf8(units[unit]);
}

QString GroupDigits(qint64 value)
{
    QString digits = QString::number(value < 0 ? -value : value);
    // Works from the right, so that an inserted comma does not shift the places still to come:
    // 1234567 gets one at 4, then one at 1, and becomes 1,234,567. The sign is kept out until the
    // end, or it would be counted as a digit.
    for (int i = int(digits.size()) - 3; i > 0; i -= 3) digits.insert(i, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString DeliveryOutputFolderName()
{
    QString name;
    // The stored name becomes part of a folder name, so it is shortened and its characters are
    // replaced before use. A failed read is treated like an empty name and leads to the fixed name
    // without brackets.
    if (ZaVEGetRegData(QStringLiteral("NewIndexName"), name) != 1) name.clear();
    name = name.left(512);
    CInputChecker::ReplaceFileNameChars(&name);
    // Without a name the brackets would stand empty.
    if (name.trimmed().isEmpty()) return QStringLiteral("写真納品物");
    return QStringLiteral("写真納品物_[") + name + QLatin1Char(']');
}

QString DefaultDeliveryDestination()
{
    // The user's documents folder: the file system's root is no place a user may write.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    return folder;
}

bool OverlapsAlbumFolder(const QString& root, const QString& albumFolder)
{
    if (albumFolder.isEmpty() || root.isEmpty()) return false;
    // Both directions count: with the album in /d/work, the output root /d/work/out fails the
    // first test and the root /d the second. Without an album folder there is nothing to overlap.
    return DestIsInside(root, albumFolder) || DestIsInside(albumFolder, root);
}

// Answers 1 to go on and 2 for a cancel, and deletes nothing itself. earlier gets the names
// present when the user agreed, so that the caller can remove them later; it stays empty after a
// cancel or when there was nothing to ask about.
int ConfirmOldOutput(const QString& root, QWidget* parent, QStringList* earlier)
{
    const QDir dir(root);
    if (earlier) earlier->clear();
    // Hidden and system entries count as content, so a folder that holds only a dot file still
    // leads to the question.
    if (!dir.exists() || dir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) return 1;
    if (MessageBoxEx(QLatin1Char('\'') + root + QStringLiteral("'\nの中にある古いデータは全て削除されます。"),
                     MB_OKCANCEL | MB_ICONINFORMATION, {}, parent) == IDCANCEL)
        return 2;
    if (earlier) *earlier = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    return 1;
}

bool DeleteOutputEntries(const QString& root, const QStringList& names)
{
    const QDir dir(root);
    CWaitCursor wait;
    CFileOperation op;
    // Stops at the first entry that cannot be deleted and leaves the ones after it. An entry that
    // has gone in the meantime is passed over and is no failure.
    for (const QString& name : names)
        if (QFileInfo::exists(dir.filePath(name)) && op.DeleteTree(CFilePath(dir.filePath(name))) != 1) return false;
    return true;
}

// Asks and deletes in one go, whereas CXmlOutputDlg::accept puts the writer between the two.
// Answers 1 to go on, 2 when the question was cancelled and 7 when deleting failed and the user
// chose to stop; 1 can therefore also mean that old data is still there.
int DeleteOldOutput(const QString& root, QWidget* parent)
{
    QStringList earlier;
    const int asked = ConfirmOldOutput(root, parent, &earlier);
    if (asked != 1) return asked;
    const bool deleted = DeleteOutputEntries(root, earlier);
    if (!deleted
        && MessageBoxEx(QStringLiteral("古いデータを削除できませんでした。\n正しくデータが作成されない可能性があります。\n続行しますか？"),
                        MB_YESNO | MB_ICONWARNING, {}, parent) == IDNO)
        return 7;
    return 1;
}

bool CheckVolumeSize(QComboBox* box, bool iconWarning, QWidget* parent)
{
    const QString text = box->currentText().trimmed();
    if (text.isEmpty()) {
        MessageBoxEx(QStringLiteral("メディア容量を入力してください。"), MB_OK, {}, parent);
        box->setFocus();
        return false;
    }
    // toLongLong gives 0 for a text that is no number, so "abc" is refused here just as "49" is,
    // while "50" passes.
    if (text.toLongLong() < 50) {
        MessageBoxEx(QStringLiteral("分割サイズは 50 MB以上を指定してください。"), MB_OK | (iconWarning ? MB_ICONWARNING : 0u), {}, parent);
        box->setFocus();
        return false;
    }
    return true;
}

void FillVolumeSizes(QComboBox* box, const QString& capacity)
{
    // Sizes already in the box are not added again, so filling it a second time makes no
    // duplicates.
    for (const QString& s : DefaultMediaCapacities())
        if (box->findText(s, Qt::MatchExactly) < 0) box->addItem(s);
    const int at = box->findText(capacity, Qt::MatchStartsWith);
    if (at >= 0) box->setCurrentIndex(at);
    else box->setEditText(capacity);
}

// Only creates and places the controls. The caller names and connects them, and ShowSplitAndViewer
// gives them their state.
SplitAndViewerControls AddSplitAndViewerGroups(QWidget* options, QBoxLayout* optionsLayout, const QString& viewerText)
{
    SplitAndViewerControls c;
    auto* splitGroup = DestGroup(QStringLiteral("データ分割"), options);
    auto* splitLayout = new QHBoxLayout(splitGroup);
    c.split = new QCheckBox(QStringLiteral("分割して出力する"), splitGroup);
    c.mediaSize = new CNumComboBox(splitGroup);
    c.mediaSize->SetAllowDecimal(false);
    c.mediaSize->SetAllowNegative(false);
    // Six digits at most, in whole megabytes. A combo box has a line edit only while it is
    // editable, hence the test.
    if (QLineEdit* e = c.mediaSize->lineEdit()) e->setMaxLength(6);
    c.mbLabel = new QLabel(QStringLiteral("MB"), splitGroup);
    splitLayout->addWidget(c.split);
    splitLayout->addWidget(c.mediaSize);
    splitLayout->addWidget(c.mbLabel);
    splitLayout->addStretch(1);
    optionsLayout->addWidget(splitGroup);
    auto* outputInfo = DestGroup(QStringLiteral("出力情報"), options);
    auto* outputLayout = new QVBoxLayout(outputInfo);
    c.viewer = new QCheckBox(viewerText, outputInfo);
    outputLayout->addWidget(c.viewer);
    optionsLayout->addWidget(outputInfo);
    return c;
}

void ShowSplitAndViewer(const SplitAndViewerControls& c, bool split, const QString& capacity, bool viewer, bool viewerThere)
{
    c.split->setChecked(split);
    FillVolumeSizes(c.mediaSize, capacity);
    // Set directly as well, because toggled is not sent when the tick above changed nothing.
    c.mediaSize->setEnabled(split);
    // Without the block, setChecked would send toggled and run whatever the caller has connected
    // to the viewer box.
    const QSignalBlocker block(c.viewer);
    // A stored tick counts only when the viewer's folder is there; otherwise the box is shown
    // empty and disabled, so the user cannot ask for a copy of nothing.
    c.viewer->setChecked(viewer && viewerThere);
    c.viewer->setEnabled(viewerThere);
}

QString StoreVolumeSize(QComboBox* box, bool split)
{
    // Without splitting nothing is stored: the answer is the capacity the profile already has, so
    // a size left in the disabled box does not replace it.
    if (!split) return outputprofile::text(QStringLiteral("選択メディア容量"));
    const QString capacity = box->currentText();
    QStringList list;
    for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
    outputprofile::storeMediaCapacity(capacity, &list);
    // The box takes a new size as its first entry, so it can be picked again if a later step sends
    // the user back to the dialog.
    if (box->findText(capacity, Qt::MatchExactly) < 0) box->insertItem(0, capacity);
    return capacity;
}

// ---- CDeliveryDestination ------------------------------------------------------------------

CDeliveryDestination::CDeliveryDestination(QWidget* dialog, const QString& browseTitle, const int ids[5])
    : QObject(dialog), m_dialog(dialog), m_browseTitle(browseTitle)
{
    m_edit = new QLineEdit(dialog);
    m_edit->setMaxLength(256);
    m_browse = new QPushButton(QStringLiteral("参照"), dialog);
    // Push buttons in a QDialog are auto-default and would take the default role from OK while
    // they have the focus.
    m_browse->setAutoDefault(false);
    m_type = new QLabel(QStringLiteral("type"), dialog);
    m_space = new QLabel(QStringLiteral("space"), dialog);
    m_size = new QLabel(QStringLiteral("size"), dialog);
    // The caller's ids follow this order: for CXmlOutputDlg 1098 is the field, 1099 the browse
    // button and 1203 to 1205 are type, free space and needed space.
    QWidget* const controls[5] = {m_edit, m_browse, m_type, m_space, m_size};
    for (int i = 0; i < 5; ++i) controls[i]->setObjectName(QString::number(ids[i]));
    m_edit->installEventFilter(this);
    connect(m_browse, &QPushButton::clicked, this, &CDeliveryDestination::Browse);
}

void CDeliveryDestination::SetText(const QString& text) { m_edit->setText(text); }

void CDeliveryDestination::RefreshNeededSpace()
{
    // The owner sets neededBytes after construction; until then the label shows 0.0 バイト.
    m_size->setText(QStringLiteral("約 ") + FormatByteSize(neededBytes ? neededBytes() : 0));
}

void CDeliveryDestination::RefreshDriveInfo()
{
    // Cleared first, because each early return below must leave a field empty and not with the
    // values of the drive shown before. The needed space does not depend on the path, so it is
    // filled in even for an empty one.
    m_type->clear();
    m_space->clear();
    m_size->clear();
    RefreshNeededSpace();
    const QString text = m_edit->text().trimmed();
    if (text.isEmpty()) return;
    const QString full = DestFullPath(text);
    QString root;
    CWaitCursor wait;
    if (!DestRoot(full, &root)) return;
    m_type->setText(DestMediaTypeName(root));
    // CheckOutputPath makes the same choice between folder and volume root, so the space shown and
    // the disk test speak of the same place.
    const QString asked = spaceOfDestination ? full : root;
    if (!QueryDiskSpace(asked).valid) return;
    const qint64 free = GetUsableFreeSpace(CFilePath(asked), 0, false);
    m_space->setText(FormatByteSize(free) + QStringLiteral(" (") + GroupDigits(free) + QStringLiteral(" バイト)"));
}

void CDeliveryDestination::Browse()
{
    CFolderPicker picker(m_dialog, 3, m_browseTitle, 0);
    if (picker.Browse(DestFullPath(m_edit->text())) == 1) m_edit->setText(picker.GetSelectedPath());
    RefreshDriveInfo();
}

bool CDeliveryDestination::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && event->type() == QEvent::FocusOut) {
        // Only a focus that went to another window of the program.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            QString text = m_edit->text();
            if (!text.trimmed().isEmpty()) {
                // The full path is written back into the field, so the user sees which folder a
                // relative entry stands for. An empty field stays empty.
                text = DestFullPath(text);
                m_edit->setText(text);
            }
            // The drive is asked again only for a path that differs from the last one handled
            // here, so merely tabbing through the field costs no disk access.
            const bool differs = caseInsensitive ? text.compare(m_last, Qt::CaseInsensitive) != 0 : text != m_last;
            if (differs) {
                RefreshDriveInfo();
                m_last = text;
            }
        }
    }
    // The event is only watched: the base class answers false, and the field still handles its own
    // loss of focus.
    return QObject::eventFilter(watched, event);
}

// root is the output folder below the destination, so the folder that holds the album may be
// chosen as long as the output folder itself stays apart from it. An empty path skips the overlap
// test and is refused by CheckOutputPath.
bool CDeliveryDestination::CheckOutputRoot(const QString& root, const QString& albumFolder, bool iconForAll, QWidget* parent)
{
    // Clearing old output in a folder that holds the work, or writing into the work's own
    // folder, would lose or mix the work's data.
    if (!DestFullPath(m_edit->text()).isEmpty() && OverlapsAlbumFolder(root, albumFolder)) {
        MessageBoxEx(kNotHere, MB_OK | MB_ICONWARNING, {}, parent);
        m_edit->setFocus();
        return false;
    }
    return CheckOutputPath(iconForAll, parent);
}

bool CDeliveryDestination::CheckOutputPath(bool iconForAll, QWidget* parent)
{
    // The flag affects only the refusals for drive, disk and invalid path. The refusal of a
    // forbidden place always has the icon, and those for a failed creation and a read-only place
    // never do.
    const unsigned icon = iconForAll ? MB_ICONWARNING : 0u;
    const auto refuse = [&](const QString& text, unsigned flags) {
        MessageBoxEx(text, MB_OK | flags, {}, parent);
        m_edit->setFocus();
        return false;
    };
    const QString full = DestFullPath(m_edit->text());
    CFilePath path(full);
    if (full.isEmpty() || path.IsUnderSystemFolder()) return refuse(kNotHere, MB_ICONWARNING);
    QString root;
    if (!DestRoot(full, &root)) return refuse(QStringLiteral("無効なドライブです。"), icon);
    // The tests build on each other: the volume must be known before its disk is asked, and the
    // disk must answer before folders are looked at. Creating the folder comes after them, because
    // it is the first step that changes anything.
    if (!QueryDiskSpace(spaceOfDestination ? full : root).valid) return refuse(QStringLiteral("ディスクが挿入されていません。"), icon);
    if (!path.IsValid()) return refuse(QStringLiteral("正しいパスを指定して下さい。"), icon);
    if (!path.IsDirectory()) {
        // Something that exists here without being a directory blocks the name, so offering to
        // create the folder would make no sense.
        if (QFileInfo(full).exists()) return refuse(QStringLiteral("正しいパスを指定して下さい。"), icon);
        if (MessageBoxEx(QStringLiteral("フォルダが見つかりません。新規に作成しますか？"), MB_YESNO | MB_ICONQUESTION, {}, parent) != IDYES) {
            m_edit->setFocus();
            return false;
        }
        if (CreateFolderPath(path) != 1) return refuse(QStringLiteral("フォルダの作成に失敗しました。"), 0);
    }
    // The probe runs only when the access test does not answer 1, and its answer 3 still lets the
    // folder through; a refusal needs both to fail.
    if (CheckWriteAccess(path) != 1 && TestWriteProbe(path) != 3)
        return refuse(QStringLiteral("保存先が読み取り専用です。書き込み可能な状態に設定してから実行して下さい。"), 0);
    return true;
}

// ---- CXmlOutputDlg -------------------------------------------------------------------------

CXmlOutputDlg::CXmlOutputDlg(CVidavuDoc* doc, CItemDefinitionTable* definitions, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_definitions(definitions), m_hashLibrary(FindHashCheckDll())
{
    setObjectName(QStringLiteral("171"));
    auto* layout = new QVBoxLayout(this);

    static const int ids[5] = {1098, 1099, 1203, 1204, 1205};
    m_destination = new CDeliveryDestination(this, QStringLiteral("XMLの出力先を指定して下さい。"), ids);
    // The destination shows the size without knowing what will be written, so it calls back on
    // each refresh and gets the present state of the viewer box.
    m_destination->neededBytes = [this] { return NeededBytes(); };
    layout->addWidget(m_destination->MakePlaceGroup(this));

    auto* options = DestGroup(QStringLiteral("オプション設定"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    auto* check = DestGroup(QStringLiteral("データチェック"), options);
    auto* checkLayout = new QVBoxLayout(check);
    m_checkData = new QCheckBox(QStringLiteral("XML入力情報をチェックする"), check);
    m_checkExif = new QCheckBox(QStringLiteral("EXIF情報とXML入力情報の撮影日付の整合性をチェックする"), check);
    m_checkHash = new QCheckBox(QStringLiteral("デジタル工事写真の信憑性をチェックする"), check);
    checkLayout->addWidget(m_checkData);
    checkLayout->addWidget(m_checkExif);
    checkLayout->addWidget(m_checkHash);
    optionsLayout->addWidget(check);
    auto* forbidden = DestGroup(QStringLiteral("禁則文字"), options);
    auto* forbiddenLayout = new QHBoxLayout(forbidden);
    m_checkForbidden = new QCheckBox(QStringLiteral("禁則文字をチェックする"), forbidden);
    m_replace = new QCheckBox(QStringLiteral("自動置換する"), forbidden);
    forbiddenLayout->addWidget(m_checkForbidden);
    forbiddenLayout->addWidget(m_replace);
    forbiddenLayout->addStretch(1);
    optionsLayout->addWidget(forbidden);
    const SplitAndViewerControls splitAndViewer = AddSplitAndViewerGroups(options, optionsLayout, QStringLiteral("XMLビューアを一緒に出力する"));
    m_split = splitAndViewer.split;
    m_mediaSize = splitAndViewer.mediaSize;
    m_mbLabel = splitAndViewer.mbLabel;
    m_viewer = splitAndViewer.viewer;
    layout->addWidget(options);

    const std::pair<QWidget*, int> named[] = {{m_checkData, 1286}, {m_checkExif, 1285}, {m_checkHash, 1288}, {m_checkForbidden, 1054},
                                              {m_replace, 1055},   {m_split, 1056},     {m_mediaSize, 1102}, {m_mbLabel, 1101},
                                              {m_viewer, 1053}};
    for (const auto& [w, id] : named) w->setObjectName(QString::number(id));

    AddOkCancelRow(this, layout, &m_ok, &m_cancel);
    // The filter compares with these two buttons, so they have to exist before it is installed.
    EnterMovesOn(this, m_ok, m_cancel);
    connect(m_ok, &QPushButton::clicked, this, &CXmlOutputDlg::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);

    connect(m_checkForbidden, &QCheckBox::toggled, this, &CXmlOutputDlg::UpdateCheckEnabling);
    connect(m_checkData, &QCheckBox::toggled, this, &CXmlOutputDlg::UpdateCheckEnabling);
    connect(m_split, &QCheckBox::toggled, this, [this](bool on) {
        m_mediaSize->setEnabled(on);
        m_mbLabel->setEnabled(on);
    });
    // Only the needed space changes with this box, so the drive is not asked again.
    connect(m_viewer, &QCheckBox::toggled, m_destination, &CDeliveryDestination::RefreshNeededSpace);

    // Comes last because it sets ticks: all controls have to exist, and the connections above
    // already react to them.
    OnInitDialog();
}

CXmlOutputDlg::~CXmlOutputDlg() = default;

qint64 CXmlOutputDlg::NeededBytes() const
{
    // An estimate: the whole album folder counts, whichever photos are written, plus the viewer's
    // folder when its box is ticked. accept asks for the same amount of free space.
    qint64 bytes = m_doc ? GetAllocatedSize(CFilePath(m_doc->GetAlbumFolder())) : 0;
    if (m_viewer && m_viewer->isChecked()) bytes += GetAllocatedSize(CFilePath(XmlViewerFolder()));
    return bytes;
}

void CXmlOutputDlg::OnInitDialog()
{
    setWindowTitle(QStringLiteral("提出データ作成"));
    const DeliveryOutputValues saved = m_doc ? DeliveryOutputValues::From(m_doc->DeliveryOutputSettings()) : DeliveryOutputValues();
    const bool xmlSaved = saved.XmlOutputSaved != 0;
    // The document's values win over the profile once they have been saved. Path, splitting,
    // capacity and viewer are taken from it when either output was saved, the check settings only
    // when the XML output was.
    const bool anySaved = xmlSaved || saved.BuildingOutputSaved != 0;
    // Numbers from the document are passed as text, so that one comparison with "0" or "1" fits
    // both sources.
    const auto pick = [](bool fromDoc, const QString& docValue, const QString& key) { return fromDoc ? docValue : outputprofile::text(key); };

    QString path = pick(anySaved, saved.OutputPath, QStringLiteral("Path"));
    if (path.isEmpty()) path = DefaultDeliveryDestination();
    m_destination->SetText(path);
    m_destination->RefreshDriveInfo();

    // The two comparisons set different defaults: an empty profile entry leaves the check ticked,
    // but the replacement needs an explicit "1".
    m_checkForbidden->setChecked(pick(xmlSaved, QString::number(saved.OutputCheckForbidden), QStringLiteral("禁則文字チェック")) != QStringLiteral("0"));
    m_replace->setChecked(pick(xmlSaved, QString::number(saved.OutputReplaceForbidden), QStringLiteral("禁則文字置換")) == QStringLiteral("1"));
    m_replace->setEnabled(m_checkForbidden->isChecked());

    // Ticking the viewer box recomputes the needed space; on opening it stays as computed above.
    ShowSplitAndViewer({m_split, m_mediaSize, m_mbLabel, m_viewer},
                       pick(anySaved, QString::number(saved.OutputSplit), QStringLiteral("データ分割")) == QStringLiteral("1"),
                       pick(anySaved, saved.OutputMediaCapacity, QStringLiteral("選択メディア容量")),
                       pick(anySaved, QString::number(saved.OutputViewer), QStringLiteral("XMLビューア")) == QStringLiteral("1"),
                       QFileInfo(XmlViewerFolder()).isDir());
    m_mbLabel->setEnabled(m_split->isChecked());

    m_outputFolderName = DeliveryOutputFolderName();

    m_checkExif->setChecked((xmlSaved ? saved.OutputCheckExifDate : outputprofile::number(QStringLiteral("CheckExifDate"), 1)) != 0);
    m_checkData->setChecked((xmlSaved ? saved.OutputCheckData : outputprofile::number(QStringLiteral("CheckData"), 1)) != 0);
    // A stored tick comes back only when the hash library was found, since UpdateCheckEnabling
    // disables the box without it and the user could not remove the tick.
    m_checkHash->setChecked((xmlSaved ? saved.OutputCheckHash : outputprofile::number(QStringLiteral("JACIC_CheckHash"), 0)) != 0 && m_hashLibrary);
    // Called once more by hand, because a box whose state did not change sends no toggled.
    UpdateCheckEnabling();
}

void CXmlOutputDlg::UpdateCheckEnabling()
{
    // Disabling leaves the ticks alone, so they return with the data check and are stored as they
    // stand. Code that reads them must therefore test m_checkData as well, as RunWriter does.
    const bool on = m_checkData->isChecked();
    m_checkExif->setEnabled(on);
    m_checkForbidden->setEnabled(on);
    m_checkHash->setEnabled(on && m_hashLibrary);
    m_replace->setEnabled(on && m_checkForbidden->isChecked());
}

void CXmlOutputDlg::StoreSettings()
{
    // Starts from the document's present values, so that those this dialog does not set, such as
    // BuildingOutputSaved, survive the writing back. Without a document only the profile is
    // written.
    DeliveryOutputValues v = m_doc ? DeliveryOutputValues::From(m_doc->DeliveryOutputSettings()) : DeliveryOutputValues();
    const auto flag = [](const QCheckBox* b) { return b->isChecked() ? 1 : 0; };
    v.OutputPath = m_destination->edit()->text();
    outputprofile::setText(QStringLiteral("Path"), v.OutputPath);
    v.OutputCheckForbidden = flag(m_checkForbidden);
    v.OutputReplaceForbidden = flag(m_replace);
    v.OutputSplit = flag(m_split);
    outputprofile::setText(QStringLiteral("禁則文字チェック"), QString::number(v.OutputCheckForbidden));
    outputprofile::setText(QStringLiteral("禁則文字置換"), QString::number(v.OutputReplaceForbidden));
    outputprofile::setText(QStringLiteral("データ分割"), QString::number(v.OutputSplit));
    v.OutputMediaCapacity = StoreVolumeSize(m_mediaSize, m_split->isChecked());
    v.OutputViewer = flag(m_viewer);
    outputprofile::setText(QStringLiteral("XMLビューア"), QString::number(v.OutputViewer));
    v.OutputCheckExifDate = flag(m_checkExif);
    v.OutputCheckData = flag(m_checkData);
    v.OutputCheckHash = flag(m_checkHash);
    outputprofile::setNumber(QStringLiteral("CheckExifDate"), v.OutputCheckExifDate);
    outputprofile::setNumber(QStringLiteral("CheckData"), v.OutputCheckData);
    outputprofile::setNumber(QStringLiteral("JACIC_CheckHash"), v.OutputCheckHash);
    // From now on OnInitDialog prefers the document's values to the profile for all settings here.
    v.XmlOutputSaved = 1;
    if (m_doc) v.To(&m_doc->DeliveryOutputSettings());
}

void CXmlOutputDlg::accept()
{
    const QString destination = DestFullPath(m_destination->edit()->text());
    // The output gets a folder of its own: /d/out with the name 写真納品物_[A] gives /d/out/写真納品物_[A].
    // The question about old data and the deletion concern only this folder, not the destination
    // around it.
    const QString root = CombinePath(CFilePath(destination), CFilePath(m_outputFolderName)).text();
    if (!m_destination->CheckOutputRoot(root, m_doc ? m_doc->GetAlbumFolder() : QString(), true, this)) return;
    if (m_split->isChecked() && !CheckVolumeSize(m_mediaSize, true, this)) return;
    // Stored before the steps that can still be cancelled, so the settings are kept even when no
    // delivery is made.
    StoreSettings();
    // Runs after the path check, which may have created the destination, so the folder exists when
    // its space is asked.
    if (GetUsableFreeSpace(CFilePath(destination), NeededBytes(), true) <= 0) {
        m_destination->edit()->setFocus();
        return;
    }
    CCreateOrderDlg order(this);
    if (order.exec() != QDialog::Accepted) return;
    if (m_checkData->isChecked() && RunDataCheck(order.Order) == 0) return;
    // The earlier set stays until the new one stands: the writer puts its volumes in the place
    // of the earlier ones only once the whole set is written, and what else the folder held goes
    // after that. A run that stops leaves the folder as it was.
    QStringList earlier;
    if (ConfirmOldOutput(root, this, &earlier) != 1) return;
    QString photoFolder;
    QList<CheckResultRow> changes;
    const auto result = DeliveryRunResult(RunWriter(root, order.Order, &photoFolder, &changes));
    if (result == DeliveryRunResult::Failed) {
        // The writer said what failed; nothing was put in place and the dialog stays open.
        MessageBoxEx(QStringLiteral("納品物を作成できませんでした。"), MB_OK | MB_ICONERROR, {}, this);
        return;
    }
    if (result == DeliveryRunResult::Cancelled) {
        // Part of the photos is no set: the earlier one and the rest of the folder stay.
        MessageBoxEx(QStringLiteral("納品物の作成を中断しました。納品物は出力されていません。"), MB_OK | MB_ICONWARNING, {}, this);
        return;
    }
    QStringList rest;
    // A new volume can bear the name of an earlier one, so a name in earlier may by now stand for
    // new output. Volume names are therefore left out, or the set just written would be deleted;
    // entries with the .deliver- prefix are passed over as well.
    for (const QString& name : std::as_const(earlier))
        if (!CDeliveryXmlWriter::IsVolumeFolderName(name) && !name.startsWith(QStringLiteral(".deliver-"))) rest << name;
    // A failure here is only reported: the new set is already in place and the run goes on as
    // finished.
    if (!DeleteOutputEntries(root, rest))
        MessageBoxEx(QStringLiteral("古いデータを削除できませんでした。\n") + root, MB_OK | MB_ICONWARNING, {}, this);
    // With a launch path given, the photo folder is passed on through the registry. Trailing
    // backslashes are cut first, so that exactly one stands before the value name.
    if (!m_launchPath.isEmpty()) {
        QString key = m_launchPath;
        while (key.endsWith(QLatin1Char('\\'))) key.chop(1);
        WriteRegistryPathValue(key + QStringLiteral("\\OutputDeliverFolder"), QDir::toNativeSeparators(photoFolder));
    }
    // Failed and Cancelled have returned above, so only finished runs get here.
    switch (result) {
    case DeliveryRunResult::Completed:
        MessageBoxEx(QStringLiteral("納品物の作成が完了しました。"), MB_OK | MB_ICONINFORMATION, {}, this);
        break;
    case DeliveryRunResult::CompletedWithProblems:
        MessageBoxEx(QStringLiteral("納品物を作成しましたが、問題がありました。表示された内容を確認してください。"), MB_OK | MB_ICONWARNING, {}, this);
        break;
    default:
        break;
    }
    // Shown while this dialog is still open, because it is the parent of the result window.
    ShowWriterChanges(changes);
    QDialog::accept();
}

// What the set holds otherwise than the album stores it (cut texts, replaced strings), in the
// check result list, so that nothing changes unseen.
void CXmlOutputDlg::ShowWriterChanges(const QList<CheckResultRow>& changes)
{
    if (changes.isEmpty()) return;
    CCheckResultList list;
    for (const CheckResultRow& row : changes) list.AddRow(row);
    CDataCheckResultDlg dlg(this);
    if (m_doc) dlg.KeepRectWith(m_doc);
    dlg.HideJumpToDetail();
    // The window gets a pointer to the local list, which lives until DoModal has returned.
    dlg.SetCheckList(&list);
    dlg.DoModal();
}

int CXmlOutputDlg::RunDataCheck(int order)
{
    DeliveryDataCheckOptions o;
    o.checkForbidden = m_checkForbidden->isChecked() ? 1 : 0;
    o.checkShootingDate = m_checkExif->isChecked() ? 1 : 0;
    o.checkAuthenticity = m_checkHash->isChecked() ? 1 : 0;
    return RunDeliveryDataCheck(m_doc, m_definitions, order, o, this);
}

int CXmlOutputDlg::RunWriter(const QString& root, int order, QString* photoFolder, QList<CheckResultRow>* changes)
{
    // accept treats this like a failed run and keeps the dialog open.
    if (!m_doc) return int(DeliveryRunResult::Failed);
    DeliveryContext c = MakeDeliveryContext(*m_doc, m_definitions);
    c.progressOwner = this;
    c.showProgress = true;
    CDeliveryXmlWriter writer(c);
    writer.OutputFolder = root;
    // Disabled boxes may still be ticked, so each check option counts only together with the data
    // check, and the replacement also needs the forbidden text check.
    const bool checks = m_checkData->isChecked();
    writer.ReplaceForbiddenText = checks && m_checkForbidden->isChecked() && m_replace->isChecked() ? 1 : 0;
    writer.WriteAuthenticityCsv = checks && m_checkHash->isChecked() ? 1 : 0;
    // A megabyte is 1000000 bytes here, unlike the 1024 steps of FormatByteSize: 700 gives
    // 700000000. The size is set even without splitting; SplitOutput says whether splitting is
    // wanted.
    writer.SplitSize = m_mediaSize->currentText().trimmed().toLongLong() * 1000000;
    writer.SplitOutput = m_split->isChecked() ? 1 : 0;
    writer.CopyViewer = m_viewer->isChecked() ? 1 : 0;
    writer.CreationOrder = order;
    const DeliveryRunResult result = writer.Run();
    // Both are read whatever the result was; accept uses them only after a finished run.
    if (photoFolder) *photoFolder = writer.PhotoXmlFolder(1);
    if (changes) *changes = writer.Changes();
    return int(result);
}

#include "moc_deliveryoutputdlg.cpp"
