-- Stands each joining player on island12's north shore, 8 m from the water's edge (the flat top at
-- 1.5 m ends 4.5 m before it), facing out to sea along +z (the view's starting direction): they
-- drop from 1.5 m above the ground. The first join floats the marker raft 25 m further out.

local shore = {0, 3, 146.5}
local raft_ahead = 25

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    local moved = server.setPlayerPos(peer_id, matrix.translation(shore[1], shore[2], shore[3]))
    debug.log("world_view: peer " .. peer_id .. " moved to the shore " .. tostring(moved))
    if g_savedata.raft ~= nil then
        return
    end
    local addon = server.getAddonIndex()
    local id, spawned = server.spawnAddonVehicle(matrix.translation(shore[1], 0, shore[3] + raft_ahead), addon, 1)
    if spawned then
        g_savedata.raft = id
        debug.log("world_view: marker raft spawned as vehicle " .. id)
    end
end

local ticks = 0
function onTick()
    ticks = ticks + 1
    if g_savedata.raft ~= nil and ticks % 300 == 0 then
        local at, found = server.getVehiclePos(g_savedata.raft)
        local x, y, z = matrix.position(at)
        debug.log(string.format("world_view: raft at %.2f %.2f %.2f %s", x, y, z, tostring(found)))
    end
end
