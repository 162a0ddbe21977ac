-- "?boom x y z m" from an admin spawns an explosion of magnitude m at (x, y, z); anyone else's does
-- nothing. Every onVehicleDespawn is counted in g_savedata.despawns.

function onCustomCommand(full_message, peer_id, is_admin, is_auth, command, x, y, z, m)
    if command ~= "?boom" or not is_admin then
        return
    end
    x, y, z, m = tonumber(x), tonumber(y), tonumber(z), tonumber(m)
    if x == nil or y == nil or z == nil or m == nil then
        return
    end
    server.spawnExplosion(matrix.translation(x, y, z), m)
end

function onVehicleDespawn(vehicle_id, peer_id)
    g_savedata.despawns = (g_savedata.despawns or 0) + 1
end
