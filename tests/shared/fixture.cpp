// A binary that only carries a version block.
extern "C" int FixtureMarker() { return 1; }
