/*
 * Gives the layout program's windows free functions that keep no state between calls. The path
 * routines build on one another: separators are stripped first, and the check-file deletion and
 * folder creation work on the result. Window placement goes to and from the profile settings in
 * twips, so loading and saving must use the same factor. Pictures and library files share one
 * reader working on an opened descriptor, and a copy reads its whole source before it touches the
 * target. Library writes clear the target name first, then count as done only when open, write and
 * commit have all succeeded.
 */
#include "layoututil.h"

#include "dberror.h"

#include "registry.h"
#include "regularfile.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QWidget>
#include <cerrno>
#include <cmath>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// 1440 twips an inch at 96 pixels an inch: a window 800 pixels wide is stored as 12000.
constexpr double kFormTwipsPerPixel = 15.0;

// Both kinds of separator are accepted on input, so a path written with backslashes is cut at the
// same places as one with "/".
bool isSeparator(QChar c) { return c == QLatin1Char('/') || c == QLatin1Char('\\'); }

// The 1, 5 or 10 mm grid step and the scale of the caller's units.
double unitsPerMm(double zoom, bool perMm, bool unscaled) { return unscaled ? 1.0 : perMm ? zoom * 56.7 : zoom; }
}  // namespace

QString TrimAtNull(const QString& text)
{
    QString t = text.trimmed();
    if (!t.isEmpty()) {
        const int nul = t.indexOf(QChar(0));
        // The second trim is needed because blanks before the NUL are not at the end of the text
        // when the first one runs: "abc", two blanks, NUL, "xyz" gives "abc". A NUL in first place
        // gives an empty text.
        if (nul >= 0) t = t.left(nul).trimmed();
    }
    return t;
}

QString StripTrailingBackslash(const QString& path)
{
    // Blanks are trimmed only before the separators go, so a blank standing in front of a trailing
    // separator stays: "a /" gives "a ".
    QString p = path.trimmed();
    while (!p.isEmpty() && isSeparator(p.back())) p.chop(1);
    return p;
}

// Changes the caller's variable as well as returning the text. An empty path becomes "/", the
// root, so a caller that may hold an empty text must test it first.
QString AddTrailingBackslash(QString& path)
{
    path = StripTrailingBackslash(path) + QLatin1Char('/');
    return path;
}

// Splits by hand at the last two separators. For "/a/b/c.txt" the last part is "c.txt" and the
// part before it "b", which is returned; for "/a/b" the answer is "b" if "/a" is a folder. A path
// ending in a separator has an empty last part and gives an empty text.
QString GetLastPathPart(const QString& path)
{
    const QString p = path;
    int last = -1;
    for (int i = p.size() - 1; i >= 0 && last < 0; --i)
        if (isSeparator(p.at(i))) last = i;
    const QString lastPart = p.mid(last + 1);
    QString prior;
    if (last >= 0) {
        int before = -1;
        for (int i = last - 1; i >= 0 && before < 0; --i)
            if (isSeparator(p.at(i))) before = i;
        prior = p.mid(before + 1, last - before - 1);
    }
    // A file directly under a drive, such as "C:\x.txt", has "C:" before it; that is no folder
    // name, so the result is empty.
    if (lastPart.contains(QLatin1Char('.'))) return prior.contains(QLatin1Char(':')) ? QString() : prior;
    const QString parent = last >= 0 ? p.left(last) : QString();
    if (last < 0) return QString();
    return QFileInfo(parent.isEmpty() ? QStringLiteral("/") : parent).isDir() ? lastPart : QString();
}

void DeleteCheckDatabase(const QString& folder)
{
    if (folder.isEmpty()) return;
    // The "." test covers the whole text, not just its last part: a dot in a higher folder's name
    // also stops the deletion.
    if (GetLastPathPart(folder).isEmpty() || folder.contains(QLatin1Char('.'))) return;
    // Works on a copy, because AddTrailingBackslash writes into its argument.
    QString f = folder;
    const QString file = AddTrailingBackslash(f) + QStringLiteral("CHECK.PHO");
    if (QFileInfo(file).isFile()) QFile::remove(file);
}

int EnsureFolderPath(const QString& path)
{
    const QString p = StripTrailingBackslash(path);
    // Nothing is left of an empty path or of "/" after stripping; both count as success with
    // nothing to create.
    if (p.isEmpty()) return 0;
    if (QFileInfo(p).isDir()) return 0;
    // 76: the run time's "path not found".
    return QDir().mkpath(p) ? 0 : 76;
}

