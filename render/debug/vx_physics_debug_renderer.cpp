/*
 * Turns Bullet's debug-draw callbacks into coloured platform lines and adds a pass that walks the
 * scene's collision objects itself. draw_scene first makes sure this object is the world's drawer,
 * because debugDrawObject comes back through drawLine; boxes and ropes end in the same callbacks.
 * The callbacks convert their vectors and colour and hand them to line, which either appends to
 * the recording or draws at once. Bullet's data may change while a step runs, so attach and
 * draw_scene pass through world_readable before they touch the world. The scene must outlive an
 * attached renderer, since the destructor asks it for the world.
 */
#include "render/debug/vx_physics_debug_renderer.h"

#include "engine/core/rate_limited_log.h"
#include "engine/core/vx_log_output.h"
#include "engine/physics/vx_physics_scene.h"
#include "engine/physics/vx_physics_world.h"
#include "engine/platform/gpu/vx_camera.h"
#include "engine/platform/root/vx_platform_api.h"

#include <cmath>

namespace
{

rate_limited_log& renderer_log()
{
    rate_limited_log& log = console_rate_limited_log();
    return log;
}

vx_vec3d to_vec3d(const btVector3& v)
{
    return {v.x(), v.y(), v.z()};
}

// The colour of an object's activation state.
btVector3 activation_colour(int state)
{
    switch (state)
    {
    case ACTIVE_TAG:
        return {1, 1, 1};
    case ISLAND_SLEEPING:
        return {0, 1, 0};
    case WANTS_DEACTIVATION:
        return {0, 1, 1};
    case DISABLE_DEACTIVATION:
        return {1, 0, 0};
    case DISABLE_SIMULATION:
        return {1, 1, 0};
    default:
        return {1, 0, 0};
    }
}

// The object's shape box at its world transform, widened by the contact breaking threshold; for a
// moving rigid body under continuous collision joined with the box at its interpolation transform.
void object_box(const btCollisionWorld& world, const btCollisionObject& object, btVector3& min,
                btVector3& max)
{
    const btVector3 widen(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    min -= widen;
    max += widen;
    if (world.getDispatchInfo().m_useContinuous &&
        object.getInternalType() == btCollisionObject::CO_RIGID_BODY && !object.isStaticOrKinematicObject())
    {
        btVector3 min2;
        btVector3 max2;
        // The second box is widened too before joining. With a threshold of 0.02, a box spanning 0
        // to 1 now and 3 to 4 at the interpolation transform gives -0.02 to 4.02 on that axis.
        object.getCollisionShape()->getAabb(object.getInterpolationWorldTransform(), min2, max2);
        min.setMin(min2 - widen);
        max.setMax(max2 + widen);
    }
}

} // namespace

vx_physics_debug_renderer::vx_physics_debug_renderer(vx_platform_api* platform, const vx_camera* camera,
                                                     vx_physics_scene* scene, float range)
    : m_platform(platform), m_camera(camera), m_scene(scene), m_range(range)
{
}

vx_physics_debug_renderer::~vx_physics_debug_renderer()
{
    // A drawer that was set after this one is left in place. The has_world test stands before
    // world() because the world may be gone by now.
    if (m_attached && m_scene->simulation().has_world() &&
        m_scene->simulation().world().getDebugDrawer() == this)
    {
        m_scene->simulation().world().setDebugDrawer(nullptr);
    }
}

bool vx_physics_debug_renderer::world_readable() const
{
    if (!m_scene->simulation().has_world())
    {
        return false;
    }
    // A step that is posted but no longer running counts as at rest if the caller opted in through
    // allow_finished_step; without that, a pending step refuses the read even when its run is
    // over.
    const bool at_rest = m_finished_step_readable && !m_scene->step_running();
    if (m_scene->step_pending() && !at_rest)
    {
        renderer_log().write("physics debug", "physics debug view: a physics step is running; nothing drawn");
        return false;
    }
    return true;
}

bool vx_physics_debug_renderer::attach()
{
    if (!world_readable())
    {
        return false;
    }
    m_scene->simulation().world().setDebugDrawer(this);
    m_attached = true;
    return true;
}

std::uint8_t vx_physics_debug_renderer::colour_channel(double value)
{
    // Truncates rather than rounds: 0.5 gives 127.5 and so 127. The negated test below also
    // catches not-a-number, and both ends are clamped before the cast, since converting an
    // out-of-range double to a byte is undefined.
    const double scaled = std::trunc(value * 255.0);
    if (!(scaled > 0.0))
    {
        return 0;
    }
    return scaled >= 255.0 ? 255 : static_cast<std::uint8_t>(scaled);
}

vx_color vx_physics_debug_renderer::line_colour(const btVector3& colour, double alpha)
{
    return {colour_channel(colour.x()), colour_channel(colour.y()), colour_channel(colour.z()),
            colour_channel(alpha)};
}

void vx_physics_debug_renderer::line(const vx_vec3d& from, const vx_vec3d& to, const vx_color& colour)
{
    // Recording is tested first and returns, so the platform pointer is not used while lines are
    // being recorded.
    if (m_recording != nullptr)
    {
        m_recording->push_back({from, to, colour});
        return;
    }
    m_platform->draw_line(*m_camera, from, to, colour);
}

void vx_physics_debug_renderer::drawLine(const btVector3& from, const btVector3& to, const btVector3& colour)
{
    line(to_vec3d(from), to_vec3d(to), line_colour(colour));
}

void vx_physics_debug_renderer::drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c,
                                             const btVector3& colour, btScalar alpha)
{
    const vx_color rgba = line_colour(colour, alpha);
    line(to_vec3d(a), to_vec3d(b), rgba);
    line(to_vec3d(b), to_vec3d(c), rgba);
    line(to_vec3d(c), to_vec3d(a), rgba);
}

