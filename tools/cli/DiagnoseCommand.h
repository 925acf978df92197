#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli diagnose: walks the status query's own steps with direct system
// calls, one line each, marked passed or FAILED with what to do about a
// failure:
//   1 the spooler knows the printer
//   2 it opens with full access, as the library opens it
//   3 its port name (and whether the library accepts it)
//   4 the port's status pipe exists
//   5 the port's upload pipe and upload semaphore exist
//   6 one real GetVornPrinterStatusW through the DLL
// A step whose failure leaves the next without its input ends the walk.
// Nothing disturbs the service: no pipe instance is occupied and the
// semaphore's count is not taken. With --port PORT, steps 4 and 5 for a
// port alone (step 3 too when the library would refuse the port name).
extern const Command diagnoseCommand;

} // namespace kadrel::tools
