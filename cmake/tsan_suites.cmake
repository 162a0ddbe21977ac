# The suites ThreadSanitizer runs (see mv_label_suites in marlinvale.cmake). A suite renamed or
# moved to another library must be renamed here too: the test executable's link step fails until
# it is.

# "threads": the suites of the threads of the lower layers (workers, the transport, the body tick
# task, the HTTP queues), run by CI's short pass and by tools/dev.sh tsan; their executables need
# little of the tree, so the pass stays short.
mv_label_suites(threads engine_platform PlatformThreads)
mv_label_suites(threads engine_core Worker WorkerLifetime VxWorkerPool VxPoolSplit ThreadObject VxFairMutex RandomThread
                ThreadNames RateLimitedLog LockedLogOutput VxLockedQueue VxEventQueue)
mv_label_suites(threads engine_http HttpOrphans HttpQueue)
mv_label_suites(threads net NetworkApi UdpP2pService UdpBindings TransportCommandQueue)
mv_label_suites(threads world_characters CreatureTableThreads)
mv_label_suites(threads microcontroller_expression ExpressionThreads)
mv_label_suites(threads vehicle_bodies BodyTickTask)

# "tsan": the threads of the upper layers (the vehicle tick pool, script HTTP, the save thread),
# physics and the suites that run whole scenes and servers, added by tools/dev.sh tsan.
mv_label_suites(tsan vehicle_scene VehicleTickPipeline VehicleTickThreads VehicleTickPool)
mv_label_suites(tsan microcontroller_graph MicroprocessorScriptHttp)
mv_label_suites(tsan scripting AddonHttp AddonHttpRelease)
mv_label_suites(tsan world_scene SaveSupervisor SaveFault SceneContactsWorld TreeVariationThreads)
mv_label_suites(tsan engine_physics *)
mv_label_suites(tsan vehicle_bodies BodyFloating)
mv_label_suites(tsan vehicle_scene RomVehiclesFloating)
mv_label_suites(tsan world_environment OilMap OceanWaveThread SceneOceanDeferral OceanLookupCells
                TreeFireExposureThreads)
mv_label_suites(tsan world_characters_creatures CreatureSeaSamples CreatureApartTicks)
mv_label_suites(tsan world_live_objects LiveCreatureSyncs)
mv_label_suites(tsan world_scene SceneVehicleFloating SceneVehicleComponents SceneForceEmitters
                SceneCompartmentPorts SceneElectricParts SceneMicrocontroller SceneTetheredPair SceneLogicPanel
                SceneLayersStreamedTiles SceneProjectileHull SceneMotorLaunch SceneModularLaunch SceneDamageQueues
                SceneFleetThreads SceneVehicleChunkThreads SceneCreatureSea VehicleWaterIndex VehicleBodiesApart
                VehicleCarrierSearchSpread VehicleLocalContainerFinish)
mv_label_suites(tsan game_logic WorldAppliersOnTheWorldContainer VehicleBroadcastRuns)
mv_label_suites(tsan game_application ApplicationInputThreads)
mv_label_suites(tsan game_states_running SimulationFrame)
mv_label_suites(tsan render_states SimulationFrameCollectThreads)
mv_label_suites(tsan ui_screens WardrobeCollectThreads)
mv_label_suites(tsan server_app ServerProgram)
mv_label_suites(tsan server_session ServerHandshake)
mv_label_suites(tsan server_requests ServerChat ServerChatShared ServerVehicleFloating ServerMotorLaunch)
mv_label_suites(tsan server_events ServerOwnClient)
