/*
 * Converts wave-format records, audio samples and audio frames between their classes and the
 * generated counterparts. The three wave-format levels nest, and each one converts the level
 * inside it through toProto or fromProto before its own members. A sample's bytes are copied as
 * one block in each direction. Frames write each sample's time stamp and bytes by hand, and on the
 * way in they build one wave format that every sample then points to.
 */
#include "abi/serialization/AudioConversion.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Qelt::Senvara::Abi {

namespace {

// Keeps only the low 16 bits of a widened field: 74565 (0x12345) arrives as 9029 (0x2345), while
// any value up to 65535 passes unchanged.
std::uint16_t lowBits(std::uint32_t value) {
    return static_cast<std::uint16_t>(value);
}

void bufferToProto(const Audio& from, proto_Audio& to) {
    to.set_buffer(from.buffer.data(), from.buffer.size());
}

// Replaces the whole buffer with the received bytes, so no earlier content survives.
void bufferFromProto(const proto_Audio& from, Audio& to) {
    assignBytes(from.buffer(), to.buffer);
}

// Each call builds a new record, so a received format is never shared with one read earlier.
std::shared_ptr<WaveFormatExtensibleIEC61937> newWaveFormat(const proto_WaveFormatExtensibleIEC61937& from) {
    auto waveFormat = std::make_shared<WaveFormatExtensibleIEC61937>();
    fromProto(from, *waveFormat);
    return waveFormat;
}

}  // namespace

void toProtoOwnFields(const WaveFormatEx& from, proto_WaveFormatEx& to) {
    to.set_formattag(from.formatTag);
    to.set_channels(from.channels);
    to.set_samplespersec(from.samplesPerSec);
    to.set_avgbytespersec(from.avgBytesPerSec);
    to.set_blockalign(from.blockAlign);
    to.set_bitspersample(from.bitsPerSample);
}

void fromProtoOwnFields(const proto_WaveFormatEx& from, WaveFormatEx& to) {
    to.formatTag = lowBits(from.formattag());
    to.channels = lowBits(from.channels());
    to.samplesPerSec = from.samplespersec();
    to.avgBytesPerSec = from.avgbytespersec();
    to.blockAlign = lowBits(from.blockalign());
    to.bitsPerSample = lowBits(from.bitspersample());
}

void toProtoOwnFields(const WaveFormatExtensible& from, proto_WaveFormatExtensible& to) {
    toProto(from.waveFormatEx, *to.mutable_waveformatex());
    to.set_samples(from.samples);
    to.set_channelmask(from.channelMask);
    to.set_subformat(from.subFormat);
}

void fromProtoOwnFields(const proto_WaveFormatExtensible& from, WaveFormatExtensible& to) {
    fromProto(from.waveformatex(), to.waveFormatEx);
    // samples is the only 16-bit member at this level; the nested WaveFormatEx has already been
    // cut by its own converter on the line above.
    to.samples = lowBits(from.samples());
    to.channelMask = from.channelmask();
    to.subFormat = from.subformat();
}

void toProtoOwnFields(const WaveFormatExtensibleIEC61937& from, proto_WaveFormatExtensibleIEC61937& to) {
    toProto(from.waveFormatExtensible, *to.mutable_waveformatextensible());
    to.set_encodedsamplespersec(from.encodedSamplesPerSec);
    to.set_encodedchannelcount(from.encodedChannelCount);
    to.set_averagebytespersec(from.averageBytesPerSec);
}

void fromProtoOwnFields(const proto_WaveFormatExtensibleIEC61937& from, WaveFormatExtensibleIEC61937& to) {
    fromProto(from.waveformatextensible(), to.waveFormatExtensible);
    to.encodedSamplesPerSec = from.encodedsamplespersec();
    to.encodedChannelCount = from.encodedchannelcount();
    to.averageBytesPerSec = from.averagebytespersec();
}

void toProtoOwnFields(const Audio& from, proto_Audio& to) {
    bufferToProto(from, to);
    if (from.waveFormat) {
        toProto(*from.waveFormat, *to.mutable_waveformatextensibleiec61937());
    }
}

void fromProtoOwnFields(const proto_Audio& from, Audio& to) {
    bufferFromProto(from, to);
    if (from.has_waveformatextensibleiec61937()) {
        to.waveFormat = newWaveFormat(from.waveformatextensibleiec61937());
    }
}

void toProtoOwnFields(const AudioFrame& from, proto_AudioFrame& to) {
    to.mutable_data()->Reserve(static_cast<int>(from.data.size()));
    // Each element is written by hand rather than through toProto(sample, element), because that
    // would also write the sample's own wave format through toProtoOwnFields(Audio). So each
    // element gets only the time stamp and the bytes.
    for (const Audio& sample : from.data) {
        proto_Audio& element = *to.add_data();
        toProto(sample.timestamp, *element.mutable_timestamp());
        bufferToProto(sample, element);
    }
    if (from.waveFormat) {
        toProto(*from.waveFormat, *to.mutable_waveformatextensibleiec61937());
    }
}

void fromProtoOwnFields(const proto_AudioFrame& from, AudioFrame& to) {
    to.data.reserve(static_cast<std::size_t>(from.data_size()));
    for (const proto_Audio& element : from.data()) {
        // A new sample starts from its default, so its wave format stays as constructed unless the
        // frame's format is set below; an element's own wave format is never read.
        Audio& sample = to.data.emplace_back();
        bufferFromProto(element, sample);
        fromProto(element.timestamp(), sample.timestamp);
    }
    if (from.has_waveformatextensibleiec61937()) {
        to.waveFormat = newWaveFormat(from.waveformatextensibleiec61937());
        // The same pointer goes to every sample in to.data, so a change through one sample's
        // format is seen by the frame and by all the other samples.
        for (Audio& sample : to.data) {
            sample.waveFormat = to.waveFormat;
        }
    }
}

}  // namespace Qelt::Senvara::Abi
