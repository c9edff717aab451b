#pragma once
// Shared pieces of the window tests: the application and message boxes of
// support/GuiApp.hpp, a web opener that records instead of opening, a local HTTP server
// on 127.0.0.1, and a way to act on a modal dialog while it runs.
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

#include "support/GuiApp.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/app/WebOpener.hpp"

namespace tq520::test {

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
