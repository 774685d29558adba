/*
 * Copies ranges out of memory that BytesContent views but doesn't own.
 */
#include "files/FileContent.h"

#include <cstring>

namespace combinations {

void BytesContent::Read(std::uint64_t offset, char* out, std::size_t length) const
{
    std::memcpy(out, m_bytes.data() + offset, length);
}

} // namespace combinations
