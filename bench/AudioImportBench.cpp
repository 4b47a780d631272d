// Reading the audio file the user picks for an impulse response, as the import does: the
// conversion and the reading of what it wrote. The time, and the peak memory beyond the
// process's own (measured in a forked copy, stopped after 30 s), for files whose chunks claim
// more than they hold, and the same file with truthful chunks for comparison. The target for a
// file that only claims: under a second and under 100 MB.

#include <benchmark/benchmark.h>

#include "core/HostileAudio.h"
#include "protocol/IRWavFile.h"
#include "protocol/PelMidiTransmissionBase.h"
#include "support/ChildRun.h"
#include "transport/WavConverter.h"

#include <algorithm>
#include <map>

namespace
{
// The name is chosen once per process and kept in the static. A forked copy that starts after the
// first call inherits it, so parent and child agree on where the files are.
const juce::File& folder()
{
    static const auto f = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("audio-import-bench", "");
    // Creating a directory that already exists succeeds and changes nothing, so this can run at
    // each call.
    f.createDirectory();
    return f;
}

// Builds the file on the first request for a name and returns the kept entry afterwards. The
// reference stays valid because a std::map doesn't move its entries when others are added. Call it
// before forking: an entry added in a child is lost when the child ends.
const juce::File& fileFor (const std::string& what)
{
    static std::map<std::string, juce::File> files;
    auto& file = files[what];
    // operator[] has just inserted an empty File if the name is new, so an empty entry means the
    // file is still to be written.
    if (file == juce::File())
    {
        // The name is the only key into the sources below, so a string passed in by a registration
        // must match its entry character for character. Otherwise the block stays empty.
        juce::MemoryBlock bytes;
        if (what == "every chunk stated truthfully.wav")
            bytes = hostile::wavWith (hostile::truthfulChunks(), hostile::truthfulChunks());
        // 2^63 - 1 is the largest signed 64-bit value. A plain RIFF size has only 32 bits, so the
        // claim goes into the ds64 chunk that RF64 adds for this.
        if (what == "RF64 claiming 2^63 - 1 bytes of samples.wav")
            bytes = hostile::withSize (hostile::SizedContainer::rf64, hostile::SizeField::ds64Samples, 0x7fffffffffffffffull);
        for (const auto& f : hostile::lyingChunkFiles())
            if (f.name == what)
                bytes = f.bytes;
        for (const auto& f : hostile::truthfulChunkFiles())
            if (f.name == what)
                bytes = f.bytes;
        // Only the spaces change, so the extension stays: "cut off.wav" would become
        // "cut-off.wav".
        file = folder().getChildFile (juce::String (what).replaceCharacter (' ', '-'));
        file.replaceWithData (bytes.getData(), bytes.getSize());
    }
    return file;
}

/** Runs `step` once an iteration in a forked copy, stopped after 30 s, and reports what the last
    run returned (as `answerName`), whether it ended, its processor time and its peak memory. */
template <typename Step>
void timeInChild (benchmark::State& state, Step step, const char* answerName)
{
    // Declared outside the loop because the counters below are taken from the last run.
    testsupport::InChild child;
    for (auto _ : state)
    {
        child = testsupport::runInChild (step, 30000);
        // The time reported is the one measured for the child, not that of the loop around it. The
        // library uses it only for benchmarks registered with UseManualTime, so each caller's
        // registration has to set that.
        state.SetIterationTime (child.seconds);
    }
    state.counters[answerName] = child.answer ? 1.0 : 0.0;
    state.counters["ended"] = child.ended ? 1.0 : 0.0;
    state.counters["crash_signal"] = child.crashSignal;
    state.counters["processor_ms"] = child.processorSeconds * 1000.0;
    // A negative growth is shown as 0. The division turns kilobytes into megabytes: 51,200 becomes
    // 50.
    state.counters["peak_MB"] = (double) std::max (0L, child.grownKilobytes) / 1024.0;
}

// True only if the conversion succeeds, its output can be loaded and both readers return more than
// 0. The output has a fixed name in the shared folder, so two calls must not overlap.
bool imports (const juce::File& input)
{
    WavConverter converter;
    // The same length sizes the sample buffer below. The readers get that buffer as a bare
    // pointer, so the two must stay equal.
    converter.setMaxOutputSamples (hostile::responseLength);
    const auto output = folder().getChildFile ("out.wav");
    juce::MemoryBlock converted;
    const bool ok = converter.convert (input.getFullPathName(), output.getFullPathName(), 48000, 24, 1) && output.loadFileAsData (converted);
    // Deleted before the result is looked at, so a failed conversion doesn't leave a partial
    // output for the next run to find.
    output.deleteFile();
    if (! ok)
        return false;
    // Both readers of a converted response: the KR models' and the TVB-550's.
    juce::AudioFormatManager formats;
    // A new manager knows no formats, so without this the first reader would have nothing to open
    // the data with.
    formats.registerBasicFormats();
    std::vector<float> samples ((size_t) hostile::responseLength);
    // The second reader runs only if the first one returned more than 0, and it writes over the
    // same buffer. Only the returned counts matter here, not the samples.
    return PelMidiTransmissionBase::readIRWav (converted.getData(), converted.getSize(), formats, samples.data()) > 0
           && irwav::readIRWav (converted.getData(), converted.getSize(), samples.data()) > 0;
}

void audioImport (benchmark::State& state, const char* what)
{
    // Written here in the parent, so making the file is not part of the measured step.
    const auto& file = fileFor (what);
    // Each run in a forked copy: a file that is never done stops only there.
    timeInChild (state, [&file] { return imports (file); }, "imported");
    // The size on disk, to be set against what the chunks claim.
    state.counters["file_bytes"] = (double) file.getSize();
}
} // namespace

