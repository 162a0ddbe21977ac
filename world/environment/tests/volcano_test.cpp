// Volcano records and their manager (keys, saves, maps and the values they accept) and the
// eruption: rumble, lava front, heat, forces, contacts and the heat source.

#include "effects_audio/effects/c_particle_manager.h"
#include "engine/core/data_file.h"
#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene_object.h"
#include "engine/platform/gpu/texture_file.h"
#include "vehicle/components/physics_owner_record.h"
#include "world/environment/c_world_layers.h"
#include "world/environment/volcanoes/volcano_manager.h"
#include "world/environment/volcanoes/volcano_world.h"
#include "world/environment/world_layers_tick_context.h"
#include "world/tiles/tile_cell.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

// Gathers all the text the log writes in one string, so a test can search it with find and clear
// it between cases.
class volcano_line_log final : public vx_log_output
{
public:
    void write(const char* text) override { lines += text; }
    [[nodiscard]] const char* name() const override { return "volcano test"; }
    std::string lines;
};

std::string write_xml(volcano_manager& manager)
{
    // The second argument sets the direction: true for an archive that is written, false for one
    // that is read. The manager's one serialise call serves both ways.
    vx_archive archive(e_archive_mode::xml, true);
    vx_xml_node* root = archive.child_node(archive.root(), "volcano_manager");
    manager.serialise(archive, root);
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return {reinterpret_cast<const char*>(out.data()), out.size()};
}

// Returns false when the text does not parse, so callers wrap it in ASSERT_TRUE. The words "a
// test" name the source of the data, and the test of unsafe names looks for them in the log.
bool read_xml(volcano_manager& manager, const std::string& text, rate_limited_log* log = nullptr)
{
    vx_archive archive(e_archive_mode::xml, false);
    if (!archive.load_input(
            std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())))
        return false;
    manager.serialise(archive, archive.child_node(archive.root(), "volcano_manager"), "a test", log);
    return true;
}

vx_array<std::uint8_t> write_binary(volcano_manager& manager)
{
    vx_archive archive(e_archive_mode::binary, true);
    manager.serialise(archive, archive.root());
    vx_array<std::uint8_t> out;
    EXPECT_TRUE(archive.copy_output(out));
    return out;
}

// A fatal assertion works only in a function that returns void, and it leaves this helper alone.
// After a failed load the caller goes on with a manager that was not read.
void read_binary(volcano_manager& manager, std::span<const std::uint8_t> bytes,
                 rate_limited_log* log = nullptr)
{
    vx_archive archive(e_archive_mode::binary, false);
    ASSERT_TRUE(archive.load_input(bytes));
    manager.serialise(archive, archive.root(), "a test", log);
}

// Puts a default record straight into the list, past add_volcano: no marker settings, no map
// loading, no check for a second record of the tile and no limit on the count. The manager owns
// the record, so the reference must not outlive it.
volcano_record& add_record(volcano_manager& manager)
{
    return *manager.records.push_back(vx_make_owned<volcano_record>()).get();
}

// A volcano at the origin of tile (0, 0), erupting with the reach R, without maps or noise.
volcano_record& erupting(volcano_manager& manager, float reach)
{
    volcano_record& v = add_record(manager);
    v.eruption_radius = reach;
    v.is_erupting = true;
    v.emitters_dirty = false;
    return v;
}

// Records the eruption's reach into the world.
class recording_volcano_world final : public volcano_world
{
public:
    // Hands back every object of the test whatever its distance and only notes the radius asked
    // for. Telling what the lava really touches is thus left to the record, which is what the far
    // body in the forces test checks.
    void overlap_sphere(const vx_vec3d&, float radius, vx_ring_array<vx_physics_scene_object*>& out) override
    {
        last_radius = radius;
        // The result replaces what the caller's buffer held, so objects of an earlier tick are not
        // counted again.
        out.clear_keeping_storage();
        for (vx_physics_scene_object* object : objects)
            out.push_back(object);
    }
    // Keeps a count and the latest impulse but not the object, so tests can tell how many pushes
    // were made and not who got them.
    void apply_impulse(vx_physics_scene_object*, const vx_vec3& impulse) override
    {
        ++pushes;
        last_impulse = impulse;
    }
    void strike_vehicle_body(std::uint32_t vehicle_id, std::uint32_t body_index) override
    {
        strikes.push_back({vehicle_id, body_index});
    }
    void burn(vx_physics_scene_object*) override { ++burns; }

    std::vector<vx_physics_scene_object*> objects;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> strikes;
    float last_radius = 0.0f;
    vx_vec3 last_impulse;
    std::uint32_t pushes = 0;
    std::uint32_t burns = 0;
};

