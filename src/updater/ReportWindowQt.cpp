#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "updater/ReportWindow.hpp"

namespace tq520::updater {

bool show_report_window(int argc, char** argv, const std::string& text, bool failed) {
  QApplication app(argc, argv);
  QDialog window;
  window.setWindowTitle(failed ? QStringLiteral("Ethernet_Update (stand-in) - error")
                               : QStringLiteral("Ethernet_Update (stand-in)"));
  auto* layout = new QVBoxLayout(&window);
  auto* view = new QPlainTextEdit(&window);
  view->setReadOnly(true);
  view->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view->setPlainText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  layout->addWidget(view);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &window);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &window, &QDialog::reject);
  layout->addWidget(buttons);
  window.resize(640, 420);
  window.exec();
  return true;
}

}  // namespace tq520::updater
