#pragma once

#include "bench/Measure.h"

#include <cstdint>
#include <vector>

namespace kadrel::bench {

// What one DLL costs a host that loads it: its file, the time of its first
// LoadLibraryW in a fresh process and the memory the process commits and
// touches for it, one figure per process.
struct FootprintFigure {
    const wchar_t* dll; // the file's name in the footprint folder
    std::uintmax_t fileBytes = 0;
    Timings loadMicros;
    std::vector<double> committedKb;
    std::vector<double> workingSetKb;
};

// kadrel.dll and the minimal C DLL of the same four functions, both stripped
// as the package ships them, each loaded `samples` times by a process of its
// own, the two taking turns AB BA ... Throws std::runtime_error when a load
// fails.
std::vector<FootprintFigure> measureFootprint(int samples);

void printFootprint(const std::vector<FootprintFigure>& figures);

} // namespace kadrel::bench
