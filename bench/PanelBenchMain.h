#pragma once
// The main of a benchmark that needs a Qt application (a window, a list, a worker posting back):
// offscreen unless the environment names a platform.

#include "core/ProcessMemory.h"
#include "db/DatabaseSession.h"

#include <QApplication>

#include <benchmark/benchmark.h>

namespace orvane::bench {

inline int runPanelBenchmarks(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    keepMemoryReturnable(); // as the program does
    initDatabaseLibrary();
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace orvane::bench
