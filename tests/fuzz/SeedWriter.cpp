// Writes the seed corpus of every fuzz target into the folder given, one subfolder per target,
// from the project's own writers, so the seeds stay valid as the formats do. The first byte
// of a seed picks the model or the file kind where the target reads one. AudioChunksFuzz's seeds
// are recipes of sound files (AudioChunks.h), written only once they read back as themselves.

#include "AudioChunks.h"
#include "PictureSeeds.h"

#include "core/HostileAudio.h"
#include "core/ModelFileTestSupport.h"

#include "protocol/DeviceModel.h"
#include "protocol/IRWavFile.h"
#include "protocol/PresetFile.h"
#include "protocol/tvb550/PelPresetFile.h"
#include "transport/DataFile.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <iostream>

namespace
{
// Root of the corpus. main sets it before the first seed is written, since both seed functions
// resolve their paths against it.
juce::File targetFolder;

// Writes one corpus file, replacing one of the same name. A pick of 0 or more goes in front as a
// single byte, so three bytes with pick 5 make a four-byte file; the default of -1 adds nothing,
// for targets that read their data from the first byte on.
void seed (const char* target, const juce::String& name, const void* data, size_t size, int pick = -1)
{
    const auto folder = targetFolder.getChildFile (target);
    folder.createDirectory();
    juce::MemoryOutputStream out;
    if (pick >= 0)
        out.writeByte ((char) pick);
    out.write (data, size);
    folder.getChildFile (name).replaceWithData (out.getData(), out.getDataSize());
}

void seed (const char* target, const juce::String& name, const juce::MemoryBlock& block, int pick = -1)
{
    seed (target, name, block.getData(), block.getSize(), pick);
}

// A file that cannot be read gives an empty block, and the seed made from it then holds at most
// its pick byte.
juce::MemoryBlock fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

void presetSeeds (const juce::File& scratch)
{
    // The order has to match the table in PresetFileFuzz, because the index is written as the byte
    // that target picks its model with.
    const DeviceModel* models[] = { &kr58Model(), &kr58mk2Model(), &kr212Model(), &kr916Model(), &kr580mk2Model() };
    for (int pick = 0; pick < 5; ++pick)
    {
        const auto& model = *models[pick];
        // Each size gives a record of zeros. A size of 0 is skipped, and two equal sizes would
        // share a name and so leave one file.
        for (const int size : { presetfiles::recordSize (model), presetfiles::oldRecordSize (model) })
            if (size > 0)
                seed ("PresetFileFuzz", juce::String (model.name) + "-" + juce::String (size), juce::MemoryBlock ((size_t) size, true), pick);
    }
    // This family has a writer of its own, so its seed goes through a real file; pick 5 leads the
    // target to the pelpreset readers.
    const auto single = scratch.getChildFile ("tvb.pelpreset");
    pelpreset::writeSingleFile (single, pelpreset::emptyRecord());
    seed ("PresetFileFuzz", "tvb550-single", fileBytes (single), 5);
}

void audioSeeds (const juce::File& scratch, const juce::File& fixtures)
{
    std::vector<float> response (irwav::sampleCount);
    // A decaying sine that starts within half of full scale, so no sample clips in the 16-bit
    // files below. After 200 samples the envelope has fallen to 1/e, about 0.18.
    for (size_t i = 0; i < response.size(); ++i)
        response[i] = (float) (std::exp (-(double) i / 200.0) * std::sin ((double) i * 0.7) * 0.5);
    seed ("AudioImportFuzz", "response.wav", irwav::buildUserIRWav (response.data()), 0);

    // Both channels carry the first 512 samples of the response, so irwav::sampleCount must not
    // fall below 512.
    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < buffer.getNumSamples(); ++i)
        for (int c = 0; c < 2; ++c)
            buffer.setSample (c, i, response[(size_t) i]);

    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flacFormat;
    juce::OggVorbisAudioFormat ogg;
    // The numbers are positions in AudioImportFuzz's extension table, where 0 is WAV.
    const std::pair<juce::AudioFormat*, int> formats[] = { { &aiff, 1 }, { &flacFormat, 2 }, { &ogg, 3 } };
    for (const auto& [format, pick] : formats)
    {
        const auto file = scratch.getChildFile ("seed" + format->getFileExtensions()[0]);
        // An output stream on an existing file starts at its end, so a leftover file would put old
        // bytes in front of the new ones.
        file.deleteFile();
        auto stream = file.createOutputStream();
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), 44100.0, 2, 16, {}, 0));
        if (writer == nullptr)
            continue;
        // The writer owns the stream once it exists. When creation fails, the unique_ptr still
        // holds the stream and frees it on the way to the next format.
        stream.release();
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        // Destroying the writer finishes the header and closes the file, which must happen before
        // the bytes are read back.
        writer.reset();
        seed ("AudioImportFuzz", "seed" + format->getFileExtensions()[0], fileBytes (file), pick);
    }

    // The files that once made the import run without end or tripped the reader.
    seed ("AudioImportFuzz", "long-claim.flac", hostile::flac (48000, ((juce::uint64) 1 << 36) - 1), 2);
    // 1048575 is 2^20 - 1, the highest rate the 20-bit field of a FLAC header can hold.
    seed ("AudioImportFuzz", "megahertz.flac", hostile::flac (1048575, (juce::uint64) 1 << 36), 2);
    seed ("AudioImportFuzz", "long-claim.wav", hostile::wav (48000, 1, 0x7ffffff0u, 300), 0);
    seed ("AudioImportFuzz", "all-speakers-mask.wav", hostile::wav (48000, 2, 800, 800, 0xffffffffu, true), 0);
    seed ("AudioImportFuzz", "cut-extensible.wav", hostile::cutFmt (0xfffe, 40, 4), 0);
    // Characters outside the list are dropped before spaces turn into hyphens, so "a b/c.wav"
    // would become "a-bc.wav". Names not ending in .aiff get the WAV pick.
    for (const auto& file : hostile::lyingChunkFiles())
        seed ("AudioImportFuzz", juce::String (file.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .").replaceCharacter (' ', '-'),
              file.bytes, juce::String (file.name).endsWith (".aiff") ? 1 : 0);
    // Files other audio programs wrote.
    for (const auto& file : fixtures.findChildFiles (juce::File::findFiles, false, "*.wav;*.aif;*.aiff"))
        seed ("AudioImportFuzz", file.getFileName(), fileBytes (file), file.hasFileExtension ("wav") ? 0 : 1);
}

