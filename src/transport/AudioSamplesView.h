#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <vector>

/** A WAV or AIFF file as the framework's readers are given it: the container header, the RF64
    sizes, the format chunk and the samples chunk, and nothing else. The readers parse every
    metadata chunk they know (marker lists, XML, categories, ...) and several of those parsers
    can be led into endless loops, huge allocations or deep recursion; the import needs only the
    samples, so the rest of the file is kept out of their sight.

    The chunks are found by one walk over the top-level chunk headers, bounded by the source's
    length, every step moving forward; every size it reads is bounded by the source before it
    is added to anything. Only a format every reader reads in bounded steps is shown: 1 to 64
    channels of 1 to 32 bits. The view makes the headers and the format chunk, of the fields
    the readers take from the file's and no more; the samples stay in the source and are read
    from it in place when the reader asks for them. A samples chunk whose length is 0xffffffff,
    as writers to a pipe leave it, is shown with the length the file holds. What the samples
    chunk really holds is told beside the view (Held), so that a file cut short is known as one.

    Anything that is neither WAV nor AIFF (FLAC, Ogg) is handed on unchanged.
*/
class AudioSamplesView final : public juce::InputStream
{
public:
    /** What the walk found in a source. */
    enum class Found
    {
        otherFormat,     ///< neither WAV nor AIFF: the source itself goes to the readers
        formatAndSamples, ///< a view was made
        malformedFormat, ///< the format chunk lies past the end, lacks the fields it announces,
                         ///< or has a channel count or sample size outside what is shown; or
                         ///< the AIFF samples' offset points outside their chunk
        claimPastEnd,    ///< a chunk before the format or the samples runs past the end
        noFormatOrSamples ///< the walk reached the end without both
    };

    /** What a view's samples chunk holds, counted from where the reader starts its frames (an
        AIFF reader after the chunk's offset and block size), in frames of the format shown. The
        reader's own count comes from the chunk's length (an AIFF reader's also from the COMM
        frames), which a file cut short no longer holds. */
    struct Held
    {
        juce::int64 frames = 0;        ///< the whole frames that follow
        bool claimPastEnd = false;     ///< the chunk claims more bytes than follow its header
        bool endsInsideAFrame = false; ///< a WAV chunk run to the end (a pipe writer's length) whose last frame is partial
        /** Nothing cut, and not one frame: a chunk too short, or an AIFF offset at its end. */
        bool noWholeFrame() const { return frames == 0 && ! claimPastEnd; }
    };

    /** The stream a reader of `source` is given, from the source's current position: the view
        of a WAV or AIFF image whose format and samples were found, the source itself (rewound)
        for anything else, nothing for a WAV or AIFF without a sound format or samples chunk.
        `held` is set for a view. */
    struct ForReader
    {
        Found found = Found::noFormatOrSamples;
        std::unique_ptr<juce::InputStream> stream;
        Held held;
    };
    static ForReader open (std::unique_ptr<juce::InputStream> source);

    juce::int64 getTotalLength() override { return total; }
    bool isExhausted() override { return position >= total; }
    int read (void* destBuffer, int maxBytesToRead) override;
    juce::int64 getPosition() override { return position; }
    bool setPosition (juce::int64 newPosition) override;

private:
    /** A run of the view's bytes: made here (the headers and the format), or the source's. */
    struct Part
    {
        juce::int64 viewStart, length;
        juce::int64 sourceStart; ///< -1 for bytes of `made`
    };

    AudioSamplesView (std::unique_ptr<juce::InputStream>, juce::MemoryBlock made, std::vector<Part>);

    std::unique_ptr<juce::InputStream> source;
    juce::MemoryBlock made;
    std::vector<Part> parts;
    juce::int64 total = 0, position = 0;

    JUCE_DECLARE_NON_COPYABLE (AudioSamplesView)
};
