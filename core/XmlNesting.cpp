#include "core/XmlNesting.h"

#include <cstring>

namespace
{
class PlainXmlScanner
{
public:
    PlainXmlScanner (const juce::String& text, int maximumDepthToAccept)
        : p (text.getCharPointer()), maximumDepth (maximumDepthToAccept)
    {
    }

    bool accepts()
    {
        skipWhitespace();

        if (startsWith ("<?xml") && ! skipPast ("?>"))
            return false;

        if (! skipMisc() || ! startsWith ("<"))
            return false;

        // Only the first element counts: the framework stops reading after the root.
        int depth = 0;

        do
        {
            if (! readNode (depth))
                return false;
        }
        while (depth > 0);

        return true;
    }

private:
    static bool isWhitespace (juce::juce_wchar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    static bool isNameChar (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || c == '_' || c == '-' || c == ':' || c == '.';
    }

    bool startsWith (const char* prefix) const
    {
        auto q = p;

        for (; *prefix != 0; ++prefix, ++q)
            if (*q != (juce::juce_wchar) (juce::uint8) *prefix)
                return false;

        return true;
    }

    void skipWhitespace()
    {
        while (isWhitespace (*p))
            ++p;
    }

    // Moves past the next occurrence of the terminator; false when there is none.
    bool skipPast (const char* terminator)
    {
        const auto length = (int) std::strlen (terminator);

        for (; ! p.isEmpty(); ++p)
        {
            if (startsWith (terminator))
            {
                p += length;
                return true;
            }
        }

        return false;
    }

    // Whitespace, comments and processing instructions; false for an unterminated one.
    bool skipMisc()
    {
        for (;;)
        {
            skipWhitespace();

            if (startsWith ("<!--"))
            {
                p += 4;

                if (! skipPast ("-->"))
                    return false;
            }
            else if (startsWith ("<?"))
            {
                p += 2;

                if (! skipPast ("?>"))
                    return false;
            }
            else
            {
                return true;
            }
        }
    }

    bool skipName()
    {
        if (! isNameChar (*p))
            return false;

        while (isNameChar (*p))
            ++p;

        return true;
    }

    // After '&': one of the predefined entities (in any letter case, as the parser takes them) or
    // a numeric reference to a character. The parser reads at most 8 hexadecimal or 12 decimal
    // digits, and turns 0, a surrogate or a number beyond Unicode into no character or into bytes
    // that are no UTF-8, so those are refused.
    bool skipEntity()
    {
        static const char* const predefined[] = { "amp;", "quot;", "apos;", "lt;", "gt;" };

        for (const auto* name : predefined)
        {
            const auto length = (int) std::strlen (name);

            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (name), length) == 0)
            {
                p += length;
                return true;
            }
        }

        if (*p != '#')
            return false;

        ++p;
        const bool hex = *p == 'x' || *p == 'X';

        if (hex)
            ++p;

        const auto maximumDigits = hex ? 8 : 12;
        juce::int64 code = 0;
        int digits = 0;

        for (; *p != ';'; ++p, ++digits)
        {
            const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue (*p) : (*p >= '0' && *p <= '9' ? (int) (*p - '0') : -1);

            if (digit < 0 || digits >= maximumDigits)
                return false;

            code = code * (hex ? 16 : 10) + digit;
        }

        ++p;
        return code > 0 && code <= 0x10ffff && (code < 0xd800 || code > 0xdfff);
    }

    // One character of text or of an attribute value, or a whole entity.
    bool skipCharacter()
    {
        const bool entity = *p == '&';
        ++p;
        return ! entity || skipEntity();
    }

    bool skipQuotedValue()
    {
        const auto quote = *p;
        ++p;

        while (*p != quote)
            if (p.isEmpty() || *p == '<' || ! skipCharacter())
                return false;

        ++p;
        return true;
    }

    // A start tag after its '<': the name, attributes, then "/>" or ">" (one level deeper).
    bool readStartTag (int& depth)
    {
        if (! skipName())
            return false;

        for (;;)
        {
            const bool separated = isWhitespace (*p);
            skipWhitespace();

            if (startsWith ("/>"))
            {
                p += 2;
                return true;
            }

            if (*p == '>')
            {
                ++p;
                return ++depth <= maximumDepth;
            }

            if (! separated || ! skipName())
                return false;

            skipWhitespace();

            if (*p != '=')
                return false;

            ++p;
            skipWhitespace();

            if ((*p != '"' && *p != '\'') || ! skipQuotedValue())
                return false;
        }
    }

    // One node at the current position: an element's start or end tag, a comment, a processing
    // instruction, CDATA or a run of text.
    bool readNode (int& depth)
    {
        if (p.isEmpty())
            return false;

        if (startsWith ("<!--") || startsWith ("<?"))
            return skipMisc();

        if (startsWith ("<![CDATA["))
        {
            p += 9;
            return depth > 0 && skipPast ("]]>");
        }

        if (startsWith ("</"))
        {
            p += 2;

            if (depth == 0 || ! skipName())
                return false;

            skipWhitespace();

            if (*p != '>')
                return false;

            ++p;
            --depth;
            return true;
        }

        if (*p == '<')
        {
            ++p;
            return readStartTag (depth);
        }

        if (depth == 0)
            return false;

        // Text up to the next tag.
        while (! p.isEmpty() && *p != '<')
            if (! skipCharacter())
                return false;

        return true;
    }

    juce::String::CharPointerType p;
    const int maximumDepth;
};
} // namespace

bool isPlainXmlNestedAtMost (const juce::String& text, int maximumDepth)
{
    return PlainXmlScanner (text, maximumDepth).accepts();
}
