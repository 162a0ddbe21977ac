-- Ten calm creatures of a kind that neither flees, hunts nor swims (kind 98) for the first player
-- who joins, on a ring 6 m around the player's position; their ids are kept in g_savedata.

local calm_kind = 98

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if g_savedata.ids ~= nil then
        return
    end
    local at, found = server.getPlayerPos(peer_id)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    g_savedata.ids = {}
    for i = 0, 9 do
        local angle = i * math.pi / 5
        local id = server.spawnCreature(matrix.translation(x + 6 * math.cos(angle), y + 0.5, z + 6 * math.sin(angle)), calm_kind, 1)
        g_savedata.ids[#g_savedata.ids + 1] = id
    end
end
