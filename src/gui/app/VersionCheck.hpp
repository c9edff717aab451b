#pragma once
// Asks the maker's version service whether a newer version of this program exists.
// The request runs in the background of the event loop, so the windows stay live; it
// gives up after a time limit, and any failure counts as "no newer version".
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>

class QNetworkAccessManager;

namespace tq520 {

class VersionCheck : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kDefaultLimit{5000};

  explicit VersionCheck(QObject* parent = nullptr);

  // Where the service lives ("http://host[:port]"); the maker's site by default.
  void setServiceBase(const QString& base) { base_ = base; }
  // The service every check created afterwards starts with (tests keep it on loopback).
  static void setDefaultServiceBase(const QString& base);
  const QString& serviceBase() const { return base_; }
  void setTimeLimit(std::chrono::milliseconds limit) { limit_ = limit; }

  // Starts one request; done(newer) is called exactly once, later, on this thread
  // (never when this object is destroyed first).
  void start(std::function<void(bool newer)> done);

  // Number of requests still waiting for their answer.
  int pending() const { return pending_; }

 private:
  QNetworkAccessManager* HTTP1 = nullptr;
  QString base_;
  std::chrono::milliseconds limit_ = kDefaultLimit;
  int pending_ = 0;
};

}  // namespace tq520
