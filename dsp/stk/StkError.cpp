/*
 * Holds an error's text and number; getType and getMessage return references into the object, so
 * callers can change both.
 */
#include "dsp/stk/StkError.h"

#include <iostream>

namespace stk
{

StkError::StkError (const std::string& m, int t) : message (m), type (t) {}

StkError::~StkError() = default;

void StkError::printMessage()
{
    std::cerr << '\n' << message << "\n\n";
}

int& StkError::getType() { return type; }

std::string& StkError::getMessage() { return message; }

const char* StkError::getMessageText() { return message.c_str(); }

} // namespace stk
