-- Two creatures for every joining player, placed from the player's position: a kind that flees
-- characters within 100 m (kind 12) 40 m east, and a predator (kind 1) 20 m north facing the
-- player. A creature faces along its negated third axis, so the predator keeps the identity
-- rotation to look south, back at the player.

local flee_kind = 12
local predator_kind = 1

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    local at, found = server.getPlayerPos(peer_id)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    server.spawnCreature(matrix.translation(x + 40, y, z), flee_kind, 1)
    server.spawnCreature(matrix.translation(x, y, z + 20), predator_kind, 1)
end
