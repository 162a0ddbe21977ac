-- Zone probe: looks itself and its locations up, spawns them and asks about their zones, and
-- keeps every answer in g_savedata.

local function matrix_xyz(m)
	local x, y, z = matrix.position(m)
	return { x = x, y = y, z = z }
end

local function zone_names(zones)
	local names = {}
	for _, zone in ipairs(zones) do
		names[#names + 1] = zone.name
	end
	return names
end

local function probe()
	local r = {}
	r.own_index, r.own_found = server.getAddonIndex()
	r.nope_index, r.nope_found = server.getAddonIndex("nope")
	r.current = server.getPlaylistIndexCurrent()
	local own = r.own_index
	r.harbour_index, r.harbour_found = server.getLocationIndex(own, "harbour")
	r.north_index = server.getLocationIndex(own, "north")
	r.addon_past_end = server.getAddonData(server.getAddonCount()) == nil
	local _, component_found = server.getLocationComponentData(own, r.harbour_index, 6)
	r.component_past_end_found = component_found

	local at, ok = server.spawnAddonLocation(matrix.translation(2000, 0, 3000), own, r.harbour_index)
	r.harbour_spawned, r.harbour_at = ok, matrix_xyz(at)
	at, ok = server.spawnAddonLocation(matrix.identity(), own, r.north_index)
	r.north_spawned, r.north_at = ok, matrix_xyz(at)


	r.all = zone_names(server.getZones())
	r.probe_a = zone_names(server.getZones("probe,a"))
	r.a_comma = zone_names(server.getZones("a,"))
	r.filtered = zone_names(server.getZones(function(tags)
		if tags[2] == "b" then error("not this one") end
		return true
	end))
	r.centre_inside, r.centre_found = server.isInZone(matrix.translation(2000, 0, 3000), "Zone A")
	r.away_inside, r.away_found = server.isInZone(matrix.translation(2050, 0, 3000), "Zone A")
	return r
end

function onVehicleSpawn(vehicle_id, peer_id, x, y, z, cost)
	if g_savedata.raft_id == nil then
		g_savedata.raft_id = vehicle_id
	end
end

function onCreate(is_world_create)
	g_savedata.created = is_world_create
end

function onTick(game_ticks)
	g_savedata.ticks = (g_savedata.ticks or 0) + 1
	if g_savedata.ticks == 1 then
		g_savedata.first = probe()
	elseif g_savedata.ticks == 3 then
		-- The raft was announced by now: the fire alone, riding it.
		local first = g_savedata.first
		local fire, ok = server.spawnAddonComponent(matrix.identity(), first.own_index, first.harbour_index, 4,
			g_savedata.raft_id or 0)
		first.fire_spawned, first.fire_id = ok, fire and fire.id or 0
	end
end
