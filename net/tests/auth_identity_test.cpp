#include "net/transport/auth_identity.h"

#include "engine/platform/files.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <string>

namespace
{

class temp_folder
{
public:
    temp_folder() : m_path(platform::make_temp_folder("mv_auth")) {}
    ~temp_folder() { platform::delete_folder_tree(m_path.c_str()); }
    [[nodiscard]] std::string file(const char* name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

TEST(AuthIdentity, KeyFileIsPrivateAndKeepsTheId)
{
    temp_folder folder;
    const std::string path = folder.file(auth_client_key_file);
    std::uint64_t first_id = 0;
    {
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(path.c_str()));
        first_id = identity.id();
        EXPECT_NE(first_id, 0u);
    }
    const auto perms = std::filesystem::status(path).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::file_size(path), auth_secret_key_size);

    auth_identity again;
    ASSERT_TRUE(again.load_or_create(path.c_str()));
    EXPECT_EQ(again.id(), first_id);

    // The id is the little-endian head of the BLAKE2b-256 hash of the public key.
    unsigned char hash[32];
    crypto_generichash(hash, sizeof hash, again.public_key().data(), again.public_key().size(), nullptr, 0);
    std::uint64_t expected = 0;
    for (int i = 7; i >= 0; --i)
        expected = (expected << 8) | hash[i];
    EXPECT_EQ(again.id(), expected);
}

TEST(AuthIdentity, DamagedKeyFileIsRefusedAndKept)
{
    temp_folder folder;
    const std::string path = folder.file(auth_server_key_file);
    const char junk[10] = {};
    ASSERT_TRUE(platform::write_file_atomic(path.c_str(), junk, sizeof junk));
    auth_identity identity;
    EXPECT_FALSE(identity.load_or_create(path.c_str()));
    EXPECT_FALSE(identity.valid());
    EXPECT_EQ(std::filesystem::file_size(path), sizeof junk);
}

TEST(AuthIdentity, OnlyTheValidTicketPasses)
{
    auth_identity player;
    player.generate();
    auth_identity other;
    other.generate();
    const std::uint64_t host_token = 0x1111222233334444ull;
    const std::uint64_t client_token = 0x5555666677778888ull;
    const std::string valid(player.make_auth_ticket(host_token, client_token).view());
    ASSERT_EQ(valid.size(), 2 * auth_ticket_size);
    EXPECT_EQ(valid.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    std::string bad_signature = valid;
    bad_signature[2 * auth_public_key_size + 10] =
        bad_signature[2 * auth_public_key_size + 10] == '0' ? '1' : '0';
    struct row
    {
        const char* what;
        std::string ticket;
        std::uint64_t host_token;
        std::uint64_t client_token;
        e_auth_result result;
    };
    const row rows[] = {
        {"valid", valid, host_token, client_token, e_auth_result::ok},
        {"empty", "", host_token, client_token, e_auth_result::empty},
        {"another key's", std::string(other.make_auth_ticket(host_token, client_token).view()), host_token,
         client_token, e_auth_result::id_mismatch},
        {"another connection's host token", valid, host_token + 1, client_token,
         e_auth_result::bad_signature},
        {"another connection's client token", valid, host_token, client_token ^ 1,
         e_auth_result::bad_signature},
        {"short", valid.substr(0, valid.size() - 2), host_token, client_token, e_auth_result::malformed},
        {"long", valid + "00", host_token, client_token, e_auth_result::malformed},
        {"not hex", "G" + valid.substr(1), host_token, client_token, e_auth_result::malformed},
        {"bad signature", bad_signature, host_token, client_token, e_auth_result::bad_signature},
    };
    for (const row& r : rows)
        EXPECT_EQ(auth_begin_session(r.ticket, player.id(), r.host_token, r.client_token), r.result)
            << r.what;
}

} // namespace
