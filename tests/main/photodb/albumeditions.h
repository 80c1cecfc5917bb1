#pragma once
// The standard the program ships and its editions, shared by the album fixtures.
#include <QString>
#include <QStringList>

namespace album {

inline const QString kStandardName = QStringLiteral("デジタル写真管理情報基準");
// The shipped editions.
inline const QStringList kIssueYears = {QStringLiteral("平成28年3月"), QStringLiteral("令和5年3月")};

}  // namespace album
