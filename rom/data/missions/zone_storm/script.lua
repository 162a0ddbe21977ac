-- Zone storm: asks for its location ten thousand times every tick; the world makes what the
-- tick's spawns and its zone list allow.

function onTick(game_ticks)
	local own = server.getAddonIndex()
	local made = 0
	for i = 1, 10000 do
		local _, ok = server.spawnAddonLocation(matrix.translation(i, 0, 0), own, 0)
		if ok then
			made = made + 1
		end
	end
	g_savedata.ticks = (g_savedata.ticks or 0) + 1
	g_savedata.made = (g_savedata.made or 0) + made
	g_savedata.zones = #server.getZones()
end
