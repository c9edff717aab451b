/*
 * Converts between UTF-8 std::string text and QString, passing the explicit length so views need
 * no terminator.
 */
#pragma once
#include <QString>
#include <string>
#include <string_view>

namespace tq520 {
inline QString qs(std::string_view s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}
inline std::string ss(const QString& s) { return s.toUtf8().toStdString(); }
}  // namespace tq520