namespace chunkseeds
{
using namespace audiochunks;

// Turns false at the first recipe that fails and stays so; main makes its exit code from it.
bool allRead = true;

// Sizes the field list to the specs of the kind, which is what lets set() index it. The same big
// value has to be given to both, because set() looks the specs up again.
Chunk part (uint64_t kind, bool big, uint64_t fill = 0, uint64_t bodyBytes = 0)
{
    Chunk c;
    c.kind = kind;
    c.fields.resize (fieldSpecs (kind, big).size());
    c.fill = fill;
    c.bodyBytes = bodyBytes;
    return c;
}

Chunk tone (bool big, uint64_t bytes) { return part (samplesChunk, big, 1, bytes); }

// The array reference takes four characters and the terminator, so an id of another length does
// not compile. The body's length is stored along with its bytes.
Chunk meta (const char (&id)[5], const std::string& body)
{
    auto c = part (otherChunk, false, 2, body.size());
    c.id = chunkId (id);
    c.bytes.assign (body.begin(), body.end());
    return c;
}

Chunk zeros (const char (&id)[5], uint64_t bytes)
{
    auto c = part (otherChunk, false, 0, bytes);
    c.id = chunkId (id);
    return c;
}

// Changes the chunk in place and returns it, so calls can be nested; the innermost value is set
// first. The field must be one of the chunk's own kind, as the index is not checked.
Chunk& set (Chunk& c, int field, bool big, uint64_t value)
{
    c.fields[(size_t) field] = exactly (fieldSpecs (c.kind, big)[(size_t) field], value);
    return c;
}

// Least significant byte first: 100 becomes 64 00 00 00 in hex. The list constructor keeps zero
// bytes, which a C string would end at.
std::string le32 (uint32_t v) { return { (char) v, (char) (v >> 8), (char) (v >> 16), (char) (v >> 24) }; }

/** Writes the input that builds `r`, once it reads back as the same file. */
void write (const juce::String& name, uint64_t container, std::vector<Chunk> chunks, Chunk ds64 = part (ds64Chunk, false),
            Field containerSize = {}, uint64_t cutBytes = 0)
{
    Recipe r;
    r.container = container;
    r.containerSize = containerSize;
    r.ds64 = std::move (ds64);
    r.chunks = std::move (chunks);
    // Comes after all other members are set, since the cut is a position counted from the start
    // and needs the uncut file's size: with cutBytes 3, a file of n bytes ends at n - 3.
    if (cutBytes > 0)
        r.cut = exactly (cutSpec, build (r).size() - cutBytes); // the file ends that much early
    const auto input = encode (r);
    // Compares the built files and not the recipes, so an encoding that differs in detail but
    // gives the same bytes passes.
    if (input.empty() || build (read (input.data(), input.size())) != build (r))
    {
        std::cerr << "the chunk recipe " << name << " does not read back as itself\n";
        // Only this seed is left out; the remaining ones are still tried, so one run reports every
        // failing recipe.
        allRead = false;
        return;
    }
    seed ("AudioChunksFuzz", name, input.data(), input.size());
}

// Sound files of each container, with and without metadata on both sides of the samples.
void write()
{
    // The length 10 counts the nine letters and the terminating zero, which the explicit length
    // takes from the literal.
    const std::string info = "INFO" + std::string ("ISFT") + le32 (10) + std::string ("Marovista", 10);
    // One cue point with id 1, at sample 100 of the data chunk.
    const std::string cue = le32 (1) + le32 (1) + le32 (0) + "data" + le32 (0) + le32 (0) + le32 (100);
    const std::string xml = "<BWFXML></BWFXML>"; // odd: a pad byte follows

    write ("wav-plain", wav, { part (formatChunk, false), tone (false, 6144) });
    write ("wav-metadata", wav,
           { zeros ("JUNK", 28), part (formatChunk, false), meta ("LIST", info), zeros ("bext", 602), tone (false, 6144),
             meta ("cue ", cue), zeros ("smpl", 36), meta ("iXML", xml) });
    auto extensible = part (formatChunk, false);
    // Two channels of 16 bits make four-byte frames, so the 8192 bytes below are 2048 frames.
    set (set (set (set (extensible, tag, false, 0xfffe), wavChannels, false, 2), wavRate, false, 44100), wavBits, false, 16);
    write ("wav-extensible-stereo", wav, { extensible, zeros ("fact", 4), tone (false, 8192) });
    auto floats = part (formatChunk, false);
    set (set (floats, tag, false, 3), wavBits, false, 32);
    write ("wav-float", wav, { floats, zeros ("fact", 4), tone (false, 8192), zeros ("PAD ", 3) });

    write ("rf64-plain", rf64, { part (formatChunk, false), tone (false, 6144) });
    auto unsized = tone (false, 6144);
    // In RF64 a 32-bit size of 0xffffffff refers the reader to the ds64 chunk for the real one.
    unsized.length = exactly (lengthSpec, 0xffffffff);
    write ("rf64-metadata", rf64,
           { part (formatChunk, false), meta ("LIST", info), unsized, meta ("iXML", xml) });

    // One marker with id 1 at position 0, named "m1": a length byte, two letters and a pad byte to
    // keep the length even. The lengths are explicit because the literals contain zeros.
    const std::string marker = std::string ("\0\1\0\1", 4) + le32 (0) + std::string ("\2m1\0", 4);
    write ("aiff-plain", aiff, { part (formatChunk, true), tone (true, 6144) });
    write ("aiff-metadata", aiff,
           { part (formatChunk, true), meta ("MARK", marker), meta ("COMT", std::string (2, '\0')), zeros ("INST", 20),
             meta ("APPL", "pdosseed"), meta ("NAME", "seed"), tone (true, 6144), meta ("ANNO", "notes") });

    auto comm = part (formatChunk, true, 2, 16);
    // The compression name as a counted string: 14 for the letters of "not compressed", then a
    // zero to reach the even 16 bytes declared above.
    comm.bytes = { 14, 'n', 'o', 't', ' ', 'c', 'o', 'm', 'p', 'r', 'e', 's', 's', 'e', 'd', 0 };
    write ("aifc-plain", aifc, { part (versionChunk, true), comm, tone (true, 6144) });
    auto swapped = part (formatChunk, true);
    set (set (set (set (swapped, compression, true, fourcc ("sowt")), commChannels, true, 2), commBits, true, 16), commRate, true, 44100);
    write ("aifc-sowt-stereo", aifc, { part (versionChunk, true), swapped, tone (true, 8192) });
    auto floatComm = part (formatChunk, true);
    set (set (floatComm, compression, true, fourcc ("fl32")), commBits, true, 32);
    write ("aifc-float", aifc, { part (versionChunk, true), floatComm, meta ("COMT", std::string (2, '\0')), tone (true, 8192) });

    // Files that once made the view's walk or a reader run without end, or tripped a reader.
    for (const uint64_t size : { 0x7fffffffffffffffull, 0x7ffffffffffffff8ull, 0x8000000000000000ull })
    {
        // The largest signed 64-bit value, the multiple of 8 just below it, and the first value
        // that turns negative when read as signed.
        auto ds64 = part (ds64Chunk, false);
        set (ds64, dataSize, false, size);
        write ("rf64-data-size-" + juce::String::toHexString ((juce::int64) size), rf64, { part (formatChunk, false), tone (false, 6144) }, ds64);
    }
    auto wide = part (formatChunk, true);
    // 23048 bits are 2881 bytes, so a two-channel frame takes 5762 bytes and the chunk holds
    // exactly four.
    set (set (wide, commChannels, true, 2), commBits, true, 23048);
    write ("aiff-wide-frames", aiff, { wide, tone (true, 23048) });
    auto manyComm = part (formatChunk, true);
    // 65532 channels of two bytes need 131064 bytes for one frame, far more than the 6144 present.
    set (set (manyComm, commChannels, true, 0xfffc), commBits, true, 16);
    write ("aiff-fffc-channels", aiff, { manyComm, tone (true, 6144) });
    auto many = part (formatChunk, false);
    set (many, wavChannels, false, 0xfffc);
    write ("wav-fffc-channels", wav, { many, tone (false, 6144) });
    auto unmasked = part (formatChunk, false);
    // The extensible format with an empty mask gives none of the 6655 channels a speaker position.
    set (set (set (unmasked, tag, false, 0xfffe), wavChannels, false, 6655), channelMask, false, 0);
    write ("wav-unmasked-channels", wav, { unmasked, tone (false, 6144) });
    auto negativeRate = part (formatChunk, false);
    // Read as signed 32-bit numbers, the rate is -1 and the byte rate the lowest value there is;
    // 32767 bits is no whole number of bytes.
    set (set (set (negativeRate, wavBits, false, 0x7fff), wavRate, false, 0xffffffff), byteRate, false, 0x80000000);
    write ("wav-negative-rate", wav, { negativeRate, tone (false, 6144) });

    // A format chunk far longer than its fields, masks of bits no speaker position uses, AIFF
    // samples offsets, and a WAV written to a pipe (its sizes left at 0xffffffff).
    write ("wav-long-format", wav, { part (formatChunk, false, 0, 60000), tone (false, 6144) });
    write ("aifc-long-format", aifc, { part (versionChunk, true), part (formatChunk, true, 0, 60000), tone (true, 6144) });
    for (const uint64_t mask : { 0x80000000ull, 0xffffffffull, 0x40000ull })
    {
        // 0x40000 is the first bit above the 18 defined speaker positions, 0x80000000 the topmost,
        // and 0xffffffff mixes defined and undefined ones.
        auto masked = part (formatChunk, false);
        set (set (masked, tag, false, 0xfffe), channelMask, false, mask);
        write ("wav-mask-" + juce::String::toHexString ((juce::int64) mask), wav, { masked, tone (false, 6144) });
    }
    for (const uint64_t offset : { 8ull, 0x80000000ull, 0xfffffff0ull })
    {
        // The 8 extra bytes make room for the offset of 8, which leaves 6144 bytes of samples. The
        // other two offsets point far past the chunk.
        auto offsetSamples = tone (true, 6144 + 8);
        set (offsetSamples, ssndOffset, true, offset);
        write ("aiff-samples-offset-" + juce::String::toHexString ((juce::int64) offset), aiff, { part (formatChunk, true), offsetSamples });
    }
    // Also used by the cut pipe files further down, so a change here alters those seeds too.
    auto piped = tone (false, 6144);
    piped.length = exactly (lengthSpec, 0xffffffff);
    write ("wav-written-to-a-pipe", wav, { part (formatChunk, false), piped }, part (ds64Chunk, false), exactly (containerSizeSpec, 0xffffffff));

    // Samples cut short: behind 60 KB of metadata, inside the last frame, a pipe writer's file
    // inside a frame and on a frame's end; AIFF samples chunks holding no frame after their
    // offset, and fewer frames than the COMM claims.
    for (const uint64_t kept : { 0ull, 300ull })
    {
        // The cut is what is left of the samples after the kept bytes: keeping 300 removes 5844,
        // and keeping 0 ends the file right behind the samples chunk's header.
        write ("wav-samples-cut-after-" + juce::String ((juce::int64) kept) + "-behind-metadata", wav,
               { part (formatChunk, false), zeros ("LIST", 61440), tone (false, 6144) }, part (ds64Chunk, false), {}, 6144 - kept);
        write ("aiff-samples-cut-after-" + juce::String ((juce::int64) kept) + "-behind-metadata", aiff,
               { part (formatChunk, true), zeros ("ANNO", 61440), tone (true, 6144) }, part (ds64Chunk, false), {}, 6144 - kept);
    }
    // With three-byte frames, cutting 1 byte leaves 2047 frames and two bytes over, while cutting
    // 3 removes exactly the last frame.
    for (const uint64_t cut : { 1ull, 3ull })
        write ("wav-cut-by-" + juce::String ((juce::int64) cut), wav, { part (formatChunk, false), tone (false, 6144) },
               part (ds64Chunk, false), {}, cut);
    // 6144 - 999 = 5145 bytes are 1715 whole three-byte frames; 6144 - 1000 = 5144 ends inside a
    // frame.
    for (const uint64_t cut : { 1000ull, 999ull })
        write ("wav-written-to-a-pipe-cut-by-" + juce::String ((juce::int64) cut), wav, { part (formatChunk, false), piped },
               part (ds64Chunk, false), exactly (containerSizeSpec, 0xffffffff), cut);
    auto offsetAtTheEnd = tone (true, 6144 + 8);
    // The offset equals the length of the sample bytes, so it skips all of them.
    set (offsetAtTheEnd, ssndOffset, true, 6144 + 8);
    write ("aiff-samples-offset-at-the-end", aiff, { part (formatChunk, true), offsetAtTheEnd });
    auto noFields = tone (true, 0);
    noFields.shape = exactly (shapeSpec, 0);
    write ("aiff-samples-chunk-of-0-bytes", aiff, { part (formatChunk, true), noFields });
    write ("aiff-samples-chunk-of-8-bytes", aiff, { part (formatChunk, true), tone (true, 0) });
    auto overclaiming = part (formatChunk, true);
    // 6000 bytes hold 2000 three-byte frames, 48 fewer than claimed.
    set (overclaiming, frames, true, 2048);
    write ("aiff-comm-claiming-more-frames", aiff, { overclaiming, tone (true, 6000) });
}
} // namespace chunkseeds

