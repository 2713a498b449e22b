#pragma once

#include <string>

namespace stk
{

// The exception type of the signal kernel. The numeric types are part of the interface:
// 0 status and 1 warning are printed and never thrown, 2 debug is ignored, 3 and above are errors
// that are printed and thrown.
class StkError
{
public:
    enum Type
    {
        STATUS = 0,
        WARNING = 1,
        DEBUG_PRINT = 2,
        MEMORY_ALLOCATION = 3,
        MEMORY_ACCESS = 4,
        FUNCTION_ARGUMENT = 5,
        FILE_NOT_FOUND = 6,
        FILE_UNKNOWN_FORMAT = 7,
        FILE_ERROR = 8,
        PROCESS_THREAD = 9,
        PROCESS_SOCKET = 10,
        PROCESS_SOCKET_IPADDR = 11,
        AUDIO_SYSTEM = 12,
        MIDI_SYSTEM = 13,
        UNSPECIFIED = 14
    };

    StkError (const std::string& message, int type = UNSPECIFIED);
    StkError (const StkError&) = default;
    StkError& operator= (const StkError&) = default;

    virtual ~StkError();

    // Writes a newline, the message and two newlines to standard error.
    virtual void printMessage();

    virtual int& getType();
    virtual std::string& getMessage();
    virtual const char* getMessageText();

protected:
    std::string message;
    int type;
};

} // namespace stk
