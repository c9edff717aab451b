#pragma once
// Reading little-endian values back from images that may be short or damaged.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>

namespace tq520::image {

// One record that lies whole inside the data. Offsets are the record's own, as in the
// layout; a read beyond the record is a fault of the caller and throws std::out_of_range.
class RecordReader {
 public:
  explicit RecordReader(std::span<const std::uint8_t> record) : rec_(record) {}

  std::size_t size() const { return rec_.size(); }
  std::uint8_t u8(std::size_t offset) const { return bytes(offset, 1)[0]; }
  std::uint16_t u16(std::size_t offset) const {
    const auto b = bytes(offset, 2);
    return static_cast<std::uint16_t>(b[0] | (b[1] << 8));
  }
  std::uint32_t u32(std::size_t offset) const {
    const auto b = bytes(offset, 4);
    return static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
           (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
  }
  std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t length) const {
    if (offset > rec_.size() || length > rec_.size() - offset)
      throw std::out_of_range("image read of " + std::to_string(length) + " bytes at offset " +
                              std::to_string(offset) + " outside a record of " +
                              std::to_string(rec_.size()) + " bytes");
    return rec_.subspan(offset, length);
  }

 private:
  std::span<const std::uint8_t> rec_;
};

// The whole image: every read returns nothing when it would leave the data.
class ByteReader {
 public:
  explicit ByteReader(std::span<const std::uint8_t> data) : data_(data) {}

  std::size_t size() const { return data_.size(); }
  bool has(std::size_t offset, std::size_t length) const {
    return offset <= data_.size() && length <= data_.size() - offset;
  }
  // The record [offset, offset + length), or nothing when the data ends before it does.
  std::optional<RecordReader> record(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) return std::nullopt;
    return RecordReader(data_.subspan(offset, length));
  }
  std::optional<std::uint8_t> u8(std::size_t offset) const {
    if (const auto r = record(offset, 1)) return r->u8(0);
    return std::nullopt;
  }
  std::optional<std::uint16_t> u16(std::size_t offset) const {
    if (const auto r = record(offset, 2)) return r->u16(0);
    return std::nullopt;
  }
  std::optional<std::uint32_t> u32(std::size_t offset) const {
    if (const auto r = record(offset, 4)) return r->u32(0);
    return std::nullopt;
  }
  std::span<const std::uint8_t> bytes(std::size_t offset, std::size_t length) const {
    if (!has(offset, length)) return {};
    return data_.subspan(offset, length);
  }

 private:
  std::span<const std::uint8_t> data_;
};

}  // namespace tq520::image
