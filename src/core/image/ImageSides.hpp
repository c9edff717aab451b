#pragma once
// The two sides of a comparison of images: a folder holding bank1.bin and bank2.bin, a
// project folder compiled in memory (nothing written), or images already in memory; each
// decoded by the inspector.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/image/Changes.hpp"
#include "core/image/Compiler.hpp"
#include "core/image/Decoder.hpp"

namespace tq520::image {

struct ImageSide {
  std::string error;                  // the side cannot be read or compiled: why
  Banks banks;
  bool compiled = false;              // compiled just now from a project: sound by making
  SideFacts facts;
  bool decoded = false;               // inspection and problems are filled in
  // Decoded for a comparison with a side whose records alike with its own are also held
  // in brief (see alike_records): its report compares rightly only with the side that
  // shares these records; compare_sides decodes it again, whole, for any other.
  std::shared_ptr<const BriefRecords> brief;
  std::vector<std::string> problems;  // the inspector's findings in a damaged image
  Inspection inspection;
  bool ok() const { return error.empty() && problems.empty(); }
};

// The bytes of an image file, refused when it is not a file or too large to be an image.
std::optional<std::vector<std::uint8_t>> read_image_file(const std::filesystem::path& file,
                                                         std::string& error);

// Whether dir holds bank1.bin or bank2.bin itself (and so is a folder of images, not a
// project).
bool holds_images(const std::filesystem::path& dir);

// Each side decoded at once unless decode is false (then compare_sides decodes it when
// it has to).
ImageSide image_folder_side(const std::filesystem::path& dir, bool decode = true);
ImageSide project_side(const std::filesystem::path& projectDir, bool decode = true);
ImageSide banks_side(const Banks& banks, SideFacts facts = {}, bool decode = true);
void decode_side(ImageSide& side);
// Decodes both sides for their comparison: records alike on both are held in brief when
// neither side has been decoded yet. Each side on a thread of its own when parallel.
void decode_sides(ImageSide& before, ImageSide& after, bool parallel = false);

// Whether one side was compiled just now and both hold the same bytes: then nothing
// changes, and neither need be decoded.
bool same_images(const ImageSide& before, const ImageSide& after);

// The changes from before to after, both read without error. When one side was compiled
// just now and both hold the same bytes nothing changes, and nothing need be decoded;
// otherwise both are decoded, and when either has problems (see ok()) nothing is compared.
ImageChanges compare_sides(ImageSide& before, ImageSide& after);

// The Device EUIs (upper case) a project's LoRaWAN file holds but the compiler leaves out
// as disabled; none in end-node mode or when the file cannot be read.
SideFacts project_facts(const std::filesystem::path& projectDir);

}  // namespace tq520::image
