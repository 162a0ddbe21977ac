-- A new world gets 500 units of oil at (2000, 0, 3000) and remembers the sea floor at the base
-- island's centre and 750 m south of it. Every oil spill change is counted; the first one is kept.

function onCreate(is_world_create)
    if not is_world_create then
        return
    end
    server.setOilSpill(matrix.translation(2000, 0, 3000), 500)
    g_savedata.floor_0 = server.getOceanFloor(matrix.translation(0, 0, 0))
    g_savedata.floor_750 = server.getOceanFloor(matrix.translation(0, 0, 750))
    g_savedata.spill_calls = 0
end

function onOilSpill(tile_x, tile_z, change, amount, vehicle_id)
    g_savedata.spill_calls = (g_savedata.spill_calls or 0) + 1
    if g_savedata.first_x == nil then
        g_savedata.first_x = tile_x
        g_savedata.first_z = tile_z
        g_savedata.first_change = change
        g_savedata.first_amount = amount
        g_savedata.first_vehicle = vehicle_id
    end
end