// `name` becomes part of the benchmark's name and must be a valid identifier, while `file` is the
// string looked up by fileFor. The single fixed iteration keeps the library from repeating a run
// that may take the whole 30 s.
#define AUDIO_IMPORT(name, file) \
    BENCHMARK_CAPTURE (audioImport, name, file)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)

AUDIO_IMPORT (marker_list_claiming_16MB_after_the_samples, "LIST adtl claiming 16 MB after the samples.wav");
AUDIO_IMPORT (marker_list_cut_off, "marker list cut off.wav");
AUDIO_IMPORT (cue_list_claiming_16MB_before_the_samples, "cue claiming 16 MB before the samples.wav");
AUDIO_IMPORT (cue_list_claiming_16MB_after_the_samples, "cue claiming 16 MB after the samples.wav");
AUDIO_IMPORT (loop_list_claiming_16MB_after_the_samples, "smpl claiming 16 MB after the samples.wav");
AUDIO_IMPORT (broadcast_chunk_claiming_16MB_after_the_samples, "bext claiming 16 MB after the samples.wav");
// 2^31 is one more than a signed 32-bit integer can hold. At 24 bytes a cue point the list would
// take 12 x 2^32 bytes, a product that wraps to 0 in 32-bit arithmetic.
AUDIO_IMPORT (cue_count_of_2_31, "cue count of 2^31.wav");
// 65,535 is the most that the 16-bit count of an AIFF marker or comment chunk can state.
AUDIO_IMPORT (aiff_65535_markers_claimed, "65,535 markers claimed after the samples.aiff");
AUDIO_IMPORT (aiff_65535_comments_claimed, "65,535 comments claimed after the samples.aiff");
AUDIO_IMPORT (every_chunk_stated_truthfully, "every chunk stated truthfully.wav");
// RIFF chunks start at even offsets, so a chunk of odd length is followed by a pad byte. Without
// it the next header lies one byte before the place where a reader that skips the pad looks for
// it.
AUDIO_IMPORT (marker_list_without_its_pad_byte_48k_mono, "marker list of odd length without its pad byte, 48 kHz mono.wav");
AUDIO_IMPORT (marker_list_without_its_pad_byte_44k_stereo, "marker list of odd length without its pad byte, 44.1 kHz stereo.wav");
AUDIO_IMPORT (marker_list_1_stray_byte_48k_mono, "marker list with 1 stray byte, without its pad byte, 48 kHz mono.wav");
AUDIO_IMPORT (marker_list_7_stray_bytes_44k_stereo, "marker list with 7 stray bytes, without its pad byte, 44.1 kHz stereo.wav");
AUDIO_IMPORT (unpadded_text_list_before_48k_mono, "text list of unpadded odd entries before the samples, 48 kHz mono.wav");
AUDIO_IMPORT (unpadded_text_list_after_44k_stereo, "text list of unpadded odd entries after the samples, 44.1 kHz stereo.wav");
AUDIO_IMPORT (unpadded_label_after_48k_mono, "marker list of an unpadded odd label after the samples, 48 kHz mono.wav");
AUDIO_IMPORT (unpadded_label_before_44k_stereo, "marker list of an unpadded odd label before the samples, 44.1 kHz stereo.wav");
// A parser that calls itself for each level needs stack in proportion to the depth. Running out of
// it would end only the child and show up in "crash_signal".
AUDIO_IMPORT (ixml_nested_40000_deep, "iXML nested 40,000 deep.wav");
AUDIO_IMPORT (ixml_entity_naming_itself, "iXML entity naming itself.wav");
AUDIO_IMPORT (aiff_categories_that_run_on, "categories that run on.aiff");
AUDIO_IMPORT (ixml_that_loops_for_good, "iXML that loops for good.wav");
AUDIO_IMPORT (ixml_nested_30000_deep_after_a_quote, "iXML nested 30,000 deep after a quote.wav");
AUDIO_IMPORT (labels_reading_the_rest_4000, "4,000 labels that read the rest of the file.wav");
AUDIO_IMPORT (aiff_400KB_of_categories, "400 KB of categories.aiff");
AUDIO_IMPORT (aiff_category_chunk_ending_inside_a_tag, "category chunk ending inside a tag.aiff");
AUDIO_IMPORT (rf64_claiming_2_63_bytes_of_samples, "RF64 claiming 2^63 - 1 bytes of samples.wav");
// A sample of 23,048 bits takes 2,881 bytes, so one frame of two channels takes 5,762.
AUDIO_IMPORT (aiff_two_channels_of_23048_bits, "two channels of 23,048 bits.aiff");
AUDIO_IMPORT (wav_two_channels_of_23048_bits, "two channels of 23,048 bits.wav");
// Read as a signed 16-bit number, 65,532 is -4.
AUDIO_IMPORT (aiff_65532_channels, "65,532 channels.aiff");

