-- Keeps every seat callback it hears, in order, in g_savedata.heard as "<name>(<first>,<second>)|",
-- and places one small crate (record type 2) 1.5 m north of the first player to join.

local function add(name, first, second)
    g_savedata.heard = (g_savedata.heard or '') .. name .. '(' .. tostring(first) .. ',' .. tostring(second) .. ')|'
end

for _, name in ipairs({'onPlayerSit', 'onCharacterSit', 'onPlayerUnsit', 'onCharacterUnsit'}) do
    _ENV[name] = function(first, second) add(name, first, second) end
end

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if peer_id ~= 1 then
        return
    end
    local at, found = server.getPlayerPos(peer_id)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    server.spawnObject(matrix.translation(x, y + 0.5, z + 1.5), 2)
end
