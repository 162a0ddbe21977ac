-- Spawns all it may, as an add-on out to stall the world would, once a player has joined:
-- characters beside the player, creatures and sea animals all on one spot near it, crates far
-- from everyone, and a chain of crates beside the player (each crate that loads spawns two more).
-- The first line names what it spawns: "all", or one of "characters", "creatures", "far", "chain".
-- Other modes flood instead: "announce" (announcements at the add-on's whole allowance),
-- "log" (debug.log of 100 lines of 4 KiB a tick), "spin" (an endless onTick) and "pingpong"
-- (each copy answers a command with another to all of them; each starts a chain at a join).
local mode = "all"

local flood_text = string.rep("w", 4000)
local log_line = string.rep("d", 4096)

local per_tick = 64
local peer = nil
local chain_started = false

local function wants(kind)
    return mode == "all" or mode == kind
end

function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    peer = peer_id
    if mode == "pingpong" and peer_id ~= 0 then
        server.command("ping")
    end
end

function onCustomCommand(full)
    if mode == "pingpong" then
        server.command("ping")
    end
end

-- The floods that need no player position; true when the mode is one of them.
local function flood()
    if mode == "announce" then
        for i = 1, 64 do
            server.announce("[Flood]", flood_text)
        end
    elseif mode == "log" then
        for i = 1, 100 do
            debug.log(log_line)
        end
    elseif mode == "spin" then
        while true do
        end
    end
    return mode == "announce" or mode == "log" or mode == "spin" or mode == "pingpong"
end

function onTick(game_ticks)
    if peer == nil or flood() then
        return
    end
    local at, found = server.getPlayerPos(peer)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    local share = mode == "all" and per_tick // 4 or per_tick
    for i = 1, share do
        if wants("characters") then
            server.spawnCharacter(matrix.translation(x + 4, y, z + 4))
        end
        if wants("creatures") then
            server.spawnCreature(matrix.translation(x + 12, y, z), 28, 1)
            server.spawnAnimal(matrix.translation(x + 60, -3, z), 0, 1)
        end
        if wants("far") then
            server.spawnObject(matrix.translation(20000 + (game_ticks % 97) * 50, 5, 20000 + i * 50), 2)
        end
    end
    if wants("chain") and not chain_started then
        chain_started = true
        server.spawnObject(matrix.translation(x + 2, y + 1, z - 2), 2)
    end
end

function onObjectLoad(object_id)
    if not wants("chain") or peer == nil then
        return
    end
    local at, found = server.getPlayerPos(peer)
    if not found then
        return
    end
    local x, y, z = matrix.position(at)
    server.spawnObject(matrix.translation(x + 2, y + 1, z - 2), 2)
    server.spawnObject(matrix.translation(x + 2, y + 1, z - 2), 2)
end
