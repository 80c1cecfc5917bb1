#pragma once
// Qt's own texts (the standard buttons of message boxes, the print and file dialogs) in
// Japanese, so that they match the system's dialogs around them.
//
// Call once on the UI thread after the QApplication exists. Returns false when Qt's Japanese
// translation files are not installed; Qt's English texts then stay.
bool InstallQtJapaneseTranslations();

// Qt's own formats (the dates and sizes of the file dialogs, the mime types' names) in Japanese
// whatever LANG says: Qt reads its system locale once, while the QApplication is made. Call
// UseJapaneseSystemLocale just before making it and RestoreStartingLocale just after (which
// InstallQtJapaneseTranslations also does): the C library's locale and the environment that
// started programs inherit stay the user's. A Japanese LANG is left alone.
void UseJapaneseSystemLocale();
void RestoreStartingLocale();
