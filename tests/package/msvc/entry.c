/*
 * The entry point of the MSVC-ABI build of the consumer program, which links
 * no C runtime: the loader calls this function directly, and the process
 * ends with main's result as its exit code.
 */
#include <windows.h>

int main(void);

void __cdecl kadrelConsumerEntry(void) {
    ExitProcess((UINT)main());
}
