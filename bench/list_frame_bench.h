// The list frame's open against the data access layer's own open of the same SELECT.
#pragma once

namespace bench {

// Builds a host folder with the demo database topped up to 100 000 route segments, starts the
// host application, measures and prints its line. Raises std::exception on a failed open.
void RunListFrameBench();

}  // namespace bench
