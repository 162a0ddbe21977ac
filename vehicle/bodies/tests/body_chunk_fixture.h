/*
 * Builds small component definitions face by face and places components made from them into a
 * body, so that tests can work out the mesher's output by counting faces. The constructor prepares
 * the two shared definitions, and a sign gets a new one each time because mirroring is part of the
 * definition. Every place method ends in the same hand-over, after which the body owns the
 * component and the test holds a plain pointer, or null if it was refused. Components refer to
 * definitions held here, so tests declare the fixture before the body.
 */
#pragma once
// Small hand-made bodies for the chunk mesher tests: one-voxel blocks with six whole faces (and,
// for the split test, many copies of the top face), a two-voxel component with its own mesh and
// a one-voxel sign.

#include "definitions/c_component_definition.h"
#include "definitions/geometry/c_definition_surface.h"
#include "vehicle/bodies/c_scene_vehicle_body.h"
#include "vehicle/components/c_scene_vehicle_component_base.h"
#include "vehicle/components/c_scene_vehicle_component_sign.h"
#include "vehicle/components/component_factory.h"
#include "vehicle/components/e_vehicle_component_type.h"
#include "vehicle/components/testing/component_definition_builder.h"
#include "vehicle/geometry/c_vehicle_render_chunk_list.h"

#include <memory>
#include <vector>

namespace body_chunk_fixture
{

// Every voxel of an n x n x n cube from the origin.
inline std::vector<vx_vec3i> cube(std::int32_t n)
{
    // Cells come in x, y, z order with z fastest; an `n` of 0 gives an empty list.
    std::vector<vx_vec3i> cells;
    for (std::int32_t x = 0; x < n; ++x)
        for (std::int32_t y = 0; y < n; ++y)
            for (std::int32_t z = 0; z < n; ++z)
                cells.emplace_back(x, y, z);
    return cells;
}

// A block whose own mesh is made in the test: `vertices` vertices in part 1, two triangles, and a
// triangle past the vertices when asked.
class own_mesh_component final : public c_scene_vehicle_component_base
{
public:
    [[nodiscard]] e_vehicle_component_type get_type() const override
    {
        return e_vehicle_component_type::block;
    }
    // The same count that `append_chunk_mesh` writes to part 1, so the announced size and the mesh
    // agree.
    [[nodiscard]] std::uint32_t get_definition_value(bool) const override { return vertices; }
    void append_chunk_mesh(c_vehicle_chunk_mesh_set& out, bool) const override
    {
        // Surface faces go to part 0, so whatever a test finds in part 1 came from this mesh.
        c_vehicle_chunk_mesh_part& part = out.parts[1];
        for (std::uint32_t v = 0; v < vertices; ++v)
            part.vertices.push_back({{0.1f * static_cast<float>(v % 7), 0.0f, 0.0f}, 0xFF0000FFu, {0, 1, 0}});
        // The two good triangles use vertices 0 to 5, so `vertices` has to be at least 6 for them
        // to be valid.
        for (const std::uint16_t index : {0, 1, 2, 3, 4, 5})
            part.indices.push_back(index);
        // With 6 vertices the last index is 11, past the final vertex 5. The cast to 16 bits keeps
        // it out of range only up to 65,530 vertices; above that it wraps to a small, valid index.
        if (bad_triangle)
            for (const std::uint32_t index : {0u, 1u, vertices + 5})
                part.indices.push_back(static_cast<std::uint16_t>(index));
    }

    std::uint32_t vertices = 0;
    bool bad_triangle = false;
};

class block_fixture
{
public:
    // `extra_top_faces` more copies of the +y face after the six.
    explicit block_fixture(std::uint32_t extra_top_faces = 0)
    {
        component_definition_builder builder(0);
        for (std::int32_t face = 0; face < 6; ++face)
            builder.surface({0, 0, 0}, face, 1);
        // Face 2 is +y. The copies lie on top of each other at the same voxel, which raises the
        // vertex count without adding voxels or chunks.
        for (std::uint32_t i = 0; i < extra_top_faces; ++i)
            builder.surface({0, 0, 0}, 2, 1);
        block = builder.take();
        finish(block, {{0, 0, 0}});

        component_definition_builder pair(0);
        // The first voxel leaves out face 0 (+x) and the second face 1 (-x), the two that would
        // meet inside the component. Five surfaces remain in each voxel.
        for (const std::int32_t face : {1, 2, 3, 4, 5})
            pair.surface({0, 0, 0}, face, 1);
        for (const std::int32_t face : {0, 2, 3, 4, 5})
            pair.surface({1, 0, 0}, face, 1);
        two_voxels = pair.take();
        finish(two_voxels, {{0, 0, 0}, {1, 0, 0}});
    }

