/*
 * Follows GPU resources through the manager's stores and checks the GL calls each step makes. A
 * new resource waits in pending, load_pending creates it in GL and moves it to live, mark_dirty
 * queues an update, and the last release takes it out of pending or moves it to destroy_later.
 * release_all then handles updates and deletions, so GL is reached from these frame calls or from
 * the manager's destructor, not from creating or releasing. The later tests cover the CPU side:
 * vertex and index blocks and the drawable quads built from them.
 */
#include "engine/platform/gpu/vx_drawable_geometry.h"
#include "engine/platform/gpu/vx_geometry_data.h"
#include "engine/platform/gpu/vx_resource_manager.h"

#include "gl_recorder.h"

#include <gtest/gtest.h>

#include <array>
#include <cfloat>
#include <memory>
#include <vector>

namespace
{

// Four pixels of four bytes; the tests look at calls and counts, never at the colours.
const std::uint8_t rgba_2x2[16] = {};

// A texture made from pixels: it reaches GL without any file.
vx_resource_texture* pixel_texture(vx_resource_manager& manager)
{
    vx_resource_texture* texture = manager.get_texture(1, vx_string(""), 1, 1, 0);
    // The pixels have to be set before load_pending, which creates the GL texture from them. Two
    // calls of this helper give two separate textures.
    texture->set_pixels(texture_format_rgba8, 2, 2, rgba_2x2);
    return texture;
}

// One frame in the order the tests rely on: new resources are created first, then dirty ones are
// updated and dropped ones deleted. A resource made and released between two frames has already
// left pending and is not seen by either step.
void frame(vx_resource_manager& manager, vx_fair_mutex& lock)
{
    manager.load_pending(lock);
    manager.release_all(lock);
}

class ResourceManager : public ::testing::Test
{
protected:
    // Must outlive the manager, whose destructor deletes live GL names; members are destroyed in
    // reverse order, so it stands first.
    gl_recorder gl_calls;
    vx_fair_mutex lock;
    vx_resource_manager manager;
};

// On the server the frame processing never runs: making, marking and dropping resources of every
// kind, and dropping the manager itself, must never reach GL.
TEST(ResourceManagerServer, RegisteringAndDroppingWithoutFrameProcessingCallsNoGl)
{
    // Declared outside the inner block so that it also records what the manager's destructor does.
    gl_recorder gl_calls;
    {
        vx_resource_manager manager;
        vx_resource_texture* noise =
            manager.get_texture(1, vx_string("graphics/noise/blue_noise.txtr"), 1, 2, 0);
        vx_resource_texture* pixels = pixel_texture(manager);
        manager.create_target(640, 480, render_target_format_rgba8, render_target_format_depth,
                              "vx_resource_target");
        manager.create_target_mipmapped(64, 64, "vx_resource_target");
        vx_resource_target_multiple* gbuffer = manager.create_target_multiple(640, 480, "vx_resource_target");
        gbuffer->add_attachment(render_target_format_rgba16f);
        vx_resource_program* program = manager.create_program(1, vx_string("graphics/shaders/ocean"));
        program->add_uniform("mat_view_proj");
        program->add_vertex_define("CLIP_PLANE", "1");
        vx_resource_buffer_index* indices = manager.create_index_buffer(6);
        manager.create_quad_vertex_buffer();
        vx_resource_geometry* geometry = manager.create_geometry();
        vx_geometry_data<28> data(4, 6);
        geometry->set_data(data);
        manager.mark_dirty(e_resource_store::geometries, geometry);
        manager.mark_dirty(e_resource_store::buffers, indices);
        manager.mark_dirty(e_resource_store::programs, program);

        manager.release(e_resource_store::textures, noise);
        manager.release(e_resource_store::textures, pixels);
        manager.release(e_resource_store::buffers, indices);
        manager.release(e_resource_store::programs, program);
    }
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(gl_calls.calls.empty()) << gl_calls.calls.front().name;
}

// A resource that GL has not seen needs no deletion there: the last release takes it straight out
// of pending and it never enters live.
TEST_F(ResourceManager, TextureReleasedBeforeItsFrameNeverReachesGl)
{
    vx_resource_texture* texture = pixel_texture(manager);
    manager.release(e_resource_store::textures, texture);
    EXPECT_TRUE(manager.store(e_resource_store::textures).pending.empty());
    frame(manager, lock);
    EXPECT_EQ(gl_calls.count("glGenTextures"), 0u);
    EXPECT_TRUE(manager.store(e_resource_store::textures).live.empty());
}

TEST_F(ResourceManager, ReleasedResourceInTheDirtySetIsNotUpdated)
{
    vx_resource_buffer_index* kept = manager.create_index_buffer(6);
    vx_resource_buffer_index* dropped = manager.create_index_buffer(6);
    frame(manager, lock);
    manager.mark_dirty(e_resource_store::buffers, dropped);
    manager.mark_dirty(e_resource_store::buffers, kept);
    // Marked a second time on purpose: the dirty list holds a resource once, so its size stays at
    // 2.
    manager.mark_dirty(e_resource_store::buffers, dropped);
    EXPECT_EQ(manager.store(e_resource_store::buffers).dirty.size(), 2u);
    // Read now because release_all destroys the dropped buffer, after which its pointer must not
    // be used.
    const gl_uint dropped_name = dropped->name();
    const gl_uint kept_name = kept->name();
    // The last release also takes the buffer out of the dirty set; left there, it would be updated
    // in the same call that deletes it.
    manager.release(e_resource_store::buffers, dropped);
    EXPECT_EQ(manager.store(e_resource_store::buffers).dirty.size(), 1u);

    gl_calls.calls.clear();
    manager.release_all(lock);
    const auto binds = gl_calls.only("glBindBuffer");
    // One upload binds twice, before and after the data call, so two binds mean that one buffer
    // was updated.
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].args[1], kept_name);
    EXPECT_EQ(gl_calls.count("glBufferSubData"), 1u);
    const auto deletes = gl_calls.only("glDeleteBuffers");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0].args[1], dropped_name);
    EXPECT_TRUE(manager.store(e_resource_store::buffers).dirty.empty());
}

