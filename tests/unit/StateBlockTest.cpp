/*
 * Checks how the plugin's state is written to and read from a binary block, working through a real
 * processor held by a ProcessorHarness. Typically a test sets known values, hands the processor a
 * block, then compares parameters, extra values or a whole new snapshot with what was there
 * before. Blocks come from stateOf (the processor's own output), from blockFromXml (XML that JUCE
 * parses and rewrites) or from stateBlock (text that must not pass through JUCE's parser first).
 * Snapshots are compared byte for byte, so these tests rely on two saves of an unchanged processor
 * being identical.
 */
#include "core/ParameterIds.h"
#include "support/ProcessorHarness.h"
#include "support/StateBlocks.h"

#include <gtest/gtest.h>

namespace
{
juce::MemoryBlock stateOf (PluginProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// The text must be well formed: parseXML returns null otherwise, and the result is dereferenced at
// once. Attribute values stay plain text on the way, so "nan" or "3000abc" reach the processor as
// written.
juce::MemoryBlock blockFromXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*juce::parseXML (xmlText), block);
    return block;
}

void load (PluginProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}
} // namespace

TEST (StateBlock, HasTheBinaryXmlLayout)
{
    ProcessorHarness h;
    const auto block = stateOf (*h.processor);
    const auto* bytes = static_cast<const juce::uint8*> (block.getData());

    // Stops here if the block is too short, because the reads below index into it and size - 9 is
    // unsigned and would wrap.
    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    // The nine bytes outside the text are four of magic, four of little-endian length and one
    // closing zero. A block of 109 bytes therefore stores a length of 100.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = juce::String::fromUTF8 ((const char*) bytes + 8, (int) block.getSize() - 9);
    // The space after the declaration stands where a line break would be in multi-line output. The
    // root tag is left open in the comparison so that it may carry attributes.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <K407"));
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    int params = 0;

    for (auto* child : xml->getChildWithTagNameIterator ("PARAM"))
    {
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeName (1), "value");
        ++params;
    }

    // Pins the number of PARAM children, so adding or removing a saved parameter means changing
    // this count too.
    EXPECT_EQ (params, 34);
}

TEST (StateBlock, RoundTripsByteForByteThroughAFreshInstance)
{
    ProcessorHarness a;
    a.set (ids::inputGain, -4.5f);
    a.set (ids::tapeFormula, 1.0f);
    a.set (ids::delayLowPass, 2000.0f);
    a.processor->setExtraValue ("Mine", ids::presetName, ids::extraType);
    const auto saved = stateOf (*a.processor);

    ProcessorHarness b;
    load (*b.processor, saved);
    EXPECT_FLOAT_EQ (b.get (ids::inputGain), -4.5f);
    EXPECT_FLOAT_EQ (b.get (ids::delayLowPass), 2000.0f);
    EXPECT_EQ (b.processor->getExtraValue (ids::presetName, ids::extraType).toString(), "Mine");
    // Also covers what is not read back singly above, such as the tape formula.
    EXPECT_EQ (stateOf (*b.processor), saved);
    // A load into a fresh instance must not leave a step that undo could take back.
    EXPECT_FALSE (b.processor->getUndoManager().canUndo());
}

