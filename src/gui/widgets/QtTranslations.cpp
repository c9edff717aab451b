/*
 * Installs Qt's own translations for a language named in its own tongue or in English, keeping at
 * most one translator installed at a time.
 */
#include "gui/widgets/QtTranslations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace tq520 {

QString qtLanguageCode(const QString& languageName) {
  const QString wanted = languageName.trimmed();
  if (wanted.isEmpty()) return {};
  // Scans every language Qt lists and returns the first whose native or English name matches, e.g.
  // " Deutsch " trims to "Deutsch" and gives "de".
  for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l) {
    const auto language = static_cast<QLocale::Language>(l);
    const QLocale locale(language);
    if (locale.language() != language) continue;  // no data for this language
    if (wanted.compare(locale.nativeLanguageName(), Qt::CaseInsensitive) == 0 ||
        wanted.compare(QLocale::languageToString(language), Qt::CaseInsensitive) == 0)
      return QLocale::languageToCode(language, QLocale::ISO639Part1);
  }
  return {};
}

bool useQtTranslations(const std::string& languageName) {
  static QTranslator* current = nullptr;
  // Each call first removes and deletes the previous translator, so English or an unknown name
  // returns Qt to its built-in texts.
  if (current) {
    QCoreApplication::removeTranslator(current);
    delete current;
    current = nullptr;
  }
  const QString code = qtLanguageCode(QString::fromStdString(languageName));
  if (code.isEmpty() || code == QLatin1String("en")) return false;
  auto* translator = new QTranslator;
  if (!translator->load(QStringLiteral("qtbase_") + code,
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  current = translator;
  return true;
}

}  // namespace tq520