// Binary mode and stream buffer iterators pass each byte on unchanged; formatted reading would
// skip the bytes that look like white space.
std::vector<char> volcano_file_bytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A ".txtr" of one RGBA8 frame whose first channel is `values`, row by row.
void write_map(const std::filesystem::path& path, std::uint16_t side, const std::vector<std::uint8_t>& values)
{
    vx_texture_image image;
    image.format = texture_format_rgba8;
    image.width = side;
    image.height = side;
    // Four bytes a pixel, so value i lands at byte i * 4: a 2 x 2 map has 16 bytes, with its
    // values at 0, 4, 8 and 12. Pixels beyond the end of the list get 0.
    vx_byte_block& frame = image.blocks.emplace_back(vx_make_owned<vx_array<std::uint8_t>>(side * side * 4u));
    for (std::uint32_t i = 0; i < side * side; ++i)
        frame->at(i * 4) = i < values.size() ? values[i] : 0;
    std::vector<std::uint8_t> bytes;
    ASSERT_FALSE(texture_file_write(image, bytes));
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // on disk before a test loads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Gives each test a folder of its own and a map source that reads from it. The process id in the
// name keeps test programs that run side by side apart. The source points at the lock and the log,
// and the log writes to the sink, so the members stand in that order and are destroyed in reverse.
class VolcanoMaps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() / ("mv_volcano_" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        // The closing slash is part of the root, as map names such as "graphics/v/m.txtr" start
        // without one.
        root_text = root.string() + "/";
        source.file_lock = &lock;
        source.location = data_location_path;
        source.root = root_text;
        source.log = &log;
    }
    void TearDown() override { std::filesystem::remove_all(root); }

    std::filesystem::path root;
    std::string root_text;
    vx_fair_mutex lock;
    volcano_line_log sink;
    rate_limited_log log{sink, 100};
    volcano_map_source source;
};

} // namespace

// ---- records and the manager

TEST(VolcanoRecords, KeysSavedFormsAndTheReadList)
{
    volcano_manager manager;
    volcano_marker_settings smoking;
    smoking.eruption_radius = 0.5f;
    volcano_map_source none;
    volcano_record* a = manager.add_volcano(none, make_tile_key(3, -2), smoking);
    volcano_record* b = manager.add_volcano(none, make_tile_key(-3, 2), smoking);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The key holds y in its upper 32 bits and x in its lower 32, both in two's complement: for
    // (3, -2) that is FFFFFFFE for -2, then 00000003. A negative x must not spill its sign into
    // the upper half, which the key of (-3, 2) shows.
    EXPECT_EQ(a->tile_key(), 0xFFFFFFFE00000003ull);
    EXPECT_EQ(b->tile_key(), 0x00000002FFFFFFFDull);
    EXPECT_EQ(manager.find(0xFFFFFFFE00000003ull), a);
    EXPECT_EQ(manager.find(0x00000002FFFFFFFDull), b);
    // This tile shares its x with the first volcano and its y with the second, so a search that
    // compared half of the key or ignored signs would find one by mistake.
    EXPECT_EQ(manager.find(make_tile_key(3, 2)), nullptr);
    // A second marker of the tile changes nothing.
    volcano_marker_settings other;
    other.eruption_radius = 300.0f;
    // The first marker wins: the same record comes back and the reach of 300 is not taken over, so
    // the volcano stays unable to erupt at its 0.5.
    EXPECT_EQ(manager.add_volcano(none, make_tile_key(3, -2), other), a);
    EXPECT_EQ(manager.records.size(), 2u);
    EXPECT_FALSE(a->is_eruption_capable);
    EXPECT_NE(write_xml(manager).find("is_eruption_capable=\"false\""), std::string::npos);

    // A record at the key defaults but for its tile writes only "tile_pos".
    volcano_manager bare;
    volcano_record& only_tile = add_record(bare);
    only_tile.tile_pos = {4, 5};
    // Zero is the radius at which the attribute is left out. It has to be set here because the
    // match below allows no attribute at all on the element.
    only_tile.radius = 0.0f;
    std::string xml = write_xml(bare);
    std::erase_if(xml, [](char c) { return c == '\n' || c == '\t'; });
    EXPECT_NE(xml.find("<volcano><tile_pos x=\"4\" y=\"5\"/></volcano>"), std::string::npos) << xml;

    // Binary: 93 bytes a record plus its name, after the u16 count.
    volcano_manager named;
    add_record(named).tile_pos = {1, 1};
    named.records.at(0)->heightmap_filename = vx_string("graphics/a.txtr");
    // "graphics/a.txtr" has 15 characters and adds exactly 15 bytes, so no terminator is stored.
    // The whole comes to 110 bytes. A change of this size breaks the reading of data written
    // before it.
    EXPECT_EQ(write_binary(named).size(), 2u + 93u + 15u);

    // Reading three over five leaves three, each at its saved values.
    volcano_manager three;
    for (std::int32_t i = 0; i < 3; ++i)
    {
        volcano_record& v = add_record(three);
        v.tile_pos = {i, 7};
        v.volcanic_heat = 0.25f;
    }
    volcano_manager five;
    for (std::int32_t i = 0; i < 5; ++i)
        add_record(five).tile_pos = {i, 9};
    // The y values differ, 7 in the saved list and 9 in the old one, so a record that was kept
    // instead of read would show. The old list must also shrink from five to three.
    ASSERT_TRUE(read_xml(five, write_xml(three)));
    ASSERT_EQ(five.records.size(), 3u);
    EXPECT_EQ(five.records.at(2)->tile_pos, (vx_vec2i{2, 7}));
    EXPECT_EQ(five.records.at(2)->volcanic_heat, 0.25f);
    // A record that was just read has its emitters marked dirty.
    EXPECT_TRUE(five.records.at(2)->emitters_dirty);
}

