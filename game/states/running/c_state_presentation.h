#pragma once
// c_state_presentation: what a game state shows and hears where a window exists: the simulation
// state's HUD with its elements, the developer overlay, the mission map, the screen batch, the
// audio profilers, the game view camera and the version label; the spawning state's loading
// screen. The state calls it at its own steps; the logic never reaches it.
//
// c_state_presentation_headless is the server's form: it makes nothing, reads no asset and
// queues no GPU object.

class vx_platform;
class vx_render_context;
class c_application_data;
class c_scene;

class c_state_presentation
{
public:
    virtual ~c_state_presentation() = default;

    // The state's build: the UI trees, their textures and atlases.
    virtual void build(vx_platform* platform, vx_render_context* render_context, c_application_data* app_data,
                       c_scene* world) = 0;
    // The state's tick and frame.
    virtual void update() = 0;
    virtual void render(vx_render_context* render_context) = 0;
    // The state stops being current: open panels close, hints hide.
    virtual void on_leave() = 0;
    // Frees the UI and its render resources.
    virtual void release(vx_platform* platform, c_application_data* app_data) = 0;
};

class c_state_presentation_headless final : public c_state_presentation
{
public:
    void build(vx_platform*, vx_render_context*, c_application_data*, c_scene*) override {}
    void update() override {}
    void render(vx_render_context*) override {}
    void on_leave() override {}
    void release(vx_platform*, c_application_data*) override {}
};
