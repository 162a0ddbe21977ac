/*
 * Moves a body's fire maps between memory and an archive, with one routine per level handling XML
 * and binary in both directions. Control runs downwards from the body to its outer map and the
 * per-compartment list, then to cells and their nodes, each level calling the next on the same
 * archive. Binary has no names, so the order of the calls is the layout, and writer and reader
 * must make them alike. A count from the input is checked against the bytes, elements or limit at
 * hand before it can drive allocation.
 */
#include "vehicle/file/compartment_fire.h"

#include "engine/serialise/xml_library.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace
{

constexpr std::string_view fire_cell_prefix = "active_fire";

// "active_fire<decimal>" with a plain decimal below `count`.
bool fire_cell_index(const vx_xml_node* node, std::uint32_t count, std::uint32_t& index)
{
    // The name is taken with its stored length, since rapidxml names need not end in a null
    // character.
    const std::string_view name(node->name(), node->name_size());
    if (name.size() <= fire_cell_prefix.size() || name.substr(0, fire_cell_prefix.size()) != fire_cell_prefix)
    {
        return false;
    }
    const std::string_view digits = name.substr(fire_cell_prefix.size());
    // Each index has one spelling: "active_fire0" passes, "active_fire02" does not, so 2 cannot
    // also arrive under a padded name.
    if (digits.size() > 1 && digits.front() == '0')
    {
        return false;
    }
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
    // Digits too large for 32 bits set the error, and trailing characters leave `end` short of the
    // name's end. With a count of 3, "active_fire2" passes while "active_fire3" and
    // "active_fire2x" fail.
    return error == std::errc() && end == digits.data() + digits.size() && index < count;
}

// Binary: reads a list of owned records while bytes are left; a record cut short is dropped.
template <typename T>
void read_owned_entries(vx_archive& archive, std::uint32_t count, vx_ring_array<vx_owned_ptr<T>>& list)
{
    vx_binary_stream& stream = *archive.get_stream();
    // The count is only an upper bound. A node takes 9 bytes, so a count of 1000 with 20 bytes
    // left yields two nodes; the third runs out and is dropped, which ends the loop.
    for (std::uint32_t i = 0; i < count && stream.bytes_left() > 0 && !stream.overrun(); ++i)
    {
        vx_owned_ptr<T> entry = vx_make_owned<T>();
        entry->serialise(archive, nullptr);
        if (!stream.overrun())
        {
            list.emplace_back(std::move(entry));
        }
    }
}

} // namespace

void compartment_fire_node::serialise(vx_archive& archive, vx_xml_node* element)
{
    archive.serialise_s32(element, "type", type, 0);
    archive.serialise_u32(element, "timer", timer, 0);
    archive.serialise_bool(element, "active", active, false);
}

void serialise_fire_nodes(vx_archive& archive, vx_xml_node* parent,
                          vx_ring_array<vx_owned_ptr<compartment_fire_node>>& list)
{
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        if (archive.is_writing())
        {
            const std::uint32_t count = stream.serialise_count(list.size());
            for (std::uint32_t i = 0; i < count; ++i)
            {
                list.at(i)->serialise(archive, nullptr);
            }
            return;
        }
        list.destroy();
        read_owned_entries(archive, stream.serialise_count(0), list);
        return;
    }
    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        // Appended even for an empty list, so a cell without nodes still has content in its
        // element.
        vx_xml_node* list_element = document.append_element(parent, "nodes");
        for (vx_owned_ptr<compartment_fire_node>& node : list)
        {
            node->serialise(archive, document.append_element(list_element, "f"));
        }
        return;
    }
    vx_xml_node* list_element = vx_xml_document::first_child(parent, "nodes");
    for (vx_xml_node* entry = vx_xml_document::first_child(list_element, "f");
         entry != nullptr && list.size() < compartment_fire_list_limit;
         entry = vx_xml_document::next_sibling(entry, "f"))
    {
        list.emplace_back(vx_make_owned<compartment_fire_node>())->serialise(archive, entry);
    }
}

void active_fire::serialise(vx_archive& archive, vx_xml_node* element)
{
    // Nodes come before the position in the binary layout; swapping these two calls would make
    // existing data unreadable.
    serialise_fire_nodes(archive, element, nodes);
    archive.serialise_vec3i(element, "pos", pos, vx_vec3i());
}

