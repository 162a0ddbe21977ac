/*
 * Checks how an identity's key file is created, reloaded, recovered or refused, and which tickets
 * a host accepts. The file tests each work in a temporary folder and judge the outcome by the
 * identity's origin and id and by what is left on disk. The ticket test needs no files: it
 * generates two identities in memory and varies one input at a time.
 */
#include "net/transport/auth_identity.h"

#include "engine/platform/files.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <array>
#include <filesystem>
#include <string>

namespace
{

// A folder that lives as long as the object. The destructor removes it, so it also goes when a
// failed ASSERT leaves the test early.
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
        // This identity is gone before the second load, so the id can match later only if it came
        // from the file.
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(path.c_str()));
        first_id = identity.id();
        EXPECT_NE(first_id, 0u);
    }
    const auto perms = std::filesystem::status(path).permissions();
    // Compared for equality, so any group or other permission fails, and so does an execute bit
    // for the owner.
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
    // Runs from byte 7 down so that hash[0] ends up lowest: a hash starting 01 02 gives an id
    // ending in 0x0201.
    for (int i = 7; i >= 0; --i)
        expected = (expected << 8) | hash[i];
    EXPECT_EQ(again.id(), expected);
}

TEST(AuthIdentity, DamagedKeyFileIsRefusedAndKept)
{
    temp_folder folder;
    const std::string path = folder.file(auth_server_key_file);
    // Ten bytes are neither an empty file nor a whole key. The unchanged size at the end shows
    // that no new key was written over them.
    const char junk[10] = {};
    ASSERT_TRUE(platform::write_file_atomic(path.c_str(), junk, sizeof junk));
    auth_identity identity;
    EXPECT_FALSE(identity.load_or_create(path.c_str()));
    EXPECT_FALSE(identity.valid());
    EXPECT_EQ(std::filesystem::file_size(path), sizeof junk);
}

