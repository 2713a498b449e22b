/*
 * Zeroes the history that derived filters work on, leaving buffer sizes, gain and coefficients as
 * they were.
 */
#include "dsp/stk/Filter.h"

#include <algorithm>

namespace stk
{

Filter::Filter (DSPHost* hostToUse) : DSPClient (hostToUse) {}

Filter::~Filter() = default;

void Filter::reset()
{
    for (auto* buffer : { &inputs, &outputs, &lastOutput })
        std::fill (buffer->getData(), buffer->getData() + buffer->size(), 0.0);
}

} // namespace stk
