#pragma once

#include "tools/cli/Command.h"

namespace kadrel::tools {

// kadrel-cli upload: calls SetUploadFileW and prints what it answered, with
// --timeout giving up when no outcome comes in time.
extern const Command uploadCommand;

} // namespace kadrel::tools
