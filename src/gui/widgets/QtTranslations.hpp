#pragma once
// Qt's own texts (the Yes/No/OK buttons of message boxes, the context menus of edit
// fields) in the language of the text table. The language files are named after the
// language in its own tongue ("Italiano", "Deutsch"), so the name is matched against
// the native and the English names of the languages Qt knows; Qt's translation files
// come from the system's Qt installation.
#include <QString>
#include <string>

namespace tq520 {

// The two-letter code of a language named as its language file is ("Italiano" -> "it",
// "Deutsch" -> "de", "German" -> "de"), compared without regard to letter case; empty
// when the name is no language Qt knows.
QString qtLanguageCode(const QString& languageName);

// Replaces the Qt translations in use by those of languageName. English, an unknown
// name or a missing translation file leave Qt's built-in English texts. Returns true
// when a translation was loaded.
bool useQtTranslations(const std::string& languageName);

}  // namespace tq520
