#pragma once

#include "curl/ToolArguments.h"

namespace curltool {

// One HTTP request as the command line asks (a connection test, a request
// of the tests): the reply body to a file, nowhere or the trace; the exit
// status and standard error's lines say what came of it.
int makeOneRequest(const ToolArguments& arguments);

} // namespace curltool
