/*
 * Owns the birds and fish of the world and drives them from a list of things that frighten them.
 * Sources gathered between ticks are swapped into a working list, joined by those of the
 * characters and vehicles, and handed first to the birds and then to the fish. load_meshes()
 * switches the manager on and release() switches it off; in between, tick() and the spawning on
 * tiles do their work. Birds hold plain pointers to perches owned by tiles, so a tile's perches
 * must be forgotten before they go. Fish are also saved, looked up and removed by uid.
 */
#include "world/environment/wildlife/c_wildlife_manager.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_debug_drawer.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/platform/gpu/c_resource_manager_deferred.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/serialise/vx_archive.h"
#include "engine/serialise/vx_binary_stream.h"
#include "engine/serialise/vx_xml_document.h"
#include "world/environment/wind_particle_record.h"
#include "world/objects/tile/c_scene_object_perch.h"
#include "world/tiles/c_simulating_tile.h"

#include <array>
#include <cmath>
#include <numbers>

namespace
{

constexpr std::array<bird_kind_range, c_wildlife_manager::bird_kind_count> bird_ranges{{
    {0, 0.0f, 0.3f},
    {1, 0.25f, 0.4f},
    {2, 0.28f, 0.43f},
    {3, 0.35f, 0.45f},
    {4, 0.42f, 0.5f},
    {5, 0.5f, 1.0f},
    {6, 0.5f, 1.0f},
    {7, 0.5f, 1.0f},
    {8, 0.5f, 1.0f},
    {9, 0.5f, 1.0f},
}};

// Indexed by kind, so the order must match the kind numbers in bird_ranges.
constexpr std::array<const char*, c_wildlife_manager::bird_kind_count> bird_mesh_paths{{
    "meshes/animal_bird_albatross.anim",
    "meshes/animal_bird_pelican.anim",
    "meshes/animal_bird_pelican_01.anim",
    "meshes/animal_bird_puffin.anim",
    "meshes/animal_bird_swallow.anim",
    "meshes/animal_bird_seagull.anim",
    "meshes/animal_bird_seagull_01.anim",
    "meshes/animal_bird_seagull_02.anim",
    "meshes/animal_bird_seagull_03.anim",
    "meshes/animal_bird_seagull_04.anim",
}};

bool finite3(const vx_vec3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Whether the perch is one of the tile's.
bool tile_holds_perch(const c_simulating_tile& tile, const c_scene_object_perch* perch)
{
    // Compares addresses, so a null argument would match an empty entry; the caller rules null out
    // first.
    for (const vx_owned_ptr<c_scene_object_perch>& each : tile.definition.perches)
    {
        if (each.get() == perch)
            return true;
    }
    return false;
}

} // namespace

void wind_particle_buffers_create(c_resource_manager_deferred* resources, wind_particle_record& set)
{
    if (resources == nullptr)
        return;
    constexpr std::uint32_t quads_per_block = 400;
    resources->create_geometry(set.geometry);
    // Each quad takes 4 vertices and 6 indices: a count of 2 gives 800 quads, 3200 vertices and
    // 4800 indices. Of these, just the indices are filled in here before the upload is queued.
    const std::uint32_t quads = quads_per_block * set.count;
    vx_geometry_data<44> data(4 * quads, 6 * quads);
    data.fill_quad_indices(quads);
    resources->queue_update_geometry(set.geometry, data);
    resources->create_texture(vx_string("graphics/effects/wind_particle_2.txtr"), set.texture, 1);
}

c_wildlife_manager::c_wildlife_manager()
{
    construct();
}

c_wildlife_manager::~c_wildlife_manager() = default;

void c_wildlife_manager::construct()
{
    // The lists are emptied before the ranges are added, so a repeated call does not double them.
    // Physics capsules and perch flags are not touched here; release() takes care of those and
    // belongs before a reset of a populated manager.
    birds.destroy();
    fish.destroy();
    scare_sources.destroy();
    bird_kind_ranges.destroy();
    for (const bird_kind_range& range : bird_ranges)
        bird_kind_ranges.push_back(range);
    max_fish = static_cast<std::int32_t>(fish_per_rate);
    fish_uid = 0;
    fish_probe_index = 0;
    random_state = 0;
    active = false;
    species_grid.build();
}

void c_wildlife_manager::write_log(const char* line)
{
    rate_limited_log_or_console(log).write("wildlife", line);
}

void c_wildlife_manager::load_meshes(c_resource_manager_deferred* resources, vx_fair_mutex* file_lock)
{
    if (resources != nullptr && file_lock != nullptr)
    {
        for (std::uint32_t kind = 0; kind < bird_kind_count; ++kind)
        {
            std::string reason;
            // A mesh that fails to load is logged and the loop goes on, so one bad file does not
            // cost the other kinds their meshes.
            if (!bird_meshes[kind].load(*file_lock, resources, vx_string(bird_mesh_paths[kind]), reason))
                write_log(("wildlife: the bird mesh \"" + std::string(bird_mesh_paths[kind]) +
                           "\" was not loaded: " + reason)
                              .c_str());
        }
        for (fish_species& row : fish_species_table())
            resources->get_mesh(*file_lock, row.mesh_path, row.mesh);
    }
    // Set even without resources or a file lock, so a process that draws nothing still simulates
    // its wildlife. Its birds then move without resolved clips.
    active = true;
}

void c_wildlife_manager::release(c_resource_manager_deferred* resources, vx_physics_scene* physics)
{
    // Perches belong to tiles and can outlive the birds, so their flags are cleared while the
    // birds still know them.
    for (vx_owned_ptr<c_scene_bird>& bird : birds)
        bird->leave_perch();
    birds.destroy();
    for (c_skinned_mesh_instance& mesh : bird_meshes)
        mesh.release(resources);
    for (vx_owned_ptr<c_fish>& one : fish)
    {
        // The capsule points at the tag inside the fish, so it has to go before the fish does.
        // Without a physics scene the pointer is merely dropped.
        if (one->body != nullptr && physics != nullptr)
            physics->destroy_capsule(one->body);
        one->body = nullptr;
    }
    fish.destroy();
    if (resources != nullptr)
    {
        for (fish_species& row : fish_species_table())
            resources->release_mesh(row.mesh);
    }
    scare_sources.clear_keeping_storage();
    active = false;
}

void c_wildlife_manager::add_scare_source(const wildlife_scare_source& source)
{
    if (scare_sources.size() >= scare_source_limit)
    {
        // The counter is tested before it is raised, so the first dropped source writes the line
        // and the following ones are just counted.
        if (scare_sources_dropped++ == 0)
            write_log("wildlife scare sources over the limit of 1024 a tick: further ones are dropped");
        return;
    }
    scare_sources.push_back(source);
}

void c_wildlife_manager::tick(const wildlife_tick_context& context)
{
    if (!active)
        return;
    // Sources added from now on count for the next tick.
    m_tick_sources.clear_keeping_storage();
    // The working list was emptied first, so the swap leaves an empty list for new sources and the
    // two keep exchanging their storage.
    m_tick_sources.swap(scare_sources);
    if (context.characters != nullptr)
        context.characters->add_scare_sources(m_tick_sources);
    // The vehicles' sources come last, measured only once a bird or a fish reads the list.
    const wildlife_scare_list sources(m_tick_sources, context.vehicles);
    tick_birds(sources, context);
    tick_fish(sources, context);
    m_tick_sources.clear_keeping_storage();
}

c_skinned_mesh_instance* c_wildlife_manager::bird_mesh(std::int32_t kind)
{
    // An unknown kind gives null, which a bird accepts: its clips then stay unresolved.
    if (kind < 0 || kind >= static_cast<std::int32_t>(bird_kind_count))
        return nullptr;
    return &bird_meshes[static_cast<std::size_t>(kind)];
}

void c_wildlife_manager::tick_birds(const vx_ring_array<wildlife_scare_source>& sources,
                                    const wildlife_tick_context& context)
{
    // Wraps a plain list for callers that have no vehicles to add.
    tick_birds(wildlife_scare_list(sources), context);
}

void c_wildlife_manager::tick_birds(const wildlife_scare_list& sources, const wildlife_tick_context& context)
{
    bird_world world;
    world.tiles = context.tiles;
    world.sea = context.sea;
    world.sources = &sources;
    for (std::uint32_t i = 0; i < birds.size();)
    {
        c_scene_bird& bird = *birds.at(i);
        bird.update(world);
        const vx_vec3d at = bird.position();
        // Subtracting in double before narrowing keeps the distance exact enough far from the
        // origin, where a float position would be coarse.
        const float dx = static_cast<float>(at.x - context.viewer.x);
        const float dy = static_cast<float>(at.y - context.viewer.y);
        const float dz = static_cast<float>(at.z - context.viewer.z);
        const bool lost = !finite3(at);
        // Written as a negation so that a distance that is NaN, as from a NaN in the viewer's
        // position, keeps the bird. A bird whose own position is broken could slip through in the
        // same way, so it is tested separately.
        if (!lost && !(dx * dx + dy * dy + dz * dz > bird_removal_distance_squared))
        {
            ++i;
            continue;
        }
        if (lost)
            write_log("wildlife: a bird whose position is not finite is removed");
        // The perch must be freed before the bird is erased, or it would stay marked as taken with
        // nobody on it.
        bird.leave_perch();
        // The last bird takes the place and is stepped next.
        birds.erase_swap_last(i);
    }
}

void c_wildlife_manager::spawn_birds_on_tile(c_simulating_tile& tile)
{
    if (!active)
        return;
    for (const vx_owned_ptr<c_scene_object_perch>& perch : tile.definition.perches)
    {
        // The draw comes first and is spent on each entry looked at, even an empty one or another
        // type of perch. About one bird perch in three passes.
        if (bird_random() % 3u != 0 || !perch || perch->perch_type != c_scene_object_perch::perch_bird)
            continue;
        // A perch a bird already holds gets no second one: a tile built again adds no birds there.
        if (perch->occupied || !finite3(perch->transform.translation()))
            continue;
        if (birds.size() >= bird_limit)
        {
            // Reached once per refused tile, because the return ends that tile's spawning. The
            // line is written for the 1st, 256th, 512th refusal and so on.
            if (birds_refused++ == 0 || birds_refused % 256 == 0)
                write_log("wildlife: birds at the limit of 256: a tile's further birds are not made");
            return;
        }
        spawn_bird(*perch, tile.bird_noise);
    }
}

void c_wildlife_manager::spawn_bird(c_scene_object_perch& perch, float bird_value)
{
    std::array<std::int32_t, bird_kind_count> fitting{};
    std::uint32_t count = 0;
    for (const bird_kind_range& range : bird_kind_ranges)
    {
        // Collects the kinds that fit, bounded by the array in case the list of ranges grows. With
        // a value of 0.29 the three entries are 0, 1 and 2, and the draw modulo 3 picks one.
        if (range.low <= bird_value && bird_value <= range.high && count < fitting.size())
            fitting[count++] = range.kind;
    }
    // The ranges cover 0..1 without a gap, so kind 0 as a fallback is for values outside that span
    // or NaN.
    const std::int32_t kind = count == 0 ? 0 : fitting[bird_random() % count];
    vx_owned_ptr<c_scene_bird> bird = vx_make_owned<c_scene_bird>(perch.transform.translation());
    // Has to be set before setup(), which already draws the resting timer and the yaw.
    bird->random = bird_random;
    bird->cruise_height = 300.0f + 200.0f * static_cast<float>(bird_random()) / 32767.0f;
    // The reference is taken before the pointer is moved into the list; the bird itself stays
    // where it was allocated.
    c_scene_bird& made = *bird;
    birds.push_back(std::move(bird));
    made.setup(kind, bird_mesh(kind));
    // Pointer and flag are set together: a bird that names a perch relies on that perch being
    // marked, and leave_perch undoes both.
    made.perch = &perch;
    perch.occupied = true;
}

void c_wildlife_manager::forget_perch(const c_scene_object_perch* perch)
{
    for (vx_owned_ptr<c_scene_bird>& bird : birds)
    {
        // Birds in the air have a null perch, so a null argument must not match them. A bird that
        // was landing on this perch carries on down to the water, and a resting one drops to sea
        // height.
        if (perch != nullptr && bird->perch == perch)
            bird->leave_perch();
    }
}

void c_wildlife_manager::forget_tile_perches(c_simulating_tile& tile)
{
    if (tile.definition.perches.empty())
        return;
    for (vx_owned_ptr<c_scene_bird>& bird : birds)
    {
        // leave_perch writes to the perch, so this has to run while the tile's content still
        // exists.
        if (bird->perch != nullptr && tile_holds_perch(tile, bird->perch))
            bird->leave_perch();
    }
}

void c_wildlife_manager::serialise(vx_archive& archive, vx_xml_node* node)
{
    // Reading replaces the whole list rather than adding to it.
    if (!archive.is_writing())
        fish.destroy();
    // The next free uid is saved along with the fish, so that later spawns continue the numbering
    // instead of reusing uids.
    archive.serialise_u32(node, "fish_uid", fish_uid, 0);
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        std::uint32_t count = fish.size();
        stream.serialise(count);
        if (archive.is_writing())
        {
            for (vx_owned_ptr<c_fish>& one : fish)
                one->serialise(archive, node);
            return;
        }
        // Entries past the cap are still read, so that what follows in the stream stays in place.
        bool dropped_type = false;
        bool dropped_count = false;
        // When reading, count comes from the data, so the loop also ends when the stream runs out.
        // With 300 usable fish, 256 are kept and 44 are read and dropped.
        for (std::uint32_t i = 0; i < count && !archive.overrun(); ++i)
        {
            vx_owned_ptr<c_fish> made = vx_make_owned<c_fish>();
            made->serialise(archive, node);
            // The fish being read when the data ended is incomplete and is thrown away.
            if (archive.overrun())
                break;
            if (!made->repair_read_values())
                dropped_type = true;
            else if (fish.size() >= saved_fish_limit)
                dropped_count = true;
            else
                fish.push_back(std::move(made));
        }
        if (dropped_count)
            write_log("wildlife: fish beyond 256 in the saved list are dropped");
        if (dropped_type)
            write_log("wildlife: saved fish of a species outside 0..42 are dropped");
        return;
    }
    if (archive.is_writing())
    {
        vx_xml_document& document = *archive.get_document();
        for (vx_owned_ptr<c_fish>& one : fish)
            one->serialise(archive, document.append_element(node, "fish"));
        return;
    }
    bool dropped_type = false;
    for (vx_xml_node* item = vx_xml_document::first_child(node, "fish"); item != nullptr;
         item = vx_xml_document::next_sibling(item, "fish"))
    {
        // Each fish has an element of its own, so reading can stop at the cap; the binary form has
        // to read on to keep its place.
        if (fish.size() >= saved_fish_limit)
        {
            write_log("wildlife: fish beyond 256 in the saved list are dropped");
            break;
        }
        vx_owned_ptr<c_fish> made = vx_make_owned<c_fish>();
        made->serialise(archive, item);
        if (!made->repair_read_values())
        {
            dropped_type = true;
            continue;
        }
        fish.push_back(std::move(made));
    }
    if (dropped_type)
        write_log("wildlife: saved fish of a species outside 0..42 are dropped");
}

