/*
 * Reads a folder of component definition files into objects and keeps the lookups over them. For
 * each name, loading refuses a repeat, makes eight mirror variants of the record, ties the
 * component to a research item and sets its unlock; the category lists and the variant index
 * follow once the set is complete. The variants are owned by all_definitions, while the name
 * search and the category lists work on variant 0 alone. Texts of the parsed files gather on the
 * side until they are taken. Later unlock changes go through a refresh that covers definitions,
 * research states and category lists together.
 */
#include "definitions/c_component_definition_library.h"

#include "definitions/definition_file_texts.h"
#include "engine/core/text_util.h"

#include <string>

namespace
{

bool equal_ignoring_case(const vx_string& a, const vx_string& b)
{
    return to_lower(a) == to_lower(b);
}

void write_line(vx_log_output* log, const std::string& line)
{
    if (log != nullptr)
    {
        log->write((line + "\n").c_str());
    }
}

bool category_is_listed(std::int32_t category)
{
    // A category that passes can index category_lists directly: 0 and 15 pass, -1 and 16 do not.
    return category >= 0 && category < component_category_count;
}

vx_string definition_file_path(const vx_string& folder, const vx_string& name)
{
    // Nothing is put between folder and name, so the folder must end in its own separator: "a/"
    // and "b" give "a/b.xml".
    vx_string path(folder);
    path.append(name);
    path.append(vx_string(".xml"));
    return path;
}

} // namespace

void c_component_definition_library::load_all(vx_fair_mutex& file_lock,
                                              c_resource_manager_deferred* resources,
                                              const vx_ring_array<vx_string>& unlocked_components,
                                              c_sound_bank& sound_bank, vx_log_output* log,
                                              const vx_string& folder)
{
    // The tree must exist before the loop, which looks up items in it by name and hangs new ones
    // under its root.
    build_tech_tree();
    m_file_texts.destroy();
    // Set before any file is read, so a load of an empty folder still lets one take succeed, with
    // an empty list.
    m_file_texts_ready = true;
    const vx_ring_array<vx_string> names = definition_file_names(file_lock, folder);
    for (const vx_string& name : names)
    {
        // Searches the definitions accepted so far, so the first of two clashing names wins: after
        // "Wing", a file "wing" is refused.
        if (const c_component_definition* earlier = find_by_name(name); earlier != nullptr)
        {
            write_line(log, std::string("[ERROR] Component definition refused: \"") + name.c_str() +
                                "\" has the same name as \"" + earlier->file_name.c_str() +
                                "\" ignoring case");
            // Done here and not after the loop, so the texts keep the order of the file names.
            append_refused_file_texts(file_lock, folder, name);
            continue;
        }
        c_component_definition* definition =
            load_definition(file_lock, resources, folder, name, sound_bank, log);
        definitions.push_back(definition);

        // Definitions with either flag get no research item and keep the reward tier they were
        // loaded with.
        if ((definition->flags & (definition_flag_multibody_child | definition_flag_no_research)) == 0)
        {
            research_item* item = find_tech_by_component_name(name);
            if (item == nullptr)
            {
                item = &research_tree_add_component(tech_tree_root, name,
                                                    (definition->flags & definition_flag_hidden) != 0);
            }
            // An item created just above hangs directly under the root, so its definition gets the
            // tier of the root's children.
            definition->reward_tier = static_cast<std::uint32_t>(item->depth);
        }
        if (!category_is_listed(definition->category))
        {
            write_line(log, std::string("[WARNING] Component definition \"") + name.c_str() +
                                "\" has category " + std::to_string(definition->category) +
                                ", outside 0 to 15; it is in no category list");
        }
        // Reaches variant 0 only; the other seven stay locked until refresh_unlocks runs.
        apply_unlock(unlocked_components, *definition);
    }
    rebuild_category_lists();
    build_definition_index();
}

c_component_definition* c_component_definition_library::load_definition(
    vx_fair_mutex& file_lock, c_resource_manager_deferred* resources, const vx_string& folder,
    const vx_string& name, c_sound_bank& sound_bank, vx_log_output* log)
{
    const vx_string path = definition_file_path(folder, name);

    // Path kind 2: the folder is already a full relative path.
    vx_archive archive(e_archive_mode::xml, false);
    bool read = false;
    vx_xml_node* element = component_definition_open_file(file_lock, path, archive, read, log, 2);

    if (element != nullptr)
    {
        definition_texts_append(name, element, m_file_texts);
    }

    // The record is read once; the other variants start as copies of it before any build.
    std::array<c_component_definition*, 8> variants{};
    // Index 0 must come first, since the other seven are copied from it. The reference into
    // all_definitions is used only until the next emplace_back; the variants array holds pointers
    // to the objects themselves.
    for (std::uint8_t v = 0; v < 8; ++v)
    {
        vx_owned_ptr<c_component_definition>& made =
            v == 0 ? all_definitions.emplace_back(vx_make_owned<c_component_definition>())
                   : all_definitions.emplace_back(vx_make_owned<c_component_definition>(*variants[0]));
        variants[v] = made.get();
        // A new definition is already in its reset state.
        if (v == 0 && element != nullptr)
        {
            made->serialise(archive, element);
        }
    }
    for (std::uint8_t v = 0; v < 8; ++v)
    {
        c_component_definition& definition = *variants[v];
        definition.mirror_flags = v;
        // Named before the build, whose sound lines name the file.
        definition.file_name = name;
        // Only variant 0 gets the log, so a problem in the file is reported once and not eight
        // times.
        definition.build(file_lock, resources, sound_bank, v == 0 ? log : nullptr, surface_meshes);
        // Emptied first, so the list holds just the tags split here and the node type names added
        // below.
        definition.tag_list.destroy();
        split(definition.tags, ",", definition.tag_list);

        // One bit per node type adds a type's name once however many nodes have it: types 3, 3 and
        // 5 set bits 3 and 5 and add two names. The remainder keeps the shift below the width of
        // the word.
        std::uint32_t seen_types = 0;
        for (const c_definition_logic_node& node : definition.logic_nodes)
        {
            const std::uint32_t bit = 1u << (static_cast<std::uint32_t>(node.type) % 32u);
            if ((seen_types & bit) == 0)
            {
                seen_types |= bit;
                definition.tag_list.push_back(logic_node_type_name(node.type));
            }
        }
        if (v != 0)
        {
            definition.is_unlocked = 0;
        }
    }
    // Each variant gets the whole table, itself included, so the variant with mirror flags v is
    // reached from any of them as mirror_variants[v].
    for (c_component_definition* variant : variants)
    {
        variant->mirror_variants = variants;
    }
    return variants[0];
}

