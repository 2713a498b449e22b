#pragma once

#include "CommandLine.h"

#include <ostream>

namespace k407host
{
// Runs a parsed command, printing its report to out. Throws HostError when the work fails.
void runCommand (const Options& options, std::ostream& out);
} // namespace k407host
