#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** Brings a user's audio file (WAV, AIFF, FLAC, Ogg Vorbis) into the one form the
    impulse-response import reads: a WAV file of the given rate, depth and channel count
    (the program always asks for 48 kHz, 24 bits, mono).

    A WAV file already in that form is copied as its reader sees it (its header, format and
    samples, without its metadata); anything else is resampled and rewritten, the first
    channel only when one channel is asked for. The output is written
    to a temporary sibling and moved into place only when complete, so a failed conversion
    leaves nothing at the output path. Any thread; one converter per thread.
*/
class WavConverter
{
public:
    /** Registers WAV (the default), AIFF, FLAC and Ogg Vorbis, in this order. */
    WavConverter();
    ~WavConverter();

    /** Converts `inputPath` into a WAV file at `outputPath`. Returns false, with a reason in
        getLastError(), when the input is missing, unreadable, empty, malformed (a header, a
        WAV or AIFF without a sound format chunk or samples chunk, a chunk ahead of them that
        claims more than the file holds, samples that claim more frames than their chunk holds,
        hold no whole frame, or run to the end of the file and end inside a frame (cut short),
        an impossible rate or channel count), read by another
        format than the one registered for its extension, or when the output cannot be written
        completely. The reader sees a WAV or AIFF file only through an AudioSamplesView.
        Except for a missing input (which touches nothing), the output path then holds no file. */
    bool convert (juce::String inputPath, juce::String outputPath, float sampleRate, int bitsPerSample, int numChannels);

    /** Converts into a new, uniquely named file in the system's temporary folder (never a
        name taken from the input). Returns that file, or a default File on failure. The
        caller deletes the file when done. */
    juce::File convertToTemporaryFile (const juce::String& inputPath, float sampleRate, int bitsPerSample, int numChannels);

    /** Bounds what a conversion writes (and so reads): at most this many output samples, the
        rest of a longer input is left out. Whatever a header claims, a conversion then ends
        after a bounded amount of work and a bounded file. */
    void setMaxOutputSamples (juce::int64 count) noexcept { maxOutputSamples = juce::jmax ((juce::int64) 1, count); }

    /** Why the last conversion failed; empty after a success. */
    const juce::String& getLastError() const noexcept { return lastError; }

    /** File patterns of the registered formats ("*.wav;*.aiff;..."). */
    juce::String getWildcardForAllFormats() const;

    /** The same patterns joined with ",". */
    juce::String getFormatPatternsCommaSeparated() const;

    /** Block size used while resampling. */
    static constexpr int blockSize = 2048;

    /** Output limit unless set otherwise: ten minutes at 48 kHz. */
    static constexpr juce::int64 defaultMaxOutputSamples = (juce::int64) 48000 * 600;

private:
    bool fail (const juce::String& reason);

    juce::AudioFormatManager formatManager;
    juce::String lastError;
    juce::int64 maxOutputSamples = defaultMaxOutputSamples;

    JUCE_DECLARE_NON_COPYABLE (WavConverter)
};
