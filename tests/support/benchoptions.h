#pragma once
// The command line of a hand-run benchmark: named options, each with its default (none for an
// option that may be left out). number() ends the program with a message when the value is not a
// whole number: a run on a misread option would time something other than what was asked.
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QSize>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace bench {

struct Option {
    const char* name;
    const char* description;
    const char* valueName;
    const char* defaultValue = nullptr;
};

class Options {
public:
    Options(const QCoreApplication& app, std::initializer_list<Option> options)
    {
        for (const Option& o : options) {
            QCommandLineOption option(QString::fromUtf8(o.name), QString::fromUtf8(o.description), QString::fromUtf8(o.valueName));
            if (o.defaultValue) option.setDefaultValue(QString::fromUtf8(o.defaultValue));
            m_parser.addOption(option);
        }
        m_parser.process(app);
    }

    int number(const char* name) const
    {
        bool ok = false;
        const QString text = m_parser.value(QString::fromUtf8(name));
        const int value = text.toInt(&ok);
        if (!ok) {
            std::fprintf(stderr, "--%s takes a whole number, not \"%s\"\n", name, qPrintable(text));
            std::exit(2);
        }
        return value;
    }
    QSize size(const char* width, const char* height) const { return QSize(number(width), number(height)); }
    QString text(const char* name) const { return m_parser.value(QString::fromUtf8(name)); }
    bool isSet(const char* name) const { return m_parser.isSet(QString::fromUtf8(name)); }
    // A QTemporaryDir pattern: under the folder of --workdir when it is given, else the system's
    // temporary folder with name in it.
    QString scratchPattern(const QString& name) const
    {
        return isSet("workdir") ? text("workdir") + QStringLiteral("/bench-XXXXXX") : QDir::tempPath() + QStringLiteral("/bench-") + name + QStringLiteral("-XXXXXX");
    }

private:
    QCommandLineParser m_parser;
};

}  // namespace bench
