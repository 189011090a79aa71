// Window benchmarks need one QApplication; run them with QT_QPA_PLATFORM=offscreen.
#include "benchrun.h"
#include "framework/application.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {
bool boundsKept = true;
} // namespace

bool quorvel::bench::timeBoundsKept()
{
    return boundsKept;
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fonts the tests draw with, so that text costs what it costs there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype");
    QApplication app(argc, argv);
    quorvel::fw::paintOnOneThread(); // as the program paints
    // --each_once: every benchmark once, for the least time, its bounds on time reported only.
    std::vector<char*> args(argv, argv + argc);
    static char leastTime[] = "--benchmark_min_time=0";
    for (char*& arg : args)
        if (std::strcmp(arg, "--each_once") == 0) {
            boundsKept = false;
            arg = leastTime;
        }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    ::benchmark::Initialize(&count, args.data());
    // A benchmark that ends with an error (a help page past the one second) fails the program. The
    // runs are shown by the reporter that --benchmark_format chose, as without a reporter of our own.
    struct FailureWatch : ::benchmark::BenchmarkReporter {
        BenchmarkReporter* shown = ::benchmark::CreateDefaultDisplayReporter(); // the library's
        bool failed = false;
        bool ReportContext(const Context& context) override { return shown->ReportContext(context); }
        void ReportRuns(const std::vector<Run>& runs) override
        {
            for (const Run& run : runs)
                failed = failed || run.error_occurred;
            shown->ReportRuns(runs);
        }
        void Finalize() override { shown->Finalize(); }
    } reporter;
    ::benchmark::RunSpecifiedBenchmarks(&reporter);
    ::benchmark::Shutdown();
    return reporter.failed ? 1 : 0;
}
