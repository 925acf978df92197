/*
 * kadrel-hold-desktop: holds the Wine prefix's desktop for as long as it
 * runs, so that no test program has to start it.
 *
 * The first program of a prefix that needs the desktop (the spooler's calls
 * do) makes Wine start explorer.exe for it, and explorer keeps that
 * program's standard error open until the desktop has had no user for a
 * while. A test runner that reads a test's output to its end then waits for
 * explorer too, and judges a test that ended long ago as timed out. Started
 * once with its output on /dev/null, before any test, this program is such a
 * user for the whole run; wineserver -k ends it with the prefix.
 *
 * It prints "desktop held" once it is a user of the desktop.
 */
#include <windows.h>

#include <stdio.h>

int main(void) {
    if (GetDesktopWindow() == NULL) {
        fprintf(stderr, "kadrel-hold-desktop: there is no desktop (%lu)\n", GetLastError());
        return 1;
    }
    printf("desktop held\n");
    fflush(stdout);
    Sleep(INFINITE);
    return 0;
}