    c_scene_vehicle_component_base* place(c_scene_vehicle_body& body, const vx_vec3i& at)
    {
        std::unique_ptr<c_scene_vehicle_component_base> component = create_component(block, {at, &body}, 0);
        return adopt(body, component);
    }

    own_mesh_component* place_own(c_scene_vehicle_body& body, const vx_vec3i& at, std::uint32_t vertices,
                                  bool bad_triangle)
    {
        auto own = std::make_unique<own_mesh_component>();
        own->vertices = vertices;
        own->bad_triangle = bad_triangle;
        own->voxel_position = at;
        // Set by hand here, where the other place methods go through `create_component`. The
        // colours are sized last, once the definition that lists the surfaces is in place.
        own->body = &body;
        own->set_definition(&two_voxels);
        own->resize_surface_colours();
        // Kept with its own type before the move below empties `own`.
        own_mesh_component* raw = own.get();
        std::unique_ptr<c_scene_vehicle_component_base> component = std::move(own);
        return adopt(body, component) != nullptr ? raw : nullptr;
    }

    c_scene_vehicle_component_sign* place_sign(c_scene_vehicle_body& body, const vx_vec3i& at, bool mirrored)
    {
        component_definition_builder builder(static_cast<std::int32_t>(e_vehicle_component_type::sign));
        for (std::int32_t face = 0; face < 6; ++face)
            builder.surface({0, 0, 0}, face, 1);
        // Held through unique_ptr so that a definition keeps its address when the vector grows
        // with later signs.
        sign_definitions.push_back(std::make_unique<c_component_definition>(builder.take()));
        c_component_definition& definition = *sign_definitions.back();
        definition.mirror_flags = mirrored ? 2 : 0;
        definition.mirror_parity = mirrored ? 1 : 0;
        finish(definition, {{0, 0, 0}});
        std::unique_ptr<c_scene_vehicle_component_base> component =
            create_component(definition, {at, &body}, 0);
        // A cast of null stays null, so a refused placement and a component of another type look
        // the same to the caller.
        return dynamic_cast<c_scene_vehicle_component_sign*>(adopt(body, component));
    }

    // The surfaces before the sign face (face 2, or 3 mirrored).
    static std::uint32_t sign_face_index(bool mirrored) { return mirrored ? 3 : 2; }
    // One face stands for all: each is made by the same builder call with the same shape.
    [[nodiscard]] std::uint32_t face_vertices() const
    {
        return block.surfaces.at(0)->meshes[0].vertices.size();
    }
    [[nodiscard]] std::uint32_t face_indices() const
    {
        return block.surfaces.at(0)->meshes[0].indices.size();
    }

    c_component_definition block;
    c_component_definition two_voxels;
    std::vector<std::unique_ptr<c_component_definition>> sign_definitions;

private:
    static void finish(c_component_definition& definition, std::initializer_list<vx_vec3i> voxels)
    {
        for (const vx_vec3i& at : voxels)
        {
            c_definition_voxel voxel;
            voxel.position = at;
            voxel.flags = 1;
            definition.voxels.push_back(voxel);
        }
        // The first and last voxels become the bounds, so the list must not be empty and has to
        // begin with the lowest corner and end with the highest.
        definition.voxel_min = *voxels.begin();
        definition.voxel_max = *(voxels.end() - 1);
        for (vx_owned_ptr<c_definition_surface>& surface : definition.surfaces)
            surface->build_meshes(false);
    }

    static c_scene_vehicle_component_base* adopt(c_scene_vehicle_body& body,
                                                 std::unique_ptr<c_scene_vehicle_component_base>& component)
    {
        // Read first, because `add_component` takes the pointer by reference and may empty it.
        c_scene_vehicle_component_base* raw = component.get();
        return body.add_component(component) ? raw : nullptr;
    }
};

} // namespace body_chunk_fixture
