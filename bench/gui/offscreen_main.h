#pragma once

// The main() of a Qt benchmark program: a QApplication (offscreen unless QT_QPA_PLATFORM says
// otherwise) that lives while Google Benchmark runs the registered benchmarks; and the timed
// showing of a dialog.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

namespace tessera::bench {

// Times showing the widget (with its first paint when asked) until the event queue is empty;
// hiding it again between iterations is not timed.
inline void time_showing(benchmark::State& bench, QWidget& widget, bool paint) {
    for (auto _ : bench) {
        widget.show();
        if (paint) widget.repaint();
        QApplication::processEvents();
        benchmark::DoNotOptimize(widget.isVisible());
        bench.PauseTiming();
        widget.hide();
        QApplication::processEvents();
        bench.ResumeTiming();
    }
}

inline int run_offscreen_benchmarks(int& argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace tessera::bench
