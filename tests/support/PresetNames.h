#pragma once

#include <juce_core/juce_core.h>

// Preset names a user may type: one each in accented Latin, Greek, Cyrillic, Japanese, Chinese and
// Korean, and one of 230 characters, too long for any place the editor shows it.
inline juce::StringArray presetNamesInSixScriptsAndALongOne()
{
    return { juce::CharPointer_UTF8 ("Caf\xc3\xa9 cr\xc3\xa8me \xc3\xa0 l'\xc3\xa9t\xc3\xa9"),
             juce::CharPointer_UTF8 ("\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xae"),
             juce::CharPointer_UTF8 ("\xd0\x9b\xd0\xb5\xd0\xbd\xd1\x82\xd0\xb0"),
             juce::CharPointer_UTF8 ("\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x83\xbc\xe3\x83\x97"),
             juce::CharPointer_UTF8 ("\xe4\xb8\xad\xe6\x96\x87\xe7\xa3\x81\xe5\xb8\xa6"),
             juce::CharPointer_UTF8 ("\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4 \xed\x85\x8c\xec\x9d\xb4\xed\x94\x84"),
             juce::String::repeatedString ("Long tape name ", 16).substring (0, 230) };
}