TEST (StateBlock, RejectedBlocksChangeNothing)
{
    ProcessorHarness h;
    h.set (ids::outputGain, 7.0f);
    const auto before = stateOf (*h.processor);

    // Would move the output gain from 7 to -3 if it were applied, so a damaged copy that gets
    // through shows up in the snapshot. Each variant below spoils a copy and leaves this block
    // intact.
    const auto valid = blockFromXml (R"(<K407><PARAM id="qv_k407_output_sldr" value="-3"/></K407>)");
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);
    auto negativeLength = valid;
    // Byte 7 is the top byte of the little-endian length; 0x80 sets its sign bit, making it
    // negative when read as a signed int.
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;
    // The header survives, but its length now promises more text than follows.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    juce::MemoryBlock eightBytes (valid.getData(), 8);

    struct Case { const char* name; juce::MemoryBlock block; };
    // The last entry passes its size explicitly because the literal contains zeros: 4 magic + 4
    // length + 5 for "hello" + 1 closing zero = 14.
    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "wrong magic", wrongMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "truncated XML", truncated },
        { "foreign root", blockFromXml (R"(<OTHER><PARAM id="qv_k407_output_sldr" value="-3"/></OTHER>)") },
        { "not XML", juce::MemoryBlock ("VC2!\x05\0\0\0hello\0", 14) },
    };

    for (const auto& c : cases)
    {
        h.processor->setStateInformation (c.block.getData(), (int) c.block.getSize());
        EXPECT_EQ (stateOf (*h.processor), before) << c.name;
    }
}

TEST (StateBlock, BlocksNestedTooDeepAreRefusedAndChangeNothing)
{
    // The parser recurses once per level: 30000 levels would exhaust the stack of a host's thread.
    auto nestedBlock = [] (int levels)
    {
        std::string text ("<K407><PARAM id=\"qv_k407_output_sldr\" value=\"-3\"/>");

        // Starts at 1 because the root is the first level: 16 levels are K407 plus 15 nested EXTRA
        // elements.
        for (int i = 1; i < levels; ++i)
            text += "<EXTRA>";

        for (int i = 1; i < levels; ++i)
            text += "</EXTRA>";

        // blockFromXml would run the parser on the text here, recursing through the same 30000
        // levels inside the test.
        const auto bytes = stateBlock (juce::String (text + "</K407>"));
        return juce::MemoryBlock (bytes.data(), bytes.size());
    };

    ProcessorHarness h;
    h.set (ids::outputGain, 7.0f);
    const auto before = stateOf (*h.processor);

    // 17 is the first depth past the limit; the load of 16 further down proves that the same
    // content is accepted just inside it.
    for (const int levels : { 17, 30000 })
    {
        load (*h.processor, nestedBlock (levels));
        EXPECT_EQ (stateOf (*h.processor), before) << levels << " levels";
    }

    load (*h.processor, nestedBlock (16));
    EXPECT_FLOAT_EQ (h.get (ids::outputGain), -3.0f);
}

TEST (StateBlock, NonFiniteValuesLeaveTheirParametersAsTheyWere)
{
    ProcessorHarness h;
    h.set (ids::inputGain, 2.0f);
    h.set (ids::hiss, 30.0f);
    // The valid third value shows that a non-finite one is skipped singly and does not reject the
    // block. The lower-case root is accepted as well.
    load (*h.processor, blockFromXml (R"(<k407><PARAM id="qv_k407_input_sldr" value="nan"/>)"
                                      R"(<PARAM id="qv_k407_hiss_sldr" value="inf"/>)"
                                      R"(<PARAM id="qv_k407_output_sldr" value="-5"/></k407>)"));

    EXPECT_FLOAT_EQ (h.get (ids::inputGain), 2.0f);
    EXPECT_FLOAT_EQ (h.get (ids::hiss), 30.0f);
    EXPECT_FLOAT_EQ (h.get (ids::outputGain), -5.0f);
    EXPECT_FLOAT_EQ (h.processor->outputGainValue.load(), -5.0f);
}