// Buffers waiting for deletion all go in one frame, while textures are spread out at one per
// frame.
TEST_F(ResourceManager, BuffersGoAtTheNextFrameTexturesOnePerFrame)
{
    std::vector<vx_resource_texture*> textures;
    std::vector<vx_resource_buffer_index*> buffers;
    for (int i = 0; i < 5; ++i)
    {
        textures.push_back(pixel_texture(manager));
        buffers.push_back(manager.create_index_buffer(3));
    }
    frame(manager, lock);
    for (int i = 0; i < 5; ++i)
    {
        manager.release(e_resource_store::textures, textures[i]);
        manager.release(e_resource_store::buffers, buffers[i]);
    }
    const vx_resource_store& texture_store = manager.store(e_resource_store::textures);
    EXPECT_EQ(texture_store.destroy_later.size(), 5u);

    gl_calls.calls.clear();
    frame(manager, lock);
    EXPECT_EQ(gl_calls.count("glDeleteBuffers"), 5u);
    EXPECT_EQ(gl_calls.count("glDeleteTextures"), 1u);
    // The frame above left 4 of 5 textures, so this runs for left = 3, 2, 1, 0. The counter is
    // unsigned: after 0 it wraps to its largest value, left + 1 becomes 0 and the loop ends.
    for (std::uint32_t left = 3; left + 1 > 0; --left)
    {
        gl_calls.calls.clear();
        frame(manager, lock);
        EXPECT_EQ(gl_calls.count("glDeleteTextures"), 1u);
        EXPECT_EQ(texture_store.destroy_later.size(), left);
    }
    // With nothing left to delete, release_one answers false.
    EXPECT_FALSE(manager.release_one());
}

TEST_F(ResourceManager, BufferUpdateUsesSubDataUnlessTheCountChanged)
{
    struct case_t
    {
        std::uint32_t new_count;
        const char* upload;
        std::size_t size_arg;
        std::int64_t bytes;
    };
    // Indices take 2 bytes: 4 of them make 8 bytes and 9 make 18. The size is argument 2 of
    // glBufferSubData, after the offset, but argument 1 of glBufferData. GL cannot grow a buffer
    // through glBufferSubData, so a changed count needs new storage.
    for (const case_t& c : {case_t{4, "glBufferSubData", 2, 8}, case_t{9, "glBufferData", 1, 18}})
    {
        SCOPED_TRACE(c.new_count);
        vx_resource_buffer_index* buffer = manager.create_index_buffer(4);
        frame(manager, lock);
        EXPECT_EQ(buffer->uploaded_count(), 4u);
        // Changes the CPU copy only. uploaded_count() keeps the number GL holds, 4 here, until
        // release_all compares the two and picks the upload call.
        buffer->set_count(c.new_count);
        manager.mark_dirty(e_resource_store::buffers, buffer);
        gl_calls.calls.clear();
        manager.release_all(lock);
        const auto uploads = gl_calls.only(c.upload);
        ASSERT_EQ(uploads.size(), 1u);
        EXPECT_EQ(uploads[0].args[0], gl_const::element_array_buffer);
        EXPECT_EQ(uploads[0].args[c.size_arg], c.bytes);
        EXPECT_EQ(buffer->uploaded_count(), c.new_count);
        manager.release(e_resource_store::buffers, buffer);
    }
}

