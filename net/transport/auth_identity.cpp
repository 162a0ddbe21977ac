#include "net/transport/auth_identity.h"

#include "engine/core/text_util.h"
#include "engine/platform/files.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

namespace
{

constexpr char ticket_tag[] = "MVAUTH1";
constexpr std::size_t ticket_tag_size = sizeof(ticket_tag) - 1;
constexpr std::size_t signed_size = ticket_tag_size + 24;

bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

void put_u64(std::uint8_t* p, std::uint64_t v)
{
    for (int i = 0; i < 8; ++i)
    {
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
}

std::array<std::uint8_t, signed_size> signed_message(std::uint64_t id, std::uint64_t host_token,
                                                     std::uint64_t client_token)
{
    std::array<std::uint8_t, signed_size> m{};
    std::memcpy(m.data(), ticket_tag, ticket_tag_size);
    put_u64(m.data() + ticket_tag_size, id);
    put_u64(m.data() + ticket_tag_size + 8, host_token);
    put_u64(m.data() + ticket_tag_size + 16, client_token);
    return m;
}

// Reads a sound 64-byte secret key (its public half belongs to its seed) from the file at path.
bool read_sound_key(const std::string& path, std::array<std::uint8_t, auth_secret_key_size>& secret,
                    auth_public_key& public_key)
{
    platform::file_reader file;
    if (!file.open(path.c_str()) || file.size() != auth_secret_key_size ||
        file.read(secret.data(), secret.size()) != secret.size())
    {
        sodium_memzero(secret.data(), secret.size());
        return false;
    }
    std::array<std::uint8_t, auth_secret_key_size> check{};
    crypto_sign_seed_keypair(public_key.data(), check.data(), secret.data());
    const bool sound = std::memcmp(public_key.data(), secret.data() + 32, 32) == 0;
    sodium_memzero(check.data(), check.size());
    if (!sound)
    {
        sodium_memzero(secret.data(), secret.size());
    }
    return sound;
}

// The key is written only whole, through a private temporary renamed into place: a kill leaves
// either no key file or a complete one.
bool write_key_file(const char* path, const std::array<std::uint8_t, auth_secret_key_size>& secret)
{
    platform::atomic_file_write file;
    if (!file.create(path) || !file.make_owner_only())
    {
        return false;
    }
    file.remove_stale_siblings();
    if (!file.write(secret.data(), secret.size()) || !file.publish())
    {
        return false;
    }
    file.sync_folder();
    return true;
}

// A complete key left in a temporary of an interrupted key write beside path, if any.
bool find_key_in_temporary(const std::string& path, std::array<std::uint8_t, auth_secret_key_size>& secret,
                           auth_public_key& public_key)
{
    const auto slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string prefix = "." + (slash == std::string::npos ? path : path.substr(slash + 1)) + ".";
    std::vector<std::string> candidates;
    platform::list_folder_no_follow(folder.c_str(),
                                    [&](const platform::folder_entry& entry)
                                    {
                                        if (!entry.is_directory && entry.name.starts_with(prefix) &&
                                            platform::is_write_temporary_name(entry.name))
                                        {
                                            candidates.push_back(folder + "/" + entry.name);
                                        }
                                    });
    std::sort(candidates.begin(), candidates.end());
    return std::any_of(candidates.begin(), candidates.end(),
                       [&](const std::string& candidate)
                       { return read_sound_key(candidate, secret, public_key); });
}

} // namespace

std::uint64_t auth_id_of(const auth_public_key& public_key)
{
    std::array<std::uint8_t, 32> hash{};
    if (!sodium_ready() ||
        crypto_generichash(hash.data(), hash.size(), public_key.data(), public_key.size(), nullptr, 0) != 0)
    {
        return 0;
    }
    std::uint64_t id = 0;
    for (int i = 7; i >= 0; --i)
    {
        id = (id << 8) | hash[static_cast<std::size_t>(i)];
    }
    return id;
}

e_auth_result auth_begin_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                 std::uint64_t host_token, std::uint64_t client_token)
{
    if (ticket_hex.empty())
    {
        return e_auth_result::empty;
    }
    if (ticket_hex.size() != 2 * auth_ticket_size || !sodium_ready())
    {
        return e_auth_result::malformed;
    }
    // Tickets travel in upper case: lower-case letters are not digits of a ticket.
    std::array<std::uint8_t, auth_ticket_size> ticket{};
    if (std::any_of(ticket_hex.begin(), ticket_hex.end(), [](char c) { return c >= 'a' && c <= 'f'; }) ||
        !hex_text_to_bytes(ticket_hex, ticket))
    {
        return e_auth_result::malformed;
    }
    auth_public_key public_key{};
    std::memcpy(public_key.data(), ticket.data(), public_key.size());
    if (auth_id_of(public_key) != sender_id)
    {
        return e_auth_result::id_mismatch;
    }
    const auto message = signed_message(sender_id, host_token, client_token);
    if (crypto_sign_verify_detached(ticket.data() + auth_public_key_size, message.data(), message.size(),
                                    public_key.data()) != 0)
    {
        return e_auth_result::bad_signature;
    }
    return e_auth_result::ok;
}

