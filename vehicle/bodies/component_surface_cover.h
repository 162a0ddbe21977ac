#pragma once
// The covered-surface test: whether one surface of a component is hidden by a facing surface of
// the component in the neighbouring voxel, so the body's mesh may leave it out.

#include "engine/core/math/vx_vec_types.h"
#include "engine/core/vx_ring_array.h"

#include <cstdint>

class c_definition_surface;
class c_scene_vehicle_component_base;

// The outline of a surface for the partial-face test: its vertices in the component's frame,
// metres.
class surface_outline_source
{
public:
    [[nodiscard]] virtual const vx_ring_array<vx_vec3>*
    outline(const c_definition_surface& surface) const = 0;

protected:
    ~surface_outline_source() = default;
};

// True when surface `surface` of `a` is covered by the facing surface of `b` (the component at
// the voxel next to it). Partial faces meet only through the outline test: their corners from
// `outlines` when given, otherwise those of the surfaces' plain meshes (built with the
// definition); a surface without an outline is not covered.
[[nodiscard]] bool component_surface_is_covered(const c_definition_surface& surface,
                                                const c_scene_vehicle_component_base& a,
                                                const c_scene_vehicle_component_base& b,
                                                const surface_outline_source* outlines = nullptr);
