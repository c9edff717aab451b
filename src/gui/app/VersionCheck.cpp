/*
 * Sends one GET per start() to the version address under base_ and reports through done whether
 * the answer names a version newer than kSoftwareVersion. Each reply owns a single-shot timer that
 * aborts it after limit_. A failed or aborted reply passes an empty answer to Is_Newer_Version.
 */
#include "gui/app/VersionCheck.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "core/app/AppState.hpp"
#include "core/app/Version.hpp"
#include "core/app/WebLinks.hpp"
#include "gui/widgets/QtText.hpp"

namespace tq520 {

namespace {
// A function-local static, built on first use; setDefaultServiceBase changes it only for checks
// constructed afterwards.
QString& defaultBase() {
  static QString base = qs(maker_site_base());
  return base;
}
}  // namespace

void VersionCheck::setDefaultServiceBase(const QString& base) { defaultBase() = base; }

VersionCheck::VersionCheck(QObject* parent)
    : QObject(parent), HTTP1(new QNetworkAccessManager(this)), base_(defaultBase()) {}

void VersionCheck::start(std::function<void(bool)> done) {
  QNetworkRequest request(QUrl(qs(version_check_url(ss(base_)))));
  request.setRawHeader("Accept",
                       "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
  request.setHeader(QNetworkRequest::UserAgentHeader,
                    QStringLiteral("%1/%2").arg(QLatin1String(kSoftwareCode),
                                                QLatin1String(kSoftwareVersion)));
  // Uses HTTP/1.1 only, neither loads nor stores cookies automatically, and always goes to the
  // network rather than the cache.
  request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
  request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
  request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                       QNetworkRequest::AlwaysNetwork);

  QNetworkReply* reply = HTTP1->get(request);
  ++pending_;
  // Parented to the reply, so the timer is deleted with it.
  auto* limit = new QTimer(reply);
  limit->setSingleShot(true);
  connect(limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  limit->start(limit_);

  // An abort also emits finished, so pending_ drops for timed-out requests too.
  connect(reply, &QNetworkReply::finished, this, [this, reply, done = std::move(done)] {
    --pending_;
    std::string answer;
    if (reply->error() == QNetworkReply::NoError) answer = reply->readAll().toStdString();
    reply->deleteLater();
    done(Is_Newer_Version(answer, kSoftwareVersion));
  });
}

}  // namespace tq520