c_fish* c_wildlife_manager::find_fish(std::uint32_t uid) const
{
    for (const vx_owned_ptr<c_fish>& one : fish)
    {
        if (one->uid == uid)
            return one.get();
    }
    return nullptr;
}

bool c_wildlife_manager::remove_fish(vx_physics_scene* physics, std::uint32_t uid)
{
    for (std::uint32_t i = 0; i < fish.size(); ++i)
    {
        c_fish& one = *fish.at(i);
        if (one.uid != uid)
            continue;
        // The capsule refers to the fish through its tag, so it is destroyed before the fish is
        // erased.
        if (one.body != nullptr && physics != nullptr)
            physics->destroy_capsule(one.body);
        one.body = nullptr;
        // Erasing moves the later fish down by one, so an index beyond the gap moves with them:
        // removing entry 2 turns a probe index of 5 into 4, still the same fish.
        if (fish_probe_index > i)
            --fish_probe_index;
        (void)fish.erase_at(i);
        return true;
    }
    return false;
}

c_fish* c_wildlife_manager::spawn_fish(std::int32_t species, const vx_vec3d& position, const vx_vec3& heading,
                                       float scale)
{
    // All refusals come before the uid is taken, so a dropped spawn uses up no number.
    if (!fish_species_valid(species))
    {
        write_log("wildlife: a fish spawn of a species outside 0..42 is dropped");
        return nullptr;
    }
    if (!finite3(position) || !vx_vec3_is_finite(heading))
    {
        write_log("wildlife: a fish spawn with a position or heading that is not finite is dropped");
        return nullptr;
    }
    vx_owned_ptr<c_fish> made = vx_make_owned<c_fish>();
    made->uid = fish_uid++;
    made->fish_type = species;
    // A quarter turn about x sends the head, local +Y, to world -Z and the back, local +Z, to
    // world up. The fish starts level and keeps the given heading as a target to turn towards.
    made->transform.set_rotation_x(-std::numbers::pi / 2.0);
    made->transform.set_translation(position);
    made->target_heading = heading;
    made->scale = scale;
    (void)made->repair_read_values();
    // Taken before the move, since made is empty afterwards. The pointer is not an owning one and
    // ends with the fish's removal.
    c_fish* result = made.get();
    fish.push_back(std::move(made));
    return result;
}

