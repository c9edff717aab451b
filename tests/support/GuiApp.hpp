#pragma once
// What every window test needs: the one application object, and message boxes that
// record what they would show and answer yes/no as told instead of blocking.
#include <QApplication>
#include <QNetworkProxy>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "gui/widgets/MessageBoxes.hpp"
#include "gui/app/VersionCheck.hpp"
#include "gui/update/TFChanges.hpp"

namespace tq520::test {

// The change summary before an update, answered with Continue without showing anything,
// so that a test that presses Update Device does not wait on the window. Installed by
// app(); a test that looks at what the summary would show installs its own.
class ContinuingReview final : public ChangeReview {
 public:
  bool review(AppState&, const update::SinceLastUpdate&, QWidget*) override { return true; }
};
inline ContinuingReview& continuing_review() {
  static ContinuingReview review;
  return review;
}

// Created on first use and left alive until the process ends: the test key device
// QTest creates is destroyed at exit and crashes when the application has gone first.
inline QApplication& app() {
  static int argc = 1;
  static char name[] = "tq520_gui_tests";
  static char platformOption[] = "-platform";
  static char offscreen[] = "offscreen";
  static char* argv[] = {name, platformOption, offscreen, nullptr};
  static QApplication* a = [] {
    // The offscreen platform unless the environment names one: ctest names it on Linux,
    // but a Windows test program (under Wine, or started by hand) would otherwise open
    // real windows on the desktop. TQ520_TEST_ON_DISPLAY asks for the system's own
    // platform on its display instead: the runs that judge what the user sees (Wine
    // hands QT_* variables on to no Windows program, so it needs a name of its own).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("TQ520_TEST_ON_DISPLAY"))
      argc = 3;
    // Qt's own file dialogs, which a test can reach and answer: Windows' native ones are
    // no widgets, and a test waiting for one would wait for ever.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    auto* created = new QApplication(argc, argv);
    // Only loopback is ever contacted; keep any proxy settings of the machine out of it.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // No window under test may ask the real service: a closed loopback port unless a
    // test points the check at its own server.
    VersionCheck::setDefaultServiceBase(QStringLiteral("http://127.0.0.1:9"));
    setChangeReview(&continuing_review());
    return created;
  }();
  return *a;
}

struct RecordedBox {
  RecordedBox() = default;
  RecordedBox(std::string k, std::string t, std::vector<std::string> b = {})
      : kind(std::move(k)), text(std::move(t)), buttons(std::move(b)) {}
  std::string kind;  // "error", "warning", "information", "yesNo" or "choice"
  std::string text;
  std::vector<std::string> buttons;  // a choice's captions
};

class FakeBoxes final : public MessageBoxes {
 public:
  std::vector<RecordedBox> shown;
  bool answer = true;  // the answer to every yes/no question
  // The button pressed in every choice; kEscape presses Escape (the choice's escape
  // button).
  static constexpr int kEscape = -1;
  int choiceAnswer = kEscape;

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
  int choice(QWidget*, const QString& t, const QStringList& buttons, int, int escapeIndex) override {
    RecordedBox box{"choice", t.toStdString(), {}};
    for (const QString& b : buttons) box.buttons.push_back(b.toStdString());
    shown.push_back(std::move(box));
    return choiceAnswer == kEscape ? escapeIndex : choiceAnswer;
  }

  // The texts of the errors and warnings, and of the questions, in order.
  std::vector<QString> errors() const { return texts(false); }
  std::vector<QString> questions() const { return texts(true); }

 private:
  std::vector<QString> texts(bool questions) const {
    std::vector<QString> out;
    for (const RecordedBox& b : shown)
      if ((b.kind == "yesNo" || b.kind == "choice") == questions && b.kind != "information")
        out.push_back(QString::fromStdString(b.text));
    return out;
  }
};

}  // namespace tq520::test
