/*
 * Sends registries through an archive and back, in XML and in both binary formats, and checks
 * which records, ids and counter values survive. The write and read helpers mirror each other:
 * both go through a child named "dynamics" and must use the same mode and format. Records are
 * compared by their own binary form, which covers the fields it carries in one step. Loading only
 * stores records; putting them in the spatial index is a separate call afterwards. Hand-built
 * input then covers duplicate ids, counts larger than the data, and lists past the wire limit.
 */
#include "world/objects/c_object_registry.h"

#include "engine/core/vx_log_output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

std::vector<std::uint8_t> write_registry(c_object_registry& registry, e_archive_mode mode,
                                         e_binary_format format = e_binary_format::wire)
{
    // The second argument selects writing; read_registry passes false for the same parameter.
    vx_archive archive(mode, true, format);
    archive.serialise_child(archive.root(), "dynamics",
                            [&](vx_xml_node* node) { registry.serialise(archive, node); });
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {out.begin(), out.end()};
}

// Results come back through the registry argument because ASSERT macros need a function that
// returns void. A failed load ends this helper only: the calling test goes on with its registry as
// it was.
void read_registry(c_object_registry& registry, e_archive_mode mode, const std::vector<std::uint8_t>& bytes,
                   e_binary_format format = e_binary_format::wire)
{
    vx_archive archive(mode, false, format);
    // The "Nothing" case comes through here with no bytes at all, so loading empty input has to
    // succeed.
    ASSERT_TRUE(archive.load_input(std::span<const std::uint8_t>(bytes.data(), bytes.size())));
    archive.serialise_child(archive.root(), "dynamics",
                            [&](vx_xml_node* node) { registry.serialise(archive, node); });
}

void read_registry_xml(c_object_registry& registry, const std::string& text)
{
    read_registry(registry, e_archive_mode::xml, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// Serves both as the yardstick for comparing two records and as the source of raw record bytes for
// hand-built input.
std::vector<std::uint8_t> registry_bytes_of(c_object_record& record)
{
    vx_array<std::uint8_t> bytes;
    EXPECT_TRUE(record.write_binary_snapshot(bytes));
    return {bytes.begin(), bytes.end()};
}

// Keeps the order of records_by_id, so comparing the result with an ascending list also checks the
// sorting.
std::vector<std::uint32_t> ids_of(const c_object_registry& registry)
{
    std::vector<std::uint32_t> ids;
    for (const c_object_record* record : registry.records_by_id())
        ids.push_back(record->id);
    return ids;
}

// Records 1 to 5: a crate, a character, an animal, a removed crate and a transient record.
class ObjectRegistryStored : public ::testing::Test
{
protected:
    // Starting from an empty registry, the ids follow the order of these calls, so reordering them
    // breaks the id lists expected below. The fields set here differ from their defaults so that
    // losing one in a round trip changes the bytes.
    void SetUp() override
    {
        registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate).movable_scale = 2.0f;
        c_object_record& character = registry.create_character_record(vx_mat4d{});
        character.network_name = vx_string("Ann");
        character.char_steam_id = 42;
        character.inventory_data.slots[2].item = 15;
        c_object_record& animal = registry.create_object_record(vx_mat4d{}, dynamic_object_type_animal);
        animal.animal_type = 4;
        // This is id 4. Marking it keeps it in the registry but bars it from both the XML and the
        // binary output.
        registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate).mark_removed();
        registry.create_record_unindexed(vx_mat4d{}, dynamic_object_type_transient);
    }

    // Every record of `back` has the binary form of the record with its id here.
    void expect_same_records(const c_object_registry& back)
    {
        // Walks the loaded side only, so a record that failed to load goes unnoticed here. The
        // callers compare the id lists first for that reason.
        for (c_object_record* record : back.records_by_id())
        {
            c_object_record* original = registry.find_record(record->id);
            ASSERT_NE(original, nullptr);
            EXPECT_EQ(registry_bytes_of(*record), registry_bytes_of(*original)) << record->id;
        }
    }

    c_object_registry registry;
};

TEST_F(ObjectRegistryStored, XmlKeepsTheCounterAndLeavesOutRemovedAndTransientRecords)
{
    const std::vector<std::uint8_t> bytes = write_registry(registry, e_archive_mode::xml);
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("<dynamics object_counter=\"5\">"), std::string::npos) << text;
    EXPECT_NE(text.find("<pseudo_data>"), std::string::npos) << text;

    c_object_registry back;
    read_registry_xml(back, text);
    // The counter stays at 5 although the highest id loaded is 3, because ids 4 and 5 were given
    // out before the save.
    EXPECT_EQ(back.object_counter(), 5u);
    EXPECT_EQ(ids_of(back), (std::vector<std::uint32_t>{1, 2, 3}));
    expect_same_records(back);
    EXPECT_STREQ(back.find_record(2)->network_name.c_str(), "Ann");
    EXPECT_TRUE(back.indexed_records().empty()) << "loading does not index";

    // Loading and indexing are two steps: the three records are stored already, and this call
    // enters them in the index.
    back.index_stored_records();
    EXPECT_EQ(back.indexed_records().size(), 3u);
    // The next id follows the saved counter, 5 + 1 = 6, and does not fill the gap left by ids 4
    // and 5.
    EXPECT_EQ(back.create_object_record(vx_mat4d{}, dynamic_object_type_crate).id, 6u);
}

