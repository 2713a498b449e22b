/*
 * Fills the shared engine values with their starting settings and guards later writes by index, so
 * the refused slots keep their initial 0.
 */
#include "dsp/TapeEngineValues.h"

namespace
{
// What the engine holds before its first preparation loads the reset snapshot.
constexpr std::array<float, engine::numValues> initialValues {
    0.5f,  0.0f,  0.0f,     0.0f,  0.0f,     0.0f,  0.0f,  0.0f,  1.0f, 0.022841f,
    0.081001f, 50.0f, 0.0f, 0.0f,  0.0f,     0.0f,  45.0f, 0.0f,  9000.0f, 1.0f,
    1.0f,  1.0f,  0.0f,     0.0f,  1.0f,     0.0f,  45.0f, 0.0f,  9000.0f, 0.0f,
    0.0f,  0.0f,  0.0f,     0.0f,  0.0f,     0.0f,  10.0f, 1.0f,  0.0f, 0.0f,
    1.0f,  0.0f,  0.0f,     0.0f,  0.0f,     0.0f,  0.0f,  0.0f,  0.0f, 0.0f,
    0.0f,  100.0f, 0.0f,    0.0f,  0.0f,     0.0f,  0.0f,  1.0f,  0.0f, 1.0f,
    0.0f,  100.0f, 1.0f,    1.0f,  0.0f
};
} // namespace

TapeEngineValues::TapeEngineValues() noexcept
{
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i].store (initialValues[i], std::memory_order_relaxed);
}

bool TapeEngineValues::isStored (int index) noexcept
{
    // Index 64 lies inside the array yet is refused, so 63 is the highest index accepted.
    return index >= 0 && index < engine::numValues && index != 29 && index != 41 && index != 64;
}

bool TapeEngineValues::store (int index, float value) noexcept
{
    // Has to precede the cast below, which would turn -1 into a huge array index.
    if (! isStored (index))
        return false;

    // Relaxed order does not order separate stores: another thread may see a later one first.
    values[(std::size_t) index].exchange (value, std::memory_order_relaxed);
    return true;
}