namespace
{
/** Both readers of a converted response fed a file's bytes directly, in a forked copy. */
void audioReadCopy (benchmark::State& state, const char* what)
{
    juce::MemoryBlock bytes;
    // Loaded before the fork, so the child starts with the bytes in memory and the step is the
    // reading alone.
    fileFor (what).loadFileAsData (bytes);
    timeInChild (state, [&bytes] {
        juce::AudioFormatManager formats;
        formats.registerBasicFormats();
        std::vector<float> samples ((size_t) hostile::responseLength);
        // Unlike in imports, one reader accepting the bytes is enough for "read" to be 1. The
        // second is tried only when the first returns 0 or less, so a file that both refuse goes
        // through both.
        return PelMidiTransmissionBase::readIRWav (bytes.getData(), bytes.getSize(), formats, samples.data()) > 0
               || irwav::readIRWav (bytes.getData(), bytes.getSize(), samples.data()) > 0;
    }, "read");
}

/** The whole import of the response behind a sparse padding chunk of `paddingBytes`. */
void audioImportPadded (benchmark::State& state, juce::int64 paddingBytes)
{
    // Made for this run and deleted after it, instead of being kept by fileFor, so the large files
    // don't pile up.
    const auto file = folder().getChildFile ("padded.wav");
    hostile::writeSparselyPadded (file, paddingBytes);
    timeInChild (state, [&file] { return imports (file); }, "imported");
    // The file's length including its holes, not the disk space it takes. It has to be read before
    // the file is deleted.
    state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    file.deleteFile();
}
} // namespace

// The same file as in the whole import above, so the cost of the readers can be told apart from
// that of the conversion.
BENCHMARK_CAPTURE (audioReadCopy, aiff_65532_channels, "65,532 channels.aiff")
    ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK_CAPTURE (audioImportPadded, sparse_300MB, (juce::int64) 300 << 20)
    ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
// The cast applies before the shift, and here it is needed: 3 << 30 is 3,221,225,472, which
// doesn't fit in a 32-bit int.
BENCHMARK_CAPTURE (audioImportPadded, sparse_3GB, (juce::int64) 3 << 30)
    ->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

