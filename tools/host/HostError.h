#pragma once

#include <stdexcept>

namespace k407host
{
// A failure the user can act on (a missing module, an unreadable file, an unknown parameter).
// Its message is one line, fit to print as it is.
struct HostError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};
} // namespace k407host
