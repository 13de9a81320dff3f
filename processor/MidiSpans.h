#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>

// Walks a block's MIDI events in buffer order, rendering the span before each event and then handing
// the event over as status and two data bytes. Events longer than three bytes (system exclusive)
// split the block but are not handed over. Spans never reach past the block's end; an event
// positioned before the rendered part is handled at once and renders nothing.
template <typename RenderSpan, typename HandleEvent>
void forEachMidiSpan (const juce::MidiBuffer& midi, int numSamples, RenderSpan&& renderSpan,
                      HandleEvent&& handleEvent) noexcept
{
    auto done = 0;

    for (const auto metadata : midi)
    {
        const auto pos = std::min (metadata.samplePosition, numSamples);
        if (pos > done)
        {
            renderSpan (done, pos - done);
            done = pos;
        }

        const auto size = metadata.numBytes;
        if (size > 3 || size < 1)
            continue;

        const auto* bytes = metadata.data;
        const auto status = (int) bytes[0];
        const auto data1 = size >= 2 ? (int) bytes[1] : 0;
        const auto data2 = size == 3 ? (int) bytes[2] : 0;
        handleEvent (status, data1, data2);
    }

    if (numSamples > done)
        renderSpan (done, numSamples - done);
}
