// cp932copy [--crlf] SOURCE OUTPUT
//
// Reads a UTF-8 text file and writes it in code page 932, with CR LF line ends when --crlf is
// given. Refuses (exit code 1, OUTPUT untouched) a source that is not valid UTF-8 or that holds a
// character code page 932 cannot encode, so a shipped file never carries a silent substitute.
// The output is written under a temporary name and renamed into place.
#include "cp932.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstdio>

int main(int argc, char** argv)
{
    int i = 1;
    bool crlf = false;
    if (argc > 1 && qstrcmp(argv[1], "--crlf") == 0) {
        crlf = true;
        ++i;
    }
    if (argc - i != 2) {
        std::fprintf(stderr, "usage: cp932copy [--crlf] SOURCE OUTPUT\n");
        return 1;
    }
    const QString src = QString::fromLocal8Bit(argv[i]);
    const QString dst = QString::fromLocal8Bit(argv[i + 1]);
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cp932copy: cannot read %s\n", argv[i]);
        return 1;
    }
    QByteArray bytes = in.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(bytes);
    if (utf8.hasError()) {
        std::fprintf(stderr, "cp932copy: %s is not valid UTF-8\n", argv[i]);
        return 1;
    }
    text.remove(QLatin1Char('\r'));
    if (crlf) text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    bool ok = false;
    char32_t bad = 0;
    const QByteArray out = cp932::encode(text, &ok, &bad);
    if (!ok) {
        std::fprintf(stderr, "cp932copy: %s holds U+%04X, which code page 932 cannot encode\n", argv[i],
                     static_cast<unsigned>(bad));
        return 1;
    }
    QSaveFile file(dst);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "cp932copy: cannot write %s\n", argv[i + 1]);
        return 1;
    }
    return 0;
}
