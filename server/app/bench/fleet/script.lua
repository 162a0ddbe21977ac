-- Spawns a fleet beside the first player to join, a few a tick, and logs "fleet spawned" once all
-- are placed: motor launches in rows on the sea ("boats"), or creatures of 20 kinds in a square
-- around the player ("creatures"). The benchmark sets the count and the kind on the first lines.
local fleet_size = 1000
local mode = "boats"

-- Spawning costs the add-on about half a millisecond a vehicle: a few a tick keep it within its
-- share of the add-on time budget (over it for long, the add-on is stopped).
local per_tick = 4
local spacing = 30
local columns = 40
local spawned = 0
local peer = nil

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if peer == nil and peer_id ~= 0 then
        peer = peer_id
    end
end

function onTick(game_ticks)
    if peer == nil or spawned >= fleet_size then
        return
    end
    local at, found = server.getPlayerPos(peer)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    for i = 1, per_tick do
        if spawned >= fleet_size then
            break
        end
        local column = spawned % columns
        local row = spawned // columns
        if mode == "creatures" then
            local place = matrix.translation(x + (column - columns / 2) * 8, y + 1, z + 10 + row * 8)
            server.spawnCreature(place, spawned % 20, 1)
        else
            local place = matrix.translation(x + 300 + column * spacing, 0, z - 400 + row * spacing)
            server.spawnVehicle(place, "launch")
        end
        spawned = spawned + 1
    end
    if spawned >= fleet_size then
        debug.log("fleet spawned")
    end
end
