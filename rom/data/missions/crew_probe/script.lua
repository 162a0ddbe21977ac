-- Stages a small crew on the dock: two characters, a dog, a fire extinguisher lying about, a lit
-- fire, an explosive fire and the raft beside the dock. Over its first 600 ticks it gives
-- character 1 an item, sends the dog 20 m along the dock, seats character 2 at the raft's helm,
-- puts the lit fire out, points character 1's AI at the raft, kills and revives character 1, and
-- keeps every answer in g_savedata.

local dock = {300, 1, 30}
local raft_at = matrix.translation(300, 0, 45)
local extinguisher = 10
local dog = 28

local function at(dx, dy, dz)
    return matrix.translation(dock[1] + dx, dock[2] + dy, dock[3] + dz)
end

local function spawn_all()
    local s = g_savedata
    s.character_1 = server.spawnCharacter(at(0, 0, 0), 3)
    s.character_2 = server.spawnCharacter(at(2, 0, 0), 4)
    s.creature = server.spawnCreature(at(-2, 0, 0), dog, 1)
    s.equipment = server.spawnEquipment(at(0, 0, 2), 78, 1, 0.5)
    s.lit_fire = server.spawnFire(at(4, 0, 2), 1, 0.5, true, false, 0, 1)
    s.explosive_fire = server.spawnFire(at(6, 0, 2), 1, 0.5, true, true, 0, 2)
    s.raft = server.spawnAddonVehicle(raft_at, 0, 1)
    s.ticks = 0
    s.done = {}
end

function onCreate(is_world_create)
    if is_world_create and g_savedata.character_1 == nil then spawn_all() end
end

-- Each step once, at its tick.
local steps = {
    {10, "item", function(s)
        s.item_slot_1 = server.setCharacterItem(s.character_1, 1, extinguisher, false, 1, 9)
        s.item_slot_11 = server.setCharacterItem(s.character_1, 11, 0, false)
        s.read_11_item, s.read_11_ok = server.getCharacterItem(s.character_1, 11)
    end},
    {10, "move", function(s)
        local target = at(-22, 0, 0)
        s.move_target = server.setCreatureMoveTarget(s.creature, target)
    end, function(s)
        -- Only a creature that is simulated walks.
        local simulating = server.getObjectSimulating(s.creature)
        return simulating
    end},
    {30, "fire", function(s) server.setFireData(s.lit_fire, false, false) end},
    {40, "ai", function(s)
        s.ai_target = server.setAITargetVehicle(s.character_1, s.raft)
        local t = server.getAITarget(s.character_1)
        s.ai_vehicle, s.ai_character = t.vehicle, t.character
    end},
    {200, "kill", function(s) server.killCharacter(s.character_1) end},
    {260, "revive", function(s) server.reviveCharacter(s.character_1) end},
    {300, "seat", function(s) server.setCharacterSeated(s.character_2, s.raft, "Helm") end},
    {400, "read", function(s)
        s.item_1_read, s.item_1_ok = server.getCharacterItem(s.character_1, 1)
        s.fire_lit, s.fire_ok = server.getFireData(s.lit_fire)
        s.seated_in = server.getCharacterVehicle(s.character_2)
        local helm = server.getVehicleSeat(s.raft, "Helm")
        s.helm_seated_id = helm ~= nil and helm.seated_id or -1
        local c = server.getCharacterData(s.character_1)
        s.character_1_dead = c ~= nil and c.dead
    end},
}

function onTick()
    local s = g_savedata
    if s.character_1 == nil then spawn_all() end
    s.ticks = s.ticks + 1
    if s.ticks > 600 then return end
    for _, step in ipairs(steps) do
        if s.ticks >= step[1] and not s.done[step[2]] and (step[4] == nil or step[4](s)) then
            s.done[step[2]] = true
            step[3](s)
        end
    end
end
