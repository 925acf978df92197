// kadrel-cli: calls the kadrel library from the command line, as any
// application would, and shows what it answered. See `kadrel-cli --help`.
#include "tools/cli/Client.h"
#include "tools/cli/Interrupt.h"
#include "tools/common/Console.h"

int wmain(int argc, wchar_t** argv) {
    kadrel::tools::StandardConsole console;
    kadrel::tools::exitOnInterrupt(console);
    return kadrel::tools::runClient(argc, argv, console);
}