TEST (StateBlock, OnlyParamChildrenWithANumberSetParameters)
{
    struct Case { const char* name; const char* children; float lowPass; const char* extraValue; };
    // The parameter starts at 2000, so an expected 2000 means the child was ignored and 3000 that
    // it was applied. A null extraValue means no extra value is checked.
    const Case cases[] = {
        { "a number", R"(<PARAM id="qv_k407_decilp_sldr" value=" 3000 "/>)", 3000.0f, nullptr },
        { "text", R"(<PARAM id="qv_k407_decilp_sldr" value="abc"/>)", 2000.0f, nullptr },
        { "a number followed by text", R"(<PARAM id="qv_k407_decilp_sldr" value="3000abc"/>)", 2000.0f, nullptr },
        { "no value", R"(<PARAM id="qv_k407_decilp_sldr"/>)", 2000.0f, nullptr },
        { "an empty value", R"(<PARAM id="qv_k407_decilp_sldr" value=""/>)", 2000.0f, nullptr },
        { "beyond double range", R"(<PARAM id="qv_k407_decilp_sldr" value="1e999"/>)", 2000.0f, nullptr },
        { "a lone sign", R"(<PARAM id="qv_k407_decilp_sldr" value="-"/>)", 2000.0f, nullptr },
        { "a lone point", R"(<PARAM id="qv_k407_decilp_sldr" value=" . "/>)", 2000.0f, nullptr },
        { "a signed point", R"(<PARAM id="qv_k407_decilp_sldr" value="+."/>)", 2000.0f, nullptr },
        { "an exponent with no digit before it", R"(<PARAM id="qv_k407_decilp_sldr" value=".e3"/>)", 2000.0f, nullptr },
        { "an empty exponent", R"(<PARAM id="qv_k407_decilp_sldr" value="-E"/>)", 2000.0f, nullptr },
        { "a number with an empty exponent", R"(<PARAM id="qv_k407_decilp_sldr" value="3000e+"/>)", 2000.0f, nullptr },
        { "an extra value with the id", R"(<EXTRA id="qv_k407_decilp_sldr" value="3000"/>)", 2000.0f, "3000" },
        { "an extra value after the parameter",
          R"(<PARAM id="qv_k407_decilp_sldr" value="3000"/><EXTRA id="qv_k407_decilp_sldr" value="600"/>)", 3000.0f, "600" },
        { "another element with the id", R"(<OTHER id="qv_k407_decilp_sldr" value="3000"/>)", 2000.0f, nullptr },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness h;
        h.set (ids::delayLowPass, 2000.0f);
        load (*h.processor, blockFromXml (juce::String ("<K407>") + c.children + "</K407>"));
        EXPECT_FLOAT_EQ (h.get (ids::delayLowPass), c.lowPass) << c.name;
        EXPECT_FLOAT_EQ (h.processor->delayLowPassValue.load(), c.lowPass) << c.name;

        // The extra value survives the parameter tree's write-back of the parameter values.
        const auto saved = stateOf (*h.processor);

        if (c.extraValue != nullptr)
        {
            EXPECT_EQ (h.processor->getExtraValue (ids::delayLowPass, ids::extraType).toString(), c.extraValue) << c.name;
        }

        // Loading the saved state again shows that a PARAM and an EXTRA sharing an id stay apart:
        // in the case with 3000 and 600, the parameter must come back as 3000.
        ProcessorHarness reloaded;
        load (*reloaded.processor, saved);
        EXPECT_FLOAT_EQ (reloaded.get (ids::delayLowPass), c.lowPass) << c.name;
    }
}

// As another XML tool may write it: indented, with single quotes, and characters spelled as
// entities and references.
TEST (StateBlock, AStateOfAnotherToolLoadsTheCharactersItsEntitiesAndReferencesSpell)
{
    // Built from raw text, since blockFromXml would replace the foreign spelling with JUCE's own.
    // The references decode to "-4.5" (45 is '-', hex 34 is '4', 46 is '.') and "+3".
    const auto bytes = stateBlock (juce::String::fromUTF8 (
        "<K407>\n"
        "  <PARAM id=\"qv_k407_output_sldr\" value=\"&#45;&#x34;&#46;5\"/>\n"
        "  <PARAM id='qv_k407_input_sldr' value='&#x2B;3'/>\n"
        "  <EXTRA id=\"qv_k407_presetname\" value=\"&quot;A&amp;B&quot; &lt;&apos;1&apos;&gt; &#233;&#x20ac;\"/>\n"
        "</K407>\n"));

    ProcessorHarness h;
    h.processor->setStateInformation (bytes.data(), (int) bytes.size());
    EXPECT_FLOAT_EQ (h.get (ids::outputGain), -4.5f);
    EXPECT_FLOAT_EQ (h.get (ids::inputGain), 3.0f);
    EXPECT_EQ (h.processor->getExtraValue (ids::presetName, ids::extraType).toString(),
               juce::String::fromUTF8 ("\"A&B\" <'1'> \xc3\xa9\xe2\x82\xac"));
}