void vx_physics_debug_renderer::drawContactPoint(const btVector3& point, const btVector3& normal, btScalar,
                                                 int, const btVector3& colour)
{
    line(to_vec3d(point), to_vec3d(point + normal), line_colour(colour));
}

void vx_physics_debug_renderer::draw_scene(std::int32_t kind)
{
    // The world draws shapes through its own debug drawer: this one, attached for the pass.
    if (!(m_attached ? world_readable() : attach()))
    {
        return;
    }
    const vx_vec3d origin(0.0, 0.0, 0.0);
    line(origin, {1.0, 0.0, 0.0}, {255, 0, 0, 255});
    line(origin, {0.0, 1.0, 0.0}, {0, 255, 0, 255});
    line(origin, {0.0, 0.0, 1.0}, {0, 0, 255, 255});
    draw_objects(kind);
    draw_ropes();
}

void vx_physics_debug_renderer::draw_objects(std::int32_t kind)
{
    vx_physics_world& world = m_scene->simulation().world();
    const vx_vec3d eye = m_camera->transform.translation();
    const btVector3 centre(eye.x, eye.y, eye.z);
    const double range = static_cast<double>(m_range);
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        const btCollisionObject& object = *objects[i];
        const int flags = object.getCollisionFlags();
        // Kinematic objects without the static flag count as kind 0, together with the dynamic
        // ones.
        const std::int32_t object_kind = (flags & btCollisionObject::CF_STATIC_OBJECT) != 0 ? 1 : 0;
        if ((flags & btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT) != 0 || object_kind != kind)
        {
            continue;
        }
        // The limit is exclusive: at range 10, an object exactly 10 away compares 100 < 100 and is
        // skipped. Writing the test negated also skips an object whose origin is not a number.
        if (!((object.getWorldTransform().getOrigin() - centre).length2() < range * range))
        {
            continue;
        }
        // Wireframe and box are separate bits, and pass_debug_mode has no box bit, so the boxes
        // need a mode that adds DBG_DrawAabb.
        if ((m_debug_mode & DBG_DrawWireframe) != 0)
        {
            world.debugDrawObject(object.getWorldTransform(), object.getCollisionShape(),
                                  activation_colour(object.getActivationState()));
        }
        if ((m_debug_mode & DBG_DrawAabb) != 0)
        {
            btVector3 min;
            btVector3 max;
            object_box(world, object, min, max);
            drawAabb(min, max, btVector3(1, 0, 0));
        }
    }
}

void vx_physics_debug_renderer::draw_ropes()
{
    vx_physics_world& world = m_scene->simulation().world();
    // Ropes are filtered by neither kind nor range, so drawing kind 0 and then kind 1 emits them
    // twice.
    btSoftBodyArray& ropes = world.getSoftBodyArray();
    for (int i = 0; i < ropes.size(); ++i)
    {
        btSoftBodyHelpers::DrawFrame(ropes[i], this);
        btSoftBodyHelpers::Draw(ropes[i], this, world.getDrawFlags());
    }
}
