#pragma once
// vx_physics_debug_renderer: Bullet's debug-draw interface over the platform's immediate lines, for
// a developer view of a physics scene's collision shapes, and a pass of its own that draws the
// objects of one kind (static or not) near the camera coloured by their activation state.
//
// The render passes build one on the stack, attach it to the scene's world, draw and let it go: the
// destructor detaches it, so the world never keeps a drawer that went out of scope. It reads the
// Bullet world directly, so nothing here runs while a step is posted: attach and draw_scene then
// do nothing and say so (rate-limited).

#include "engine/core/math/vx_vec_types.h"
#include "render/debug/physics_debug_line.h"

#include <LinearMath/btIDebugDraw.h>

#include <cstdint>
#include <vector>

class vx_camera;
class vx_physics_scene;
class vx_platform_api;

class vx_physics_debug_renderer final : public btIDebugDraw
{
public:
    // Debug mode of the render passes: wireframe, contact points and constraints.
    static constexpr int pass_debug_mode = DBG_DrawWireframe | DBG_DrawContactPoints | DBG_DrawConstraints;

    // Debug mode 0; not attached.
    vx_physics_debug_renderer(vx_platform_api* platform, const vx_camera* camera, vx_physics_scene* scene,
                              float range);
    // Detaches itself when it is still the world's debug drawer: the world then has none.
    ~vx_physics_debug_renderer() override;
    vx_physics_debug_renderer(const vx_physics_debug_renderer&) = delete;
    vx_physics_debug_renderer& operator=(const vx_physics_debug_renderer&) = delete;

    // Makes this the world's debug drawer; false (logged) while a step is posted or before the world.
    bool attach();
    [[nodiscard]] bool attached() const { return m_attached; }
    // A caller that holds the ticks (nothing posts a step) and waited for the posted step's run
    // may read the world at rest before the tick ends that step.
    void allow_finished_step(bool allowed) { m_finished_step_readable = allowed; }
    // Non-null: lines are appended here instead of drawn (the platform may then be null).
    void record_into(std::vector<physics_debug_line>* lines) { m_recording = lines; }

    using btIDebugDraw::drawLine;
    using btIDebugDraw::drawTriangle;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& colour) override;
    // The lines a-b, b-c and c-a, with alpha x 255 as the alpha.
    void drawTriangle(const btVector3& a, const btVector3& b, const btVector3& c, const btVector3& colour,
                      btScalar alpha) override;
    // The line from the point to point + normal; distance and lifetime are ignored.
    void drawContactPoint(const btVector3& point, const btVector3& normal, btScalar distance, int lifetime,
                          const btVector3& colour) override;
    void reportErrorWarning(const char*) override {}
    void draw3dText(const btVector3&, const char*) override {}
    void setDebugMode(int mode) override { m_debug_mode = mode; }
    [[nodiscard]] int getDebugMode() const override { return m_debug_mode; }

    // The world axes from the origin (x red, y green, z blue), then every collision object whose
    // static flag equals `kind` (1 static, 0 the others) and whose origin is nearer to the camera
    // than the range, except those marked not to be visualised (convex and triangle meshes); then
    // every rope. Attaches itself first when it is not yet attached; nothing while a step is posted.
    void draw_scene(std::int32_t kind);

    // A channel value in 0..1 as a byte: the integer part of value x 255, clamped to 0..255; not a
    // number gives 0.
    [[nodiscard]] static std::uint8_t colour_channel(double value);
    [[nodiscard]] static vx_color line_colour(const btVector3& colour, double alpha = 1.0);

private:
    // False (logged) while a step is posted or before the world is made.
    [[nodiscard]] bool world_readable() const;
    void draw_objects(std::int32_t kind);
    void draw_ropes();
    void line(const vx_vec3d& from, const vx_vec3d& to, const vx_color& colour);

    vx_platform_api* m_platform;
    const vx_camera* m_camera;
    vx_physics_scene* m_scene;
    std::vector<physics_debug_line>* m_recording = nullptr;
    int m_debug_mode = 0;
    float m_range;
    bool m_attached = false;
    bool m_finished_step_readable = false;
};