TEST(VolcanoRecords, AnEruptionMidwayTravelsWholeInBothForms)
{
    volcano_manager saved;
    volcano_record& v = add_record(saved);
    v.tile_pos = {-2, 6};
    v.position = {-2000.5, 120.0, 6000.25};
    v.radius = 40.0f;
    v.is_erupting = true;
    v.eruption_anim_prev = 0.4f;
    v.eruption_anim_next = 0.42f;
    v.volcanic_heat = 0.1f;
    v.rumble_volume = 0.58f;
    v.heightmap_filename = vx_string("graphics/volcano/volcano_cone.txtr");
    v.heightmap_size = {1000.0f, 250.0f, 1000.0f};
    v.eruption_radius = 300.0f;
    v.particle_effect = 2;
    v.particle_offset = {1.0f, 2.0f, 3.0f};
    v.particle_radius = 4.0f;
    volcano_manager from_xml;
    ASSERT_TRUE(read_xml(from_xml, write_xml(saved)));
    volcano_manager from_binary;
    const vx_array<std::uint8_t> bytes = write_binary(saved);
    read_binary(from_binary, std::span<const std::uint8_t>(bytes.data(), bytes.size()));
    // Both forms go through the same checks, so a field written in one and forgotten in the other
    // fails here. The trace of an eruption in progress counts too: erupting is set while triggered
    // is not.
    for (volcano_manager* read : {&from_xml, &from_binary})
    {
        ASSERT_EQ(read->records.size(), 1u);
        const volcano_record& r = *read->records.at(0);
        EXPECT_EQ(r.tile_pos, v.tile_pos);
        EXPECT_EQ(r.position, v.position);
        EXPECT_TRUE(r.is_erupting);
        EXPECT_FALSE(r.is_eruption_triggered);
        // 0.42 and 0.58 have no exact float form, so these two are compared with a small
        // tolerance. Values such as 300 and 4 are exact and must come back equal.
        EXPECT_FLOAT_EQ(r.eruption_anim_next, 0.42f);
        EXPECT_FLOAT_EQ(r.rumble_volume, 0.58f);
        EXPECT_EQ(r.heightmap_filename.view(), "graphics/volcano/volcano_cone.txtr");
        EXPECT_EQ(r.heightmap_size, v.heightmap_size);
        EXPECT_EQ(r.eruption_radius, 300.0f);
        EXPECT_EQ(r.particle_effect, 2u);
        EXPECT_EQ(r.particle_offset, v.particle_offset);
        EXPECT_EQ(r.particle_radius, 4.0f);
    }
}

TEST(VolcanoRecords, AnOldSavesVolcanoIsDroppedAndTheTileAddsItsOwn)
{
    volcano_manager manager;
    // This element has a "pos" in metres and no "tile_pos", unlike the records the other tests
    // read. The read as a whole still succeeds; only the record is left out.
    ASSERT_TRUE(read_xml(manager, "<volcano_manager><volcanos><volcano radius=\"50\" erupting=\"true\" "
                                  "activity=\"0.5\"><pos x=\"5000\" y=\"0\" z=\"7000\"/></volcano>"
                                  "</volcanos></volcano_manager>"));
    EXPECT_TRUE(manager.records.empty());
    volcano_marker_settings marker;
    marker.eruption_radius = 300.0f;
    ASSERT_NE(manager.add_volcano({}, make_tile_key(5, 7), marker), nullptr);
    // The position comes from the tile, 1000 m a tile: (5, 7) gives x 5000 and z 7000, the same
    // place the dropped record named.
    EXPECT_EQ(manager.records.at(0)->position, (vx_vec3d{5000.0, 0.0, 7000.0}));
}