namespace
{
/** A file in the device's form (copied unchanged) with one `JUNK` chunk of `junkBytes` before
    its samples, or `chunkBytes`-byte chunks filling `junkBytes`. */
juce::File fileWithJunk (const char* name, juce::int64 junkBytes, int chunkBytes)
{
    const auto file = folder().getChildFile (name);
    {
        // The inner block closes the stream, and so writes out what it still buffers, before the
        // file is returned and measured.
        const auto plain = hostile::wavWith ({}, {});
        juce::FileOutputStream out (file);
        // A FileOutputStream opens an existing file at its end, so a file left under this name has
        // to be rewound and cut to nothing first.
        out.setPosition (0);
        out.truncate();
        out.write ("RIFF", 4);
        // The RIFF size leaves out the 8 bytes of its own header. `junkBytes` counts the JUNK
        // headers as well as their bodies, so the sum is exact as long as it stays below 2^32. The
        // casts pass the unsigned 32 bits on unchanged.
        out.writeInt ((int) (juce::uint32) (plain.getSize() - 8 + (size_t) junkBytes));
        // 4 bytes of WAVE, 8 of chunk header and 16 of format fields, which ends at offset 36. The
        // copy of the samples chunk below resumes there, so both numbers depend on a 16-byte
        // format body.
        out.write (static_cast<const char*> (plain.getData()) + 8, 28); // WAVE and the format chunk
        // At most 1 MB of zeros, written repeatedly, so a large file needs no large buffer.
        const juce::MemoryBlock zeros ((size_t) std::min<juce::int64> (junkBytes, 1 << 20), true);
        // `left` counts headers and bodies together. `junkBytes` has to be a multiple of
        // `chunkBytes`, or the last chunk would run past the stated RIFF size. Without a chunk
        // size it must be 0 or at least 8.
        for (juce::int64 left = junkBytes; left > 0;)
        {
            const auto body = chunkBytes > 0 ? chunkBytes - 8 : (int) std::min<juce::int64> (left - 8, 0x7fffffff);
            out.write ("JUNK", 4);
            out.writeInt (chunkBytes > 0 ? body : (int) (left - 8));
            // For 300 MB in one chunk the body is 314,572,792 bytes: 299 full blocks of zeros and
            // a last one of 1,048,568.
            for (auto bodyLeft = chunkBytes > 0 ? (juce::int64) body : left - 8; bodyLeft > 0;)
            {
                const auto n = std::min<juce::int64> (bodyLeft, (juce::int64) zeros.getSize());
                out.write (zeros.getData(), (size_t) n);
                bodyLeft -= n;
            }
            // A single chunk uses up everything at once and ends the loop.
            left -= chunkBytes > 0 ? chunkBytes : left;
        }
        out.write (static_cast<const char*> (plain.getData()) + 36, plain.getSize() - 36);
    }
    return file;
}

/** The converter alone, in a forked copy: the copy of a file already in the device's form. */
void audioConvert (benchmark::State& state, const juce::File& file)
{
    // The lambda holds only a reference. The callers pass a temporary File, which lives until this
    // function returns, so the reference stays valid for the run.
    timeInChild (state, [&file] {
        WavConverter converter;
        converter.setMaxOutputSamples (hostile::responseLength);
        const auto output = folder().getChildFile ("converted.wav");
        const bool ok = converter.convert (file.getFullPathName(), output.getFullPathName(), 48000, 24, 1);
        output.deleteFile();
        return ok;
    }, "converted");
    state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
    file.deleteFile();
}

void audioImportConverterOnly300MBJunk (benchmark::State& state)
{
    // A `chunkBytes` of 0 asks for one chunk, so nearly all the work is moving bytes.
    audioConvert (state, fileWithJunk ("junk-300MB.wav", (juce::int64) 300 << 20, 0));
}

void audioImportConverterOnly20MBOfSmallChunks (benchmark::State& state)
{
    // 20,971,520 bytes in chunks of 16 make 1,310,720 chunks, each with an 8-byte body, so here
    // the number of headers counts more than the number of bytes.
    audioConvert (state, fileWithJunk ("small-chunks-20MB.wav", (juce::int64) 20 << 20, 16));
}
} // namespace

BENCHMARK (audioImportConverterOnly300MBJunk)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);
BENCHMARK (audioImportConverterOnly20MBOfSmallChunks)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1);

namespace
{
/** The whole import of a file of long format chunks, channel masks, samples offsets and pipe
    sizes (the large ones sparse). */
void audioImportWritten (benchmark::State& state, const char* what)
{
    for (const auto& written : hostile::formatMaskOffsetAndPipeFiles())
        if (written.name == what)
        {
            const auto file = folder().getChildFile ("written" + juce::String (written.aiff ? ".aiff" : ".wav"));
            // Only the entry with the matching name is written, so going through the list doesn't
            // create the other large files.
            written.write (file);
            timeInChild (state, [&file] { return imports (file); }, "imported");
            state.counters["file_MB"] = (double) file.getSize() / (1024.0 * 1024.0);
            file.deleteFile();
        }
}
} // namespace

#define AUDIO_IMPORT_WRITTEN(name, file) \
    BENCHMARK_CAPTURE (audioImportWritten, name, file)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)

