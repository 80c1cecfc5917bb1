/*
 * Turns a page text into page numbers by marking flags, one per page of first..last, then reading
 * the flags in order, which sorts the pages and drops repeats.
 */
#include "pagerangetext.h"

#include "halfwidthnumber.h"

#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace rz {
std::optional<QList<int>> pagesOfRangeText(const QString& text, int first, int last)
{
    // Group 2 holds the dash and what follows it, so "3" (one page) differs from "3-" (open to the
    // end).
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d*)\\s*(-\\s*(\\d*)\\s*)?$"));
    // A number too long for a page is past every page.
    const auto number = [](const QString& digits, qint64 open) {
        if (digits.isEmpty()) return open;
        bool ok = false;
        const qint64 n = digits.size() <= 12 ? digits.toLongLong(&ok) : 0;
        return ok ? n : std::numeric_limits<qint64>::max();
    };
    QList<bool> chosen(std::max(0, last - first + 1), false);
    bool any = false;
    // As typed with the input method on: "２－４", "１，３〜５".
    for (const QString& item : halfWidthPageText(text).split(u',')) {
        if (item.trimmed().isEmpty()) continue;
        const QRegularExpressionMatch m = part.match(item);
        if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
        const qint64 from = number(m.captured(1), first);
        const qint64 to = m.capturedLength(2) > 0 ? number(m.captured(3), last) : from;
        const qint64 low = std::min(from, to), high = std::max(from, to);
        // The bounds are clamped before the loop, so a huge number costs no time: for pages 1 to
        // 5, "4-99" marks only indexes 3 and 4.
        for (qint64 p = std::max<qint64>(low, first); p <= std::min<qint64>(high, last); ++p) chosen[int(p - first)] = true;
        any = true;
    }
    if (!any) return std::nullopt;
    QList<int> pages;
    for (int i = 0; i < chosen.size(); ++i)
        if (chosen[i]) pages << first + i;
    return pages;
}
}  // namespace rz