auth_identity::auth_identity(auth_identity&& other) noexcept
    : m_secret_key(other.m_secret_key), m_public_key(other.m_public_key), m_id(other.m_id),
      m_valid(other.m_valid), m_origin(other.m_origin)
{
    other.wipe();
}

auth_identity& auth_identity::operator=(auth_identity&& other) noexcept
{
    if (this != &other)
    {
        m_secret_key = other.m_secret_key;
        m_public_key = other.m_public_key;
        m_id = other.m_id;
        m_valid = other.m_valid;
        m_origin = other.m_origin;
        other.wipe();
    }
    return *this;
}

auth_identity::~auth_identity()
{
    wipe();
}

void auth_identity::wipe()
{
    sodium_memzero(m_secret_key.data(), m_secret_key.size());
    m_valid = false;
    m_id = 0;
}

void auth_identity::generate()
{
    wipe();
    if (!sodium_ready())
    {
        return;
    }
    crypto_sign_keypair(m_public_key.data(), m_secret_key.data());
    m_id = auth_id_of(m_public_key);
    m_valid = true;
}

bool auth_identity::load_or_create(const char* path)
{
    wipe();
    m_origin = e_auth_key_origin::none;
    if (!sodium_ready())
    {
        return false;
    }
    const std::string key_path(path);
    std::error_code error;
    const auto status = std::filesystem::symlink_status(key_path, error);
    const bool exists = !error && std::filesystem::exists(status);
    // An empty key file is what an interrupted first start of older builds left behind: with no
    // complete copy in a temporary it holds no key and counts as absent.
    const bool empty = exists && std::filesystem::is_regular_file(status) &&
                       std::filesystem::file_size(key_path, error) == 0 && !error;
    if (exists && !empty)
    {
        if (!read_sound_key(key_path, m_secret_key, m_public_key))
        {
            wipe();
            return false;
        }
        // A key file others can read is made private again.
        std::filesystem::permissions(key_path,
                                     std::filesystem::perms::group_all | std::filesystem::perms::others_all,
                                     std::filesystem::perm_options::remove, error);
        m_id = auth_id_of(m_public_key);
        m_valid = true;
        m_origin = e_auth_key_origin::loaded;
        return true;
    }
    if (empty && find_key_in_temporary(key_path, m_secret_key, m_public_key))
    {
        m_id = auth_id_of(m_public_key);
        m_valid = true;
        m_origin = e_auth_key_origin::recovered;
    }
    else
    {
        generate();
        m_origin = empty ? e_auth_key_origin::replaced_empty : e_auth_key_origin::created;
    }
    if (!m_valid || !write_key_file(path, m_secret_key))
    {
        wipe();
        m_origin = e_auth_key_origin::none;
        return false;
    }
    return true;
}

vx_string auth_identity::make_auth_ticket(std::uint64_t host_token, std::uint64_t client_token) const
{
    if (!m_valid)
    {
        return {};
    }
    std::array<std::uint8_t, auth_ticket_size> ticket{};
    std::memcpy(ticket.data(), m_public_key.data(), m_public_key.size());
    const auto message = signed_message(m_id, host_token, client_token);
    crypto_sign_detached(ticket.data() + auth_public_key_size, nullptr, message.data(), message.size(),
                         m_secret_key.data());
    return bytes_to_hex_text(ticket);
}
