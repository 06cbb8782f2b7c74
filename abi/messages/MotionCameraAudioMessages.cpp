/*
 * Gives each motion, camera and audio sample, and each wave-format record nested inside audio,
 * value equality and readable text. A sample's isEqual asks asSameClass for the other object as
 * the same class and treats a null answer as unequal before reading any field, then compares its
 * own fields. The records compare member by member with operator==. Each toString collects its
 * text in a TextForm, streaming nested records into it, and returns the string.
 */
#include "abi/messages/MotionCameraAudioMessages.h"

#include <utility>

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

IMU3AxisValues::IMU3AxisValues(float x, float y, float z) : x(x), y(y), z(z) {}

bool IMU3AxisValues::operator==(const IMU3AxisValues& other) const {
    // Exact float comparison: a reading with NaN in any axis is unequal even to its own copy, and
    // 0.0f equals -0.0f.
    return x == other.x && y == other.y && z == other.z;
}

std::string IMU3AxisValues::toString() const {
    TextForm form;
    form << "(x: " << x << ", "
         << "y: " << y << ", "
         << "z: " << z << ")";
    return form.str();
}

// Both readings are taken by value and moved into the members, so passing temporaries costs no
// second copy.
IMU::IMU(IMU3AxisValues acc, IMU3AxisValues gyro) : acc(std::move(acc)), gyro(std::move(gyro)) {}

bool IMU::isEqual(const DomainData& other) const {
    const IMU* that = asSameClass(*this, other);
    return that != nullptr && acc == that->acc && gyro == that->gyro;
}

std::string IMU::toString() const {
    TextForm form;
    form << "IMU: ("
         << "acc: " << acc << ", "
         << "gyro: " << gyro << ")";
    return form.str();
}

bool CameraImage::isEqual(const DomainData& other) const {
    const CameraImage* that = asSameClass(*this, other);
    // Every field counts, including format and fps, which toString leaves out, so two images that
    // print the same text can still be unequal; imageData is compared byte by byte.
    return that != nullptr && format == that->format && width == that->width && height == that->height &&
           frameNumber == that->frameNumber && fps == that->fps && imageData == that->imageData;
}

std::string CameraImage::toString() const {
    TextForm form;
    form << "Camera Image: [width=" << width << ", height=" << height << ", frame=" << frameNumber
         << ", size=" << static_cast<std::uint64_t>(imageData.size()) << "]";
    return form.str();
}

// Stores the six values as given without checking any against another, so blockAlign need not
// agree with channels and bitsPerSample.
WaveFormatEx::WaveFormatEx(std::uint16_t formatTag, std::uint16_t channels, std::uint32_t samplesPerSec,
                           std::uint32_t avgBytesPerSec, std::uint16_t blockAlign,
                           std::uint16_t bitsPerSample)
    : formatTag(formatTag),
      channels(channels),
      samplesPerSec(samplesPerSec),
      avgBytesPerSec(avgBytesPerSec),
      blockAlign(blockAlign),
      bitsPerSample(bitsPerSample) {}

bool WaveFormatEx::operator==(const WaveFormatEx& other) const {
    return formatTag == other.formatTag && channels == other.channels &&
           samplesPerSec == other.samplesPerSec && avgBytesPerSec == other.avgBytesPerSec &&
           blockAlign == other.blockAlign && bitsPerSample == other.bitsPerSample;
}

std::string WaveFormatEx::toString() const {
    TextForm form;
    form << "waveFormatEx: ("
         << " formatTag= " << formatTag << " channels= " << channels << " samplesPerSec= " << samplesPerSec
         << " avgBytesPerSec= " << avgBytesPerSec << " blockAlign= " << blockAlign
         << " bitsPerSample= " << bitsPerSample << ")";
    return form.str();
}

// Delegates with a default WaveFormatEx, zero samples and mask and an empty sub-format, so any two
// default-built records compare equal.
WaveFormatExtensible::WaveFormatExtensible() : WaveFormatExtensible(WaveFormatEx(), 0, 0, std::string()) {}

