#pragma once
// The database the benchmarks read: "bench_my" on the throwaway server, with the game schema and a
// large fixture loaded once per program.

#include "db/ConnectionSettings.h"

#include <string>

namespace orvane::bench {

// The tool's default settings with the game database pointed at bench_my.
ConnectionSettings benchSettings();

// Creates bench_my afresh with the game schema and the named fixture (once per program and fixture).
void prepareBenchDatabase(const std::string& fixture);

} // namespace orvane::bench
