// The code of the fixture binaries; what the tests look at is their version block.
extern "C" __attribute__((visibility("default"))) int VerFixtureExport() { return 1; }
