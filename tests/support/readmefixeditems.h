#pragma once
// The table "Item ids the programs use by number" of data/standards/README.md, which the tests
// hold the shipped standards and the readers to.
#include <QFile>
#include <QList>
#include <QRegularExpression>
#include <QString>

struct FixedItem {
    int id;
    qint16 category;  // 1 photo, 0 work
    QString name;
};

inline QList<FixedItem> ReadmeFixedItems(const QString& readme)
{
    QList<FixedItem> out;
    QFile f(readme);
    if (!f.open(QIODevice::ReadOnly)) return out;
    static const QRegularExpression row(QStringLiteral("^\\|\\s*(\\d+)\\s*\\|\\s*(photo|work)\\s*\\|\\s*([^|]+?)\\s*\\|"));
    for (const QString& line : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
        const auto m = row.match(line);
        if (m.hasMatch())
            out << FixedItem{m.captured(1).toInt(), qint16(m.captured(2) == QLatin1String("photo") ? 1 : 0), m.captured(3)};
    }
    return out;
}