AUDIO_IMPORT_WRITTEN (format_of_16_fields_and_300MB, "format of 16 fields and 300 MB.wav");
AUDIO_IMPORT_WRITTEN (format_of_16_fields_and_3GB, "format of 16 fields and 3 GB.wav");
AUDIO_IMPORT_WRITTEN (aiff_format_of_18_fields_and_300MB, "AIFF format of 18 fields and 300 MB.aiff");
AUDIO_IMPORT_WRITTEN (aifc_format_with_its_name_and_300MB, "AIFF-C format with its name and 300 MB.aiff");
// The top bit alone, which is negative when read as a signed 32-bit number.
AUDIO_IMPORT_WRITTEN (mask_0x80000000, "extensible, mask 0x80000000.wav");
AUDIO_IMPORT_WRITTEN (mask_0xffffffff, "extensible, mask 0xffffffff.wav");
// Bit 18, the first above the 18 speaker positions that the extensible format defines (bits 0 to
// 17).
AUDIO_IMPORT_WRITTEN (mask_0x40000, "extensible, mask 0x40000.wav");
AUDIO_IMPORT_WRITTEN (samples_offset_0x80000000, "samples offset 0x80000000.aiff");
AUDIO_IMPORT_WRITTEN (samples_offset_past_the_chunk, "samples offset past the chunk.aiff");
// A program writing to a pipe can't go back to fill in the sizes once it knows them, so the header
// doesn't state the real ones.
AUDIO_IMPORT_WRITTEN (written_to_a_pipe, "written to a pipe.wav");
AUDIO_IMPORT_WRITTEN (cut_short, "cut short.wav");

namespace
{
/** The whole import of a file whose samples chunk holds fewer frames than it claims, or none. */
void audioImportCut (benchmark::State& state, const char* what)
{
    // The test data folder is fixed when the benchmark is compiled.
    for (const auto& cut : hostile::cutShortFiles (juce::File (MAROVISTA_TESTDATA_DIR).getChildFile ("audio")))
        if (cut.name == what)
        {
            const auto file = folder().getChildFile ("cut" + juce::String (cut.aiff ? ".aiff" : ".wav"));
            cut.write (file);
            timeInChild (state, [&file] { return imports (file); }, "imported");
            // In bytes rather than MB, since some of these files are cut by only 1 or 3 bytes.
            state.counters["file_bytes"] = (double) file.getSize();
            file.deleteFile();
        }
}
} // namespace

#define AUDIO_IMPORT_CUT(name, file) \
    BENCHMARK_CAPTURE (audioImportCut, name, file)->UseManualTime()->Unit (benchmark::kMillisecond)->Iterations (1)

AUDIO_IMPORT_CUT (samples_cut_after_0_bytes_behind_60KB, "samples cut after 0 bytes behind 60 KB of metadata.wav");
AUDIO_IMPORT_CUT (samples_cut_after_300_bytes_behind_60KB, "samples cut after 300 bytes behind 60 KB of metadata.wav");
AUDIO_IMPORT_CUT (aiff_samples_cut_after_0_bytes_behind_60KB, "samples cut after 0 bytes behind 60 KB of metadata.aiff");
AUDIO_IMPORT_CUT (aiff_samples_cut_after_300_bytes_behind_60KB, "samples cut after 300 bytes behind 60 KB of metadata.aiff");
AUDIO_IMPORT_CUT (plain_cut_by_1_byte, "plain file cut by 1 byte.wav");
AUDIO_IMPORT_CUT (plain_cut_by_3_bytes, "plain file cut by 3 bytes.wav");
AUDIO_IMPORT_CUT (pipe_cut_by_1000_bytes, "ffmpeg pipe file cut by 1000 bytes.wav");
AUDIO_IMPORT_CUT (pipe_cut_by_999_bytes, "ffmpeg pipe file cut by 999 bytes.wav");
AUDIO_IMPORT_CUT (aiff_samples_offset_at_the_chunks_end, "samples offset at the chunk's end.aiff");
AUDIO_IMPORT_CUT (aiff_samples_chunk_of_0_bytes, "samples chunk of 0 bytes.aiff");
AUDIO_IMPORT_CUT (aiff_samples_chunk_of_8_bytes, "samples chunk of 8 bytes.aiff");
// The format chunk promises 48 frames more than the samples chunk holds.
AUDIO_IMPORT_CUT (aiff_comm_claiming_2048_frames_over_2000, "COMM claiming 2,048 frames over 2,000.aiff");