TEST_F(ObjectRegistryStored, BinaryCarriesTransientRecordsButNotRemovedOnes)
{
    for (const e_binary_format format : {e_binary_format::wire, e_binary_format::snapshot})
    {
        const std::vector<std::uint8_t> bytes = write_registry(registry, e_archive_mode::binary, format);
        // The counter, then the count of the records carried (u32 in the snapshot form).
        if (format == e_binary_format::snapshot)
        {
            // Has to stop the test on short output, as the next check reads bytes 4 to 7 directly.
            ASSERT_GE(bytes.size(), 8u);
            // Puts the count together from the low byte up. It is 4 for ids 1, 2, 3 and 5, so it
            // must count the records carried rather than the five held.
            EXPECT_EQ(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24, 4);
        }
        c_object_registry back;
        // Takes id 1 with the default scale. If reading kept it, the comparison with the original
        // crate, whose scale is 2, would fail.
        back.create_object_record(vx_mat4d{}, dynamic_object_type_crate);
        read_registry(back, e_archive_mode::binary, bytes, format);
        EXPECT_EQ(back.object_counter(), 5u);
        // The removed record would come back not removed (the record's form has no such flag),
        // so it is not carried; the transient one is left out of the XML by its type.
        EXPECT_EQ(ids_of(back), (std::vector<std::uint32_t>{1, 2, 3, 5})) << "reading replaces the records";
        expect_same_records(back);
        EXPECT_TRUE(back.indexed_records().empty());
    }
}

TEST(ObjectRegistryLoad, DuplicateIdsAreDroppedAndTheCounterNeverStaysBelowAnId)
{
    c_object_registry registry;
    // The saved counter 2 is below the ids 7 and 3, so loading has to raise it to 7, which makes
    // the next new id 8. The object without attributes is kept and gets id 0. Id 7 appears twice,
    // as type 2 and as type 59, and only the first is stored.
    read_registry_xml(registry, "<dynamics object_counter=\"2\"><pseudo_data>"
                                "<object type=\"2\" id=\"7\"/><object type=\"59\" id=\"7\"/>"
                                "<object type=\"2\" id=\"3\"/><object/></pseudo_data></dynamics>");
    EXPECT_EQ(ids_of(registry), (std::vector<std::uint32_t>{0, 3, 7}));
    EXPECT_EQ(registry.find_record(7)->type, dynamic_object_type_crate) << "the first record of an id stays";
    EXPECT_EQ(registry.object_counter(), 7u);
    EXPECT_EQ(registry.create_object_record(vx_mat4d{}, dynamic_object_type_crate).id, 8u);

    // Ids of deleted records are not given again: the saved counter is above every record.
    c_object_registry later;
    read_registry_xml(later, "<dynamics object_counter=\"9\"><pseudo_data><object type=\"2\" id=\"3\"/>"
                             "</pseudo_data></dynamics>");
    // Here the saved counter 9 is above the only id, 3, and is kept, giving 10.
    EXPECT_EQ(later.create_object_record(vx_mat4d{}, dynamic_object_type_crate).id, 10u);
}

// Binary input that claims more than it holds.
struct bad_binary_case
{
    const char* name;
    e_binary_format format;
    std::vector<std::uint8_t> bytes;
};

class ObjectRegistryBadBinary : public ::testing::TestWithParam<bad_binary_case>
{
};

TEST_P(ObjectRegistryBadBinary, ReadsWhatIsThereAndNoMore)
{
    c_object_registry registry;
    read_registry(registry, e_archive_mode::binary, GetParam().bytes, GetParam().format);
    // An upper bound instead of an exact number, since the inputs hold one whole record at most
    // and some hold none. Whatever does get stored must have been read as the crate it was.
    EXPECT_LE(registry.records().size(), 1u);
    for (const c_object_record* record : registry.records_by_id())
        EXPECT_EQ(record->type, dynamic_object_type_crate);
}

// Counter 1, then a count, then one whole crate when `with_crate`.
std::vector<std::uint8_t> registry_bytes(e_binary_format format, std::uint32_t count, bool with_crate,
                                         std::size_t cut = 0)
{
    std::vector<std::uint8_t> bytes{1, 0, 0, 0};
    // The wire format stores the count in two bytes and the snapshot format in four. The counter
    // before it takes four in both.
    const std::size_t count_width = format == e_binary_format::wire ? 2 : 4;
    // Low byte first: 32768 becomes 0x00, 0x80 on the wire. Bits above the width are dropped, so a
    // wire count must not exceed 65535.
    for (std::size_t i = 0; i < count_width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(count >> (8 * i)));
    if (with_crate)
    {
        c_object_record crate(1, vx_mat4d{}, dynamic_object_type_crate);
        const std::vector<std::uint8_t> record = registry_bytes_of(crate);
        bytes.insert(bytes.end(), record.begin(), record.end());
    }
    // Takes bytes off the tail, which cuts into the record while the count still promises it
    // whole. The cut must not exceed the length, as the unsigned subtraction would wrap.
    bytes.resize(bytes.size() - cut);
    return bytes;
}