TEST_F(ResourceManager, BufferCreateUploadsItsCpuCopyOnItsTarget)
{
    manager.create_instance_buffer(3, 64);
    manager.create_vertex_buffer_pos_clr(10);
    manager.load_pending(lock);
    const auto uploads = gl_calls.only("glBufferData");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0].args,
              (std::vector<std::int64_t>{gl_const::uniform_buffer, 192, 1, gl_const::static_draw}));
    EXPECT_EQ(uploads[1].args,
              (std::vector<std::int64_t>{gl_const::array_buffer, 160, 1, gl_const::static_draw}));
    // Each buffer is finished before the next one starts. With no error pending, one glGetError
    // call is enough, and the closing bind follows it.
    EXPECT_EQ(gl_calls.names(),
              (std::vector<std::string>{"glGenBuffers", "glBindBuffer", "glBufferData", "glGetError",
                                        "glBindBuffer", "glGenBuffers", "glBindBuffer", "glBufferData",
                                        "glGetError", "glBindBuffer"}));
}

TEST_F(ResourceManager, GlErrorsAreDrainedAfterEachUpload)
{
    gl_calls.pending_errors = 3;
    manager.create_index_buffer(1);
    manager.load_pending(lock);
    // GL can hold several errors and hands out one per call. Three calls fetch them and a fourth
    // gets "no error", which ends the loop; unread errors would be blamed on a later call.
    EXPECT_EQ(gl_calls.count("glGetError"), 4u);
}

TEST_F(ResourceManager, TexturesAreSharedByTheirWholeKey)
{
    const vx_string path("graphics/effects/sun_0.txtr");
    vx_resource_texture* a = manager.get_texture(1, path, 1, 2, 0);
    vx_resource_texture* b = manager.get_texture(1, path, 1, 2, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->reference_count(), 2);
    // Each of these three requests differs from the first in one argument, and that is enough to
    // get another texture.
    EXPECT_NE(manager.get_texture(1, path, 1, 2, 1), a);
    EXPECT_NE(manager.get_texture(0, path, 1, 2, 0), a);
    EXPECT_NE(manager.get_texture(1, path, 0, 2, 0), a);
    EXPECT_NE(pixel_texture(manager), pixel_texture(manager));

    // Shared while live; never once it waits for deletion.
    frame(manager, lock);
    // The third reference to the same texture, now from the live list; the three releases below
    // bring the count to 0.
    EXPECT_EQ(manager.get_texture(1, path, 1, 2, 0), a);
    for (int i = 0; i < 3; ++i)
    {
        manager.release(e_resource_store::textures, a);
    }
    EXPECT_TRUE(manager.store(e_resource_store::textures).destroy_later.contains(a));
    // A texture already waiting for deletion is not revived, since its GL name is about to go; the
    // same key gives a new one.
    EXPECT_NE(manager.get_texture(1, path, 1, 2, 0), a);
}

// release lowers the count first and then looks for the resource in the store it was given. The
// caller must name the store that owns it: the removal happens only at the step that reaches 0, so
// a later release with the right store no longer moves it.
TEST_F(ResourceManager, ReleaseThroughAnotherStoreLeavesTheResourceWhereItIs)
{
    vx_resource_buffer_index* buffer = manager.create_index_buffer(1);
    manager.release(e_resource_store::textures, buffer);
    EXPECT_EQ(buffer->reference_count(), 0);
    EXPECT_TRUE(manager.store(e_resource_store::buffers).pending.contains(buffer));
    // Further releases only drive the count down.
    manager.release(e_resource_store::buffers, buffer);
    EXPECT_EQ(buffer->reference_count(), -1);
    EXPECT_TRUE(manager.store(e_resource_store::buffers).pending.contains(buffer));
}

