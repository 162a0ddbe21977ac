#pragma once
// c_component_definition_library: the catalogue of vehicle component kinds of one scene. Every
// definition file is read into eight mirror variants; lookups go by file name; one list per
// catalogue category feeds the component menus; unlocks follow the game's unlock lists. It also
// carries the research tree and the researches in progress.
//
// Filled once by load_all and unchanged afterwards, apart from unlocks, the category lists and
// research. Used from the scene's thread only, except find_variant: its index is built by the
// load and only read afterwards, so the vehicle load worker may use it without a lock.

#include "definitions/c_component_definition.h"
#include "definitions/definition_folder.h"
#include "definitions/research_entry.h"
#include "definitions/research_item.h"
#include "definitions/research_listener.h"
#include "definitions/text_table.h"
#include "engine/core/vx_fair_mutex.h"
#include "engine/core/vx_log_output.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "engine/core/vx_string.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

class c_resource_manager_deferred;
class c_sound_bank;

// Flag bits the library reads.
inline constexpr std::uint32_t definition_flag_multibody_child = 0x80;
inline constexpr std::uint32_t definition_flag_no_research = 0x800;
inline constexpr std::uint32_t definition_flag_hidden = 0x20000000;

class c_component_definition_library
{
public:
    c_component_definition_library() = default;
    c_component_definition_library(const c_component_definition_library&) = delete;
    c_component_definition_library& operator=(const c_component_definition_library&) = delete;

    // Builds the research tree, then fills an empty library from the ".xml" files of the
    // folder, in byte order of their names; a definition the tree does not name gets its own
    // item under the root. `unlocked_components` is the game's unlock list. A file whose name
    // equals an earlier one ignoring case is refused; a file that does not parse still gives
    // eight default definitions. Each problem writes one line to the log when one is given.
    void load_all(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                  const vx_ring_array<vx_string>& unlocked_components, c_sound_bank& sound_bank,
                  vx_log_output* log = nullptr, const vx_string& folder = definition_folder_path);
    // Reads folder + name + ".xml" into eight new variants and returns variant 0.
    c_component_definition* load_definition(vx_fair_mutex& file_lock, c_resource_manager_deferred* resources,
                                            const vx_string& folder, const vx_string& name,
                                            c_sound_bank& sound_bank, vx_log_output* log);

    // The texts of the files the last load_all read, in the order and form
    // text_table_load_definition_texts gives them (files refused for their name included), moved
    // into `out` for text_table_set_definition_texts. Only once per load: false, leaving `out`
    // alone, when no load_all has run since the last take.
    bool take_file_texts(vx_ring_array<definition_text>& out);

    // Variant 0 of the first definition whose file name equals the name ignoring ASCII case.
    [[nodiscard]] c_component_definition* find_by_name(const vx_string& name) const;
    // The first definition of `all_definitions` whose file name has exactly these bytes and whose
    // mirror flags are these (0 to 7), through the index; null when none.
    [[nodiscard]] c_component_definition* find_variant(std::string_view file_name,
                                                       std::uint8_t mirror_flags) const;
    // Indexes `all_definitions` by file name and mirror flags, the first of each pair kept.
    // load_all ends with it; code that fills the library by hand calls it when done.
    void build_definition_index();

    // Unlocked when the unlock list holds the file name, ignoring ASCII case.
    static void apply_unlock(const vx_ring_array<vx_string>& unlocked_components,
                             c_component_definition& definition);
    // Refills the 16 category lists from the variant-0 definitions, in library order, leaving
    // out hidden ones and those whose category lies outside 0 to 15.
    void rebuild_category_lists();
    // apply_unlock on every definition object, the research states of the tree from the game's
    // unlock lists (a researched root, then refresh_item_state on each of its children), then
    // rebuild_category_lists.
    void refresh_unlocks(const vx_ring_array<vx_string>& unlocked_components,
                         const vx_ring_array<std::uint32_t>& unlocked_research);

