/*
 * Runs a program's registered benchmarks under a Qt application object that lives until the run
 * has ended. Each macro defines a complete main(), so a program expands one of them once at file
 * scope, after including the header of the application class it names.
 */
#pragma once

// The main() of a benchmark program that needs a Qt application object.

#include <benchmark/benchmark.h>

#include <QtGlobal>

namespace zebBench {

inline int runBenchmarks(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize() has taken the flags it knows out of argv and lowered argc, so whatever is left
    // besides the program name ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Widgets are measured off screen unless the caller chose a platform.
inline void preferOffscreen()
{
    // True for an unset and for an empty variable alike.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace zebBench

#define ZEB_BENCHMARK_CORE_MAIN()                                                                  \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        QCoreApplication app(argc, argv);                                                          \
        return zebBench::runBenchmarks(argc, argv);                                                \
    }

// The platform has to be set before the constructor, which is where QApplication reads it.
#define ZEB_BENCHMARK_WIDGETS_MAIN()                                                               \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        zebBench::preferOffscreen();                                                               \
        QApplication app(argc, argv);                                                              \
        return zebBench::runBenchmarks(argc, argv);                                                \
    }
