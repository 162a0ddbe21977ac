# Suites that ctest runs as one entry per test (see mv_gtest_suites): suites whose tests are long
# (servers started, whole hulls rebuilt), so that they run side by side rather than one after
# another in a single entry. A suite renamed or moved must be renamed here too: the test
# executable's link step fails until it is.
mv_label_suites(per_test server_session ServerHandshake ServerRefusalDelivery)
mv_label_suites(per_test vehicle_file CompartmentRebuildLeanSample)
mv_label_suites(per_test vehicle_scene VehicleDraught)
