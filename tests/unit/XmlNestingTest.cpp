/*
 * Checks isPlainXmlNestedAtMost from two sides, with a limit of 16 levels throughout. One table
 * fixes which texts it accepts and which it refuses. The other tests pair it with JUCE's XML code:
 * text it accepts has to parse to the same depth and the same characters, and text JUCE writes has
 * to be accepted. Texts of a chosen depth come from one helper that repeats an opening and a
 * closing piece.
 */
#include "core/XmlNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Puts all the opening pieces before all the closing ones, so nested ("<a>", "</a>", 2) gives
// "<a><a></a></a>". The pieces are not checked: open may carry a sibling or an attribute, and an
// empty close leaves each element open.
juce::String nested (const std::string& open, const std::string& close, int levels)
{
    std::string text;

    for (int i = 0; i < levels; ++i)
        text += open;

    for (int i = 0; i < levels; ++i)
        text += close;

    return juce::String (text);
}
} // namespace

TEST (XmlNesting, AcceptsPlainXmlUpToTheDepthAndRefusesEverythingElse)
{
    struct Case { const char* name; juce::String text; bool accepted; };
    // The root counts as level 1, so 16 nested elements pass and 17 fail. In the sibling row each
    // <b/> closes only itself, leaving the depth at 17; in the quoted row a "/>" inside a value
    // must not end the tag, or its levels would go uncounted. Zero-padded references are refused
    // by length, even where the number is an ordinary character: 13 decimal digits spelling 60
    // fail here, while 12 pass in the last test.
    const Case cases[] = {
        { "own state", R"(<?xml version="1.0" encoding="UTF-8"?> <K407><PARAM id="a" value="-3"/><EXTRA id='b' value="x &amp; &#60;&#x3E;"/></K407>)", true },
        { "empty root", "<K407/>", true },
        { "comments, instructions, text and CDATA", "<!-- c --><?pi x?>\n<K407>text &lt;<!-- <a><a> --><![CDATA[<a><a>]]><?p <a>?></K407>", true },
        { "16 levels", nested ("<a>", "</a>", 16), true },
        { "17 levels", nested ("<a>", "</a>", 17), false },
        { "17 levels, closed by empty siblings between", nested ("<a><b/>", "</a>", 17), false },
        { "30000 levels", nested ("<a>", "</a>", 30000), false },
        { "unclosed 17 levels", nested ("<a x=\"1\">", "", 17), false },
        { "a quoted \"/>\" does not close", nested ("<a v=\"/>\">", "</a>", 17), false },
        { "DTD", "<!DOCTYPE K407 [<!ENTITY e \"<a><a></a></a>\">]><K407>&e;</K407>", false },
        { "unknown entity", "<K407>&<a><a></a></a>;</K407>", false },
        { "entity in a value", "<K407 v=\"&x;\"/>", false },
        { "reference to no character", "<K407 v=\"&#0;\"/>", false },
        { "reference to a surrogate", "<K407>&#xD800;</K407>", false },
        { "reference beyond Unicode", "<K407 v=\"&#x110000;\"/>", false },
        { "reference beyond 32 bits", "<K407 v=\"&#xFFFFFFFF;\"/>", false },
        { "reference of 13 decimal digits", "<K407 v=\"&#0000000000060;\"/>", false },
        { "reference of 9 hexadecimal digits", "<K407 v=\"&#x00000003C;\"/>", false },
        { "reference without digits", "<K407 v=\"&#x;\"/>", false },
        { "quote outside a value", "<K407 \"><a><a></a></a></K407>", false },
        { "unquoted value", "<K407 v=1/>", false },
        { "space after <", "< K407/>", false },
        { "unterminated comment", "<K407><!-- </K407>", false },
        { "close before open", "</K407>", false },
        { "text only", "K407", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (isPlainXmlNestedAtMost (c.text, 16), c.accepted) << c.name;
}

TEST (XmlNesting, WhatItAcceptsTheFrameworkParsesWithTheSameNesting)
{
    // Each value holds an escaped quote followed by "/>", so both readers must stay inside the
    // value until the real closing quote.
    const auto text = nested ("<a v=\"&quot;/>\">", "</a>", 16);
    ASSERT_TRUE (isPlainXmlNestedAtMost (text, 16));

    auto xml = juce::parseXML (text);
    int depth = 0;

    // Follows first children down from the root, counting it as 1. If parsing failed, xml is null,
    // the loop is skipped and depth stays 0, which fails the check below.
    for (auto* e = xml.get(); e != nullptr; e = e->getFirstChildElement())
        ++depth;

    EXPECT_EQ (depth, 16);
}

TEST (XmlNesting, AcceptsEverythingTheFrameworkWrites)
{
    juce::XmlElement root ("K407");
    auto* extra = root.createNewChildElement ("EXTRA");
    extra->setAttribute ("id", "qv_k407_presetname");
    // Markup characters, both kinds of quote, a tab, a newline, non-ASCII letters and control
    // character 1 force the writer to use its escapes.
    extra->setAttribute ("value", juce::String::fromUTF8 ("A&B <\"quoted\"> 'single'\ttab\nline \xc3\xa9\xe2\x82\xac\x01"));
    extra->addTextElement ("text & <more> \r\n");
    root.createNewChildElement ("PARAM")->setAttribute ("value", -1.0e-7);

    // Covers the default layout as well as a single line without the XML header.
    for (const auto& format : { juce::XmlElement::TextFormat(), juce::XmlElement::TextFormat().singleLine().withoutHeader() })
        EXPECT_TRUE (isPlainXmlNestedAtMost (root.toString (format), 16)) << root.toString (format);
}

// Other XML tools may spell any character as one of the five predefined entities or as a decimal or
// hexadecimal reference, with leading zeros or in either letter case.
TEST (XmlNesting, AcceptsEveryPredefinedEntityAndCharacterReferenceInTextAndValues)
{
    struct Case { const char* reference; const char* character; };
    const Case cases[] = {
        { "&amp;", "&" },
        { "&lt;", "<" },
        { "&gt;", ">" },
        { "&quot;", "\"" },
        { "&apos;", "'" },
        { "&#38;", "&" },
        { "&#0060;", "<" },
        { "&#000000000060;", "<" },
        { "&#x3e;", ">" },
        { "&#X22;", "\"" },
        { "&#x0027;", "'" },
        { "&#9;", "\t" },
        { "&#10;", "\n" },
        { "&#233;", "\xc3\xa9" },
        { "&#x20AC;", "\xe2\x82\xac" },
        { "&#128512;", "\xf0\x9f\x98\x80" },
        { "&#x1f600;", "\xf0\x9f\x98\x80" },
    };

    for (const auto& c : cases)
    {
        const juce::String reference (c.reference);
        // The expected characters are UTF-8 bytes, up to four for one character, so they need
        // explicit decoding; the references are plain ASCII.
        const auto character = juce::String::fromUTF8 (c.character);
        // The letters around the reference expose a lost or extra character: "&#x20AC;" must come
        // back as "a", the euro sign and "b" from both quoting styles and from element text.
        const auto text = "<K407 double=\"a" + reference + "b\" single='a" + reference + "b'><EXTRA>a" + reference + "b</EXTRA></K407>";
        ASSERT_TRUE (isPlainXmlNestedAtMost (text, 16)) << text;

        const auto xml = juce::parseXML (text);
        // Stops the test on a failed parse, since the checks below dereference xml.
        ASSERT_NE (xml, nullptr) << text;
        EXPECT_EQ (xml->getStringAttribute ("double"), "a" + character + "b") << text;
        EXPECT_EQ (xml->getStringAttribute ("single"), "a" + character + "b") << text;
        EXPECT_EQ (xml->getChildByName ("EXTRA")->getAllSubText(), "a" + character + "b") << text;
    }
}
