-- Spawns a raft and a buoy 10 m off its bow; once both have loaded it reads every control of the
-- raft, works them (tank, battery, keypad, horn, helm) and ties the bow to the buoy's ring, and
-- reads them all again 60 ticks later.

local raft_at = matrix.translation(300, 0, 40)
local buoy_at = matrix.translation(300, 0, 50)
local bow = {0, 1, 4}
local ring = {0, 1, 0}

local function read_all(id)
    local r = {}
    r.seat = server.getVehicleSeat(id, "Helm")
    r.horn = server.getVehicleButton(id, "Horn")
    r.code = server.getVehicleButton(id, "Code")
    r.gauge = server.getVehicleDial(id, "Gauge")
    r.plate = server.getVehicleSign(id, "Plate")
    r.fuel = server.getVehicleTank(id, "Fuel")
    r.cell = server.getVehicleBattery(id, "Cell")
    r.bow = server.getVehicleRopeHook(id, bow[1], bow[2], bow[3])
    return r
end

local function work(raft, buoy)
    server.setVehicleTank(raft, "Fuel", 50, 1)
    server.setVehicleBattery(raft, "Cell", 0.25)
    server.setVehicleKeypad(raft, "Code", 5, 6)
    server.pressVehicleButton(raft, "Horn")
    server.setVehicleSeat(raft, "Helm", 2, -3, 0.5, 0, true, false, false, false, false, false, true)
    server.spawnVehicleRope(raft, bow[1], bow[2], bow[3], buoy, ring[1], ring[2], ring[3], 12, 0)
end

function onTick()
    g_savedata.ticks = (g_savedata.ticks or 0) + 1
    if g_savedata.raft == nil then
        g_savedata.raft = server.spawnAddonVehicle(raft_at, 0, 1)
        g_savedata.buoy = server.spawnAddonVehicle(buoy_at, 0, 2)
    end
    if g_savedata.worked_at ~= nil and g_savedata.second == nil and g_savedata.ticks >= g_savedata.worked_at + 60 then
        g_savedata.second = read_all(g_savedata.raft)
    end
end

function onVehicleLoad(vehicle_id)
    g_savedata.loaded = g_savedata.loaded or {}
    g_savedata.loaded[tostring(vehicle_id)] = true
    local raft, buoy = g_savedata.raft, g_savedata.buoy
    if g_savedata.worked_at == nil and raft ~= nil and g_savedata.loaded[tostring(raft)]
        and g_savedata.loaded[tostring(buoy)] then
        g_savedata.first = read_all(raft)
        work(raft, buoy)
        g_savedata.worked_at = g_savedata.ticks
    end
end