void modelSeeds (const juce::File& namFolder)
{
    // No pick is passed here or below, as ModelFileFuzz gives the whole input to each of its
    // readers.
    for (const auto& file : namFolder.findChildFiles (juce::File::findFiles, false, "*.nam"))
        seed ("ModelFileFuzz", file.getFileName(), fileBytes (file));

    const auto lite = modeltest::liteDocument (1).dump();
    seed ("ModelFileFuzz", "lite.nam", lite.data(), lite.size());
    const auto namb = modeltest::nambBytes (267);
    seed ("ModelFileFuzz", "lite.namb", namb.data(), namb.size());

    auto deep = modeltest::identityDocument().dump();
    // Inserted in front of the closing brace, so the text stays well-formed JSON while nesting
    // 50000 arrays, which strains any parser that recurses per level.
    deep.insert (deep.size() - 1, ",\"deep\":" + std::string (50000, '[') + std::string (50000, ']'));
    seed ("ModelFileFuzz", "deep.nam", deep.data(), deep.size());

    seed ("ModelFileFuzz", "tone.image", juce::MemoryBlock (9188, true));
    seed ("ModelFileFuzz", "deep.image", juce::MemoryBlock (196628, true));
}

void dataSeeds (const juce::File& scratch, const juce::File& dataFolder)
{
    const auto file = scratch.getChildFile ("settings.bin");
    // sizeof counts the terminating zero, so 27 bytes are stored.
    const char payload[] = "a stored block of settings";
    // Has to be one of the keys DataFileFuzz loads with, or the seed would not get past the key.
    DataFile::save ("Dudxfknal Ilqtzb", payload, (int) sizeof (payload), file);
    seed ("DataFileFuzz", "settings.bin", fileBytes (file));

    for (const auto* name : { "KR58_DisplayConfig.json", "KR58_MicDisplayConfig.json", "KR58_AmpCabinetDisplayConfig.json" })
        seed ("DataFileFuzz", name, fileBytes (dataFolder.getChildFile (name)));
}

