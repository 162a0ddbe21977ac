#pragma once
// fake_scene_addons: the add-ons the world reaches, standing in for the ones above it. Its scripts
// are only names whose saved data the save collects; it runs, places and saves nothing.

#include "world/scene/c_game_save_thread_task.h"
#include "world/scene/scene_addons.h"

#include <algorithm>
#include <string>
#include <vector>

class fake_scene_addons final : public scene_addons
{
public:
    void bind_http(vx_worker_thread*, const vx_http_port_policy&, vx_log_output*) override {}
    void release() override {}
    void start(c_scene&, const scene_addon_start&, bool) override {}
    void reload(c_scene&, const scene_addon_start&, const vx_string&) override {}
    void tick(c_scene&) override {}
    void on_fire_extinguished(const vx_vec3d&) override {}
    void run_script_phase(c_scene&, rate_limited_log*, script_chat_sink*, std::int64_t) override {}
    void forget(const script_chat_sink*, const rate_limited_log*) override {}
    bool spawn_location(c_scene&, const addon_spawn_context&,
                        const c_event_game_to_logic_spawn_addon_location&) override
    {
        return false;
    }
    void collect_script_data(vx_ring_array<vx_owned_ptr<script_data_record>>& out,
                             const std::function<void(std::string_view, const std::string&)>&) override
    {
        for (const std::string& name : script_names)
        {
            auto data = vx_make_owned<script_data_record>();
            static constexpr char text[] = "<data/>";
            data->bytes.set_count(sizeof(text) - 1);
            std::copy(text, text + sizeof(text) - 1, data->bytes.data());
            data->name = vx_string(std::string_view(name));
            out.push_back(std::move(data));
        }
    }
    // Both lists always empty, in the form the world writes without add-ons.
    void serialise_tracked_fires(vx_archive& archive, vx_xml_node* parent) override
    {
        serialise_empty_list(archive, parent, "tracked_fires", "f");
    }
    void serialise_scripts(vx_archive& archive, vx_xml_node* parent) override
    {
        serialise_empty_list(archive, parent, "scripts", "s");
    }
    [[nodiscard]] vx_owned_ptr<scene_addons> make_save_copy() const override
    {
        return vx_make_owned<fake_scene_addons>();
    }

    // The scripts' names (their ids in decimal), in order.
    std::vector<std::string> script_names;

private:
    struct no_record
    {
    };
    static void serialise_empty_list(vx_archive& archive, vx_xml_node* parent, const char* list_name,
                                     const char* entry_name)
    {
        vx_ring_array<no_record> none;
        archive.serialise_list(parent, list_name, entry_name, none, [](no_record&, vx_xml_node*) {});
    }
};
