#pragma once
namespace tq520 {
// A window whose texts come from the text table. Set_Lang copies them onto its
// elements; it runs when the window is created and whenever the language changes,
// and running it twice leaves the window as running it once.
class LangWindow {
 public:
  virtual ~LangWindow() = default;
  virtual void Set_Lang() = 0;
};
}  // namespace tq520