TEST (StateBlock, MissingParametersKeepTheirValuesAndExtrasAreReplaced)
{
    ProcessorHarness h;
    h.set (ids::inputGain, 2.0f);
    // Absent from the block loaded next, so it must be gone afterwards, whereas the input gain,
    // equally absent, keeps its 2.
    h.processor->setExtraValue (1, ids::link, ids::extraType);
    load (*h.processor, blockFromXml (R"(<K407><PARAM id="qv_k407_output_sldr" value="-5"/>)"
                                      R"(<EXTRA id="qv_k407_wwidth" value="900"/></K407>)"));

    EXPECT_FLOAT_EQ (h.get (ids::inputGain), 2.0f);
    EXPECT_EQ ((int) h.processor->getExtraValue (ids::windowWidth, ids::extraType), 900);
    EXPECT_EQ (h.processor->getExtraValue (ids::link, ids::extraType).toString(), "Invalid Tree!!");
}

TEST (StateBlock, ExtraValuesAreKeyedWithoutRegardToCase)
{
    ProcessorHarness h;
    load (*h.processor, blockFromXml (R"(<K407><PARAM id="qv_k407_output_sldr" value="0"/></K407>)"));
    const auto missing = h.processor->getExtraValue (ids::presetIndex, ids::extraType);
    EXPECT_EQ (missing.toString(), "Invalid Tree!!");
    // The marker text for a missing value starts with no digit, so it converts to 0; a caller
    // reading an int cannot tell it from a stored 0.
    EXPECT_EQ ((int) missing, 0);

    // Two entries whose ids differ in case alone; both are kept, and the write of 1 below must
    // reach both, as a leftover 2 in either fails the loop.
    load (*h.processor, blockFromXml (R"(<K407><EXTRA id="QV_K407_LINK_BTN" value="2"/><EXTRA id="qv_k407_link_btn" value="2"/></K407>)"));
    EXPECT_EQ ((int) h.processor->getExtraValue (ids::link, ids::extraType), 2);

    h.processor->setExtraValue (1, ids::link, ids::extraType);
    h.processor->setExtraValue ("1.0.2", ids::version, ids::extraType);
    // Both temporary blocks live until the end of this statement, so the pointer stays valid while
    // the XML is parsed.
    const auto xml = juce::AudioProcessor::getXmlFromBinary (stateOf (*h.processor).getData(), (int) stateOf (*h.processor).getSize());
    int links = 0;

    for (auto* extra : xml->getChildWithTagNameIterator ("EXTRA"))
    {
        if (extra->getStringAttribute ("id").equalsIgnoreCase (ids::link))
        {
            EXPECT_EQ (extra->getIntAttribute ("value"), 1);
            ++links;
        }
    }

    EXPECT_EQ (links, 2);
    // The version had no entry before, so setting it must append one as the last child, with id
    // ahead of value as in PARAM.
    auto* last = xml->getChildElement (xml->getNumChildElements() - 1);
    EXPECT_EQ (last->getAttributeName (0), "id");
    EXPECT_EQ (last->getAttributeName (1), "value");
    EXPECT_EQ (last->getStringAttribute ("value"), "1.0.2");
    EXPECT_TRUE (h.processor->getUndoManager().canUndo());
}
