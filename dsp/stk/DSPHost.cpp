/*
 * Passes sample-rate changes on to the registered clients and sorts error messages by type into
 * printed, dropped or thrown.
 */
#include "dsp/stk/DSPHost.h"

#include "dsp/stk/DSPClient.h"
#include "dsp/stk/StkError.h"

#include <algorithm>
#include <iostream>

namespace stk
{

void DSPHost::setSampleRate (double rate)
{
    // The negated test also rejects NaN, for which rate > 0.0 is false.
    if (! (rate > 0.0) || rate == sampleRate)
        return;

    const auto oldRate = sampleRate;
    // Stored before the loop, so a client reading the host's rate while notified sees the new one.
    sampleRate = rate;

    // By index: a client may register or remove others while it is notified.
    for (std::size_t i = 0; i < clients.size(); ++i)
        clients[i]->onSampleRateChange (rate, oldRate);
}

void DSPHost::addClient (DSPClient* client)
{
    // A second entry would outlive removeClient, which erases just one.
    if (std::find (clients.begin(), clients.end(), client) == clients.end())
        clients.push_back (client);
}

void DSPHost::removeClient (DSPClient* client)
{
    const auto it = std::find (clients.begin(), clients.end(), client);

    if (it != clients.end())
        clients.erase (it);
}

void DSPHost::resetRateDivisor()
{
    if (rateDivisor != 1)
        rateDivisor = 1;
}

void DSPHost::handleError (const std::string& message, int type)
{
    if (type == StkError::STATUS || type == StkError::WARNING)
    {
        if (showWarnings)
            std::cerr << '\n' << message << '\n' << std::endl;

        return;
    }

    if (type == StkError::DEBUG_PRINT)
        return;

    if (printErrors)
        std::cerr << '\n' << message << '\n' << std::endl;

    // Thrown even when printing is off.
    throw StkError (message, type);
}

void DSPHost::handleError (const char* message, int type)
{
    // Building a std::string from a null pointer is undefined, so null becomes an empty message.
    handleError (std::string (message != nullptr ? message : ""), type);
}

} // namespace stk
