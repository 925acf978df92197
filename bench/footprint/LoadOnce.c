/*
 * kadrel-load-once: loads one DLL into a fresh process, as a host would the
 * first time, and prints what that cost: the microseconds LoadLibraryW took
 * and the bytes of memory the process committed and touched because of it.
 * winspool.drv is loaded first, as in any host that prints, so that both
 * DLLs of the footprint table are timed without the system DLLs they share.
 * A C program with no C++ runtime of its own, so that the runtime inside
 * kadrel.dll is counted in full. The line it prints ends with "loaded": the
 * benchmark takes a line without that word as a failed load.
 */
#include <windows.h>
#include <psapi.h>

#include <stdio.h>

static void readCounters(PROCESS_MEMORY_COUNTERS* counters) {
    ZeroMemory(counters, sizeof *counters);
    counters->cb = sizeof *counters;
    GetProcessMemoryInfo(GetCurrentProcess(), counters, sizeof *counters);
}

int wmain(int argc, wchar_t** argv) {
    LARGE_INTEGER frequency, start, end;
    PROCESS_MEMORY_COUNTERS before, after;
    HMODULE library;
    if (argc != 2) {
        fprintf(stderr, "usage: kadrel-load-once DLL\n");
        return 2;
    }
    if (LoadLibraryW(L"winspool.drv") == NULL) {
        fprintf(stderr, "kadrel-load-once: winspool.drv does not load (%lu)\n", GetLastError());
        return 1;
    }
    QueryPerformanceFrequency(&frequency);
    readCounters(&before);
    QueryPerformanceCounter(&start);
    library = LoadLibraryW(argv[1]);
    QueryPerformanceCounter(&end);
    readCounters(&after);
    if (library == NULL) {
        fprintf(stderr, "kadrel-load-once: %ls does not load (%lu)\n", argv[1], GetLastError());
        return 1;
    }
    /* Microseconds, committed bytes, working-set bytes. */
    printf("%.1f %lld %lld loaded\n",
           (double)(end.QuadPart - start.QuadPart) * 1e6 / (double)frequency.QuadPart,
           (long long)after.PagefileUsage - (long long)before.PagefileUsage,
           (long long)after.WorkingSetSize - (long long)before.WorkingSetSize);
    return 0;
}