// Values from saves and peers: whatever they hold, the record reads safe values.
TEST(VolcanoRecords, ReadValuesAreMadeSafe)
{
    // One row a rule: the attributes go into a volcano element and the check looks at the record
    // read from it. The check is a plain function pointer, so its lambda can capture nothing and
    // gets the record as its argument.
    struct value_case
    {
        const char* what;
        const char* attributes;
        void (*check)(const volcano_record&);
    };
    const value_case cases[] = {
        {"a reach below 1 cannot erupt", "eruption_radius=\"0.5\" is_eruption_triggered=\"true\"",
         [](const volcano_record& r)
         {
             EXPECT_FALSE(r.is_eruption_capable);
             EXPECT_FALSE(r.is_eruption_triggered);
         }},
        {"a reach of 0 cannot erupt", "is_erupting=\"true\"",
         [](const volcano_record& r)
         {
             EXPECT_FALSE(r.is_eruption_capable);
             EXPECT_FALSE(r.is_erupting);
         }},
        {"the reach is clamped", "eruption_radius=\"1e9\"",
         [](const volcano_record& r)
         {
             EXPECT_EQ(r.eruption_radius, volcano_eruption_radius_max);
             EXPECT_TRUE(r.is_eruption_capable);
         }},
        {"not finite values read 0",
         "eruption_radius=\"100\" eruption_anim_next=\"nan\" volcanic_heat=\"inf\" "
         "rumble_volume=\"-inf\" eruption_anim_prev=\"nan\"",
         [](const volcano_record& r)
         {
             // Values that are not finite are replaced, not clamped: an infinite heat reads 0,
             // while the finite heat of 3 in the next case is clamped to 1.
             EXPECT_EQ(r.eruption_anim_next, 0.0f);
             EXPECT_EQ(r.eruption_anim_prev, 0.0f);
             EXPECT_EQ(r.volcanic_heat, 0.0f);
             EXPECT_EQ(r.rumble_volume, 0.0f);
         }},
        {"values clamped, progress up to one step past 1",
         "eruption_radius=\"64\" eruption_anim_next=\"7\" volcanic_heat=\"3\" rumble_volume=\"-2\"",
         [](const volcano_record& r)
         {
             // The last step of an eruption may end past 1, so a save made then must load
             // unchanged. The room above 1 is one step, which is the step constant divided by the
             // reach: here a 64th of it, and less for a larger volcano.
             EXPECT_FLOAT_EQ(r.eruption_anim_next, 1.0f + volcano_eruption_step / 64.0f);
             EXPECT_EQ(r.volcanic_heat, 1.0f);
             EXPECT_EQ(r.rumble_volume, 0.0f);
         }},
        {"a radius and sizes not finite read their defaults", "radius=\"nan\" particle_radius=\"inf\"",
         [](const volcano_record& r)
         {
             EXPECT_EQ(r.radius, 1.0f);
             EXPECT_EQ(r.particle_radius, 0.0f);
         }},
    };
    for (const value_case& c : cases)
    {
        SCOPED_TRACE(c.what);
        volcano_manager manager;
        // Each case also carries a NaN in its position and an infinity in its map size. One bad
        // component resets the whole vector: y and z are 1 in the text, yet the checks below
        // expect zero in all three.
        const std::string text =
            std::string("<volcano_manager><volcanos><volcano ") + c.attributes +
            "><tile_pos x=\"1\" y=\"1\"/><position x=\"nan\" y=\"1\" z=\"1\"/>"
            "<heightmap_size x=\"inf\" y=\"1\" z=\"1\"/></volcano></volcanos></volcano_manager>";
        ASSERT_TRUE(read_xml(manager, text));
        ASSERT_EQ(manager.records.size(), 1u);
        const volcano_record& r = *manager.records.at(0);
        EXPECT_EQ(r.position, (vx_vec3d{}));
        EXPECT_EQ(r.heightmap_size, (vx_vec3{}));
        c.check(r);
    }
}

TEST(VolcanoRecords, BinaryReadsStopAtTheEndAndTheListAtItsLimit)
{
    volcano_manager many;
    // add_record sets no limit, so the writer can produce more records than a reader accepts. Each
    // has a tile of its own, so none can be left out as a duplicate.
    for (std::int32_t i = 0; i < 300; ++i)
        add_record(many).tile_pos = {i, 0};
    const vx_array<std::uint8_t> bytes = write_binary(many);
    ASSERT_EQ(bytes.size(), 2u + 300u * 93u);
    volcano_line_log sink;
    rate_limited_log log(sink);
    volcano_manager read;
    read_binary(read, std::span<const std::uint8_t>(bytes.data(), bytes.size()), &log);
    EXPECT_EQ(read.records.size(), volcano_manager::record_limit);
    EXPECT_NE(sink.lines.find("dropped"), std::string::npos);
    // A list cut in its tenth record keeps what it held whole, and nothing past the end.
    volcano_manager cut;
    // The span ends at byte 879: 2 for the count, 837 for nine whole records and 40 of the tenth.
    // The count still says 300, so the reader has to stop at the end of the data. Both dropping
    // and keeping the broken tenth record are accepted.
    read_binary(cut, std::span<const std::uint8_t>(bytes.data(), 2u + 9u * 93u + 40u));
    EXPECT_LE(cut.records.size(), 10u);
    EXPECT_GE(cut.records.size(), 9u);
    // A full list adds no tile.
    volcano_marker_settings marker;
    // The records read all have y 0, so this tile is new and the null comes from the limit. A tile
    // already in the list would give its existing record instead.
    EXPECT_EQ(read.add_volcano({nullptr, nullptr, 1, {}, &log}, make_tile_key(-1, -1), marker), nullptr);
}

