#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "abi/messages/DataFrame.h"
#include "abi/messages/DomainData.h"
#include "abi/messages/GenericMessage.h"
#include "abi/messages/TextForm.h"

// Sensor data of the inertial measurement unit, the camera and the audio stream.
namespace Qelt::Senvara::Abi {

// One three-axis reading.
class IMU3AxisValues {
public:
    IMU3AxisValues() = default;
    IMU3AxisValues(float x, float y, float z);
    IMU3AxisValues(const IMU3AxisValues&) = default;
    IMU3AxisValues& operator=(const IMU3AxisValues&) = default;
    virtual ~IMU3AxisValues() = default;

    bool operator==(const IMU3AxisValues& other) const;
    std::string toString() const;

    float x = 0;
    float y = 0;
    float z = 0;
};

class IMU : public SensorSample<IMU> {
public:
    static constexpr MessageType messageType = MessageType::IMU;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    IMU() = default;
    IMU(IMU3AxisValues acc, IMU3AxisValues gyro);

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    IMU3AxisValues acc;   // accelerometer
    IMU3AxisValues gyro;  // gyroscope
};

class IMUFrame : public MessageClass<IMUFrame, DataFrame<IMU>> {
public:
    static constexpr MessageType messageType = MessageType::IMUFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

class CameraImage : public SensorSample<CameraImage> {
public:
    static constexpr MessageType messageType = MessageType::CameraImage;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    // The layout of the image bytes.
    enum class Format : std::int32_t {
        UNKNOWN = 0,
        RGB888 = 1,
        YUY2 = 2,
        UYVY = 3,
        YVYU = 4,
        YUYV = 5,
        AYUV = 6,
        YV12 = 7,
        NV12 = 8,
        L8 = 9,
        CUSTOM = 10,
    };

    bool isEqual(const DomainData& other) const override;
    // Format and frame rate are not part of the text.
    std::string toString() const;

    std::vector<std::uint8_t> imageData;
    Format format = Format::UNKNOWN;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t frameNumber = 0;
    float fps = 0;
};

// The audio format records mirror the platform's wave-format structures field for field; their values
// are stored, compared and printed, never interpreted.
class WaveFormatEx {
public:
    WaveFormatEx() = default;
    WaveFormatEx(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t samplesPerSec,
                 std::uint32_t avgBytesPerSec, std::uint16_t blockAlign, std::uint16_t bitsPerSample);
    WaveFormatEx(const WaveFormatEx&) = default;
    WaveFormatEx& operator=(const WaveFormatEx&) = default;
    virtual ~WaveFormatEx() = default;

    bool operator==(const WaveFormatEx& other) const;
    std::string toString() const;

    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

class WaveFormatExtensible {
public:
    WaveFormatExtensible();
    WaveFormatExtensible(WaveFormatEx waveFormatEx, std::uint16_t samples, std::uint32_t channelMask,
                         std::string subFormat);
    WaveFormatExtensible(const WaveFormatExtensible&) = default;
    WaveFormatExtensible& operator=(const WaveFormatExtensible&) = default;
    virtual ~WaveFormatExtensible() = default;

    bool operator==(const WaveFormatExtensible& other) const;
    std::string toString() const;

    WaveFormatEx waveFormatEx;
    std::uint16_t samples = 0;
    std::uint32_t channelMask = 0;
    std::string subFormat;  // the sub-format as text
};

class WaveFormatExtensibleIEC61937 {
public:
    WaveFormatExtensibleIEC61937();
    WaveFormatExtensibleIEC61937(WaveFormatExtensible waveFormatExtensible,
                                 std::uint32_t encodedSamplesPerSec, std::uint32_t encodedChannelCount,
                                 std::uint32_t averageBytesPerSec);
    WaveFormatExtensibleIEC61937(const WaveFormatExtensibleIEC61937&) = default;
    WaveFormatExtensibleIEC61937& operator=(const WaveFormatExtensibleIEC61937&) = default;
    virtual ~WaveFormatExtensibleIEC61937() = default;

    bool operator==(const WaveFormatExtensibleIEC61937& other) const;
    std::string toString() const;

    WaveFormatExtensible waveFormatExtensible;
    std::uint32_t encodedSamplesPerSec = 0;
    std::uint32_t encodedChannelCount = 0;
    std::uint32_t averageBytesPerSec = 0;
};

// The wave format is shared, never duplicated: copies of a message, and the samples of a received
// frame, point at one format object, so a change through one holder is seen by all.
class Audio : public SensorSample<Audio> {
public:
    static constexpr MessageType messageType = MessageType::Audio;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    Audio() = default;
    Audio(const std::vector<std::uint8_t>& buffer, std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat);

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    std::vector<std::uint8_t> buffer;
    std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat;  // null when no format is known
};

// The frame's own format takes no part in its equality or its text.
class AudioFrame : public MessageClass<AudioFrame, DataFrame<Audio>> {
public:
    static constexpr MessageType messageType = MessageType::AudioFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    AudioFrame() = default;
    explicit AudioFrame(std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat);

    std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat;  // null when none
};

SENVARA_STREAM_TO_STRING(IMU3AxisValues)
SENVARA_STREAM_TO_STRING(IMU)
SENVARA_STREAM_TO_STRING(CameraImage)
SENVARA_STREAM_TO_STRING(WaveFormatEx)
SENVARA_STREAM_TO_STRING(WaveFormatExtensible)
SENVARA_STREAM_TO_STRING(WaveFormatExtensibleIEC61937)
SENVARA_STREAM_TO_STRING(Audio)

}  // namespace Qelt::Senvara::Abi
