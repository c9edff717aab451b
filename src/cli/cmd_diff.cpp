// tq520 diff OLD NEW [--format text|json] [--show-keys]: what changes on the device when the
// images of NEW replace those of OLD. Each side is a project folder (compiled in memory,
// nothing written), a folder holding bank1.bin and bank2.bin, or the word `sent`: the
// images last sent from the project named on the other side (its bin/sent folder).
// Keys and the Wi-Fi password are reported as changed; their values only with --show-keys.
// Exit code: 0 without changes, 1 with changes, 2 when a side cannot be read or decoded.
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <string>

#include "cli/Commands.hpp"
#include "core/image/ChangesText.hpp"
#include "core/image/ImageSides.hpp"
#include "core/text/TextTable.hpp"
#include "core/update/SentImages.hpp"
#include "core/util/FileUtil.hpp"

namespace tq520::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSentWord = "sent";

// One side from its argument; other is the argument of the other side (for `sent`).
image::ImageSide load_side(const std::string& arg, const std::string& other) {
  image::ImageSide side;
  std::error_code ec;
  if (arg == kSentWord) {
    const fs::path project = utf8_path(other);
    if (other == kSentWord || !fs::is_directory(project, ec) || image::holds_images(project)) {
      side.error = "`sent` stands for the images last sent from the project on the other side, "
                   "which must be a project folder";
      return side;
    }
    if (!update::has_sent_images(project)) {
      side.error = "no images have been sent from " + path_utf8(project) + " yet (" +
                   path_utf8(update::sent_folder(project)) + " is missing)";
      return side;
    }
    return image::image_folder_side(update::sent_folder(project), false);
  }
  const fs::path dir = utf8_path(arg);
  if (!fs::is_directory(dir, ec)) {
    side.error = path_utf8(dir) + " is not a folder (give a project folder, a folder holding "
                                  "bank1.bin and bank2.bin, or sent)";
    return side;
  }
  return image::holds_images(dir) ? image::image_folder_side(dir, false)
                                  : image::project_side(dir, false);
}

// Says why a side cannot be compared; false when it can.
bool refused(const image::ImageSide& side, const std::string& arg) {
  if (!side.error.empty()) {
    std::cerr << "error: " << arg << ": " << side.error << '\n';
    return true;
  }
  for (const std::string& p : side.problems) std::cerr << "error: " << arg << ": " << p << '\n';
  return !side.problems.empty();
}

int run_diff(const std::string& oldArg, const std::string& newArg, const std::string& format,
             bool showKeys) {
  // The two sides are read (a project compiled) and decoded each on a thread of its own:
  // they share nothing until they are compared.
  std::future<image::ImageSide> older =
      std::async(std::launch::async, [&] { return load_side(oldArg, newArg); });
  image::ImageSide after = load_side(newArg, oldArg);
  image::ImageSide before = older.get();
  bool bad = refused(before, oldArg);
  if (refused(after, newArg) || bad) return kCannotRead;
  if (!image::same_images(before, after)) image::decode_sides(before, after, true);
  const image::ImageChanges changes = image::compare_sides(before, after);
  bad = refused(before, oldArg);
  if (refused(after, newArg) || bad) return kCannotRead;
  const TextTable& texts = built_in_english_texts();
  std::cout << (format == "json" ? image::changes_json(texts, changes, showKeys)
                                 : image::changes_text(texts, changes, showKeys));
  return changes.empty() ? kSound : kProblemsFound;
}

}  // namespace

void register_diff(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "diff",
      "What changes on the device when the images of NEW replace those of OLD. Each side is a "
      "project folder (compiled in memory), a folder holding bank1.bin and bank2.bin, or `sent`: "
      "the images last sent from the project on the other side. Exit 0 without changes, 1 with "
      "changes, 2 when a side cannot be read or decoded.");
  auto oldArg = std::make_shared<std::string>();
  auto newArg = std::make_shared<std::string>();
  auto format = std::make_shared<std::string>("text");
  auto showKeys = std::make_shared<bool>(false);
  cmd->add_option("OLD", *oldArg, "The images on the device now")->required();
  cmd->add_option("NEW", *newArg, "The images that replace them")->required();
  cmd->add_option("--format", *format, "Output: the summary and the tree of changes, or JSON")
      ->check(CLI::IsMember({"text", "json"}));
  cmd->add_flag("--show-keys", *showKeys, "print the values of keys and of the Wi-Fi password");
  cmd->callback([=] { exit_code() = run_diff(*oldArg, *newArg, *format, *showKeys); });
}

}  // namespace tq520::cli
