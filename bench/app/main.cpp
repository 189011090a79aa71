// Window benchmarks need one QApplication; run them with QT_QPA_PLATFORM=offscreen.
#include "framework/application.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <vector>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The fonts the tests draw with, so that text costs what it costs there.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
        qputenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype");
    QApplication app(argc, argv);
    quorvel::fw::paintOnOneThread(); // as the program paints
    ::benchmark::Initialize(&argc, argv);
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
