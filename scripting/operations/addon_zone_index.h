#pragma once
// addon_zone_index: lookups from a tag and from a name to the positions of the world's add-on zones
// that carry it, kept beside the world's zone list so a query visits only those zones. It rebuilds
// from the list when the list is another one, its size changed or a zone's tags or name were
// edited (addon_zone_edit_count). It also keeps the inverse of each zone's last world transform
// (isInZone asks it many times a tick of zones that did not move); nothing else.

#include "engine/core/math/vx_mat_types.h"
#include "engine/core/vx_owned_ptr.h"
#include "engine/core/vx_ring_array.h"
#include "world/scene/addon_zone_record.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class addon_zone_index
{
public:
    using zone_list = vx_ring_array<vx_owned_ptr<addon_zone_record>>;

    // Rebuilds from the list when it changed since the last call.
    void refresh(const zone_list& zones);
    // The list positions, ascending, of the zones whose tag list holds the tag; null for none.
    [[nodiscard]] const std::vector<std::uint32_t>* zones_with_tag(std::string_view tag) const;
    // The list positions, ascending, of the zones of that name; null for none.
    [[nodiscard]] const std::vector<std::uint32_t>* zones_named(std::string_view name) const;
    // The point in the frame of the zone at the position whose world transform is `world`: the
    // same as vx_mat4d_inverse_transform_point, with the inverse kept while the transform stays.
    [[nodiscard]] vx_vec3d local_point(std::uint32_t position, const vx_mat4d& world, const vx_vec3d& point);
    // Moves at every rebuild: a caller that runs script code while it walks a result checks it.
    [[nodiscard]] std::uint64_t generation() const { return m_generation; }

private:
    struct text_hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    using position_map =
        std::unordered_map<std::string, std::vector<std::uint32_t>, text_hash, std::equal_to<>>;

    struct kept_inverse
    {
        vx_mat4d of;
        vx_mat4d inverse;
        bool set = false;
    };

    static const std::vector<std::uint32_t>* find(const position_map& map, std::string_view key);
    void rebuild(const zone_list& zones);

    position_map m_tags;
    position_map m_names;
    std::vector<kept_inverse> m_inverses;
    const zone_list* m_list = nullptr;
    std::uint32_t m_size = 0;
    std::uint64_t m_edits = 0;
    std::uint64_t m_generation = 0;
    bool m_built = false;
};