// ---- height maps and the noise ring

TEST_F(VolcanoMaps, UnsafeNamesLoadNothingAndSayWhere)
{
    // The noise image is present in every case, which shows that a refused height map does not
    // stop the rest of the loading.
    write_map(root / "graphics/noise/fractal_noise_0.txtr", 2, {10, 20, 30, 40});
    // Each name breaks the rules in its own way: climbing out at once, an absolute path, climbing
    // out after a valid folder, a wrong extension and a wrong folder.
    const char* refused[] = {"../../etc/passwd", "/x.txtr", "graphics/../../x.txtr", "graphics/x.png",
                             "sounds/x.txtr"};
    for (const char* name : refused)
    {
        SCOPED_TRACE(name);
        sink.lines.clear();
        volcano_manager manager;
        volcano_marker_settings marker;
        marker.heightmap_filename = vx_string(name);
        marker.heightmap_size = {100.0f, 10.0f, 100.0f};
        // A refused name costs the volcano its map and not its existence: the record is added, its
        // stored name is emptied and the ground height reads 0.
        volcano_record* v = manager.add_volcano(source, make_tile_key(0, 0), marker);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->heightmap_width, 0u);
        EXPECT_EQ(v->terrain_height_at({0.0, 0.0, 0.0}), 0.0f);
        EXPECT_TRUE(v->heightmap_filename.view().empty());
        EXPECT_NE(sink.lines.find("a tile file"), std::string::npos) << sink.lines;
        // The noise ring still reads: its first row.
        EXPECT_EQ(v->noise_length, 2u);
    }
    // The same from a save.
    sink.lines.clear();
    volcano_manager manager;
    // Here the name is dropped during the read itself, with no map source at hand, so it cannot
    // reach a later load or the next save.
    ASSERT_TRUE(read_xml(manager,
                         "<volcano_manager><volcanos><volcano heightmap_filename=\"../../etc/passwd\">"
                         "<tile_pos x=\"1\" y=\"0\"/></volcano></volcanos></volcano_manager>",
                         &log));
    ASSERT_EQ(manager.records.size(), 1u);
    EXPECT_TRUE(manager.records.at(0)->heightmap_filename.view().empty());
    EXPECT_NE(sink.lines.find("a test"), std::string::npos) << sink.lines;
}

TEST_F(VolcanoMaps, ATwoByTwoMapIsBilinearAndWrapsAtItsLastColumn)
{
    // A byte of 255 stands for the full map height of 10 m, so the four texels are 0, 10, 2 and 4
    // m: the first row is m(0, 0), m(1, 0) and the second m(0, 1), m(1, 1).
    write_map(root / "graphics/v/m.txtr", 2, {0, 255, 51, 102});
    volcano_manager manager;
    volcano_marker_settings marker;
    marker.heightmap_filename = vx_string("graphics/v/m.txtr");
    marker.heightmap_size = {100.0f, 10.0f, 100.0f};
    volcano_record* v = manager.add_volcano(source, make_tile_key(0, 0), marker);
    ASSERT_NE(v, nullptr);
    ASSERT_EQ(v->heightmap_width, 2u);
    struct height_case
    {
        vx_vec3d at;
        float height;
    };
    // The map spans x and z from -50 to 50; a texel is 50 m.
    const height_case cases[] = {
        {{-50.0, 0.0, -50.0}, 0.0f},                             // m(0, 0)
        {{-25.0, 0.0, -50.0}, 5.0f},                             // half way to m(1, 0)
        {{0.0, 0.0, -50.0}, 10.0f},                              // m(1, 0)
        {{25.0, 0.0, -50.0}, 5.0f},                              // back towards m(0, 0): wrapped
        {{-50.0, 0.0, 0.0}, 2.0f},                               // m(0, 1)
        {{-25.0, 0.0, -25.0}, (0.0f + 10.0f + 2.0f + 4.0f) / 4}, // the middle of four
        {{500.0, 0.0, 500.0}, 0.0f}, // clamped past the far corner: wraps to m(0, 0)
        // Inside the last texel both ways: m(1, 1), m(0, 1), m(1, 0), m(0, 0) mixed by 0.48.
        {{24.0, 0.0, 24.0}, (4.0f * 0.52f + 2.0f * 0.48f) * 0.52f + (10.0f * 0.52f + 0.0f) * 0.48f},
    };
    for (const height_case& c : cases)
        EXPECT_NEAR(v->terrain_height_at(c.at), c.height, 1e-4f) << c.at.x << " " << c.at.z;
    // The map is still loaded, but a size of 0 leaves nothing to divide the position by, so the
    // height must read 0 and not become NaN.
    v->heightmap_size = {0.0f, 10.0f, 100.0f};
    EXPECT_EQ(v->terrain_height_at({0.0, 0.0, 0.0}), 0.0f);
}

