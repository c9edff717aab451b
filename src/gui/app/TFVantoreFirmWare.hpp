#pragma once
#include <QWidget>
#include <filesystem>
#include <memory>

#include "core/app/AppState.hpp"
#include "gui/app/LangWindow.hpp"

namespace tq520 {

class TFParGen;
class TFBoot;

// The main window: product, active configuration and the five steps.
class TFVantoreFirmWare : public QWidget, public LangWindow {
  Q_OBJECT
 public:
  explicit TFVantoreFirmWare(const std::filesystem::path& exeDir, QWidget* parent = nullptr);
  ~TFVantoreFirmWare() override;
  void Set_Lang() override;

  AppState& app() { return app_; }

 private:
  AppState app_;
  std::unique_ptr<TFParGen> parGen_;
  std::unique_ptr<TFBoot> boot_;
};

}  // namespace tq520