void SnapRectToGrid(int gridMode, float& x1, float& y1, float& x2, float& y2, float originX, float originY, double zoom,
                    bool perMm, bool unscaled)
{
    // The scale is a divisor below, so zoom must not be 0 unless unscaled is set.
    const double s = unitsPerMm(zoom, perMm, unscaled);
    const double g = gridMode == 1 ? 1 : gridMode == 2 ? 5 : 10;
    // Adds the origin to count from the grid's zero, rounds in grid steps and takes the origin off
    // again. With mode 2, zoom 1, perMm and origin 0, 500 twips are 1.76 steps of 5 mm, rounded to
    // 2, so 10 mm or 567 twips.
    auto snap = [&](float& v, float o) {
        // Narrowed to float before rounding, so a quotient that differs from a half by less than
        // float precision is treated as an exact half.
        const float q = float((double(v) + o) / s / g);
        const float n = float(std::nearbyint(double(q)));  // halves to even (default rounding mode)
        const float mm = float(double(n) * g);
        v = float(double(mm) * s - o);
    };
    snap(x1, originX);
    snap(y1, originY);
    snap(x2, originX);
    snap(y2, originY);
}

void RoundUpRectToGrid(int gridMode, float& x1, float& y1, float& x2, float& y2, float originX, float originY, double zoom,
                       bool perMm, bool unscaled)
{
    const double f = unitsPerMm(zoom, perMm, unscaled);
    // The mode numbers fall back differently here than in SnapRectToGrid: an unknown mode means 5
    // mm here and 10 mm there.
    const double u = gridMode == 1 ? 1 : gridMode == 3 ? 10 : 5;
    auto up = [&](float& v, float o) {
        const double g = (double(o) + v) / f / u;
        // Judged on six decimals, so that 19.9999999 counts as whole.
        const double rounded = std::round(g * 1e6) / 1e6;
        // The six decimals work from both sides: unscaled on the 5 mm grid, 15.000002 is 3.0000004
        // steps, judged as 3, and stays at 15 instead of moving to 20. 12.3 is 2.46 steps and
        // moves to the third line, 15.
        const double whole = std::trunc(rounded);
        const double n = rounded == whole ? whole : std::trunc(g) + 1;
        v = float(f * (u * n) - o);
    };
    up(x1, originX);
    up(y1, originY);
    up(x2, originX);
    up(y2, originY);
}

void CenterForm(QWidget* form)
{
    if (!form) return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QSize size = form->frameGeometry().size();
    // The area's own corner is added because a screen's coordinates need not begin at 0. The
    // frame's size is used, so title bar and borders count in the centring.
    form->move(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2);
}

void RestoreWindowPlacement(QWidget* form, const QString& app, int defaultState)
{
    if (!form) return;
    const QString section = QStringLiteral("Environment");
    // A stored text that is no number is treated like a missing one and gives the default.
    auto read = [&](const char* key, double def) {
        bool ok = false;
        const double v = GetProfileSetting(app, section, QString::fromLatin1(key), QString::number(def)).toDouble(&ok);
        return ok ? v : def;
    };
    // The present geometry supplies the defaults, so a window with nothing stored keeps its size.
    const QRect g = form->geometry();
    const int state = int(std::lround(read("WINState", defaultState)));
    double left = read("WINLeft", g.x() * kFormTwipsPerPixel), top = read("WINTop", g.y() * kFormTwipsPerPixel);
    const double width = read("WINWidth", g.width() * kFormTwipsPerPixel), height = read("WINHeight", g.height() * kFormTwipsPerPixel);
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const double sw = screen->geometry().width() * kFormTwipsPerPixel, sh = screen->geometry().height() * kFormTwipsPerPixel;
        // On a screen 1920 pixels (28800 twips) wide, a left of 27000 with a width of 6000 is
        // pulled back to 22800.
        if (left + width > sw) left = sw - width;
        if (top + height > sh) top = sh - height;
    }
    // Must follow the right and bottom limits: a window larger than the screen gets a negative
    // position from them, and this brings its upper-left corner back into view.
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    form->setGeometry(int(left / kFormTwipsPerPixel), int(top / kFormTwipsPerPixel), int(width / kFormTwipsPerPixel), int(height / kFormTwipsPerPixel));
    form->setWindowState(state == 2 ? Qt::WindowMaximized : state == 1 ? Qt::WindowMinimized : Qt::WindowNoState);
}

