# How suites map to ctest entries besides the batches of short suites (see mv_gtest_suites). A suite
# renamed or moved must be renamed here too: the test executable's link step fails until it is.

# "per_test": one entry per test, for suites whose tests are long (servers started, whole hulls
# rebuilt), so that they run side by side rather than one after another in a single entry.
mv_label_suites(per_test server_session ServerHandshake ServerRefusalDelivery)
mv_label_suites(per_test server_requests ServerAutosaveUnderLoad)
mv_label_suites(per_test vehicle_file CompartmentRebuildLeanSample)
mv_label_suites(per_test vehicle_scene VehicleDraught)

# "apart": an entry of its own, for suites that start the server outside an "*_end_to_end_test.cpp"
# file (those are apart anyway) and in-process suites of about five CPU seconds or more under the
# sanitizers, so that no batch holds more than one long suite.
mv_label_suites(apart server_app ServerProgram ServerProgramStart ServerProcess)
mv_label_suites(apart server_events ServerOwnClient)
mv_label_suites(apart server_session IntakeFlood)
mv_label_suites(apart scripting SessionStart AddonScriptRunaway SceneAddonScripts)
mv_label_suites(apart vehicle_file vehicle_record_fixture RomVehicleBinaryCuts CompartmentRebuild RomVehicleFiles)
mv_label_suites(apart vehicle_scene VehicleTickPool SceneVehicleHostileLoad VehicleTickPipeline)
mv_label_suites(apart vehicle_bodies BodyFloating)
mv_label_suites(apart world_tiles WorldGeneration OceanPathSearchLimit)
mv_label_suites(apart world_scene SaveSupervisor SceneRudderLaunch SceneForceEmitters SceneJetBoat SceneVehicleFloating
                SceneMotorLaunch SceneFleetThreads)
mv_label_suites(apart world_objects ObjectRegistryLarge)
mv_label_suites(apart net ConnectionObjects)
mv_label_suites(apart game_logic VehicleUpload)
mv_label_suites(apart microcontroller_expression ExpressionThreads)

# "soak": the long runs whose claim only their full stretch of time shows (minutes of game or wall
# time). An entry of its own labelled "soak" alone: `tools/dev.sh soak` runs them (preset "soak"),
# `tools/dev.sh test` and the "test" preset leave them out.
mv_label_suites(soak server_requests ServerRadioUnattendedSoak)
mv_label_suites(soak server_requests ServerSpawnHoardSoak)
mv_label_suites(soak server_requests ServerLeftoversSoak ServerCrowdSoak)
mv_label_suites(soak server_requests ServerFiringRaftFlareSoak)
mv_label_suites(soak server_requests ServerGroveFireSoak)
mv_label_suites(soak server_requests ServerRainSoak)
mv_label_suites(soak server_requests ServerSoundLaunchSoak ServerSoundLaunchCalmSoak ServerSoundFleetSoak)