// Buffers are requested first here but created last: the order of the stores decides, targets
// before textures before buffers. Within a store the oldest goes first, so "b" comes before "a"
// despite its name.
TEST_F(ResourceManager, LoadPendingCreatesStoresInOrderOldestFirst)
{
    manager.create_index_buffer(1);
    pixel_texture(manager);
    manager.create_target(4, 4, render_target_format_rgba8, 0, "b");
    manager.create_target(4, 4, render_target_format_rgba8, 0, "a");
    manager.load_pending(lock);
    std::vector<std::string> gens;
    for (const gl_call& call : gl_calls.calls)
    {
        if (call.name.rfind("glGen", 0) == 0)
        {
            gens.push_back(call.name);
        }
    }
    // Each target makes a framebuffer and then its colour texture, which gives the first four
    // entries. The fifth is the pixel texture, the sixth the index buffer.
    EXPECT_EQ(gens, (std::vector<std::string>{"glGenFramebuffers", "glGenTextures", "glGenFramebuffers",
                                              "glGenTextures", "glGenTextures", "glGenBuffers"}));
    EXPECT_EQ(static_cast<vx_resource_target*>(manager.store(e_resource_store::targets).live.head())->name(),
              vx_string("b"));
    EXPECT_TRUE(manager.store(e_resource_store::targets).pending.empty());
}

TEST_F(ResourceManager, TextureNameIsDeletedOnceWhetherReleasedOrDroppedWithTheManager)
{
    {
        vx_resource_manager local;
        pixel_texture(local);
        frame(local, lock);
        // Clearing as the last statement of the block leaves only the calls of the manager's
        // destructor to be counted.
        gl_calls.calls.clear();
    }
    // Dropping the manager deletes a live texture's GL name through its destructor.
    EXPECT_EQ(gl_calls.count("glDeleteTextures"), 1u);

    vx_resource_texture* texture = pixel_texture(manager);
    frame(manager, lock);
    manager.release(e_resource_store::textures, texture);
    gl_calls.calls.clear();
    frame(manager, lock);
    EXPECT_EQ(gl_calls.count("glDeleteTextures"), 1u);
}

TEST_F(ResourceManager, GeometryUploadsItsBytesOnceThenFreesThem)
{
    vx_resource_geometry* geometry = manager.create_geometry();
    frame(manager, lock);
    // The vertex and index buffer names are generated at creation, before there is any data; later
    // uploads reuse them.
    EXPECT_EQ(gl_calls.count("glGenBuffers"), 2u);

    const auto upload = [&](std::uint32_t vertices, std::uint32_t indices)
    {
        vx_geometry_data<24> data(vertices, indices);
        geometry->set_data(data);
        // set_data takes the blocks over instead of copying them, so the source is empty
        // afterwards and cannot be used for a second geometry.
        EXPECT_TRUE(data.vertex_bytes.empty());
        manager.mark_dirty(e_resource_store::geometries, geometry);
        gl_calls.calls.clear();
        manager.release_all(lock);
    };
    upload(4, 6);
    ASSERT_EQ(gl_calls.count("glBufferData"), 2u);
    // 4 vertices of 24 bytes make 96 bytes, and 6 indices of 2 bytes make 12.
    EXPECT_EQ(gl_calls.only("glBufferData")[0].args[1], 96);
    EXPECT_EQ(gl_calls.only("glBufferData")[1].args[1], 12);
    EXPECT_FALSE(geometry->has_vertex_bytes());
    EXPECT_FALSE(geometry->has_index_bytes());
    // The vertex count describes the CPU block and falls to 0 when that is freed; the uploaded
    // index count stays.
    EXPECT_EQ(geometry->vertex_count(), 0u);
    EXPECT_EQ(geometry->uploaded_index_count(), 6u);

    // Vertex and index blocks are judged separately: 4 vertices again fit the old storage, while
    // 12 indices instead of 6 need a new one.
    upload(4, 12);
    EXPECT_EQ(gl_calls.count("glBufferSubData"), 1u);
    EXPECT_EQ(gl_calls.only("glBufferSubData")[0].args[0], gl_const::array_buffer);
    EXPECT_EQ(gl_calls.count("glBufferData"), 1u);
    EXPECT_EQ(geometry->uploaded_index_count(), 12u);

    manager.release(e_resource_store::geometries, geometry);
    gl_calls.calls.clear();
    manager.release_all(lock);
    EXPECT_EQ(gl_calls.count("glDeleteBuffers"), 2u);
}

