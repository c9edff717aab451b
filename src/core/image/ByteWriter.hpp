#pragma once
// The one little-endian writer of the images. Every access is bounds-checked: a write
// that would leave the buffer (or the record it was cut to) throws std::out_of_range
// instead of touching memory it does not own.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tq520::image {

class ByteWriter {
 public:
  explicit ByteWriter(std::span<std::uint8_t> buffer) : buf_(buffer) {}

  std::size_t size() const { return buf_.size(); }

  // A writer limited to [offset, offset + length): record fields use offsets of their own.
  ByteWriter record(std::size_t offset, std::size_t length) const {
    check(offset, length);
    return ByteWriter(buf_.subspan(offset, length));
  }

  void put_u8(std::size_t offset, std::uint8_t v) {
    check(offset, 1);
    buf_[offset] = v;
  }
  void put_u16(std::size_t offset, std::uint16_t v) {
    check(offset, 2);
    buf_[offset] = static_cast<std::uint8_t>(v);
    buf_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void put_u32(std::size_t offset, std::uint32_t v) {
    check(offset, 4);
    for (int i = 0; i < 4; ++i) buf_[offset + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void put_bytes(std::size_t offset, std::span<const std::uint8_t> bytes) {
    check(offset, bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) buf_[offset + i] = bytes[i];
  }
  // Copies an 8-bit text into a field of `width` bytes: at most `width` characters, the
  // rest of the field zero-filled (so a text as long as the field has no terminator).
  void put_text(std::size_t offset, std::size_t width, std::string_view text8) {
    check(offset, width);
    std::size_t i = 0;
    for (; i < width && i < text8.size(); ++i)
      buf_[offset + i] = static_cast<std::uint8_t>(text8[i]);
    for (; i < width; ++i) buf_[offset + i] = 0;
  }
  void fill(std::size_t offset, std::size_t length, std::uint8_t v) {
    check(offset, length);
    for (std::size_t i = 0; i < length; ++i) buf_[offset + i] = v;
  }

 private:
  // The test stays small enough to be inlined into every write; the message is made
  // out of line, on the path that is never taken by a sound compilation.
  void check(std::size_t offset, std::size_t length) const {
    if (offset > buf_.size() || length > buf_.size() - offset) [[unlikely]]
      out_of_field(offset, length);
  }
  [[noreturn]] void out_of_field(std::size_t offset, std::size_t length) const;
  std::span<std::uint8_t> buf_;
};

}  // namespace tq520::image