void compartment_fire::serialise(vx_archive& archive, vx_xml_node* element)
{
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        std::uint32_t count = cells.size();
        stream.serialise_value(count);
        if (archive.is_writing())
        {
            for (vx_owned_ptr<active_fire>& cell : cells)
            {
                cell->serialise(archive, nullptr);
            }
            return;
        }
        // A count that was itself cut short is not used.
        if (!stream.overrun())
        {
            read_owned_entries(archive, count, cells);
        }
        return;
    }
    std::uint32_t count = cells.size();
    // When reading, a missing "count" gives 0, and then no child passes the index test below,
    // whatever cells are present.
    archive.serialise_u32(element, "count", count, 0);
    if (archive.is_writing())
    {
        for (std::uint32_t i = 0; i < count; ++i)
        {
            const std::string name = std::string(fire_cell_prefix) + std::to_string(i);
            archive.serialise_child(element, name.c_str(), *cells.at(i));
        }
        return;
    }
    // One pass over the children: the cells that are there, in index order.
    std::vector<std::pair<std::uint32_t, vx_xml_node*>> found;
    for (vx_xml_node* child = element->first_node(); child != nullptr; child = child->next_sibling())
    {
        std::uint32_t index = 0;
        if (child->type() == rapidxml::node_element && fire_cell_index(child, count, index))
        {
            found.emplace_back(index, child);
        }
    }
    // Stability matters: equal indices stay in document order, so `unique` keeps the first one in
    // the file. Children 2, 0, 2 sort to 0, 2, 2 and leave 0 and the earlier 2.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto& a, const auto& b) { return a.first == b.first; }),
                found.end());
    for (const auto& [index, child] : found)
    {
        if (cells.size() >= compartment_fire_list_limit)
        {
            break;
        }
        // Cells are appended without gaps: indices 0 and 2 land at positions 0 and 1 of an empty
        // map, and a later write names them "active_fire0" and "active_fire1".
        cells.emplace_back(vx_make_owned<active_fire>())->serialise(archive, child);
    }
}

void serialise_child_compartment_fire(vx_archive& archive, vx_xml_node* parent, const char* name,
                                      compartment_fire& map)
{
    archive.serialise_child(parent, name, map);
}

void serialise_compartment_fires(vx_archive& archive, vx_xml_node* parent, vx_array<compartment_fire>& maps)
{
    if (archive.is_binary())
    {
        vx_binary_stream& stream = *archive.get_stream();
        if (archive.is_writing())
        {
            const std::uint32_t count = stream.serialise_count(maps.size());
            for (std::uint32_t i = 0; i < count; ++i)
            {
                maps.at(i).serialise(archive, nullptr);
            }
            return;
        }
        maps.destroy();
        const std::uint32_t count = stream.serialise_count(0);
        // Each map takes at least its four-byte cell count.
        if (count > stream.bytes_left() / 4)
        {
            // With 10 bytes left, 10 / 4 allows 2 maps, so a count of 3 stops here, before
            // `set_count` sizes the array. Dividing the bytes also avoids the overflow that
            // multiplying the count could cause.
            stream.mark_overrun();
            return;
        }
        // Maps are read in place, so if the stream runs out midway the array keeps its full count
        // and the maps not reached stay empty.
        maps.set_count(count);
        for (std::uint32_t i = 0; i < count && !stream.overrun(); ++i)
        {
            maps.at(i).serialise(archive, nullptr);
        }
        return;
    }
    vx_xml_document& document = *archive.get_document();
    if (archive.is_writing())
    {
        vx_xml_node* list_element = document.append_element(parent, "compartment_fires");
        std::uint32_t size = maps.size();
        archive.serialise_u32(list_element, "size", size, 0);
        for (compartment_fire& map : maps)
        {
            // The outer "f" is appended for an empty map too, because the reader matches maps by
            // position. If only the second of three maps has cells, three outer elements are
            // written and just the second holds an inner "f".
            serialise_child_compartment_fire(archive, document.append_element(list_element, "f"), "f", map);
        }
        return;
    }
    vx_xml_node* list_element = vx_xml_document::first_child(parent, "compartment_fires");
    if (list_element == nullptr)
    {
        return;
    }
    std::uint32_t size = 0;
    archive.serialise_u32(list_element, "size", size, 0);
    // Checked before `set_count`, since "size" alone, with no elements behind it, would otherwise
    // decide the allocation.
    if (size > compartment_fire_list_limit)
    {
        maps.destroy();
        return;
    }
    maps.set_count(size);
    std::uint32_t n = 0;
    // `n < size` keeps `maps.at(n)` in range; with fewer "f" elements than "size", the remaining
    // maps are not read into.
    for (vx_xml_node* entry = vx_xml_document::first_child(list_element, "f"); entry != nullptr && n < size;
         entry = vx_xml_document::next_sibling(entry, "f"), ++n)
    {
        serialise_child_compartment_fire(archive, entry, "f", maps.at(n));
    }
}

void serialise_body_fire_maps(c_scene_vehicle_body& body, const vx_serialise_context& context,
                              vx_archive& archive, vx_xml_node* node)
{
    // Nothing in the binary data tells whether fire maps follow, so a reader needs the same flag
    // setting as the writer or it loses its place in the stream.
    if (!context.test_flag(serialise_flag_runtime_state))
    {
        return;
    }
    compartment_fire outer;
    serialise_child_compartment_fire(archive, node, "outer_compartment_fires", outer);
    vx_array<compartment_fire> maps;
    if (archive.is_writing())
    {
        // Writing takes the list length from the body: three compartments give three empty maps,
        // 12 bytes after the list count in binary. Reading leaves the length to the input, which
        // need not match the body's compartments.
        maps.set_count(body.compartments.compartments.size());
    }
    serialise_compartment_fires(archive, node, maps);
    // Runs after any read with the flag set, even one that ran out of bytes; without the flag the
    // early return leaves the burning list as it was.
    if (!archive.is_writing())
    {
        body.fires.burning_voxels.destroy();
    }
}
