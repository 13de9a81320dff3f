#pragma once

#include <juce_data_structures/juce_data_structures.h>

// Checks on states that come from outside: the host's saved chunks and the user's preset files.

// JUCE's XML parser recurses once per nesting level and keeps parsing after an error, and it expands
// entities declared in a document's own DTD recursively without a limit: a crafted document exhausts
// the stack of the host's thread. Our documents nest three levels deep; anything near this limit is
// not ours.
constexpr int maximumStateNesting = 100;

// True when JUCE's parser can take the text safely: it reads the text as that parser does, code point
// by code point, and accepts only well-formed documents of plain elements, attributes, text, comments,
// processing instructions, CDATA and the predefined or numeric character references, nested no deeper
// than maximumNesting, with a DOCTYPE only when it declares nothing. Everything JUCE itself writes
// passes.
bool isXmlSafeToParse (const juce::String& text, int maximumNesting = maximumStateNesting);

// Removes the "value" of every "PARAM" child, and of every other child that carries an "id" (JUCE
// binds a parameter to any child with its id), that does not hold a finite number, so that the
// parameter takes its default, as when the child is missing.
void removeUnusableParameterValues (juce::ValueTree& state);
