/*
 * Keeps a copy of the two bank images, with a small XML record of where, when and how they were
 * sent, in the project's bin/sent folder, and compares later compiled images against that copy.
 * images_to_send reads bin/bank1.bin and bin/bank2.bin before the updater runs and fills in the
 * record. Once the updater has succeeded, keep_sent_images writes all three files together through
 * write_files_atomic. changes_since_last_update uses has_sent_images, read_sent_record and the
 * image inspector to choose between a first update, a comparison, and a copy that cannot be read.
 */
#include "core/update/SentImages.hpp"

#include <chrono>
#include <cstdio>
#include <system_error>

#include <pugixml.hpp>

#include "core/image/ImageSides.hpp"
#include "core/update/UpdaterFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/XmlFile.hpp"

namespace tq520::update {

namespace fs = std::filesystem;

namespace {
// Element names shared by the writer and read_sent_record; renaming one makes records already on
// disk read back with that field empty, since child_value gives an empty text for a missing child.
constexpr const char* kRecordName = "sent.xml";
constexpr const char* kRoot = "Sent_Images";
constexpr const char* kAddress = "Device_Address";
constexpr const char* kDateTime = "Date_Time";
constexpr const char* kOperation = "Operation";
constexpr const char* kVersion = "Configurator_Version";

// A view over the vector's bytes with no copy; it stays valid only while the vector lives, which
// holds here because write_files_atomic runs while the caller's vectors are alive.
std::string_view bytes_of(const std::vector<std::uint8_t>& v) {
  return {reinterpret_cast<const char*>(v.data()), v.size()};
}
}  // namespace

fs::path sent_folder(const fs::path& projectDir) { return projectDir / "bin" / "sent"; }

// Any option other than these two, kFirmwareOnly for instance, gives an empty name, and
// images_to_send treats that emptiness as "no configuration sent".
std::string sent_operation_name(int option) {
  switch (option) {
    case kFirmwareAndConfiguration: return "Firmware + Configuration";
    case kConfigurationOnly: return "Configuration";
    default: return {};
  }
}

std::string sent_time_now() {
  using namespace std::chrono;
  // The time is cut to whole seconds and split into the UTC calendar day and the time since
  // midnight; 3 h 10 min past midnight formats as "T03:10:00Z".
  const auto now = floor<seconds>(system_clock::now());
  const auto day = floor<days>(now);
  const year_month_day date{day};
  const hh_mm_ss time{now - day};
  char buf[32];
  // The output is 20 characters for a four-digit year, well inside the buffer.
  std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return buf;
}

bool keep_sent_images(const fs::path& projectDir, const std::vector<std::uint8_t>& bank1,
                      const std::vector<std::uint8_t>& bank2, const SentRecord& record,
                      std::string* error) {
  const fs::path folder = sent_folder(projectDir);
  std::error_code ec;
  // The folder is created only when missing, and a failure to create it stops the save before any
  // file is touched.
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      if (error) *error = "cannot create the folder " + path_utf8(folder) + ": " + ec.message();
      return false;
    }
  }
  pugi::xml_document doc;
  pugi::xml_node root = doc.append_child(kRoot);
  // The record's fields go out in a fixed order; the pointers avoid copying the strings.
  for (const auto& [name, value] : {std::pair{kAddress, &record.deviceAddress},
                                    std::pair{kDateTime, &record.dateTime},
                                    std::pair{kOperation, &record.operation},
                                    std::pair{kVersion, &record.version}})
    root.append_child(name).text().set(value->c_str());
  const std::string xml = xml_to_string(doc);
  // The three files are replaced as a unit: either all of them come from this update, or the
  // earlier ones are put back.
  return write_files_atomic({{folder / "bank1.bin", bytes_of(bank1)},
                             {folder / "bank2.bin", bytes_of(bank2)},
                             {folder / kRecordName, xml}},
                            error);
}

ImagesToSend images_to_send(const UpdateRequest& request, std::string_view version) {
  ImagesToSend out;
  out.configuration = !sent_operation_name(request.option).empty();
  if (!out.configuration) return out;
  std::string error;
  const fs::path bin = request.projectDir / "bin";
  auto bank1 = image::read_image_file(bin / "bank1.bin", error);
  // bank2 is read only when bank1 was read; after any failure, read stays false, so
  // keep_sent_images later writes nothing.
  auto bank2 = bank1 ? image::read_image_file(bin / "bank2.bin", error) : std::nullopt;
  if (!bank1 || !bank2) return out;
  out.read = true;
  out.bank1 = std::move(*bank1);
  out.bank2 = std::move(*bank2);
  // The time stamp is taken when the images are read, just before the updater runs, not when it
  // finishes.
  out.record = {request.ipAddress, sent_time_now(), sent_operation_name(request.option),
                std::string(version)};
  return out;
}

bool keep_sent_images(const fs::path& projectDir, const ImagesToSend& sent, std::string* error) {
  if (!sent.configuration || !sent.read) return true;
  return keep_sent_images(projectDir, sent.bank1, sent.bank2, sent.record, error);
}

bool has_sent_images(const fs::path& projectDir) {
  std::error_code ec;
  const fs::path folder = sent_folder(projectDir);
  // Either bank file is enough, so a copy missing one bank still goes to the inspector, which
  // reports what is wrong.
  return fs::exists(folder / "bank1.bin", ec) || fs::exists(folder / "bank2.bin", ec);
}

std::optional<SentRecord> read_sent_record(const fs::path& projectDir) {
  pugi::xml_document doc;
  // A missing or malformed record gives nullopt; the images are still compared without it.
  if (!load_xml_file(doc, sent_folder(projectDir) / kRecordName)) return std::nullopt;
  const pugi::xml_node root = doc.child(kRoot);
  if (!root) return std::nullopt;
  return SentRecord{root.child_value(kAddress), root.child_value(kDateTime),
                    root.child_value(kOperation), root.child_value(kVersion)};
}

SinceLastUpdate changes_since_last_update(const fs::path& projectDir, const image::Banks& compiled) {
  SinceLastUpdate out;
  if (!has_sent_images(projectDir)) return out;
  out.record = read_sent_record(projectDir);
  image::ImageSide sent = image::image_folder_side(sent_folder(projectDir), false);
  image::ImageSide now;
  now.banks = compiled;
  now.compiled = true;
  // The two sides are compared only when the sent folder could be read without error.
  if (sent.error.empty()) {
    // Which devices the project disables matters only where the images differ.
    if (sent.banks.bank1 != compiled.bank1 || sent.banks.bank2 != compiled.bank2)
      now.facts = image::project_facts(projectDir);
    out.changes = image::compare_sides(sent, now);
  }
  if (!sent.ok()) {
    out.state = SinceLastUpdate::State::SentUnreadable;
    out.error = sent.error;
    // The inspector's findings, the first few: a damaged image usually has many.
    constexpr std::size_t kShown = 3;
    // With error "x" and five problems p0 to p4, the text becomes "x; p0; p1; p2; ..."; with an
    // empty error it starts at "p0".
    for (std::size_t i = 0; i < sent.problems.size() && i < kShown; ++i)
      out.error += (out.error.empty() ? "" : "; ") + sent.problems[i];
    if (sent.problems.size() > kShown) out.error += "; ...";
    // Any changes found above are discarded, so an unreadable copy never shows a partial
    // comparison.
    out.changes = {};
    return out;
  }
  out.state = SinceLastUpdate::State::Compared;
  return out;
}

}  // namespace tq520::update