TEST_F(VolcanoMaps, AMapOfTooManyPixelsIsRefusedUnread)
{
    // A header claiming 8192 x 8192 pixels over a handful of bytes.
    std::vector<std::uint8_t> bytes = {'T', 'X', 'T', 'R',  3,    0,    0,    0, 2, 0,
                                       0,   0,   0,   0x00, 0x20, 0x00, 0x20, 1, 0};
    // The file holds 64 bytes, while even one byte a pixel would take 67,108,864. Finding the size
    // in the log shows that the refusal came from the claimed dimensions and not from the missing
    // data.
    bytes.resize(64, 0);
    std::filesystem::create_directories(root / "graphics");
    std::ofstream(root / "graphics/big.txtr", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    volcano_manager manager;
    volcano_marker_settings marker;
    marker.heightmap_filename = vx_string("graphics/big.txtr");
    volcano_record* v = manager.add_volcano(source, make_tile_key(0, 0), marker);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->heightmap_width, 0u);
    EXPECT_NE(sink.lines.find("8192 x 8192"), std::string::npos) << sink.lines;
}

TEST(VolcanoMapFiles, TheGeneratorMakesTheConeAndTheNoiseAgain)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mv_volcano_cone_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The generator takes up to three output folders; all are the same here. The weather noise
    // test runs it with one.
    const std::string command = std::string(MV_NOISE_GENERATOR) + " " + folder.string() + " " +
                                folder.string() + " " + folder.string();
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::filesystem::path rom = std::filesystem::path(MV_SOURCE_DIR) / "rom/graphics";
    EXPECT_TRUE(volcano_file_bytes(folder / "volcano_cone.txtr") ==
                volcano_file_bytes(rom / "volcano/volcano_cone.txtr"));
    EXPECT_TRUE(volcano_file_bytes(folder / "fractal_noise_0.txtr") ==
                volcano_file_bytes(rom / "noise/fractal_noise_0.txtr"));
    std::filesystem::remove_all(folder);

    // The rom's cone: 128 x 128, its rim high and its edge low; the noise ring 256 bytes.
    vx_fair_mutex lock;
    const std::string root = (std::filesystem::path(MV_SOURCE_DIR) / "rom").string() + "/";
    volcano_manager manager;
    volcano_marker_settings marker;
    marker.heightmap_filename = vx_string("graphics/volcano/volcano_cone.txtr");
    marker.heightmap_size = {1000.0f, 250.0f, 1000.0f};
    volcano_record* v = manager.add_volcano({&lock, nullptr, data_location_path, root, nullptr}, 0, marker);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->heightmap_width, 128u);
    EXPECT_EQ(v->noise_length, 256u);
    // The map spans 1000 m around the origin, so x = 100 lies on the rim, 0 in the crater and 480
    // just inside the edge at 500. The middle has to be lower than the rim, or the cone would have
    // no crater.
    EXPECT_GT(v->terrain_height_at({100.0, 0.0, 0.0}), 200.0f);
    EXPECT_LT(v->terrain_height_at({0.0, 0.0, 0.0}), v->terrain_height_at({100.0, 0.0, 0.0}));
    EXPECT_LT(v->terrain_height_at({480.0, 0.0, 0.0}), 10.0f);
}

// ---- the eruption

TEST(VolcanoEruption, RumbleEruptionAndFade)
{
    struct run_case
    {
        float reach;
        std::uint32_t eruption_steps;
    };
    // The number of steps grows with the reach, as each tick adds a fixed step divided by it: 300
    // is about 4.69 times 64 and takes 469 steps against 101.
    for (const run_case& c : {run_case{64.0f, 101}, run_case{100.0f, 157}, run_case{300.0f, 469}})
    {
        SCOPED_TRACE(c.reach);
        volcano_manager manager;
        volcano_record& v = add_record(manager);
        v.eruption_radius = c.reach;
        ASSERT_TRUE(v.trigger());
        EXPECT_FALSE(v.trigger());
        // An empty context has no world, layers or particles. The stages must still advance on
        // ticks alone.
        const volcano_tick_context context;
        std::uint32_t ticks = 0;
        // The cap turns a stage that never ends into a wrong count instead of a test that hangs.
        // The rumble lasts 1001 ticks whatever the reach.
        while (v.is_eruption_triggered && ticks < 5000)
        {
            v.tick(context);
            ++ticks;
        }
        EXPECT_EQ(ticks, 1001u);
        ASSERT_TRUE(v.is_erupting);
        std::uint32_t steps = 0;
        float last = 0.0f;
        while (v.is_erupting && steps < 5000)
        {
            // Taken before the tick, so after the loop it holds the progress from which the final
            // step set out. That may be at most 1; only the step itself can pass it.
            last = v.eruption_anim_next;
            v.tick(context);
            ++steps;
        }
        EXPECT_EQ(steps, c.eruption_steps);
        EXPECT_LE(last, 1.0f);
        EXPECT_EQ(v.rumble_volume, 1.0f);
        EXPECT_TRUE(v.emitters_dirty);
        std::uint32_t fade = 0;
        while (v.rumble_volume > 0.0f && fade < 5000)
        {
            v.tick(context);
            ++fade;
        }
        EXPECT_EQ(fade, 201u);
        // Its heat: about the reach over 1280, then cooling by 0.00001 a tick.
        EXPECT_NEAR(v.volcanic_heat, c.reach / 1280.0f, 0.01f);
    }
}

