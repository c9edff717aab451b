#pragma once
// The two sides of a comparison of images: a folder holding bank1.bin and bank2.bin, a
// project folder compiled in memory (nothing written), or images already in memory; each
// decoded by the inspector.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/image/Changes.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Decoder.hpp"

namespace tq520::image {

struct ImageSide {
  std::string error;                  // the side cannot be read or compiled: why
  std::vector<std::string> problems;  // the inspector's findings in a damaged image
  Inspection inspection;
  SideFacts facts;
  bool ok() const { return error.empty() && problems.empty(); }
};

// The bytes of an image file, refused when it is not a file or too large to be an image.
std::optional<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& file,
                                                         std::string& error);

// Whether dir holds bank1.bin or bank2.bin itself (and so is a folder of images, not a
// project).
bool holds_images(const std::filesystem::path& dir);

ImageSide image_folder_side(const std::filesystem::path& dir);
ImageSide project_side(const std::filesystem::path& projectDir);
ImageSide banks_side(const Banks& banks, SideFacts facts = {});

// The Device EUIs (upper case) a project's LoRaWAN file holds but the compiler leaves out
// as disabled; none in end-node mode or when the file cannot be read.
SideFacts project_facts(const std::filesystem::path& projectDir);

}  // namespace tq520::image
