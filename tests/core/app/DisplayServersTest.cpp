// The display servers a POSIX session names for windows, from its environment: the
// stand-in updater tries them in this order before a platform that draws nowhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/Executable.hpp"

using namespace tq520;

namespace {

// Sets (or, with no value, removes) an environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) setenv(name, value->c_str(), 1);
    else unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

}  // namespace

TEST(DisplayServers, NamedByTheEnvironmentWaylandFirst) {
  struct Case {
    std::optional<std::string> wayland, x11;
    std::vector<std::string> servers;
  } cases[] = {
      {std::nullopt, std::nullopt, {}},
      {"", "", {}},  // set but empty names no display
      {std::nullopt, ":0", {"x11"}},
      {"wayland-0", std::nullopt, {"wayland"}},
      {"wayland-0", ":1", {"wayland", "x11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wayland.value_or("(unset)") + " / " + c.x11.value_or("(unset)"));
    ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
    ScopedVariable x11("DISPLAY", c.x11);
    EXPECT_EQ(display_servers_named(), c.servers);
    EXPECT_EQ(graphical_session_available(), !c.servers.empty());
  }
}