std::uint32_t c_wildlife_manager::draw()
{
    // A linear congruential step that relies on unsigned wrap-around. From state 0 the first two
    // draws are 38 and 7719, so a reset manager repeats its sequence. The result comes from the
    // upper bits because the low bits of such a generator repeat after short periods.
    random_state = random_state * 214013u + 2531011u;
    return (random_state >> 16) & 0x7fffu;
}

void c_wildlife_manager::draw_debug(vx_debug_drawer& drawer) const
{
    constexpr vx_color white{255, 255, 255, 255};
    constexpr vx_color target_colour{255, 0, 255, 255};
    constexpr vx_color flee_colour{0, 255, 0, 255};
    const vx_mat4d identity;
    for (const vx_owned_ptr<c_scene_bird>& bird : birds)
    {
        const vx_vec3d at = bird->position();
        // Positions that are not finite are left out, for the birds here and for the fish below.
        if (finite3(at))
            drawer.draw_box_min_max(identity, {at.x - 0.5, at.y - 0.5, at.z - 0.5},
                                    {at.x + 0.5, at.y + 0.5, at.z + 0.5}, white);
    }
    for (const vx_owned_ptr<c_fish>& one : fish)
    {
        const vx_vec3d at = one->position();
        if (!finite3(at))
            continue;
        drawer.draw_box_min_max(identity, {at.x - 0.5, at.y - 0.5, at.z - 0.5},
                                {at.x + 0.5, at.y + 0.5, at.z + 0.5}, white);
        const vx_vec3& t = one->target_heading;
        drawer.draw_line(identity, at, at + vx_vec3d(t.x, t.y, t.z) * 5.0, target_colour);
        if (one->fish_state == e_fish_state_fleeing)
        {
            const vx_vec3& f = one->flee_heading;
            drawer.draw_line(identity, at, at + vx_vec3d(f.x, f.y, f.z) * 5.0, flee_colour);
        }
    }
}
