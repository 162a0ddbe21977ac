#pragma once
// script_operations: the script operations as their callers hold them: one reference to each group
// interface and the API's own state. The groups' operations keep their places in the contract's
// order (script_operation_order). An implementation of every group (c_script_operators,
// c_script_operators_silent) holds one of these bound to itself.
//
// Conventions: ids are 32-bit unsigned; an operation that finds nothing does nothing and returns
// its not-found value (false, null, -1, "none", nothing pushed, nil, or nil and false for the
// two-result push_ operations). A push_ operation leaves its result on the calling script's
// stack. No operation raises a Lua error or writes to the console. Everything runs on the thread
// that runs the scripts and the world tick.

#include "world/script_operators/script_addon_operations.h"
#include "world/script_operators/script_api_state.h"
#include "world/script_operators/script_component_operations.h"
#include "world/script_operators/script_environment_operations.h"
#include "world/script_operators/script_http_operations.h"
#include "world/script_operators/script_notification_operations.h"
#include "world/script_operators/script_object_operations.h"
#include "world/script_operators/script_vehicle_operations.h"
#include "world/script_operators/script_world_operations.h"

class script_operations
{
public:
    // Every group from one object that implements them all.
    template <class all_groups>
    script_operations(all_groups& all, script_api_state& state)
        : objects(all), vehicles(all), components(all), environment(all), world(all), addons(all), http(all),
          notifications(all), api(state)
    {
    }
    script_operations(const script_operations&) = delete;
    script_operations& operator=(const script_operations&) = delete;
    ~script_operations() = default;

    script_object_operations& objects;
    script_vehicle_operations& vehicles;
    script_component_operations& components;
    script_environment_operations& environment;
    script_world_operations& world;
    script_addon_operations& addons;
    script_http_operations& http;
    script_notification_operations& notifications;
    script_api_state& api;
};