void c_component_definition_library::append_refused_file_texts(vx_fair_mutex& file_lock,
                                                               const vx_string& folder, const vx_string& name)
{
    // Parses the file without making a definition. The null log keeps problems in it silent, and a
    // file that gives no element adds no texts.
    vx_archive archive(e_archive_mode::xml, false);
    bool read = false;
    if (const vx_xml_node* element = component_definition_open_file(
            file_lock, definition_file_path(folder, name), archive, read, nullptr, 2))
    {
        definition_texts_append(name, element, m_file_texts);
    }
}

bool c_component_definition_library::take_file_texts(vx_ring_array<definition_text>& out)
{
    if (!m_file_texts_ready)
    {
        return false;
    }
    m_file_texts_ready = false;
    out = std::move(m_file_texts);
    // Emptied explicitly, so the next load does not depend on what the move left behind.
    m_file_texts.destroy();
    return true;
}

c_component_definition* c_component_definition_library::find_by_name(const vx_string& name) const
{
    const vx_string wanted = to_lower(name);
    for (c_component_definition* definition : definitions)
    {
        if (to_lower(definition->file_name) == wanted)
        {
            return definition;
        }
    }
    return nullptr;
}

c_component_definition* c_component_definition_library::find_variant(std::string_view file_name,
                                                                     std::uint8_t mirror_flags) const
{
    if (mirror_flags > 7)
    {
        return nullptr;
    }
    // The hash and comparison accept a string_view, so the lookup builds no temporary string.
    const auto found = m_variant_index.find(file_name);
    // The slot itself may be null when the name is known but no definition had these flags.
    return found != m_variant_index.end() ? found->second[mirror_flags] : nullptr;
}

void c_component_definition_library::build_definition_index()
{
    m_variant_index.clear();
    for (const vx_owned_ptr<c_component_definition>& definition : all_definitions)
    {
        // Flags above 7 would index past the eight slots, which can matter when the library is
        // filled by hand.
        if (!definition || definition->mirror_flags > 7)
        {
            continue;
        }
        // try_emplace leaves an existing entry as it is and starts a new one with eight null
        // slots, so a null slot means that no earlier definition took it.
        c_component_definition*& slot = m_variant_index.try_emplace(std::string(definition->file_name.view()))
                                            .first->second[definition->mirror_flags];
        if (slot == nullptr)
        {
            slot = definition.get();
        }
    }
}

void c_component_definition_library::apply_unlock(const vx_ring_array<vx_string>& unlocked_components,
                                                  c_component_definition& definition)
{
    for (const vx_string& unlocked : unlocked_components)
    {
        if (equal_ignoring_case(unlocked, definition.file_name))
        {
            definition.is_unlocked = 1;
            return;
        }
    }
    // Written on a miss too, so a name that leaves the list locks its definition again, whereas a
    // researched item stays researched.
    definition.is_unlocked = 0;
}

void c_component_definition_library::rebuild_category_lists()
{
    for (vx_ring_array<c_component_definition*>& list : category_lists)
    {
        list = {};
    }
    for (c_component_definition* definition : definitions)
    {
        // The range check comes before the cast below, which would turn -1 into a huge index.
        if ((definition->flags & definition_flag_hidden) != 0 || !category_is_listed(definition->category))
        {
            continue;
        }
        category_lists[static_cast<std::size_t>(definition->category)].push_back(definition);
    }
}

void c_component_definition_library::refresh_unlocks(const vx_ring_array<vx_string>& unlocked_components,
                                                     const vx_ring_array<std::uint32_t>& unlocked_research)
{
    for (vx_owned_ptr<c_component_definition>& definition : all_definitions)
    {
        apply_unlock(unlocked_components, *definition);
    }
    // The root has no parent to take a state from and refresh_item_state skips it, so it is set
    // here, before its children read it to choose between available and locked.
    tech_tree_root.state = e_research_state::researched;
    for (research_item* child : tech_tree_root.children)
    {
        refresh_item_state(*child, unlocked_components, unlocked_research);
    }
    rebuild_category_lists();
}

research_item* c_component_definition_library::find_tech_by_component_name(const vx_string& name)
{
    for (vx_owned_ptr<research_item>& item : tech_tree_items)
    {
        // Compares exact bytes, unlike find_by_name, and skips tech items that happen to have the
        // same name.
        if (item->kind == e_research_item_kind::component && item->name == name)
        {
            return item.get();
        }
    }
    return nullptr;
}

research_item& c_component_definition_library::research_tree_add_component(research_item& parent,
                                                                           const vx_string& name, bool hidden)
{
    research_item& item = research_item_create(parent, tech_tree_items, e_research_item_kind::component, 0,
                                               name, vx_string(), vx_string(), -1);
    item.is_hidden = hidden;
    return item;
}
