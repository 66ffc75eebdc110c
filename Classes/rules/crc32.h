// CRC-32 as zlib and PNG compute it (reflected polynomial 0xEDB88320, start and final
// xor 0xFFFFFFFF): a check that catches every burst of up to 32 flipped bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rules {

uint32_t crc32(const uint8_t* data, size_t size);
inline uint32_t crc32(std::string_view bytes) {
    return crc32(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

}  // namespace rules
