#pragma once

#include <array>
#include <atomic>

// Hands work from any thread to the audio thread without locks: a thread marks a slot, and the audio
// thread (or preparation, which never overlaps processing) runs the marked slots in slot order.
class ParameterHandOver
{
public:
    static constexpr int maxSlots = 48;

    void mark (int slot) noexcept
    {
        pending[(size_t) slot].store (true, std::memory_order_release);
        anyPending.store (true, std::memory_order_release);
    }

    template <typename Apply>
    void drain (Apply&& apply)
    {
        if (! anyPending.exchange (false, std::memory_order_acq_rel))
            return;

        for (int slot = 0; slot < maxSlots; ++slot)
            if (pending[(size_t) slot].exchange (false, std::memory_order_acq_rel))
                apply (slot);
    }

private:
    std::array<std::atomic<bool>, maxSlots> pending {};
    std::atomic<bool> anyPending { false };
};