TEST(VolcanoEruption, HeatOfTheLavaFront)
{
    volcano_manager manager;
    volcano_record& v = erupting(manager, 100.0f);
    v.tick({});
    ASSERT_FLOAT_EQ(v.eruption_anim_next, volcano_eruption_step / 100.0f);
    // The lava base: (0 + 100) x 0.25 - 10 = 15 m without a height map.
    struct heat_case
    {
        const char* what;
        vx_vec3d at;
        float heat;
    };
    // Above the base the expected values fit a fall over 50 m: 5 m up gives 1 - 5 / 50 = 0.9, and
    // 60 m up is past its end. Below zero they fit a fall over 10 m, so -5 gives one half. Between
    // zero and the base the heat is full.
    const heat_case cases[] = {
        {"5 m out, 5 m above the base", {5.0, 20.0, 0.0}, 0.9f},
        {"at the base", {0.0, 15.0, -3.0}, 1.0f},
        {"60 m above the base", {5.0, 75.0, 0.0}, 0.0f},
        {"below -10", {5.0, -10.5, 0.0}, 0.0f},
        {"-5: half", {5.0, -5.0, 0.0}, 0.5f},
        {"beyond the front and its 498 m fade", {700.0, 15.0, 0.0}, 0.0f},
    };
    for (const heat_case& c : cases)
        EXPECT_NEAR(v.heat_at(c.at), c.heat, 1e-5f) << c.what;
    EXPECT_NEAR(manager.volcanic_heat_at({5.0, 20.0, 0.0}), 0.9f, 1e-5f);
    // The last 30 % of the eruption fades the whole field.
    v.eruption_anim_next = 1.0f;
    EXPECT_EQ(v.heat_at({0.0, 15.0, 0.0}), 0.0f);
    v.is_erupting = false;
    EXPECT_EQ(v.heat_at({0.0, 15.0, 0.0}), 0.0f);
}

TEST(VolcanoEruption, ForcesContactsAndBurnsInTheLava)
{
    volcano_manager manager;
    volcano_record& v = erupting(manager, 100.0f);
    v.eruption_anim_next = 0.3f;
    v.is_eruption_capable = true;
    // A vehicle body (index 3) at the lava base, a character beside it, a static object, and a
    // body far out that is only inside the query sphere.
    physics_owner_record body_tag;
    body_tag.kind = 1;
    body_tag.vehicle_id = 9;
    body_tag.body_index = 3;
    vx_physics_scene_object body({4.0, 15.0, 0.0}, 10.0f, 0, 0);
    body.transform.set_translation({4.0, 15.0, 0.0});
    body.user_data = &body_tag;
    // The character's tag is a bare integer, not an owner record. Code that meets user_data may
    // therefore read only the kind until it knows that the kind is a vehicle's.
    std::int32_t character_tag = 2;
    vx_physics_scene_object character({0.0, 15.0, 4.0}, 80.0f, 0, 0);
    character.transform.set_translation({0.0, 15.0, 4.0});
    character.user_data = &character_tag;
    vx_physics_scene_object fixed({0.0, 15.0, -4.0}, 0.0f, 0, 0);
    fixed.transform.set_translation({0.0, 15.0, -4.0});
    fixed.collision_flags = 1;
    vx_physics_scene_object far({900.0, 15.0, 0.0}, 1.0f, 0, 0);
    far.transform.set_translation({900.0, 15.0, 0.0});

    for (const bool damage : {true, false})
    {
        SCOPED_TRACE(damage ? "vehicle damage on" : "vehicle damage off");
        recording_volcano_world world;
        world.objects = {&body, &character, &fixed, &far};
        volcano_tick_context context;
        context.world = &world;
        context.authority = true;
        context.vehicle_damage = damage;
        std::vector<std::uint64_t> struck_at;
        // 48 ticks cover three rounds of 16, the distance between two strikes on the same body.
        // Comparing the number of strikes before and after each call gives the ticks at which they
        // fell.
        for (std::uint64_t tick = 0; tick < 48; ++tick)
        {
            context.total_ticks = tick;
            const std::size_t before = world.strikes.size();
            v.apply_eruption_forces(context);
            if (world.strikes.size() != before)
                struck_at.push_back(tick);
        }
        // With a reach of 100 the radius grows from 10 to 100 m, so at progress 0.3 it is 37 m.
        EXPECT_FLOAT_EQ(world.last_radius, 90.0f * 0.3f + 10.0f);
        // Pushed every tick, the vehicle and the character: outwards and a little down.
        EXPECT_EQ(world.pushes, 2u * 48u);
        EXPECT_LT(world.last_impulse.y, 0.0f);
        // One burn a tick for two pushed objects: pushing and burning are separate decisions.
        // Neither depends on the damage setting, which governs the strikes alone.
        EXPECT_EQ(world.burns, 48u);
        if (damage)
        {
            // The ticks fit tick + body index being a multiple of 16: with index 3 that is 13, 29
            // and 45. Bodies with other indices would then be struck on other ticks, which spreads
            // the work.
            EXPECT_EQ(struck_at, (std::vector<std::uint64_t>{13, 29, 45}));
            EXPECT_EQ(world.strikes.at(0), (std::pair<std::uint32_t, std::uint32_t>{9, 3}));
        }
        else
            EXPECT_TRUE(struck_at.empty());
    }
    // Off the authority nothing is asked.
    recording_volcano_world world;
    world.objects = {&body};
    volcano_tick_context context;
    context.world = &world;
    // The context's authority was never set, so it is false by default. The body lies in the lava
    // and would be pushed otherwise.
    v.apply_eruption_forces(context);
    EXPECT_EQ(world.pushes, 0u);
    // The tags are locals of this test, so the objects let go of them before they are destroyed.
    body.user_data = nullptr;
    character.user_data = nullptr;
}