void SaveWindowPlacement(QWidget* form, const QString& app)
{
    if (!form) return;
    const QString section = QStringLiteral("Environment");
    // Maximised is tested first, so a window minimised from the maximised state is stored as 2.
    const int state = form->isMaximized() ? 2 : form->isMinimized() ? 1 : 0;
    SaveProfileSetting(app, section, QStringLiteral("WINState"), QString::number(state));
    // Leaves the last normal position and size in the store, rather than overwriting them with
    // those of a maximised or minimised window.
    if (state != 0) return;
    const QRect g = form->geometry();
    SaveProfileSetting(app, section, QStringLiteral("WINLeft"), QString::number(g.x() * kFormTwipsPerPixel));
    SaveProfileSetting(app, section, QStringLiteral("WINTop"), QString::number(g.y() * kFormTwipsPerPixel));
    SaveProfileSetting(app, section, QStringLiteral("WINWidth"), QString::number(g.width() * kFormTwipsPerPixel));
    SaveProfileSetting(app, section, QStringLiteral("WINHeight"), QString::number(g.height() * kFormTwipsPerPixel));
}

bool FocusNextControl(QWidget* form, QWidget* control)
{
    if (!form || !control) return false;
    // Qt's focus chain is a ring through the whole window, so the walk ends on coming back to
    // control, and widgets outside form have to be filtered out.
    for (QWidget* w = control->nextInFocusChain(); w && w != control; w = w->nextInFocusChain()) {
        // isVisibleTo asks whether the widget would show if form did, so this also works before
        // the form is on screen.
        if (!form->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(form)) continue;
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        w->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

void LimitTextLength(QLineEdit* edit, int maximum)
{
    // Qt cuts a text already in the field when it is longer than the new maximum.
    if (edit) edit->setMaxLength(maximum);
}

void SelectAllText(QLineEdit* edit)
{
    if (!edit) return;
    // Only ordinary trailing blanks go; leading blanks and full-width ones stay.
    QString t = edit->text();
    while (!t.isEmpty() && t.back() == QLatin1Char(' ')) t.chop(1);
    edit->setText(t);
    edit->selectAll();
}

int EnterKeyToTab(QWidget* field, int key)
{
    // 13 is the carriage-return character code, accepted beside Qt's key codes, which have other
    // values.
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != 13) return key;
    if (field && field->window()) FocusNextControl(field->window(), field);
    // Enter is swallowed even when no other control could take the focus.
    return 0;
}

Qt::PenStyle StoredLineStyle(qint32 code)
{
    switch (code) {
    case 1: return Qt::DashLine;
    case 2: return Qt::DotLine;
    case 3: return Qt::DashDotLine;
    case 4: return Qt::DashDotDotLine;
    case 5: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

QString DbErrorText(const db::DbError& error)
{
    // The number tells apart failures that share one description, such as a locked table and a
    // file in use.
    return DbErrorDescription(error) + QStringLiteral("(エラー番号 %1)").arg(error.number());
}

QString DbErrorDescription(const db::DbError& error)
{
    // The engine names the missing item in double quotes.
    const QString message = error.message();
    const qsizetype open = message.indexOf(QLatin1Char('"'));
    const qsizetype close = open < 0 ? -1 : message.indexOf(QLatin1Char('"'), open + 1);
    // Without an opening quote both positions are -1, and without a closing one close is -1, so
    // either case leaves item empty and the general wording is used.
    const QString item = close > open ? message.mid(open + 1, close - open - 1) : QString();
    QString text;
    switch (error.number()) {
    case db::ErrItemNotFound:
        text = item.isEmpty() ? QStringLiteral("レイアウトDBに必要な項目がありません。") : QStringLiteral("レイアウトDBに項目「%1」がありません。").arg(item);
        break;
    case db::ErrTableNotFound: text = QStringLiteral("レイアウトDBに必要なテーブルがありません。"); break;
    case db::ErrTableLocked:
    case db::ErrFileInUse:
    case db::ErrCannotOpen: text = QStringLiteral("他のプログラムがレイアウトDBを使用中です。"); break;
    case db::ErrDiskFull: text = QStringLiteral("ディスクに空きがありません。"); break;
    case db::ErrReadOnly: text = QStringLiteral("レイアウトDBに書き込む権限がありません。"); break;
    case db::ErrDamaged:
    case db::ErrUnrecognizedFormat: text = QStringLiteral("レイアウトDBが壊れています。"); break;
    case db::ErrDiskIo: text = QStringLiteral("ディスクの読み書きに失敗しました。"); break;
    case db::ErrDuplicateKey: text = QStringLiteral("同じ番号のデータが既にあります。"); break;
    case db::ErrNullInRequired: text = QStringLiteral("必要な値が入っていません。"); break;
    case db::ErrTypeConversion: text = QStringLiteral("値が項目の型に合いません。"); break;
    default: text = QStringLiteral("データベースのエラーです。"); break;
    }
    return text;
}

bool ReadPictureFile(const QString& path, QByteArray* bytes)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0) return false;
    QFile f;
    // With AutoCloseHandle the descriptor belongs to f once open succeeds; after a failed open it
    // is still this function's to close.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    *bytes = f.readAll();
    // readAll returns what it got even when reading breaks off, so the error state decides. On
    // false, bytes may hold part of the file.
    return f.error() == QFileDevice::NoError;
}

bool CopyPictureFile(const QString& from, const QString& to)
{
    QByteArray bytes;
    if (!ReadPictureFile(from, &bytes)) return false;
    CWholeFileSave f(to);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

bool SamePictureFile(const QString& a, const QString& b)
{
    QByteArray x, y;
    // Two files that cannot be read are not the same: a failed read gives false.
    return ReadPictureFile(a, &x) && ReadPictureFile(b, &y) && x == y;
}

QStringList LibrarySideFiles()
{
    // Beside the library: its identities' note and its working copy, the pictures it came with,
    // the marks of an unsent save and of the server copy it came from, the library as it came
    // before that save (with its identities), the downloads' and comparison's working copies, a
    // conversion's new file and safety copy; the note of the pictures the layout editor made.
    return {QStringLiteral("Layout2.pho.ids"),         QStringLiteral("Layout2.pho.ids.download"), QStringLiteral("Layout2.pho.pictures"),
            QStringLiteral("Layout2.pho.unsent"),      QStringLiteral("Layout2.pho.base"),         QStringLiteral("Layout2.pho.origin"),
            QStringLiteral("Layout2.pho.origin.ids"),  QStringLiteral("Layout2.pho.download"),     QStringLiteral("Layout2.pho.compare"),
            QStringLiteral("Layout2.pho.NEW"),         QStringLiteral("Layout2.pho.ORG"),          QStringLiteral("Layout2.pho.ORG.tmp"),
            QStringLiteral("STPIC_MADE")};
}

bool ReadLibraryFile(const QString& path, QByteArray* bytes) { return ReadPictureFile(path, bytes); }

bool MoveAsideNonFile(const QString& path)
{
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    // lstat looks at the link itself, not its target. A regular file may stay, since the write
    // that follows replaces it; a failing lstat, as when nothing is there, also counts as a free
    // name.
    if (::lstat(name.constData(), &st) != 0 || S_ISREG(st.st_mode)) return true;
    if (S_ISLNK(st.st_mode)) return ::unlink(name.constData()) == 0;
    // Kept under a name of its own: what a user put there is theirs.
    const QString stem = path + QStringLiteral(".") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    QString aside = stem;
    // exists follows links and reports a dangling one as missing, hence the isSymLink test. A free
    // name matters because rename can replace what already stands there. The first alternative
    // ends in "-2".
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n) aside = stem + QStringLiteral("-%1").arg(n);
    return ::rename(name.constData(), QFile::encodeName(aside).constData()) == 0;
}

bool WriteLibraryFile(const QString& path, const QByteArray& bytes, const QString& like)
{
    if (!MoveAsideNonFile(path)) {
        // MoveAsideNonFile fails only on its unlink or rename, whose errno is the reason noted;
        // another system call in between could overwrite it.
        NoteWriteFailure(path, WriteErrorText(errno));
        return false;
    }
    CWholeFileSave f(path, like);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

bool CopyLibraryFile(const QString& from, const QString& to, const QString& like)
{
    QByteArray bytes;
    // The source is read first, so when that fails nothing at the target is moved aside or
    // written.
    return ReadLibraryFile(from, &bytes) && WriteLibraryFile(to, bytes, like);
}

QByteArray LibraryFileDigest(const QString& path)
{
    const int fd = OpenRegularFileDescriptor(path);
    if (fd < 0) return {};
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha1);
    // Hashes from the open file without loading it whole. An empty regular file still gives a
    // 40-character digest, so an empty result means failure only.
    return hash.addData(&f) && f.error() == QFileDevice::NoError ? hash.result().toHex() : QByteArray();
}
