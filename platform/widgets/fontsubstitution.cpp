/*
 * Maps stored Windows font names to installed families and turns dialog units and caption texts
 * into pixels for the fonts that result. The sizes come from the metrics of the font in hand, so
 * they follow whatever family is drawn in the end.
 */
#include "fontsubstitution.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QRect>
#include <algorithm>

namespace {
struct Substitute {
    const char16_t* stored;
    const char* family;
};
// Full-width and half-width spellings both occur in stored settings.
constexpr Substitute kTable[] = {
    {u"ＭＳ ゴシック", "IPAGothic"},   {u"ＭＳゴシック", "IPAGothic"},   {u"MS Gothic", "IPAGothic"},
    {u"ＭＳ Ｐゴシック", "IPAPGothic"}, {u"ＭＳＰゴシック", "IPAPGothic"}, {u"MS PGothic", "IPAPGothic"},
    {u"ＭＳ 明朝", "IPAMincho"},       {u"ＭＳ明朝", "IPAMincho"},       {u"MS Mincho", "IPAMincho"},
    {u"ＭＳ Ｐ明朝", "IPAPMincho"},     {u"ＭＳＰ明朝", "IPAPMincho"},     {u"MS PMincho", "IPAPMincho"},
    {u"MS UI Gothic", "IPAPGothic"},   {u"MS Shell Dlg", "IPAPGothic"},
};
}  // namespace

QString SubstituteFontFamily(const QString& storedName)
{
    // The match is exact, letter case and spaces included, so a spelling outside the table passes
    // through unchanged.
    for (const Substitute& s : kTable)
        if (storedName == QString::fromUtf16(s.stored)) return QString::fromLatin1(s.family);
    return storedName;
}

QFont MakeSubstitutedFont(const QString& storedName, double pointSize)
{
    QFont font(SubstituteFontFamily(storedName));
    font.setPointSizeF(pointSize);
    return font;
}

QFont DialogFont() { return MakeSubstitutedFont(QStringLiteral("ＭＳ Ｐゴシック"), 9); }

int CaptionWidth(const QString& caption)
{
    int text = 0, bar = 0;
    for (QFont font : {QGuiApplication::font(), DialogFont()}) {
        font.setBold(true);
        // A font set in pixels reports a point size of -1, so its pixel size is scaled instead.
        if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.25);
        else font.setPixelSize(font.pixelSize() * 5 / 4);
        const QFontMetrics fm(font);
        text = std::max(text, fm.horizontalAdvance(caption));
        bar = std::max(bar, fm.height() + 6);
    }
    // the icon, three buttons and the frame's padding, each about as wide as the bar is high
    return text + 5 * bar;
}

namespace {
QSizeF baseUnits(const QFont& font)
{
    const QFontMetricsF fm(font);
    const double avg = fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52.0;
    return {avg, fm.height()};
}
}  // namespace

// With an average width of 6 and a height of 16, a box 40 by 14 becomes 40 * 6 / 4 = 60 by 14 * 16
// / 8 = 28 pixels. Each value is rounded by itself.
QRect MapDialogRect(const QFont& font, int x, int y, int width, int height)
{
    const QSizeF b = baseUnits(font);
    return QRect(qRound(x * b.width() / 4), qRound(y * b.height() / 8), qRound(width * b.width() / 4),
                 qRound(height * b.height() / 8));
}

QSize MapDialogSize(const QFont& font, int width, int height) { return MapDialogRect(font, 0, 0, width, height).size(); }
