/*
 * Checks the conversions between the Audio and AudioFrame classes and their protobuf forms by
 * round trips through toProto and fromProto. The wave format is a shared pointer that is null when
 * absent, and the wire field is present exactly when that pointer was set. A frame carries one
 * format at frame level, which reading hands to every sample, while formats on single samples
 * inside a frame are neither written nor read. Sixteen-bit members keep only the low bits of wider
 * wire values.
 */
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "abi/serialization/AudioConversion.h"
#include "tests/abi/serialization/SampleMessages.h"

namespace {

using namespace Qelt::Senvara::Abi;
using Qelt::Testing::sampleAudio;
using Qelt::Testing::sampleWaveFormat;

TEST(AudioConversion, WithoutWaveFormatTravelsWithoutIt) {
    const Audio audio = sampleAudio(1);
    const proto_Audio proto = toProto(audio);
    EXPECT_FALSE(proto.has_waveformatextensibleiec61937());
    // The explicit length 4 keeps the embedded zero byte, which a plain C string literal would end
    // at.
    EXPECT_EQ(proto.buffer(), std::string("\x01\x00\xFF\x02", 4));
    Audio back;
    fromProto(proto, back);
    EXPECT_EQ(back.waveFormat, nullptr);
    EXPECT_EQ(back.buffer, audio.buffer);
}

// The second half writes values wider than sixteen bits: 65537 (0x10001) keeps its low 16 bits and
// reads as 1, 0x10002 as 2, 0x20003 as 3, 0x30010 as 0x10 and 0x40005 as 5, while samplesPerSec
// keeps all of 0x10000, so that member is wider.
TEST(AudioConversion, SixteenBitMembersKeepTheirLowBits) {
    Audio audio = sampleAudio(1);
    audio.waveFormat = sampleWaveFormat();
    Audio back;
    fromProto(toProto(audio), back);
    ASSERT_NE(back.waveFormat, nullptr);
    EXPECT_EQ(*back.waveFormat, *audio.waveFormat);
    EXPECT_EQ(back.waveFormat->waveFormatExtensible.waveFormatEx.formatTag, 65534);

    proto_Audio received;
    auto& format = *received.mutable_waveformatextensibleiec61937()->mutable_waveformatextensible();
    format.mutable_waveformatex()->set_formattag(65537);
    format.mutable_waveformatex()->set_channels(0x10002);
    format.mutable_waveformatex()->set_blockalign(0x20003);
    format.mutable_waveformatex()->set_bitspersample(0x30010);
    format.mutable_waveformatex()->set_samplespersec(0x10000);
    format.set_samples(0x40005);
    Audio arrived;
    fromProto(received, arrived);
    const WaveFormatEx& ex = arrived.waveFormat->waveFormatExtensible.waveFormatEx;
    EXPECT_EQ(ex.formatTag, 1);
    EXPECT_EQ(ex.channels, 2);
    EXPECT_EQ(ex.blockAlign, 3);
    EXPECT_EQ(ex.bitsPerSample, 0x10);
    EXPECT_EQ(ex.samplesPerSec, 0x10000u);
    EXPECT_EQ(arrived.waveFormat->waveFormatExtensible.samples, 5);
}

// Presence alone decides: a format field set but left empty reads as a default-constructed format,
// not as null.
TEST(AudioConversion, PresentButEmptyWaveFormatArrivesAsZeros) {
    proto_Audio proto;
    proto.mutable_waveformatextensibleiec61937();
    Audio audio;
    fromProto(proto, audio);
    ASSERT_NE(audio.waveFormat, nullptr);
    EXPECT_EQ(*audio.waveFormat, WaveFormatExtensibleIEC61937());
}

// The frame has no format of its own, so nothing is written at frame level, and the first sample's
// own format is dropped too, though its time stamp is still written.
TEST(AudioFrameConversion, SampleFormatsAreNeverWritten) {
    AudioFrame frame;
    frame.data = {sampleAudio(1), sampleAudio(2)};
    frame.data[0].waveFormat = sampleWaveFormat();
    const proto_AudioFrame proto = toProto(frame);
    EXPECT_FALSE(proto.has_waveformatextensibleiec61937());
    ASSERT_EQ(proto.data_size(), 2);
    EXPECT_FALSE(proto.data(0).has_waveformatextensibleiec61937());
    EXPECT_TRUE(proto.data(0).has_timestamp());
    AudioFrame back;
    fromProto(proto, back);
    EXPECT_EQ(back.waveFormat, nullptr);
    EXPECT_EQ(back.data[0].waveFormat, nullptr);
    EXPECT_EQ(back.data[1].buffer, frame.data[1].buffer);
    EXPECT_EQ(back.data[1].timestamp, frame.data[1].timestamp);
}

// Reading hands every sample the very pointer the frame holds, so the change through the first
// sample shows up in the third.
TEST(AudioFrameConversion, FrameFormatIsSharedByEverySample) {
    AudioFrame frame(sampleWaveFormat());
    frame.data = {sampleAudio(1), sampleAudio(2), sampleAudio(3)};
    AudioFrame back;
    fromProto(toProto(frame), back);
    ASSERT_NE(back.waveFormat, nullptr);
    EXPECT_EQ(*back.waveFormat, *frame.waveFormat);
    for (const Audio& sample : back.data) {
        EXPECT_EQ(sample.waveFormat, back.waveFormat);
    }
    back.data[0].waveFormat->averageBytesPerSec = 1;
    EXPECT_EQ(back.data[2].waveFormat->averageBytesPerSec, 1u);
}

// A format arriving on a frame element is ignored on reading, and it does not become the frame's
// format either.
TEST(AudioFrameConversion, ReceivedSampleFormatsAreIgnored) {
    proto_AudioFrame proto;
    proto.add_data()->mutable_waveformatextensibleiec61937()->set_encodedchannelcount(2);
    AudioFrame frame;
    fromProto(proto, frame);
    ASSERT_EQ(frame.data.size(), 1u);
    EXPECT_EQ(frame.data[0].waveFormat, nullptr);
    EXPECT_EQ(frame.waveFormat, nullptr);
}

// The frame-level format is written even when the frame holds no samples, and reads back intact.
TEST(AudioFrameConversion, EmptyFrameKeepsItsFormat) {
    AudioFrame frame(sampleWaveFormat());
    const proto_AudioFrame proto = toProto(frame);
    EXPECT_EQ(proto.data_size(), 0);
    EXPECT_TRUE(proto.has_waveformatextensibleiec61937());
    AudioFrame back;
    fromProto(proto, back);
    EXPECT_TRUE(back.data.empty());
    ASSERT_NE(back.waveFormat, nullptr);
    EXPECT_EQ(*back.waveFormat, *frame.waveFormat);
}

}  // namespace
