#pragma once
// The images last sent to the device from a project, kept after the updater reported a
// successful configuration update: ProjectDir/bin/sent/bank1.bin, bank2.bin and sent.xml,
// the record of where, when and how they were sent. The change summary of the next
// update compares against them.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/image/Changes.hpp"
#include "core/image/Compiler.hpp"
#include "core/update/UpdaterFile.hpp"

namespace tq520::update {

// "The update has finished, but the images sent could not be kept ...: %s"
inline constexpr int kTextSentNotKept = 3840;

// ProjectDir/bin/sent.
std::filesystem::path sent_folder(const std::filesystem::path& projectDir);

struct SentRecord {
  std::string deviceAddress;  // the dotted address the updater was given
  std::string dateTime;       // UTC, "2026-12-14T03:10:00Z"
  std::string operation;      // the update option's name: "Firmware + Configuration", "Configuration"
  std::string version;        // of the configurator that sent them
};

// The update option's name as the record keeps it (English, whatever the language);
// empty for an option that sends no configuration.
std::string sent_operation_name(int option);

// The current time as the record keeps it.
std::string sent_time_now();

// Replaces the kept copy with these images and record, as one step: the three files
// come from the same update or stay as they were. False with the reason on failure.
bool keep_sent_images(const std::filesystem::path& projectDir, const std::vector<std::uint8_t>& bank1,
                      const std::vector<std::uint8_t>& bank2, const SentRecord& record,
                      std::string* error = nullptr);

// The images an update is about to send, read from the files the updater is given just
// before it runs, so that what is kept is what it sent. Nothing is read for an update
// without the configuration.
struct ImagesToSend {
  bool configuration = false;  // the update sends the two images
  bool read = false;           // both files could be read
  std::vector<std::uint8_t> bank1, bank2;
  SentRecord record;
};
// version: the configurator's own, for the record.
ImagesToSend images_to_send(const UpdateRequest& request, std::string_view version);
// Keeps them once the updater has reported success; true without doing anything for an
// update that sent no configuration or whose images could not be read beforehand.
bool keep_sent_images(const std::filesystem::path& projectDir, const ImagesToSend& sent,
                      std::string* error = nullptr);

// Whether the project has sent images (either bank file is there).
bool has_sent_images(const std::filesystem::path& projectDir);

// The record, or nothing when it is missing or cannot be read.
std::optional<SentRecord> read_sent_record(const std::filesystem::path& projectDir);

// What the change summary before an update shows: nothing to compare with (no images
// have been sent from the project), the changes from the sent images to the new ones, or
// why the sent images cannot be compared (with the inspector's findings).
struct SinceLastUpdate {
  enum class State { FirstUpdate, Compared, SentUnreadable };
  State state = State::FirstUpdate;
  image::ImageChanges changes;
  std::string error;
  std::optional<SentRecord> record;
};
SinceLastUpdate changes_since_last_update(const std::filesystem::path& projectDir,
                                          const image::Banks& compiled);

}  // namespace tq520::update
