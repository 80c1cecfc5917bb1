#pragma once
// The Windows font names the programs store ("ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", ...) and
// the installed fonts that stand in for them. Stored names stay as written; only the font used
// for drawing is substituted.
#include <QFont>
#include <QString>

// The installed family for a stored font name; the name itself when it has no substitute.
QString SubstituteFontFamily(const QString& storedName);
// A font of the stored name at a point size, with the substitute family.
QFont MakeSubstitutedFont(const QString& storedName, double pointSize);
// The dialogs' font ("ＭＳ Ｐゴシック" 9 point).
QFont DialogFont();
// Dialog units of a dialog in that font to pixels (x and width by a quarter of the average
// character width, y and height by an eighth of the character height).
QRect MapDialogRect(const QFont& font, int x, int y, int width, int height);
QSize MapDialogSize(const QFont& font, int width, int height);
// The width a window needs for its title bar to show `caption` whole: the caption in a bold title
// font a quarter larger than the application's and the dialogs' fonts, whichever is wider, with
// room for the bar's icon and three buttons. A window manager's own font is not known here.
int CaptionWidth(const QString& caption);
