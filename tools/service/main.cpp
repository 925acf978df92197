// kadrel-service: a stand-in for the printer status-monitor service, for
// tests and the demo. See `kadrel-service --help`.
#include "tools/common/Console.h"
#include "tools/service/Service.h"

int wmain(int argc, wchar_t** argv) {
    kadrel::tools::StandardConsole console;
    kadrel::tools::stopOnInterrupt();
    return kadrel::tools::runService(argc, argv, console);
}
