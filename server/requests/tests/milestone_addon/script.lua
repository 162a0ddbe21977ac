-- Spawns its skiff once, on the open water east of the start island, keeps its id and counts ticks.

function onCreate(is_world_create)
    if is_world_create then
        local id, spawned = server.spawnAddonVehicle(matrix.translation(230, 0, 40), 0, 1)
        if spawned then
            g_savedata.vehicle_id = id
        end
    end
end

function onTick()
    g_savedata.ticks = (g_savedata.ticks or 0) + 1
end

-- Each command makes one call the server must refuse.
function onCustomCommand(full_message, peer_id, is_admin, is_auth, command)
    if command == "?probe_dotdot" then
        server.spawnVehicle(matrix.translation(230, 0, 60), "../debris/buoy")
    elseif command == "?probe_abs" then
        server.spawnVehicle(matrix.translation(230, 0, 60), "/etc/hosts")
    elseif command == "?probe_save" then
        server.save("../x")
    end
end
