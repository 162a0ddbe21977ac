/*
 * Passes a rope's node and link state through an archive, with one set of calls serving both
 * reading and writing. The values go through local copies, so the live rope is never written to
 * directly here. Only a read that gets past the checks hands the copies to the scene.
 */
#include "net/physics/physics_payloads.h"

#include <algorithm>
#include <cstdio>

namespace
{

// "node_<index>_<field>" or "link_<index>_<field>".
struct indexed_key
{
    char text[40];

    // The text lives inside the temporary, so `.text` is valid only until the end of the call it
    // is passed to. The longest key used here, "link_4294967295_rl", takes 19 bytes with its
    // terminator.
    indexed_key(const char* prefix, std::uint32_t index, const char* field)
    {
        std::snprintf(text, sizeof text, "%s_%u_%s", prefix, index, field);
    }
};

template <typename T>
vx_array<T> copy_of(const vx_array<T>& source)
{
    vx_array<T> copy(source.size());
    std::copy(source.begin(), source.end(), copy.begin());
    return copy;
}

} // namespace

void serialise_rope_state(vx_physics_scene& scene, vx_archive& archive, vx_xml_node* parent, const char* name,
                          vx_physics_rope& rope)
{
    vx_xml_node* node = archive.child_node(parent, name);
    // Binary archives go on with a null node, as their values are found by order alone.
    if (archive.is_xml() && node == nullptr)
    {
        return;
    }
    vx_array<vx_physics_rope_node> nodes = copy_of(rope.nodes);
    vx_array<vx_physics_rope_link> links = copy_of(rope.links);
    if (!archive.is_writing())
    {
        for (vx_physics_rope_link& link : links)
        {
            link.gradient = {};
        }
    }

    vx_binary_stream* stream = archive.get_stream();
    const std::uint32_t start = stream != nullptr ? stream->position() : 0;
    for (std::uint32_t i = 0; i < nodes.size(); ++i)
    {
        vx_physics_rope_node& state = nodes.at(i);
        archive.serialise_vec3d(node, indexed_key("node", i, "x").text, state.position, {});
        archive.serialise_vec3d(node, indexed_key("node", i, "q").text, state.previous_position, {});
        archive.serialise_vec3(node, indexed_key("node", i, "n").text, state.normal, {});
        archive.serialise_vec3(node, indexed_key("node", i, "v").text, state.velocity, {});
    }
    for (std::uint32_t i = 0; i < links.size(); ++i)
    {
        vx_physics_rope_link& state = links.at(i);
        archive.serialise_float(node, indexed_key("link", i, "rl").text, state.rest_length, 0.0f);
        archive.serialise_float(node, indexed_key("link", i, "c0").text, state.c0, 0.0f);
        archive.serialise_float(node, indexed_key("link", i, "c1").text, state.c1, 0.0f);
        archive.serialise_float(node, indexed_key("link", i, "c2").text, state.c2, 0.0f);
        archive.serialise_vec3(node, indexed_key("link", i, "c3").text, state.gradient, {});
    }
    if (archive.is_writing())
    {
        return;
    }
    if (stream != nullptr)
    {
        // For example, 3 nodes and 2 links need 3 * 72 + 2 * 28 = 272 bytes. The counts are
        // widened to 64 bits first so that the products cannot wrap. Any other length drops the
        // whole state, including the values already read into the copies.
        const std::uint64_t expected = std::uint64_t{nodes.size()} * rope_state_node_size +
                                       std::uint64_t{links.size()} * rope_state_link_size;
        if (stream->position() - start != expected)
        {
            return;
        }
    }
    // Both arrays are moved from here, so neither may be used after this call.
    scene.set_rope_node_link_data(&rope, std::move(nodes), std::move(links));
}
