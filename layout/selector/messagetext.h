#pragma once
// The layout program's shared message texts by code: 1xxxx fatal errors, 2xxxx errors that stop
// an operation, 3xxxx confirmations, 4xxxx notices, 5xxxx conflicts with other users, 6xxxx the
// copy of XML photo information into album data. An unknown code gives an empty text. count is
// read only by 30005 and 30006: the rows affected counted from the bottom, 0 meaning the last.
#include <QString>

QString GetMessageText(int code, int count = 0);

// The code the start shows when the layout databases cannot be opened.
inline constexpr int kMsgFatal = 10001;
