#pragma once
// Small shared routines of the layout program's windows: path texts, folders, the component's
// check file, grid snapping and rounding, window placement and the Enter key of input fields.
// Paths use "/" as the separator.
#include <QString>
#include <QStringList>
#include <Qt>

class QWidget;
class QLineEdit;
class QKeyEvent;

// Blanks trimmed, cut at the first NUL, trimmed again (texts that come back from library calls).
QString TrimAtNull(const QString& text);

// A picture of the library's folders read, copied or compared as the regular file at its name: a
// link there (also to a file beside it) is never followed and a pipe never waited on; false for
// anything but a regular file. The copy is written whole at its own name, never through a link.
class QByteArray;
bool ReadPictureFile(const QString& path, QByteArray* bytes);
bool CopyPictureFile(const QString& from, const QString& to);
bool SamePictureFile(const QString& a, const QString& b);
// The library's side files (its notes, marks and working copies beside "User/Layout2.pho", by
// name under the user folder, and the notes beside a kept set's copy) go through these alone, as
// its pictures do: read only when a regular
// file stands at the name (no link followed, no pipe waited on), written whole at their own name
// with whatever else stood there moved aside first (a folder, a pipe) or taken away (a link, never
// what it leads to). The names are all listed here.
QStringList LibrarySideFiles();
bool ReadLibraryFile(const QString& path, QByteArray* bytes);
// like: the file whose mode and group it takes (see CWholeFileSave). False when not written
// (LastWriteFailure says why).
bool WriteLibraryFile(const QString& path, const QByteArray& bytes, const QString& like = {});
bool CopyLibraryFile(const QString& from, const QString& to, const QString& like = {});
// The SHA-1 of the regular file at path (hex); empty for anything else.
QByteArray LibraryFileDigest(const QString& path);
// What stands at path and is no regular file: a link is taken away (its target stays), anything
// else (a folder, a pipe) is renamed beside it, kept. False when something is still in the way.
bool MoveAsideNonFile(const QString& path);
// Blanks trimmed, then every trailing separator removed ("/" alone gives an empty text).
QString StripTrailingBackslash(const QString& path);
// path := StripTrailingBackslash(path) + "/"; returns it.
QString AddTrailingBackslash(QString& path);
// The folder a path names: the part before a last component that holds a "." (a file), else the
// last component when its parent folder exists; empty otherwise.
QString GetLastPathPart(const QString& path);
// Deletes "CHECK.PHO" (a working file of the database component) in folder, when the folder text
// names a folder without a "."; never reports.
void DeleteCheckDatabase(const QString& folder);
// Creates every folder of the path; 0, or an error number when a folder could not be made
// (folders made until then stay).
int EnsureFolderPath(const QString& path);

// Snaps x1, y1, x2, y2 (twips or the caller's units) to the 1 mm (mode 1), 5 mm (mode 2) or
// 10 mm (any other mode) grid, counted from where coordinate + origin is 0. scale: units per
// mm = zoom * 56.7 with perMm, zoom without; 1 when unscaled. Halves go to the even line.
void SnapRectToGrid(int gridMode, float& x1, float& y1, float& x2, float& y2, float originX, float originY, double zoom,
                    bool perMm, bool unscaled);
// The same grid (1 mm for mode 1, 10 mm for mode 3, 5 mm otherwise) but every coordinate off a
// grid line moves up to the next one.
void RoundUpRectToGrid(int gridMode, float& x1, float& y1, float& x2, float& y2, float originX, float originY, double zoom,
                       bool perMm, bool unscaled);

// Centres the window on its screen.
void CenterForm(QWidget* form);
// Window state, position and size under <app>/"Environment" ("WINState", "WINLeft", "WINTop",
// "WINWidth", "WINHeight", twips); defaultState (0 normal, 1 minimised, 2 maximised) when
// nothing is stored. The position is kept on the screen.
void RestoreWindowPlacement(QWidget* form, const QString& app, int defaultState);
// Stores the state; the position only while the window is in the normal state.
void SaveWindowPlacement(QWidget* form, const QString& app);

// Moves the focus to the next enabled, visible control of the form that takes the focus by Tab,
// wrapping round; false when there is none.
bool FocusNextControl(QWidget* form, QWidget* control);
// Names are limited to 30 characters, free texts to 50.
void LimitTextLength(QLineEdit* edit, int maximum);
// The text without trailing blanks, all of it selected (on getting the focus).
void SelectAllText(QLineEdit* edit);
// For key handlers of input fields: Enter moves the focus on and is swallowed (returns 0);
// any other key code is returned unchanged.
int EnterKeyToTab(QWidget* field, int key);

// The pen of a stored line style of tables and frames (0 solid, 1 dashed, 2 dotted, 3 dash-dot,
// 4 dash-dot-dot, 5 none); any other code draws solid.
Qt::PenStyle StoredLineStyle(qint32 code);

namespace db {
class DbError;
}
// What a database failure means, for a message to the user: a Japanese description naming the
// missing table or column when there is one, and the error number. The engine's own text (English,
// for the log) never reaches a message.
QString DbErrorText(const db::DbError& error);
// The same description without the number.
QString DbErrorDescription(const db::DbError& error);
