// Fuzz target: the identity key file. An empty file is replaced by a new key; a file that loads holds
// a 64-byte key whose second half is the public key, and stays as it was; any other file is refused
// and left as it was.

#include "net/transport/auth_identity.h"

#include "cmake/fuzz_require.h"
#include "engine/platform/files.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

namespace
{

struct key_folder
{
    key_folder() : path(platform::make_temp_folder("mv_fuzz_key")) {}
    ~key_folder() { platform::delete_folder_tree(path.c_str()); }
    std::string path;
};

std::string file_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const key_folder folder;
    const std::string path = folder.path + "/" + auth_server_key_file;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << input;

    auth_identity identity;
    const bool loaded = identity.load_or_create(path.c_str());
    const std::string after = file_text(path);
    if (size == 0)
    {
        fuzz_require(loaded && identity.valid() && identity.origin() == e_auth_key_origin::replaced_empty);
        fuzz_require(after.size() == auth_secret_key_size);
        fuzz_require(std::memcmp(after.data() + 32, identity.public_key().data(), 32) == 0);
        return 0;
    }
    fuzz_require(after == input);
    if (!loaded)
    {
        fuzz_require(!identity.valid() && identity.origin() == e_auth_key_origin::none);
        return 0;
    }
    fuzz_require(identity.valid() && identity.origin() == e_auth_key_origin::loaded);
    fuzz_require(size == auth_secret_key_size);
    fuzz_require(std::memcmp(data + 32, identity.public_key().data(), 32) == 0);
    fuzz_require(identity.id() == auth_id_of(identity.public_key()));
    return 0;
}