void replySeeds()
{
    // Picks (model, checker), then the bytes between F0 and F7.
    const uint8_t replies[][12] = {
        { 0, 4, 0x43, 0x58, 0x70, 0x0B, 0x02, 3, 0, 0x11, 0x22, 0x33 },
        { 1, 2, 0x43, 0x58, 0x70, 0x15, 0x02, 1, 2, 3, 4, 5 },
        { 2, 7, 0x43, 0x58, 0x70, 0x1C, 0x02, 1, 0x41, 0x42, 0x43, 0 },
        { 3, 9, 0x43, 0x58, 0x70, 0x14, 0x02, 1, 2, 3, 4, 5 },
        { 4, 16, 0x43, 0x58, 0x70, 0x58, 0x02, 1, 2, 3, 4, 5 },
        { 5, 1, 0x00, 0x11, 0x22, 0x66, 0x00, 0x70, 0x18, 1, 2, 3 },
    };
    int n = 0;
    // The picks are already the first two bytes of the row, so no pick argument is given.
    for (const auto& reply : replies)
        seed ("ReplyFuzz", "reply-" + juce::String (n++), reply, sizeof (reply));
}
} // namespace

// Exits with 2 on wrong arguments, 1 if a chunk recipe failed to read back, and 0 otherwise.
int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: " << argv[0] << " <corpus folder> <model example folder> <resource data folder>\n";
        return 2;
    }
    targetFolder = juce::File (juce::String (argv[1]));
    // Everything in the corpus folder goes, including inputs a fuzzer has added since, so the path
    // must not be a folder with other content.
    targetFolder.deleteRecursively();
    // Lies inside the target folder, so it can only be created after the deletion above.
    const auto scratch = targetFolder.getChildFile ("scratch");
    scratch.createDirectory();

    presetSeeds (scratch);
    audioSeeds (scratch, juce::File (juce::String (argv[2])).getSiblingFile ("audio")); // the audio fixtures lie beside the models
    chunkseeds::write();
    modelSeeds (juce::File (juce::String (argv[2])));
    dataSeeds (scratch, juce::File (juce::String (argv[3])));
    replySeeds();
    pictureseeds::write ([] (const std::string& name, const juce::MemoryBlock& bytes) {
        seed ("PictureFuzz", juce::String (name), bytes);
    });

    // Removed at the end so that only the targets' own subfolders remain in the corpus.
    scratch.deleteRecursively();
    return chunkseeds::allRead ? 0 : 1;
}
