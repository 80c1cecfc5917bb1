#pragma once
// The pages a page text names, in the print system's own syntax (what a print dialog's page
// field takes): numbers and ranges split by commas, blanks anywhere between them. A range open at
// its start or end runs from the first or to the last page; one written backwards ("5-3") stands
// for the same pages as "3-5". Full-width digits, dashes, waves and commas read as their
// ASCII forms.
#include <QList>
#include <QString>

#include <optional>

namespace rz {
// The pages of first..last the text names, once each, in order (empty when it names none of
// them, as "0" or a page past the end); none when a part of the text is neither a page nor a
// range, or the text has no part.
std::optional<QList<int>> pagesOfRangeText(const QString& text, int first, int last);
}  // namespace rz