TEST(AuthIdentity, InterruptedFirstWriteLeavesNoKeyFile)
{
    temp_folder folder;
    const std::string path = folder.file(auth_server_key_file);
    // Whether the write stops before the rename or comes up short, the load must fail and the
    // final path must stay absent.
    for (const platform::e_write_fault fault :
         {platform::e_write_fault::before_rename, platform::e_write_fault::short_write})
    {
        platform::set_write_fault_for_tests(fault);
        auth_identity identity;
        EXPECT_FALSE(identity.load_or_create(path.c_str()));
        // Cleared before the next round and before the last load below, which has to write for
        // real.
        platform::set_write_fault_for_tests(platform::e_write_fault::none);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    auth_identity identity;
    ASSERT_TRUE(identity.load_or_create(path.c_str()));
    // The origin must be created, not recovered: neither failed attempt may leave something that a
    // later start takes for a finished key.
    EXPECT_EQ(identity.origin(), e_auth_key_origin::created);
}

// What an interrupted first start of older builds left: an empty key file, and perhaps the
// temporary of the key write with all or part of the key.
TEST(AuthIdentity, EmptyKeyFileCountsAsAbsentUnlessAnInterruptedWriteHoldsTheKey)
{
    struct row
    {
        const char* what;
        std::size_t temporary_bytes; // 0: no temporary
        e_auth_key_origin origin;
    };
    const row rows[] = {
        {"empty file alone", 0, e_auth_key_origin::replaced_empty},
        {"half a key in a temporary", auth_secret_key_size / 2, e_auth_key_origin::replaced_empty},
        {"whole key in a temporary", auth_secret_key_size, e_auth_key_origin::recovered},
    };
    for (const row& r : rows)
    {
        temp_folder folder;
        const std::string path = folder.file(auth_server_key_file);
        // Writing zero bytes gives a file that exists but is empty, the starting point of every
        // row.
        ASSERT_TRUE(platform::write_file_atomic(path.c_str(), nullptr, 0));
        std::uint64_t temporary_id = 0;
        if (r.temporary_bytes > 0)
        {
            // A key pair of its own, written as the key write's temporary would be.
            std::array<std::uint8_t, auth_secret_key_size> key{};
            std::array<std::uint8_t, auth_public_key_size> public_key{};
            crypto_sign_keypair(public_key.data(), key.data());
            // Noted so that a recovered identity can be told from a newly generated one, which
            // would also be valid.
            temporary_id = auth_id_of(public_key);
            const std::string temporary = folder.file(".server_identity.key.999999-0.tmp");
            // Only the first temporary_bytes are written, so the middle row leaves a key cut in
            // half.
            ASSERT_TRUE(platform::write_file_atomic(temporary.c_str(), key.data(), r.temporary_bytes));
        }
        auth_identity identity;
        ASSERT_TRUE(identity.load_or_create(path.c_str())) << r.what;
        EXPECT_EQ(identity.origin(), r.origin) << r.what;
        EXPECT_TRUE(identity.valid()) << r.what;
        EXPECT_NE(identity.id(), 0u) << r.what;
        if (r.origin == e_auth_key_origin::recovered)
        {
            EXPECT_EQ(identity.id(), temporary_id) << r.what;
        }
        EXPECT_EQ(std::filesystem::file_size(path), auth_secret_key_size) << r.what;
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << r.what;
        // The temporary is gone and the next start loads the same key.
        std::size_t entries = 0;
        // One entry means the key file alone; a temporary left behind would make it two.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.file("")))
            ++entries;
        EXPECT_EQ(entries, 1u) << r.what;
        auth_identity again;
        ASSERT_TRUE(again.load_or_create(path.c_str())) << r.what;
        EXPECT_EQ(again.origin(), e_auth_key_origin::loaded) << r.what;
        EXPECT_EQ(again.id(), identity.id()) << r.what;
    }
}

TEST(AuthIdentity, UnsoundKeyFilesStillStopTheLoad)
{
    std::array<std::uint8_t, auth_secret_key_size> mismatched{};
    std::array<std::uint8_t, auth_public_key_size> public_key{};
    crypto_sign_keypair(public_key.data(), mismatched.data());
    // In libsodium's layout the 32-byte seed comes first and the public key follows, so byte 40
    // lies in the public half. The length stays right, and only comparing the halves can expose
    // the change.
    mismatched[40] ^= 1; // the public half no longer belongs to the seed
    // A single zero byte is not an empty file, so it must not be replaced the way an empty one is.
    const std::string one_byte(1, '\0');
    const std::string long_file(auth_secret_key_size + 1, 'k');
    const std::string wrong_half(reinterpret_cast<const char*>(mismatched.data()), mismatched.size());
    for (const std::string& content : {one_byte, long_file, wrong_half})
    {
        temp_folder folder;
        const std::string path = folder.file(auth_server_key_file);
        ASSERT_TRUE(platform::write_file_atomic(path.c_str(), content.data(), content.size()));
        auth_identity identity;
        EXPECT_FALSE(identity.load_or_create(path.c_str())) << content.size();
        EXPECT_EQ(identity.origin(), e_auth_key_origin::none);
        // The refused file keeps its size, so a failed load has not put a new key in its place.
        EXPECT_EQ(std::filesystem::file_size(path), content.size());
    }
}

TEST(AuthIdentity, OnlyTheValidTicketPasses)
{
    auth_identity player;
    player.generate();
    auth_identity other;
    other.generate();
    const std::uint64_t host_token = 0x1111222233334444ull;
    const std::uint64_t client_token = 0x5555666677778888ull;
    // Copied into a string because the ticket the view comes from is a temporary.
    const std::string valid(player.make_auth_ticket(host_token, client_token).view());
    // The ticket is text, with two hex digits for each byte.
    ASSERT_EQ(valid.size(), 2 * auth_ticket_size);
    EXPECT_EQ(valid.find_first_not_of("0123456789ABCDEF"), std::string::npos);

    std::string bad_signature = valid;
    // The signature's digits follow those of the public key. Swapping one for '0' or '1' always
    // changes it and keeps it valid hex, so the ticket fails on its signature and not as
    // malformed.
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
    // The other key's ticket is properly signed but does not belong to the expected id. The
    // changed tokens go with an untouched ticket, which shows that the signature covers both. The
    // short and long rows differ by two digits, a whole byte, so the digit count stays even, and
    // the "G" row keeps the right length so that only the character is wrong.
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
