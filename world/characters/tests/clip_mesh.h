/*
 * Gives the animation tests a real mesh without a file on disk: a description is turned into the
 * bytes of an anim file, and the mesh loads those bytes through its own build.
 */
#pragma once
// A skinned mesh built in memory with one bone and empty clips of the given names, in order: what
// the animation binders read.

#include "world/characters/skinned/anim_file_writer.h"
#include "world/characters/skinned/c_skinned_mesh_instance.h"

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// Clips keep the order of clip_names, so a name's position in the list is the clip index a test
// can expect; repeated names stay separate clips. A refused mesh throws, which lets a fixture's
// constructor call this and keeps a test from going on with a mesh that was not built.
inline void build_clip_mesh(c_skinned_mesh_instance& mesh, const std::vector<std::string>& clip_names)
{
    anim_mesh_description description;
    description.bones.emplace_back().name = "root";
    for (const std::string& name : clip_names)
        description.clips.emplace_back().name = name;
    std::string reason;
    if (!mesh.build(nullptr, anim_file_write(description), reason))
        throw std::runtime_error("clip mesh refused: " + reason);
}

// Every controller slot name once, in a shuffled order after a filler clip at 0.
inline std::vector<std::string> character_clip_names()
{
    // The filler keeps index 0 free of real names, so a slot left at 0 cannot pass for one that
    // was bound; GROUND_IDLE, the first real name, is at 1. GROUND_IDLE and Emote_Salute are in
    // mixed or upper case so that a binder has to fold case to find them.
    return {"filler",
            "GROUND_IDLE",
            "ground_walk",
            "ground_jog",
            "ground_run",
            "ladder_move",
            "falling",
            "falling_jump",
            "jump",
            "jump_landing_idle",
            "jump_landing_jog",
            "climb_onto_surface",
            "crouch_idle",
            "crouch_move",
            "swimming_idle",
            "swimming_underwater",
            "swimming_surface",
            "carried",
            "seated_idle",
            "seated_idle_driver",
            "seated_standing",
            "seated_lying",
            "seated_hanging",
            "sitting_driver_wheel",
            "seated_standing_handle",
            "salute_idle",
            "carrying_mask",
            "dance_loop",
            "emote_wave_big",
            "emote_crash",
            "emote_wave",
            "emote_point",
            "emote_yes",
            "emote_no",
            "emote_facepalm",
            "Emote_Salute",
            "emote_point_aggressive",
            "idle_emote_crossed_arms",
            "idle_emote_crossed_arms_anx1",
            "idle_emote_crossed_arms_anx2",
            "idle_emote_anx_scratch_head",
            "idle_emote_anx_arm"};
}
