#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace stk
{

class DSPClient;

// Holds the sample rate of a set of signal objects, tells its registered clients when the rate
// changes and reports bad arguments. Every owner of signal objects holds its own host by value;
// the host must outlive every client built on it. No lock: rate changes and (un)registration run
// in construction and preparation only; the audio thread only reads `sampleRate`.
class DSPHost
{
public:
    DSPHost() = default;

    // Ignored unless rate > 0 and differs from the stored rate; otherwise stores it and calls
    // onSampleRateChange (rate, oldRate) on every registered client in list order.
    void setSampleRate (double rate);

    // Appends the client unless it is already registered.
    void addClient (DSPClient* client);

    // Removes the first entry equal to the client, keeping the order of the rest.
    void removeClient (DSPClient* client);

    // Sets the rate divisor back to 1.
    void resetRateDivisor();

    // Types 0 and 1: printed when showWarnings is set. Type 2: ignored. Any other type: printed
    // when printErrors is set, then thrown as StkError (message, type).
    void handleError (const std::string& message, int type);
    void handleError (const char* message, int type);

    double sampleRate = 44100.0;
    std::int32_t rateDivisor = 1; // one-pole filters run at sampleRate / rateDivisor
    bool showWarnings = true;
    bool printErrors = true;
    std::vector<DSPClient*> clients; // not owned, no duplicates
};

} // namespace stk
