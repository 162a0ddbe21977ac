#pragma once
// auth_identity: the Ed25519 key pair that stands for a player (or the server), and the auth
// ticket that binds it to one connection.
//
// - The 64-bit id is the first 8 bytes, little-endian, of the unkeyed 32-byte BLAKE2b hash
//   of the 32-byte public key.
// - The ticket is public key (32 bytes) || signature (64 bytes) over
//   "MVAUTH1" || u64 id || u64 host token || u64 client token (little-endian), sent as
//   upper-case hex (192 characters).
// - The key file holds the 64-byte secret key (seed and public key), mode 0600.

#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr std::uint32_t auth_public_key_size = 32;
inline constexpr std::uint32_t auth_secret_key_size = 64;
inline constexpr std::uint32_t auth_signature_size = 64;
inline constexpr std::uint32_t auth_ticket_size = auth_public_key_size + auth_signature_size;
inline constexpr const char* auth_client_key_file = "client_identity.key";
inline constexpr const char* auth_server_key_file = "server_identity.key";

using auth_public_key = std::array<std::uint8_t, auth_public_key_size>;

// The id of a public key.
[[nodiscard]] std::uint64_t auth_id_of(const auth_public_key& public_key);

enum class e_auth_result : std::uint32_t
{
    ok = 0,
    empty = 1,
    malformed = 2,     // not 192 hex digits
    id_mismatch = 3,   // the key does not hash to the sender's id
    bad_signature = 4, // not signed over this connection's tokens
};

// The stand-in's BeginAuthSession: ok only when the ticket parses, its key hashes to
// `sender_id` and its signature holds over this connection's tokens.
[[nodiscard]] e_auth_result auth_begin_session(std::string_view ticket_hex, std::uint64_t sender_id,
                                               std::uint64_t host_token, std::uint64_t client_token);

// Where load_or_create took its key from.
enum class e_auth_key_origin : std::uint32_t
{
    none = 0,           // no key (not loaded, or the load failed)
    loaded = 1,         // the key file
    created = 2,        // a new key, there was no key file
    replaced_empty = 3, // a new key in place of an empty key file
    recovered = 4,      // an empty key file replaced by the complete key of an interrupted write
};

class auth_identity
{
public:
    auth_identity() = default;
    auth_identity(const auth_identity&) = delete;
    auth_identity& operator=(const auth_identity&) = delete;
    auth_identity(auth_identity&& other) noexcept;
    auth_identity& operator=(auth_identity&& other) noexcept;
    // Wipes the secret key.
    ~auth_identity();

    // Reads the key file, or makes a new key pair and writes it (atomically, mode 0600) when
    // there is none. An empty key file counts as none, unless the temporary of an interrupted
    // key write beside it holds a sound key, which is then written in its place. False when the
    // file is not empty but not a sound key (it is never replaced), or the key cannot be written.
    [[nodiscard]] bool load_or_create(const char* path);
    [[nodiscard]] e_auth_key_origin origin() const { return m_origin; }
    // A fresh key pair, kept in memory only.
    void generate();

    [[nodiscard]] bool valid() const { return m_valid; }
    [[nodiscard]] std::uint64_t id() const { return m_id; }
    [[nodiscard]] const auth_public_key& public_key() const { return m_public_key; }
    // The ticket for the connection with these tokens.
    [[nodiscard]] vx_string make_auth_ticket(std::uint64_t host_token, std::uint64_t client_token) const;

private:
    void wipe();

    std::array<std::uint8_t, auth_secret_key_size> m_secret_key{};
    auth_public_key m_public_key{};
    std::uint64_t m_id = 0;
    bool m_valid = false;
    e_auth_key_origin m_origin = e_auth_key_origin::none;
};