// The counts claim far more than the single crate that follows. The last two cases end earlier
// still: one after the counter, the other before any byte.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectRegistryBadBinary,
    ::testing::Values(bad_binary_case{"WireCountOfManyWithOneRecord", e_binary_format::wire,
                                      registry_bytes(e_binary_format::wire, 32768, true)},
                      bad_binary_case{"WireCountAboveTheListLimit", e_binary_format::wire,
                                      registry_bytes(e_binary_format::wire, 65535, true)},
                      bad_binary_case{"SnapshotHugeCount", e_binary_format::snapshot,
                                      registry_bytes(e_binary_format::snapshot, 0xFFFFFFFFu, true)},
                      bad_binary_case{"RecordCutShort", e_binary_format::wire,
                                      registry_bytes(e_binary_format::wire, 1, true, 5)},
                      bad_binary_case{"NoCount", e_binary_format::wire, {1, 0, 0, 0}},
                      bad_binary_case{"Nothing", e_binary_format::snapshot, {}}),
    [](const ::testing::TestParamInfo<bad_binary_case>& info) { return std::string(info.param.name); });

TEST(ObjectRegistrySnapshot, NewRecordIsReadFromTheBytesAndKeepsTheIdAskedFor)
{
    // The bytes carry id 500, while the registry is asked for id 12 below. The requested id must
    // win, with type, kind and health taken from the bytes.
    c_object_record animal(500, vx_mat4d{}, dynamic_object_type_animal);
    animal.animal_type = 4;
    animal.pseudo_health = 40000.0f;
    const std::vector<std::uint8_t> bytes = registry_bytes_of(animal);

    c_object_registry registry;
    // Without authority an adopted record is stored but not indexed, which is checked further
    // down.
    registry.is_authority = false;
    c_object_record& record = registry.get_or_create_record(12, bytes);
    EXPECT_EQ(record.id, 12u);
    EXPECT_EQ(record.type, dynamic_object_type_animal);
    EXPECT_EQ(record.animal_type, 4);
    EXPECT_EQ(record.pseudo_health, 40000.0f);
    EXPECT_FALSE(registry.is_indexed(record));

    // A second event for the id returns the record unchanged.
    c_object_record crate(12, vx_mat4d{}, dynamic_object_type_crate);
    EXPECT_EQ(&registry.get_or_create_record(12, registry_bytes_of(crate)), &record);
    EXPECT_EQ(record.type, dynamic_object_type_animal);
}

} // namespace

// 33,000 records, past the 32,768 a wire list carries: the save's snapshot form carries them
// whole; the wire form refuses to cut its count and says so once.
TEST(ObjectRegistryLarge, SnapshotCarriesPastTheWireCountAndTheWireFormRefuses)
{
    struct captured_log final : vx_log_output
    {
        // Copies the text, so the captured lines do not depend on the caller's buffer.
        void write(const char* text) override { lines.emplace_back(text); }
        [[nodiscard]] const char* name() const override { return "test"; }
        std::vector<std::string> lines;
    } log;
    c_object_registry registry;
    // The registry holds a plain pointer to the log. The log is declared first and is therefore
    // destroyed after the registry.
    registry.log = &log;
    for (int i = 0; i < 33000; ++i)
    {
        vx_mat4d at;
        // Gives each record its own x, one less than its id. Record 33000 must come back with
        // 32999, which shows that the tail of the list is intact and in place.
        at[12] = i;
        registry.create_object_record(at, dynamic_object_type_crate);
    }

    const std::vector<std::uint8_t> bytes =
        write_registry(registry, e_archive_mode::binary, e_binary_format::snapshot);
    c_object_registry back;
    read_registry(back, e_archive_mode::binary, bytes, e_binary_format::snapshot);
    // Stops the test if records are missing, because the lookup of id 33000 below is dereferenced
    // without a check.
    ASSERT_EQ(back.records().size(), 33000u);
    EXPECT_EQ(back.object_counter(), 33000u);
    EXPECT_EQ(back.find_record(33000)->transform[12], 32999.0);
    EXPECT_TRUE(log.lines.empty());

    vx_archive wire(e_archive_mode::binary, true);
    // Called directly instead of through write_registry, since that helper expects the output copy
    // to succeed and here it need not.
    registry.serialise(wire, wire.root());
    EXPECT_TRUE(wire.overrun());
    vx_array<std::uint8_t> out;
    // Accepts either form of refusal: the copy fails, or it succeeds with no bytes.
    EXPECT_FALSE(wire.copy_output(out) && out.size() > 0) << "nothing of the list is written";
    // One line for the whole list, not one per record. It has to name the number of records that
    // did not fit.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("33000"), std::string::npos) << log.lines[0];
}
