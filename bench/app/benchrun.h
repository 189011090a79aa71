#pragma once

// How the window benchmarks are run. With --each_once (as the tests run them) each benchmark runs once, for
// the least time, to show that it finishes and that what it drives works: a bound on time that a benchmark
// keeps (a help page shown within a second) is then reported in its counters, not an error, since a busy
// machine's times say nothing of the program's.

namespace quorvel::bench {

// False under --each_once.
bool timeBoundsKept();

} // namespace quorvel::bench