TEST(GeometryData, QuadIndicesBoundsAndEmptyBlocks)
{
    vx_geometry_data<28> quads(8, 12);
    quads.fill_quad_indices(2);
    const std::uint16_t* i = quads.indices();
    // Each quad is two triangles over four vertices, 1 0 3 and 3 2 1; the next quad adds 4 to each
    // index.
    EXPECT_EQ(std::vector<std::uint16_t>(i, i + 12),
              (std::vector<std::uint16_t>{1, 0, 3, 3, 2, 1, 5, 4, 7, 7, 6, 5}));
    // Only as many quads as the index block holds.
    vx_geometry_data<28> short_block(8, 6);
    short_block.fill_quad_indices(2);

    vx_geometry_data<28> empty(0, 0);
    EXPECT_EQ(empty.vertex_bytes.data(), nullptr);
    EXPECT_EQ(empty.index_bytes.data(), nullptr);
    vx_aabbd bounds;
    empty.compute_bounds(bounds);
    // With no vertices the box stays inside out, its minimum above its maximum, so that the first
    // point added would set both. Code that uses the bounds has to expect this for empty geometry.
    EXPECT_EQ(bounds.min.x, DBL_MAX);
    EXPECT_EQ(bounds.max.z, -DBL_MAX);

    vx_geometry_data<28> box(4, 0);
    // The arguments are the quad's number, then left, right, bottom and top; z is 0. So x runs
    // from -1 to 2 and y from 3 to 5.
    box.set_quad_position(0, -1.0f, 2.0f, 3.0f, 5.0f);
    box.compute_bounds(bounds);
    EXPECT_EQ(bounds.min, vx_vec3d(-1.0, 3.0, 0.0));
    EXPECT_EQ(bounds.max, vx_vec3d(2.0, 5.0, 0.0));
}

TEST(GeometryData, QuadWritersTouchOnlyTheirVertices)
{
    vx_geometry_data<24> data(12, 0);
    data.set_colour(0xAABBCCDDu);
    // Quad 2 owns vertices 2 * 4 = 8 to 11, the last four of the twelve.
    data.set_quad_position(2, 1.0f, 2.0f, 3.0f, 4.0f);
    data.set_quad_uv(2, 0.0f, 1.0f, 0.5f, 0.75f);
    // The cast holds only while the vertex type is as large as the block's 24 bytes: 12 for the
    // position, 8 for the uv and 4 for the colour.
    const auto* v = reinterpret_cast<const vx_vf_pos_uv_clr*>(data.vertex_bytes.data());
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_EQ(v[i].position, vx_vec3());
        EXPECT_EQ(v[i].colour, 0xAABBCCDDu);
    }
    // The corners go from lower left to upper left, upper right and lower right, the order the
    // quad index pattern is written for; the uv values follow the same corners.
    EXPECT_EQ(v[8].position, vx_vec3(1.0f, 3.0f, 0.0f));
    EXPECT_EQ(v[9].position, vx_vec3(1.0f, 4.0f, 0.0f));
    EXPECT_EQ(v[10].position, vx_vec3(2.0f, 4.0f, 0.0f));
    EXPECT_EQ(v[11].position, vx_vec3(2.0f, 3.0f, 0.0f));
    EXPECT_EQ(v[9].uv, vx_vec2(0.0f, 0.75f));
    EXPECT_EQ(v[11].uv, vx_vec2(1.0f, 0.5f));
    // A quad past the vertices writes nothing.
    data.set_quad_position(3, 9.0f, 9.0f, 9.0f, 9.0f);
}

TEST_F(ResourceManager, DrawableQuadsMakePendingBuffersWithTheQuadPattern)
{
    vx_drawable_geometry_quads<vx_vf_pos_uv_clr> row;
    // 3 quads need 3 * 4 = 12 vertices and 3 * 6 = 18 indices. The index pattern is written into
    // the CPU copy at once, so it can be read before any frame runs.
    row.create_buffers(manager, 3);
    EXPECT_EQ(row.vertex_buffer->count(), 12u);
    ASSERT_EQ(row.index_buffer->count(), 18u);
    const auto indices = row.index_buffer->indices();
    EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 12),
              (std::vector<std::uint16_t>{1, 0, 3, 3, 2, 1, 5, 4, 7, 7, 6, 5}));

    vx_drawable_geometry_quad<vx_vf_pos_clr_normal> quad;
    quad.create_buffers(manager);
    EXPECT_EQ(quad.vertex_buffer->bytes().size(), 4u * 28u);
    EXPECT_EQ(manager.store(e_resource_store::buffers).pending.size(), 4u);
    // Released before a frame has created them, the four buffers simply leave pending. The same
    // manager has to be passed again, as its store holds them.
    quad.release_buffers(manager);
    row.release_buffers(manager);
    EXPECT_TRUE(manager.store(e_resource_store::buffers).pending.empty());
}

} // namespace
