#pragma once

namespace stk
{

class DSPHost;

// Base of every signal class: holds the host that gives it its sample rate and reports its errors.
// A client is not registered with its host by construction; a class that wants rate-change notices
// calls DSPHost::addClient itself and DSPHost::removeClient in its destructor.
class DSPClient
{
public:
    explicit DSPClient (DSPHost* hostToUse) noexcept : host (hostToUse) {}

    // Pure so that the base itself cannot be instantiated; derived classes need not declare one.
    virtual ~DSPClient() = 0;

    // Called by the host after its rate changed, with the new and the previous rate.
    virtual void onSampleRateChange (double /*newRate*/, double /*oldRate*/) {}

    DSPHost* getHost() const noexcept { return host; }

protected:
    DSPHost* host; // not owned; set at construction and never changed
};

inline DSPClient::~DSPClient() = default;

} // namespace stk