WaveFormatExtensible::WaveFormatExtensible(WaveFormatEx waveFormatEx, std::uint16_t samples,
                                           std::uint32_t channelMask, std::string subFormat)
    : waveFormatEx(std::move(waveFormatEx)),
      samples(samples),
      channelMask(channelMask),
      subFormat(std::move(subFormat)) {}

bool WaveFormatExtensible::operator==(const WaveFormatExtensible& other) const {
    return waveFormatEx == other.waveFormatEx && samples == other.samples &&
           channelMask == other.channelMask && subFormat == other.subFormat;
}

std::string WaveFormatExtensible::toString() const {
    TextForm form;
    form << "WaveFormatExtensible: (" << waveFormatEx << " samples= " << samples
         << " channelMask= " << channelMask << " subFormat= " << subFormat << ")";
    return form.str();
}

WaveFormatExtensibleIEC61937::WaveFormatExtensibleIEC61937()
    : WaveFormatExtensibleIEC61937(WaveFormatExtensible(), 0, 0, 0) {}

WaveFormatExtensibleIEC61937::WaveFormatExtensibleIEC61937(WaveFormatExtensible waveFormatExtensible,
                                                           std::uint32_t encodedSamplesPerSec,
                                                           std::uint32_t encodedChannelCount,
                                                           std::uint32_t averageBytesPerSec)
    : waveFormatExtensible(std::move(waveFormatExtensible)),
      encodedSamplesPerSec(encodedSamplesPerSec),
      encodedChannelCount(encodedChannelCount),
      averageBytesPerSec(averageBytesPerSec) {}

bool WaveFormatExtensibleIEC61937::operator==(const WaveFormatExtensibleIEC61937& other) const {
    // Equality reaches down every nesting level: the extensible record, and the basic record
    // inside it, must match field for field before the three encoded values decide.
    return waveFormatExtensible == other.waveFormatExtensible &&
           encodedSamplesPerSec == other.encodedSamplesPerSec &&
           encodedChannelCount == other.encodedChannelCount && averageBytesPerSec == other.averageBytesPerSec;
}

std::string WaveFormatExtensibleIEC61937::toString() const {
    TextForm form;
    form << "WaveFormatExtensibleIEC61937: (" << waveFormatExtensible
         << " encodedSamplesPerSec= " << encodedSamplesPerSec
         << " encodedChannelCount= " << encodedChannelCount << " averageBytesPerSec= " << averageBytesPerSec
         << ")";
    return form.str();
}

// The byte buffer is copied, while the format pointer is moved in, so the new sample shares the
// caller's format object instead of holding its own copy.
Audio::Audio(const std::vector<std::uint8_t>& buffer,
             std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat)
    : buffer(buffer), waveFormat(std::move(waveFormat)) {}

bool Audio::isEqual(const DomainData& other) const {
    const Audio* that = asSameClass(*this, other);
    // Buffers are checked first; differing bytes end the comparison without looking at the
    // formats.
    if (that == nullptr || buffer != that->buffer) {
        return false;
    }
    // Formats compare by value; a missing format equals only another missing one.
    if (waveFormat != nullptr && that->waveFormat != nullptr) {
        return *waveFormat == *that->waveFormat;
    }
    // Reached when at least one format is missing: null against null is equal, and null against a
    // present format is unequal whatever that format holds.
    return waveFormat == nullptr && that->waveFormat == nullptr;
}

std::string Audio::toString() const {
    TextForm form;
    form << "Audio: ("
         << " buffer: " << eachFollowedBy(buffer, " ", [](std::uint8_t byte) { return HexByte{byte}; })
         << " ";
    // A missing format is left out of the text, not printed as an empty record.
    if (waveFormat != nullptr) {
        form << *waveFormat;
    }
    form << ")";
    return form.str();
}

// Only the frame's own pointer is set; the samples the frame holds keep whatever format pointers
// they carry.
AudioFrame::AudioFrame(std::shared_ptr<WaveFormatExtensibleIEC61937> waveFormat)
    : waveFormat(std::move(waveFormat)) {}

}  // namespace Qelt::Senvara::Abi
