#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <cstddef>

// Checks on states that come from outside: the host's saved chunks and the user's preset files.

// JUCE's XML parser recurses once per nesting level, so a deeply nested document could exhaust the
// stack of the host's thread. Our documents nest three levels deep; anything near this limit is not ours.
constexpr int maximumStateNesting = 100;

// True when the text is well-formed UTF-8 up to its first zero byte or its end: no stray or missing
// continuation bytes, no overlong forms, surrogates or values above U+10FFFF. JUCE steps over a
// malformed sequence by its lead byte alone, reading and writing past the ends of its buffers.
bool isWellFormedUtf8 (const char* text, std::size_t numBytes) noexcept;

// The opposite of isWellFormedUtf8, for the checks that refuse a document.
bool isInvalidUtf8 (const char* text, std::size_t numBytes) noexcept;

// True when JUCE's parser can take the text safely: it reads the text as that parser does, code point
// by code point, and accepts only well-formed documents of plain elements, attributes, text, comments,
// CDATA and the predefined or numeric character references, nested no deeper than maximumNesting,
// with processing instructions only before the root element and a DOCTYPE only when it declares
// nothing. JUCE's parser carries on after an error, so a byte-wise scan could be misled (a stray quote
// hides nesting); this one cannot. Everything JUCE itself writes passes.
// Run it only on well-formed UTF-8.
bool isXmlSafeToParse (const juce::String& text, int maximumNesting = maximumStateNesting);

// True when an element of the document names an attribute twice. JUCE keeps both: the parameters
// take the first, a later save writes the last, so the saved state would not be the one heard.
bool hasRepeatedAttributes (const juce::XmlElement& element);

// Hosts, older versions and users may write the tags in another case. XmlElement::hasTagName accepts
// that too, but JUCE asserts there that tags match with their case.
bool hasTagIgnoringCase (const juce::XmlElement& element, const juce::String& tag);

// Removes the "value" of every "PARAM" child, and of every other child that carries an "id" (JUCE
// binds a parameter to any child with its id), that does not hold a finite number, so that the
// parameter takes its default, as when the child is missing.
void removeUnusableParameterValues (juce::ValueTree& state);
