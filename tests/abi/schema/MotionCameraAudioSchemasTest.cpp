// Golden bytes of the camera-image, IMU and audio schemas.
#include "abi/schema/Audio.pb.h"
#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/IMU.pb.h"
#include "tests/abi/schema/SchemaTestSupport.h"

namespace Qelt::Senvara::Abi::SchemaTest {
namespace {

using ::testing::Values;

// Camera-image cases. With no field set the expected bytes are empty, since proto3 writes no
// scalar that holds its default. CUSTOM encodes as tag 08 and varint 64, which is 100 in one byte.
// Negative zero compares equal to zero, yet it is expected as 35 00 00 00 80: tag 35 is field 6
// with the 32-bit wire type, and 80 is the sign bit in the last little-endian byte.
INSTANTIATE_TEST_SUITE_P(
    CameraImage, GoldenBytesTest,
    Values(golden<proto_CameraImage>("Empty", {}, ""),
           golden<proto_CameraImage>(
               "EveryField",
               [](auto& m) {
                   // Field 1 with the varint wire type gives tag 08, and RGB888 is number 1, so
                   // the bytes begin 08 01; imageData follows as 12 04 with its four raw bytes.
                   m.set_format(proto_CameraImage::RGB888);
                   // Bytes are never checked as text: a zero and invalid UTF-8.
                   m.set_imagedata(std::string("\x00\xFF\xC3\x28", 4));
                   // 640 is 0x280: its low seven bits are 0 and go out with the continuation bit
                   // as 80, and 640 >> 7 = 5 goes out as 05, after tag 18 for field 3.
                   m.set_width(640);
                   // Tag 20 is field 4. 480 is 0x1E0, so the low seven bits 0x60 plus the
                   // continuation bit give E0, and 480 >> 7 = 3 gives 03.
                   m.set_height(480);
                   // Sixty-four one bits need ten varint bytes: nine FF bytes carry 63 bits and
                   // the final 01 carries the top bit, after tag 28.
                   m.set_framenumber(UINT64_MAX);
                   // A float is written at fixed width: tag 35 (field 6, wire type 5), then the
                   // IEEE bits of 30.0, 0x41F00000, in little-endian order as 00 00 F0 41.
                   m.set_fps(30.0F);
                   // Touching the timestamp is enough to make it present, so an empty submessage
                   // is written: field 100 with wire type 2 is 802, varint A2 06, then length 00.
                   m.mutable_timestamp();
               },
               "08 01 12 04 00 FF C3 28 18 80 05 20 E0 03"
               " 28 FF FF FF FF FF FF FF FF FF 01 35 00 00 F0 41 A2 06 00"),
           golden<proto_CameraImage>(
               "CustomIsOneHundred", [](auto& m) { m.set_format(proto_CameraImage::CUSTOM); }, "08 64"),
           golden<proto_CameraImage>(
               "NegativeZeroFpsIsWritten", [](auto& m) { m.set_fps(-0.0F); }, "35 00 00 00 80")),
    CaseName());

// IMU cases. Scalar zeros vanish, but an empty nested message that was created still costs its tag
// and a zero length.
INSTANTIATE_TEST_SUITE_P(IMU, GoldenBytesTest,
                         Values(golden<proto_IMU3Axis>(
                                    "Zeros",
                                    [](auto& m) {
                                        // Setting a field explicitly to zero is not presence in
                                        // proto3, so all three zeros leave the encoding empty.
                                        m.set_x(0);
                                        m.set_y(0);
                                        m.set_z(0);
                                    },
                                    ""),
                                golden<proto_IMU3Axis>(
                                    "ThreeAxes",
                                    [](auto& m) {
                                        // 1.0 is 0x3F800000, written 00 00 80 3F after tag 0D for
                                        // field 1.
                                        m.set_x(1.0F);
                                        // -2.0 is 0xC0000000: its sign and exponent sit in the
                                        // last byte, C0, after tag 15 for field 2.
                                        m.set_y(-2.0F);
                                        // 0.5 is 0x3F000000, written 00 00 00 3F after tag 1D for
                                        // field 3.
                                        m.set_z(0.5F);
                                    },
                                    "0D 00 00 80 3F 15 00 00 00 C0 1D 00 00 00 3F"),
                                golden<proto_IMU>(
                                    "EmptyAccAndGyro",
                                    [](auto& m) {
                                        // mutable_acc creates an empty acc, written as 0A 00; the
                                        // gyro is written the same way as 12 00.
                                        m.mutable_acc();
                                        m.mutable_gyro();
                                    },
                                    "0A 00 12 00"),
                                golden<proto_IMUFrame>("Empty", {}, ""),
                                golden<proto_IMUFrame>(
                                    "TwoSamplesAndTimestamp",
                                    [](auto& m) {
                                        // The first sample nests twice. x = 1.0 is five bytes (0D
                                        // 00 00 80 3F), acc wraps them as 0A 05 for seven bytes,
                                        // and the frame wraps those as 0A 07.
                                        m.add_data()->mutable_acc()->set_x(1.0F);
                                        // An empty repeated element is still written, as 0A 00, so
                                        // the number of samples is kept.
                                        m.add_data();
                                        m.mutable_timestamp();
                                    },
                                    "0A 07 0A 05 0D 00 00 80 3F 0A 00 A2 06 00")),
                         CaseName());

// Fills all three nesting levels so that each level's length prefix shows in the expected bytes:
// the innermost format is 16 bytes (0A 10) and the middle message is 25 bytes (0A 19).
void fillEveryFormatField(proto_WaveFormatExtensibleIEC61937& m) {
    auto* extensible = m.mutable_waveformatextensible();
    auto* ex = extensible->mutable_waveformatex();
    // The inner fields encode as 08 01, 10 02, the two multi-byte varints, 28 04 and 30 10, which
    // comes to 2+2+4+4+2+2 = 16 bytes.
    ex->set_formattag(1);
    ex->set_channels(2);
    // 48000 takes three varint bytes. Its low seven bits are 0, giving 80. 48000 >> 7 = 375, whose
    // low bits 0x77 plus the continuation bit give F7. 375 >> 7 = 2 gives 02.
    ex->set_samplespersec(48000);
    // 192000 gives 80 DC 0B. Its low seven bits are 0. 192000 >> 7 = 1500, and 1500 & 0x7F = 0x5C
    // plus the continuation bit gives DC. 1500 >> 7 = 11 gives 0B.
    ex->set_avgbytespersec(192000);
    ex->set_blockalign(4);
    ex->set_bitspersample(16);
    // These follow the 18-byte inner message inside the middle one: 10 10, 18 03 and the one-byte
    // string 22 01 67 bring it to 25 bytes.
    extensible->set_samples(16);
    extensible->set_channelmask(3);
    extensible->set_subformat("g");
    // The outer scalars are written after the nested message, in field-number order, and repeat
    // the 48000 and 192000 varints under tags 10 and 20.
    m.set_encodedsamplespersec(48000);
    m.set_encodedchannelcount(2);
    m.set_averagebytespersec(192000);
}

// Audio cases. Creating the format message alone yields 12 00. The buffer is a bytes field, so a
// zero byte and the lone bytes FF and 80, which are not valid UTF-8, go out unchanged after 0A 03.
INSTANTIATE_TEST_SUITE_P(
    Audio, GoldenBytesTest,
    Values(golden<proto_WaveFormatExtensibleIEC61937>(
               "EveryFormatField", fillEveryFormatField,
               "0A 19 0A 10 08 01 10 02 18 80 F7 02 20 80 DC 0B 28 04 30 10"
               " 10 10 18 03 22 01 67"
               " 10 80 F7 02 18 02 20 80 DC 0B"),
           golden<proto_Audio>("NoFormat", {}, ""),
           golden<proto_Audio>(
               "PresentAllZeroFormat", [](auto& m) { m.mutable_waveformatextensibleiec61937(); }, "12 00"),
           golden<proto_Audio>(
               "BufferWithZeroAndInvalidUtf8", [](auto& m) { m.set_buffer(std::string("\x00\xFF\x80", 3)); },
               "0A 03 00 FF 80"),
           golden<proto_AudioFrame>("Empty", {}, ""),
           golden<proto_AudioFrame>(
               "TwoSamplesFormatAndTimestamp",
               [](auto& m) {
                   // The sample "a" is 0A 01 61, three bytes, so the frame wraps it as 0A 03. The
                   // following empty sample still costs 0A 00.
                   m.add_data()->set_buffer("a");
                   m.add_data();
                   // Only encodedChannelCount is set in the frame's format, giving 18 02 inside 12
                   // 02.
                   m.mutable_waveformatextensibleiec61937()->set_encodedchannelcount(2);
                   m.mutable_timestamp();
               },
               "0A 03 0A 01 61 0A 00 12 02 18 02 A2 06 00")),
    CaseName());

}  // namespace
}  // namespace Qelt::Senvara::Abi::SchemaTest
