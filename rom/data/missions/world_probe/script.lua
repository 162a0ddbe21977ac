-- Reads and changes the world around the players once one is in, and keeps every result and every
-- disaster it hears in g_savedata (flat values, one per name).
local step = 0
local tries = 0
local player_peer = nil

local function count(t)
    local n = 0
    for _ in pairs(t) do
        n = n + 1
    end
    return n
end

local function keep(name, value)
    g_savedata[name] = value
end

local function heard(name, magnitude)
    g_savedata[name .. "_heard"] = (g_savedata[name .. "_heard"] or 0) + 1
    if magnitude ~= nil then
        g_savedata[name .. "_magnitude"] = magnitude
    end
end

function onTsunami(m, magnitude) heard("tsunami", magnitude) end
function onWhirlpool(m, magnitude) heard("whirlpool", magnitude) end
function onTornado(m) heard("tornado") end
function onMeteor(m, magnitude) heard("meteor", magnitude) end
function onVolcano(m) heard("volcano") end

-- The first player to join (the server's own peer 0 is none).
function onPlayerJoin(steam_id, name, peer_id, is_admin, is_auth)
    if step == 0 and peer_id ~= 0 then
        step = 1
        player_peer = peer_id
    end
end

local function read_settings()
    local settings = server.getGameSettings()
    keep("settings_count", count(settings))
    keep("settings_starting_currency", tostring(settings.starting_currency))
    keep("settings_sunrise", settings.sunrise)
    keep("settings_lightning", settings.lightning)
    server.setGameSetting("lightning", false)
    server.setGameSetting("sunrise", 0.1)
    local after = server.getGameSettings()
    keep("lightning_after_set", after.lightning)
    keep("sunrise_after_set", after.sunrise)
end

local function money_and_stock()
    server.setCurrency(12345, 67)
    local start = server.getStartTile()
    keep("start_name", start.name)
    local island = matrix.translation(start.x, 0, start.z)
    server.setTileInventory(island, 1, 2, 1000, 50)
    local a, b, c, d = server.getTileInventory(island)
    keep("stock", string.format("%d,%d,%.3f,%.3f", a, b, c, d))
    local ocean, found = server.getOceanTransform(island, 5000, 30000)
    keep("ocean_found", found)
    a, b, c, d = server.getTileInventory(ocean)
    keep("stock_untouched", string.format("%d,%d,%.3f,%.3f", a, b, c, d))
end

local function clock()
    local t = server.getTime()
    keep("hour", t.hour)
    keep("minute", t.minute)
    keep("percent", t.percent)
    local day, month, year = server.getDate()
    keep("date", string.format("%d,%d,%d", day, month, year))
    keep("date_value", server.getDateValue())
end

local function disasters()
    local m = matrix.translation(-20000, 0, 20000)
    keep("tsunami_strong", server.spawnTsunami(m, 5))
    keep("tsunami_weak", server.spawnTsunami(m, 0.5))
    keep("tornado", server.spawnTornado(m))
    keep("shower", server.spawnMeteorShower(m, 1, false))
end

local function oil()
    local m = matrix.translation(40000, 0, -40000)
    local m2 = matrix.translation(-45000, 0, 45000)
    server.setOilSpill(m, 5)
    keep("oil", server.getOilSpill(m))
    server.setOilSpill(m2, -3)
    keep("oil_negative", server.getOilSpill(m2))
end

-- One pair of open-sea points 20 km apart a tick, until a route is found or ten pairs failed.
local function route()
    tries = tries + 1
    local start = server.getStartTile()
    local a, found_a = server.getOceanTransform(matrix.translation(start.x, 0, start.z), 3000, 15000)
    local b, found_b = server.getOceanTransform(a, 19500, 20500)
    local path = server.pathfindOcean(a, b)
    keep("path_tries", tries)
    if not (found_a and found_b) or #path == 0 then
        return tries >= 10
    end
    local points = {}
    for i, p in ipairs(path) do
        points[i] = string.format("%.1f:%.1f", p.x, p.z)
    end
    keep("path_from", string.format("%.1f:%.1f", a[13], a[15]))
    keep("path_to", string.format("%.1f:%.1f", b[13], b[15]))
    keep("path", table.concat(points, " "))
    return true
end

-- A loot crate where the player's character stands, for the player to collect.
local function loot()
    local character = server.getPlayerCharacterID(player_peer)
    local at, found = server.getObjectPos(character)
    if not found then
        return false
    end
    local id, spawned = server.spawnObject(at, 24)
    keep("loot_id", id)
    keep("loot_spawned", spawned)
    return true
end

function onTick(ticks)
    if step == 1 then
        read_settings()
        money_and_stock()
        clock()
        step = 2
    elseif step == 2 then
        disasters()
        oil()
        step = 3
    elseif step == 3 then
        if route() then
            step = 4
        end
    elseif step == 4 then
        if loot() then
            step = 5
            keep("done", true)
        end
    end
end
