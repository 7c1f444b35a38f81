#pragma once

// The main() of a Qt benchmark program: a QApplication (offscreen unless QT_QPA_PLATFORM says
// otherwise) that lives while Google Benchmark runs the registered benchmarks.

#include <benchmark/benchmark.h>

#include <QApplication>

namespace tessera::bench {

inline int run_offscreen_benchmarks(int& argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tessera::bench
