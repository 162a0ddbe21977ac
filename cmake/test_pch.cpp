// Empty: the target only makes the precompiled header the test executables share.