    // ---- research tree ----------------------------------------------------------------------
    // Creates the built-in items in a pre-order walk of the tree table, then sort_tech_tree.
    // The root is researched.
    void build_tech_tree();
    // Stable sort of the children of every item but the root by research_item_compare.
    void sort_tech_tree();
    // Links component items to the loaded definitions (ignoring case), marks hidden items and
    // sets each item's required ticks and, while still unset, its cost.
    void link_tech_tree();
    // Hides, children first: component items without a definition, "microprocessor", and
    // definitions with flag 0x800 or 0x20000000; tech items whose children are all hidden. A
    // flag once set stays. The item passed is the top of the walk and is not marked itself.
    void mark_hidden_items(research_item& item);
    // The first component item of exactly this file name (case counts); null when none.
    [[nodiscard]] research_item* find_tech_by_component_name(const vx_string& name);
    // The first tech item of this id; null when none.
    [[nodiscard]] research_item* find_tech_by_id(std::int32_t id);
    // The item a research names: by name for a component, by id for a tech; null otherwise.
    [[nodiscard]] research_item* resolve_research_item(std::int32_t type, std::int32_t tech_id,
                                                       const vx_string& component_name);
    // A new component item under the parent, one level deeper.
    research_item& research_tree_add_component(research_item& parent, const vx_string& name, bool hidden);

    // ---- research state ---------------------------------------------------------------------
    // The item's state from the unlock lists, then its children's; the root is left alone and a
    // researched item stays researched.
    void refresh_item_state(research_item& item, const vx_ring_array<vx_string>& unlocked_components,
                            const vx_ring_array<std::uint32_t>& unlocked_research);
    // Host: advances every active research by the tick count. A research whose ticks would pass
    // its item's required ticks completes: the listener is told to remove it, then to unlock
    // it, and the entry goes. An entry naming no item is dropped with a log line.
    void tick_research(c_research_listener& listener, std::uint32_t tick_count, vx_log_output* log = nullptr);
    // Host: begins researching the named item when it exists and is available, no research is
    // active and the points cover its cost. Takes the cost off the points, appends the entry
    // and tells the listener: the new research, then the points. False, changing nothing,
    // otherwise. Only the item's identity comes from the caller; everything else is checked.
    bool begin_research(std::int32_t type, std::int32_t tech_id, const vx_string& component_name,
                        std::int32_t& research_points, c_research_listener& listener);
    // Starting a world: link the tree, refresh, then unlock every available, visible component
    // item that has a definition, and refresh again when any name was added.
    void start_world_unlocks(vx_ring_array<vx_string>& unlocked_components,
                             const vx_ring_array<std::uint32_t>& unlocked_research);

    // ---- the local mirror of the researches in progress -------------------------------------
    // The entry matching the research (same type; then the same tech id for a tech, the same
    // name bytes for a component), else a new one with its item resolved; its ticks are set.
    research_entry& apply_add_local_research(std::int32_t type, std::int32_t tech_id,
                                             const vx_string& component_name, std::int32_t ticks);
    // Deletes the first matching entry; false when none matches.
    bool apply_remove_local_research(std::int32_t type, std::int32_t tech_id,
                                     const vx_string& component_name);
    // A completed research: a component's name, or a tech's id and the names of its visible
    // component children, join the unlock lists (each once); then refresh_unlocks. Returns the
    // completed tech item to announce; null for a component or an unknown tech.
    research_item* apply_unlock_research(std::int32_t type, std::int32_t tech_id,
                                         const vx_string& component_name,
                                         vx_ring_array<vx_string>& unlocked_components,
                                         vx_ring_array<std::uint32_t>& unlocked_research);
    // Each mirrored entry with an item advances, up to its item's required ticks; an entry
    // naming no item is deleted.
    void advance_local_research(std::uint32_t tick_count);

    [[nodiscard]] const vx_ring_array<c_component_definition*>& category_list(std::int32_t category) const
    {
        return category_lists[static_cast<std::size_t>(category)];
    }

    vx_ring_array<vx_owned_ptr<research_entry>> active_research;
    vx_ring_array<vx_owned_ptr<research_entry>> local_research;
    vx_ring_array<vx_owned_ptr<research_item>> tech_tree_items;
    research_item tech_tree_root;
    // Off only to measure the load without the definition surfaces' meshes.
    bool surface_meshes = true;
    // Every variant of every file, variant 0 first.
    vx_ring_array<vx_owned_ptr<c_component_definition>> all_definitions;
    // Variant 0 of every file, in library order.
    vx_ring_array<c_component_definition*> definitions;
    std::array<vx_ring_array<c_component_definition*>, component_category_count> category_lists;

private:
    vx_ring_array<definition_text> m_file_texts;
    bool m_file_texts_ready = false;

    // A file refused for its name still gives its texts.
    void append_refused_file_texts(vx_fair_mutex& file_lock, const vx_string& folder, const vx_string& name);

    struct name_hash
    {
        using is_transparent = void;
        [[nodiscard]] std::size_t operator()(std::string_view name) const noexcept
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    // File name -> the definition of each mirror variant.
    std::unordered_map<std::string, std::array<c_component_definition*, 8>, name_hash, std::equal_to<>>
        m_variant_index;
};
