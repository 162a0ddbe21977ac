#pragma once
// c_component_definition_library: the catalogue of vehicle component kinds of one scene. Every
// definition file is read into eight mirror variants; lookups go by file name; one list per
// catalogue category feeds the component menus; unlocks follow the game's unlock list.
//
// Filled once by load_all and unchanged afterwards, apart from unlocks and the category lists.
// Used from the scene's thread only.

#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"
#include "game/definitions/c_component_definition.h"
#include "game/definitions/definition_folder.h"

#include <array>
#include <cstdint>

class c_resource_manager_deferred;
class c_sound_bank;

// Flag bits the library reads.
inline constexpr std::uint32_t definition_flag_multibody_child = 0x80;
inline constexpr std::uint32_t definition_flag_no_research = 0x800;
inline constexpr std::uint32_t definition_flag_hidden = 0x20000000;

// One node of the research tree. Only the root and component items exist so far.
struct research_item
{
    // The definition file name the item unlocks; empty for the root.
    vx_string component_name;
    research_item* parent = nullptr;
    vx_ring_array<research_item*> children;
    // Levels below the root: 0 for the root's children; the root itself is -1.
    std::int32_t depth = -1;
    // Not shown in the research menus.
    bool hidden = false;
};

// A research in progress; filled in by the research state.
struct research_entry
{
    vx_string component_name;
};

class c_component_definition_library
{
public:
    c_component_definition_library() = default;
    c_component_definition_library(const c_component_definition_library&) = delete;
    c_component_definition_library& operator=(const c_component_definition_library&) = delete;

    // Fills an empty library from the ".xml" files of the folder, in byte order of their names.
    // `unlocked_components` is the game's unlock list. A file whose name equals an earlier one
    // ignoring case is refused; a file that does not parse still gives eight default
    // definitions. Each problem writes one line to the log when one is given.
    void load_all(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                  const vx_ring_array<vx_string>& unlocked_components, c_sound_bank& sound_bank,
                  vx_log_output* log = nullptr, const vx_string& folder = definition_folder_path);
    // Reads folder + name + ".xml" into eight new variants and returns variant 0.
    c_component_definition* load_definition(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                            const vx_string& folder, const vx_string& name,
                                            c_sound_bank& sound_bank, vx_log_output* log);

    // Variant 0 of the first definition whose file name equals the name ignoring ASCII case.
    [[nodiscard]] c_component_definition* find_by_name(const vx_string& name) const;

    // Unlocked when the unlock list holds the file name, ignoring ASCII case.
    static void apply_unlock(const vx_ring_array<vx_string>& unlocked_components,
                             c_component_definition& definition);
    // Refills the 16 category lists from the variant-0 definitions, in library order, leaving
    // out hidden ones and those whose category lies outside 0 to 15.
    void rebuild_category_lists();
    // apply_unlock on every definition object, then rebuild_category_lists.
    void refresh_unlocks(const vx_ring_array<vx_string>& unlocked_components);

    // ---- research tree hooks ----------------------------------------------------------------
    // Adds the built-in research items under the root (none yet).
    void build_tech_tree();
    // The first item that unlocks exactly this file name; null when none.
    [[nodiscard]] research_item* find_tech_by_component_name(const vx_string& name);
    // A new component item under the parent, one level deeper.
    research_item& research_tree_add_component(research_item& parent, const vx_string& name, bool hidden);

    [[nodiscard]] const vx_ring_array<c_component_definition*>& category_list(std::int32_t category) const
    {
        return category_lists[static_cast<std::size_t>(category)];
    }

    vx_ring_array<vx_owned_ptr<research_entry>> active_research;
    vx_ring_array<vx_owned_ptr<research_entry>> local_research;
    vx_ring_array<vx_owned_ptr<research_item>> tech_tree_items;
    research_item tech_tree_root;
    // Every variant of every file, variant 0 first.
    vx_ring_array<vx_owned_ptr<c_component_definition>> all_definitions;
    // Variant 0 of every file, in library order.
    vx_ring_array<c_component_definition*> definitions;
    std::array<vx_ring_array<c_component_definition*>, component_category_count> category_lists;
};
