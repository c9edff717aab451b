// tq520 inspect PROJECT_DIR | BANK1 BANK2 [--json]: decodes compiled images back into
// readable form and reports whatever does not fit their layout.
#include <filesystem>

#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "cli/Commands.hpp"
#include "core/util/FileUtil.hpp"
#include "core/image/Decoder.hpp"
#include "core/image/ImageSides.hpp"

namespace tq520::cli {

namespace {

namespace fs = std::filesystem;

}  // namespace

// Registers `inspect`; its callback loads one or both bank images, decodes them, prints the report
// and sets the exit code: kSound, kProblemsFound, or kCannotRead when nothing usable can be read.
void register_inspect(CLI::App& app) {
  auto* cmd = app.add_subcommand(
      "inspect",
      "Decode compiled images: PROJECT_DIR (its bin/bank1.bin and bin/bank2.bin) or the two "
      "files BANK1 BANK2. Exit 0 when the images are sound, 1 when problems were found, 2 when "
      "they cannot be read.");
  // The option values live in shared pointers captured by the callback, which runs after this
  // function has returned.
  auto paths = std::make_shared<std::vector<std::string>>();
  auto json = std::make_shared<bool>(false);
  // One path is a project folder; two are BANK1 then BANK2, in that order.
  cmd->add_option("PATHS", *paths, "PROJECT_DIR, or BANK1 BANK2")->required()->expected(1, 2);
  cmd->add_flag("--json", *json, "print the decoded images as JSON");
  cmd->callback([paths, json] {
    std::optional<std::vector<std::uint8_t>> bank1, bank2;
    std::string error;
    if (paths->size() == 1) {
      const fs::path dir = utf8_path((*paths)[0]);
      std::error_code ec;
      if (!fs::is_directory(dir, ec)) {
        std::cerr << "error: " << path_utf8(dir)
                  << " is not a project folder (give a folder, or the two bank files)\n";
        exit_code() = kCannotRead;
        return;
      }
      // In a project folder either bank file may be absent and the other is still decoded; a file
      // that exists but cannot be read stops the run.
      const fs::path f1 = dir / "bin" / "bank1.bin", f2 = dir / "bin" / "bank2.bin";
      if (fs::exists(f1, ec) && !(bank1 = image::read_image_file(f1, error))) {
        std::cerr << "error: " << error << '\n';
        exit_code() = kCannotRead;
        return;
      }
      if (fs::exists(f2, ec) && !(bank2 = image::read_image_file(f2, error))) {
        std::cerr << "error: " << error << '\n';
        exit_code() = kCannotRead;
        return;
      }
      if (!bank1 && !bank2) {
        std::cerr << "error: no compiled images in " << path_utf8(dir / "bin") << '\n';
        exit_code() = kCannotRead;
        return;
      }
    } else {
      // The second file is read only after the first succeeded, so the printed error belongs to
      // the first file that failed; both files are required here.
      bank1 = image::read_image_file(utf8_path((*paths)[0]), error);
      if (bank1) bank2 = image::read_image_file(utf8_path((*paths)[1]), error);
      if (!bank1 || !bank2) {
        std::cerr << "error: " << error << '\n';
        exit_code() = kCannotRead;
        return;
      }
    }
    // A bank that was not found is passed as a null pointer.
    const image::Inspection ins =
        image::Inspect_Banks(bank1 ? &*bank1 : nullptr, bank2 ? &*bank2 : nullptr);
    std::cout << (*json ? ins.report.to_json() : ins.report.to_text());
    exit_code() = ins.ok() ? kSound : kProblemsFound;
  });
}

}  // namespace tq520::cli
