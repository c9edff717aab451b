#pragma once
// The maker's web service and pages. The host is defined once, here; the paths and
// query keys are fixed by the service.
#include <string>

#include "core/app/AppState.hpp"

namespace tq520 {

// The one host of the maker's web site and version service.
inline constexpr const char* kMakerHost = "norvane.example";

// The address shown to the user (main window, about box).
inline std::string maker_web_address() { return kMakerHost; }

// Base address of the site ("http://host"); the version check can be pointed elsewhere.
inline std::string maker_site_base() { return std::string("http://") + kMakerHost; }

// The version service request for this program, below base.
inline std::string version_check_url(const std::string& base = maker_site_base()) {
  return base + "/home/download/GetversionSW.asp?nomesw=" + kSoftwareCode;
}

// The download page, at this program's anchor.
inline std::string download_page_url() {
  return maker_site_base() + "/Home/download/download.asp#HDTQ520";
}

// The maker's home page, telling it which program sent the user.
inline std::string home_page_url() {
  return maker_site_base() + "/HOME/default.asp?frompg=" + kSoftwareCode;
}

}  // namespace tq520
