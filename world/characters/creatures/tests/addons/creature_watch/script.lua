-- A new world gets ten calm land creatures (kind 98, no swimmer flag) on a ring 8 m across the
-- flat top of the start island (1.5 m high from -150 to 150 on both axes), and five swimmers
-- (kind 56, flag 0x200) 300 m east of the island's shore (where its slope meets the sea, 154.5 m
-- out). Their ids are kept in g_savedata.land and g_savedata.sea.

local land_kind = 98
local sea_kind = 56

function onCreate(is_world_create)
    if not is_world_create then
        return
    end
    g_savedata.land = {}
    g_savedata.sea = {}
    for i = 0, 9 do
        local angle = i * math.pi / 5
        local id = server.spawnCreature(matrix.translation(-70 + 8 * math.cos(angle), 2, 70 + 8 * math.sin(angle)), land_kind, 1)
        g_savedata.land[#g_savedata.land + 1] = id
    end
    for i = 0, 4 do
        local id = server.spawnCreature(matrix.translation(455, -5, -40 + 20 * i), sea_kind, 1)
        g_savedata.sea[#g_savedata.sea + 1] = id
    end
end
