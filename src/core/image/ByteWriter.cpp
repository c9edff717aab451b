/*
 * Throws std::out_of_range naming the write's length, its offset and the size of the field the
 * writer was cut to.
 */
#include "core/image/ByteWriter.hpp"

namespace tq520::image {

void ByteWriter::out_of_field(std::size_t offset, std::size_t length) const {
  throw std::out_of_range("image write of " + std::to_string(length) + " bytes at offset " +
                          std::to_string(offset) + " outside a field of " +
                          std::to_string(buf_.size()) + " bytes");
}

}  // namespace tq520::image
