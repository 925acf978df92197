#include "bench/Footprint.h"

#include "harness/ProgramFolder.h"
#include "harness/ToolRun.h"
#include "tools/common/Utf8.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kadrel::bench {
namespace {

// The stripped copies the build makes beside the bench.
constexpr wchar_t footprintFolder[] = L"footprint\\";
constexpr const wchar_t* footprintDlls[] = {L"kadrel.dll", L"kadrel-minimal.dll"};

double median(std::vector<double> values) {
    Timings timings;
    timings.micros = std::move(values);
    return timings.median();
}

// One fresh process loads `dll` and says what that cost.
void loadOnce(FootprintFigure& figure) {
    const std::wstring path = test::programFolder() + footprintFolder + figure.dll;
    const test::ToolRun run = test::runTool(L"kadrel-load-once.exe", {path});
    std::istringstream line(run.out);
    double micros = 0.0;
    long long committed = 0;
    long long touched = 0;
    std::string word;
    if (run.exitCode != 0 || !(line >> micros >> committed >> touched >> word) ||
        word != "loaded") {
        throw std::runtime_error("kadrel-load-once does not load " + tools::utf8(path) +
                                 ": exit code " + std::to_string(run.exitCode) + ", " + run.err);
    }
    figure.loadMicros.micros.push_back(micros);
    figure.committedKb.push_back(static_cast<double>(committed) / 1024.0);
    figure.workingSetKb.push_back(static_cast<double>(touched) / 1024.0);
}

} // namespace

std::vector<FootprintFigure> measureFootprint(int samples) {
    std::vector<FootprintFigure> figures;
    for (const wchar_t* dll : footprintDlls) {
        FootprintFigure figure;
        figure.dll = dll;
        figure.fileBytes =
            std::filesystem::file_size(test::programFolder() + footprintFolder + dll);
        // One load each first, untimed: the file's pages reach the cache.
        loadOnce(figure);
        figure.loadMicros.micros.clear();
        figure.committedKb.clear();
        figure.workingSetKb.clear();
        figures.push_back(std::move(figure));
    }
    for (int i = 0; i < samples; ++i) {
        const bool kadrelFirst = i % 2 == 0;
        loadOnce(figures[kadrelFirst ? 0 : 1]);
        loadOnce(figures[kadrelFirst ? 1 : 0]);
    }
    return figures;
}

void printFootprint(const std::vector<FootprintFigure>& figures) {
    std::printf("\n%-22s %12s %12s %12s %14s %14s\n", "footprint in a host", "file bytes",
                "load us", "load p90 us", "committed KB", "touched KB");
    for (const FootprintFigure& figure : figures) {
        std::printf("%-22ls %12ju %12.0f %12.0f %14.0f %14.0f\n", figure.dll, figure.fileBytes,
                    figure.loadMicros.median(), figure.loadMicros.p90(), median(figure.committedKb),
                    median(figure.workingSetKb));
    }
    if (figures.size() == 2) {
        const FootprintFigure& kadrel = figures[0];
        const FootprintFigure& minimal = figures[1];
        std::printf("%-22s %12.2f %12.2f %12s %14.0f %14.0f\n", "kadrel / minimal, +KB",
                    static_cast<double>(kadrel.fileBytes) / static_cast<double>(minimal.fileBytes),
                    kadrel.loadMicros.median() / minimal.loadMicros.median(), "",
                    median(kadrel.committedKb) - median(minimal.committedKb),
                    median(kadrel.workingSetKb) - median(minimal.workingSetKb));
    }
    std::printf(
        "(each DLL stripped as the package ships it, loaded by a fresh process of its own that\n"
        " has winspool.drv loaded already, %zu processes a DLL taking turns AB BA ...; load us:\n"
        " median and 90th percentile microseconds of its LoadLibraryW, the system's loader and\n"
        " the DLL's start-up code; committed and touched KB: the median growth of the process's\n"
        " private bytes (PagefileUsage) and working set over that call; minimal: the same four\n"
        " functions in plain C with no C++ runtime, which the library's own code and runtime\n"
        " are measured against)\n",
        figures.empty() ? std::size_t{0} : figures[0].loadMicros.micros.size());
}

} // namespace kadrel::bench
