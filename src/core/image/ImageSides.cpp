/*
 * Builds the two sides of an image comparison, from a folder of bank files, from a project
 * compiled in memory or from banks already held, then decodes and compares them. Each ImageSide
 * carries its read error, its bytes, its facts and, once decoded, its inspection. compare_sides
 * skips decoding when a just-compiled side matches the other byte for byte. Otherwise it decodes
 * both through decode_sides and decodes again, in full, any side whose brief record set is not the
 * one its partner shares.
 */
#include "core/image/ImageSides.hpp"

#include <future>
#include <system_error>

#include "core/image/Layout.hpp"
#include "core/rules/LoRaWANFile.hpp"
#include "core/util/FileUtil.hpp"
#include "core/util/TextUtil.hpp"
#include "core/util/XmlFile.hpp"

namespace tq520::image {

namespace fs = std::filesystem;

namespace {

// Twice the largest bank 2: enough to report an oversized image, small enough that
// decoding whatever it holds stays within a modest amount of memory.
constexpr std::uintmax_t kMaxImageFileSize = 2 * kBank2MaxSize;

// With decode false the side stays undecoded until compare_sides needs it.
ImageSide made(Banks banks, SideFacts facts, bool compiled, bool decode) {
  ImageSide side;
  side.banks = std::move(banks);
  side.facts = std::move(facts);
  side.compiled = compiled;
  if (decode) decode_side(side);
  return side;
}

SideFacts facts_of(const LoRaWANParse& parse, const fs::path& projectDir) {
  SideFacts facts;
  // Empty facts when the parse failed or ParGen.xml does not mark a master.
  if (!parse.ok() || !Is_a_Master(projectDir / "ParGen.xml")) return facts;
  const char* euiName = device_attribute(DeviceText::DeviceEUI);
  // Any enable value other than exactly "Y", an absent attribute included, counts as disabled. The
  // EUI is trimmed and upper-cased so lookups match.
  for (const LoRaWANDeviceNodes& d : parse.devices)
    if (std::string_view(d.element.attribute(kDeviceEnableAttribute).value()) != "Y")
      facts.disabledDevices.insert(to_upper_ascii(trim_view(d.element.attribute(euiName).value())));
  return facts;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> read_image_file(const fs::path& path, std::string& error) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    error = "cannot read " + path_utf8(path) + ": no such file";
    return std::nullopt;
  }
  const auto size = fs::file_size(path, ec);
  // The size is checked before anything is read, so an oversized file is refused without loading
  // it.
  if (ec || size > kMaxImageFileSize) {
    error = "cannot read " + path_utf8(path) + (ec ? ": " + ec.message() : ": file too large for an image");
    return std::nullopt;
  }
  const auto bytes = read_whole_file(path, &error);
  if (!bytes) return std::nullopt;
  return std::vector<std::uint8_t>(bytes->begin(), bytes->end());
}

bool holds_images(const fs::path& dir) {
  std::error_code ec;
  // An error from exists counts as absent; either bank file alone marks the folder.
  return fs::exists(dir / "bank1.bin", ec) || fs::exists(dir / "bank2.bin", ec);
}

namespace {

void decode_side(ImageSide& side, std::shared_ptr<const BriefRecords> brief) {
  // A side already decoded, or one that could not be read, is left as it is, so a second decode
  // must first clear decoded.
  if (side.decoded || !side.error.empty()) return;
  side.inspection = Inspect_Banks(&side.banks.bank1, &side.banks.bank2, brief.get());
  side.problems = side.inspection.problems;
  side.decoded = true;
  // Kept so compare_sides can tell, by pointer, whether both reports were cut down by the same
  // records.
  side.brief = std::move(brief);
}

}  // namespace

void decode_side(ImageSide& side) { decode_side(side, nullptr); }

void decode_sides(ImageSide& before, ImageSide& after, bool parallel) {
  // A report in brief compares rightly only with one in brief by the same records.
  std::shared_ptr<const BriefRecords> b;
  // Brief records only when both sides are fresh and readable; a side decoded earlier in full
  // could not be compared with one in brief.
  if (!before.decoded && !after.decoded && before.error.empty() && after.error.empty())
    b = std::make_shared<const BriefRecords>(alike_records(
        before.banks.bank1, before.banks.bank2, after.banks.bank1, after.banks.bank2));
  if (parallel) {
    // The lambda captures by reference; get() waits for it and rethrows anything it threw.
    std::future<void> decoded = std::async(std::launch::async, [&] { decode_side(before, b); });
    decode_side(after, b);
    decoded.get();
  } else {
    decode_side(before, b);
    decode_side(after, b);
  }
}

bool same_images(const ImageSide& before, const ImageSide& after) {
  return (before.compiled || after.compiled) && before.banks.bank1 == after.banks.bank1 &&
         before.banks.bank2 == after.banks.bank2;
}

ImageChanges compare_sides(ImageSide& before, ImageSide& after) {
  if (same_images(before, after)) return {};
  decode_sides(before, after);
  // Sides differ in brief when one was decoded earlier, alone or against another partner; each
  // side still held in brief is decoded again in full.
  if (before.brief != after.brief)
    for (ImageSide* side : {&before, &after})
      if (side->brief) {
        // Cleared so that decode_side does not return early.
        side->decoded = false;
        decode_side(*side, nullptr);
      }
  if (!before.ok() || !after.ok()) return {};
  return Compare_Images(before.inspection.report, after.inspection.report, before.facts, after.facts);
}

ImageSide image_folder_side(const fs::path& dir, bool decode) {
  std::string error;
  auto bank1 = read_image_file(dir / "bank1.bin", error);
  // bank2 is read only after bank1 succeeds, so error holds the first failure.
  auto bank2 = bank1 ? read_image_file(dir / "bank2.bin", error) : std::nullopt;
  if (!bank1 || !bank2) {
    ImageSide side;
    side.error = error;
    return side;
  }
  // Not marked compiled, so same_images still needs the other side to have been compiled.
  return made({std::move(*bank1), std::move(*bank2)}, {}, false, decode);
}

SideFacts project_facts(const fs::path& projectDir) {
  pugi::xml_document doc;
  if (!load_xml_file(doc, projectDir / kLoRaWANFileName, kProjectParseOptions)) return {};
  return facts_of(parse_lorawan_gateway(doc), projectDir);
}

ImageSide project_side(const fs::path& projectDir, bool decode) {
  std::error_code ec;
  if (!fs::is_directory(projectDir, ec)) {
    ImageSide side;
    side.error = path_utf8(projectDir) + " is not a folder";
    return side;
  }
  // One parse of the LoRaWAN file serves the compiler and the facts.
  pugi::xml_document doc;
  std::optional<LoRaWANParse> parse;
  if (load_xml_file(doc, projectDir / kLoRaWANFileName, kProjectParseOptions))
    parse = parse_lorawan_gateway(doc);
  // The compiler receives the parse only when it loaded and is ok; otherwise it gets nullptr.
  CompileResult compiled = Compile_Banks(projectDir, parse && parse->ok() ? &*parse : nullptr);
  if (!compiled.ok) {
    ImageSide side;
    side.error = compiled.error;
    return side;
  }
  SideFacts facts = parse ? facts_of(*parse, projectDir) : SideFacts{};
  return made(std::move(compiled.banks), std::move(facts), true, decode);
}

ImageSide banks_side(const Banks& banks, SideFacts facts, bool decode) {
  return made(banks, std::move(facts), false, decode);
}

}  // namespace tq520::image
