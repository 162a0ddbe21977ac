#include "engine/core/bin_file.h"

#include "engine/core/folders.h"
#include "engine/core/md5.h"
#include "engine/core/safe_path.h"
#include "engine/core/text_util.h"
#include "engine/core/zlib_codec.h"
#include "engine/platform/files.h"

#include <cstring>

namespace
{

constexpr std::uint32_t header_size = 20;

vx_string compressed_name(const vx_string& name)
{
    return vx_string_concat_text(name, ".bin");
}

} // namespace

bool write_user_file_compressed(vx_fair_mutex& lock, const vx_string& name, const vx_string& text)
{
    if (!is_safe_relative_path(name))
        return false;
    const std::uint32_t n = text.length();
    // A text that no reader would accept is not written (and the plain file is kept).
    if (n > bin_file_max_size)
        return false;
    // The stream is written behind the room left for the header.
    vx_array<std::uint8_t> block;
    if (!zlib_deflate({reinterpret_cast<const std::uint8_t*>(text.c_str()), n}, block, header_size))
        return false;
    std::uint8_t* out = block.data();
    md5_digest(out + header_size, block.size() - header_size, out);
    for (int i = 0; i < 4; ++i)
        out[16 + i] = static_cast<std::uint8_t>(n >> (8 * i));

    if (!write_user_file(lock, compressed_name(name), block))
        return false;
    {
        auto guard = lock.lock();
        // A missing plain file is no error.
        platform::delete_file(vx_string_concat(user_data_folder(), replace_all(name, "\\", "/")).c_str());
    }
    return true;
}

bool read_user_file_compressed(vx_fair_mutex& lock, const vx_string& name, vx_string& text,
                               std::uint32_t max_size)
{
    if (!is_safe_relative_path(name))
        return false;
    vx_array<std::uint8_t> file;
    const e_user_read_result read = read_user_file_checked(lock, compressed_name(name), file);
    if (read == e_user_read_result::missing || read == e_user_read_result::empty)
    {
        // No compressed file: the plain file decides.
        vx_array<std::uint8_t> plain;
        const bool ok = read_user_file(lock, name, plain) && plain.size() <= max_size;
        if (ok)
            string_assign_bytes(text, plain.data(), plain.size());
        else
            text.clear();
        return ok;
    }
    // A compressed file that is present but unreadable is damage, not a reason to use a stale plain file.
    if (read != e_user_read_result::ok)
        return false;

    const std::uint32_t size = file.size();
    if (size < header_size)
        return false;
    const std::uint8_t* bytes = file.data();
    std::uint8_t digest[16];
    md5_digest(bytes + header_size, size - header_size, digest);
    if (std::memcmp(digest, bytes, sizeof digest) != 0)
        return false;
    std::uint32_t expected = 0;
    for (int i = 0; i < 4; ++i)
        expected |= static_cast<std::uint32_t>(bytes[16 + i]) << (8 * i);
    if (expected > bin_file_max_size || expected > max_size)
        return false;

    vx_array<std::uint8_t> inflated;
    if (!zlib_inflate_exact({bytes + header_size, size - header_size}, expected, inflated))
        return false;
    string_assign_bytes(text, inflated.data(), expected);
    return true;
}
