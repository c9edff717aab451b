#pragma once
// Shared pieces of the window tests: one QApplication, message boxes and a web opener
// that record instead of showing, a local HTTP server on 127.0.0.1, and a way to act
// on a modal dialog while it runs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "gui/app/MessageBoxes.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/app/WebOpener.hpp"

namespace tq520::test {

inline QApplication& app() {
  static int argc = 1;
  static char name[] = "gui_app_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* a = [] {
    auto* created = new QApplication(argc, argv);
    // Only loopback is ever contacted; keep any proxy settings of the machine out of it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // No window under test may ask the real service: a closed loopback port unless a
    // test points the check at its own server.
    VersionCheck::setDefaultServiceBase(QStringLiteral("http://127.0.0.1:9"));
    return created;
  }();
  return *a;
}

struct RecordedBox {
  std::string kind;
  std::string text;
};

class FakeBoxes final : public MessageBoxes {
 public:
  std::vector<RecordedBox> shown;
  bool answer = true;
  void error(QWidget*, const QString& t) override { shown.push_back({"error", t.toStdString()}); }
  void warning(QWidget*, const QString& t) override {
    shown.push_back({"warning", t.toStdString()});
  }
  void information(QWidget*, const QString& t) override {
    shown.push_back({"information", t.toStdString()});
  }
  bool yesNo(QWidget*, const QString& t) override {
    shown.push_back({"yesNo", t.toStdString()});
    return answer;
  }
};

class FakeWebOpener final : public WebOpener {
 public:
  std::vector<QUrl> opened;
  void open(const QUrl& url) override { opened.push_back(url); }
};

// Installs the fakes for the lifetime of a test.
class GuiTest : public ::testing::Test {
 protected:
  GuiTest() {
    app();
    setMessageBoxes(&boxes);
    setWebOpener(&web);
  }
  ~GuiTest() override {
    setMessageBoxes(nullptr);
    setWebOpener(nullptr);
  }
  FakeBoxes boxes;
  FakeWebOpener web;
};

// Runs action on the modal dialog as soon as it is shown (starting trigger), then
// returns once trigger has returned.
inline void withModal(const std::function<void()>& trigger,
                      const std::function<void(QWidget* modal)>& action) {
  bool done = false;
  std::function<void()> poll;
  poll = [&] {
    if (done) return;
    if (QWidget* m = QApplication::activeModalWidget()) {
      done = true;
      action(m);
      return;
    }
    QTimer::singleShot(5, poll);
  };
  QTimer::singleShot(0, poll);
  trigger();
  done = true;
}

// Processes events until pred holds or ms have passed.
inline bool waitFor(const std::function<bool()>& pred, int ms = 3000) {
  QElapsedTimer t;
  t.start();
  while (!pred()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A tiny HTTP server on 127.0.0.1 that gives every request the same reply
// (or no reply at all when the reply is empty).
class LocalHttpServer : public QObject {
 public:
  explicit LocalHttpServer(QByteArray reply) : reply_(std::move(reply)) {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
          request_ += s->readAll();
          if (!request_.contains("\r\n\r\n") || reply_.isEmpty()) return;
          s->write(reply_);
          s->disconnectFromHost();
        });
      }
    });
  }
  QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  const QByteArray& request() const { return request_; }

  static QByteArray ok(const QByteArray& body) {
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

 private:
  QTcpServer server_;
  QByteArray reply_;
  QByteArray request_;
};

}  // namespace tq520::test