TEST(VolcanoEruption, TheHeatSourceFollowsTheHeatAndGoesAtZero)
{
    c_world_layers layers;
    volcano_manager manager;
    volcano_record& v = add_record(manager);
    v.eruption_radius = 100.0f;
    v.emitters_dirty = false;
    // One tick cools by 0.00001, so the heat is exactly one half when the source is updated. Its
    // radius is then half the reach, 50 m.
    v.volcanic_heat = 0.5f + 0.00001f;
    volcano_tick_context context;
    context.layers = &layers;
    v.tick(context);
    ASSERT_TRUE(v.heat_source);
    EXPECT_FLOAT_EQ(v.heat_source->strength, 0.25f);
    EXPECT_EQ(v.heat_source->radius, 50.0f);
    EXPECT_EQ(layers.point_sources.size(), 1u);
    EXPECT_FLOAT_EQ(layers.source_strength_at(v.position), 1.0f);
    // Less than one tick of cooling is left. The heat must stop at exactly 0 and not go below it,
    // and the record lets go of its source in the same tick.
    v.volcanic_heat = 0.000005f;
    v.tick(context);
    EXPECT_FALSE(v.heat_source);
    EXPECT_EQ(v.volcanic_heat, 0.0f);
    // The list lets go of the source nobody holds at its next tick.
    world_layers_tick_context none;
    layers.tick(none);
    EXPECT_EQ(layers.point_sources.size(), 0u);
}

TEST(VolcanoEruption, ASmokingVolcanoHoldsItsHeatAndBurnsNothing)
{
    c_world_layers layers;
    c_particle_manager particles;
    volcano_manager manager;
    volcano_marker_settings marker;
    marker.eruption_radius = 0.5f;
    marker.particle_effect = 1;
    marker.radius = 20.0f;
    volcano_record* v = manager.add_volcano({}, make_tile_key(0, 0), marker);
    ASSERT_NE(v, nullptr);
    volcano_tick_context context;
    context.layers = &layers;
    context.particles = &particles;
    for (int i = 0; i < 10; ++i)
    {
        v->tick(context);
        // The heat is the same from the first tick to the last: a smoking volcano does not cool as
        // one does after an eruption.
        EXPECT_EQ(v->volcanic_heat, 0.2f);
    }
    EXPECT_FALSE(v->trigger());
    v->tick(context);
    EXPECT_FALSE(v->is_erupting);
    EXPECT_EQ(v->rumble_volume, 0.0f);
    // The record's own heat is 0.2 here, yet the field around it reads 0 and no heat source
    // exists, although the context offers layers to put one in.
    EXPECT_EQ(v->heat_at(v->position), 0.0f);
    EXPECT_FALSE(v->heat_source);
    // Its smoke and steam emitters are made and fed.
    ASSERT_TRUE(v->smoke_emitter);
    ASSERT_TRUE(v->steam_emitter);
    EXPECT_EQ(v->smoke_emitter->definition_index(), 31u);
    EXPECT_EQ(v->steam_emitter->definition_index(), 33u);
}
