#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "abi/messages/DataFrame.h"
#include "abi/messages/DomainData.h"
#include "abi/messages/GenericMessage.h"
#include "abi/messages/TextForm.h"
#include "abi/messages/Timestamp.h"

// Physiological sensor data: heart rate and its variability, PPG samples and frames, the cognitive-load
// estimate and the input features behind it.
namespace Qelt::Senvara::Abi {

class HeartRate : public SensorSample<HeartRate> {
public:
    static constexpr MessageType messageType = MessageType::HeartRate;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    // Zero until a value is set: applications may be handed an object that never received one.
    std::uint32_t rate = 0;
};

class HeartRateVariability : public SensorSample<HeartRateVariability> {
public:
    static constexpr MessageType messageType = MessageType::HeartRateVariability;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    float sdnn = 0;
    float rmssd = 0;
};

class PPG : public SensorSample<PPG> {
public:
    static constexpr MessageType messageType = MessageType::PPG;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    PPG() = default;
    explicit PPG(const std::vector<std::uint32_t>& values);

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    std::vector<std::uint32_t> values;
};

// Compares as frames do: the LED currents take no part in equality.
class PPGFrame : public MessageClass<PPGFrame, DataFrame<PPG>> {
public:
    static constexpr MessageType messageType = MessageType::PPGFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    PPGFrame() = default;
    explicit PPGFrame(const std::vector<std::uint32_t>& ledCurrents);

    std::string toString() const;

    // One current of 0, not an empty list, until the frame's own currents are set.
    std::vector<std::uint32_t> ledCurrents{0};
};

class CognitiveLoad : public SensorSample<CognitiveLoad> {
public:
    static constexpr MessageType messageType = MessageType::CognitiveLoad;
    static constexpr ClassVersion classVersion = ClassVersion::V1_1_0;

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    float cognitiveLoad = 0;
    float standardDeviation = 0;
    std::string dataState;
    Timestamp startDataCollectTime;
    Timestamp endDataCollectTime;
};

// An n-dimensional array of floats: the extent of each dimension and all values in one sequence. The
// number of values is not checked against the extents.
class NDimArrayFloat {
public:
    NDimArrayFloat() = default;
    NDimArrayFloat(const NDimArrayFloat&) = default;
    NDimArrayFloat& operator=(const NDimArrayFloat&) = default;
    virtual ~NDimArrayFloat() = default;

    bool operator==(const NDimArrayFloat& other) const;
    std::string toString() const;

    std::vector<std::uint32_t> shapes;
    std::vector<float> valuesFlat;
};

// The model the input features are meant for; a received value outside the list is kept as it is.
enum class TargetModel : std::int32_t {
    UNKNOWN = 0,
    EYE_TRACKING = 1,
    EYE_TRACKING_PPG = 2,
};

class CognitiveLoadInputFeature : public SensorSample<CognitiveLoadInputFeature> {
public:
    static constexpr MessageType messageType = MessageType::CognitiveLoadInputFeature;
    static constexpr ClassVersion classVersion = ClassVersion::V1_1_0;

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    std::string dataState;
    Timestamp startDataCollectTime;
    Timestamp endDataCollectTime;
    NDimArrayFloat features;
    TargetModel targetModel = TargetModel::UNKNOWN;
};

SENVARA_STREAM_TO_STRING(HeartRate)
SENVARA_STREAM_TO_STRING(HeartRateVariability)
SENVARA_STREAM_TO_STRING(PPG)
SENVARA_STREAM_TO_STRING(PPGFrame)
SENVARA_STREAM_TO_STRING(CognitiveLoad)
SENVARA_STREAM_TO_STRING(NDimArrayFloat)
SENVARA_STREAM_TO_STRING(CognitiveLoadInputFeature)

}  // namespace Qelt::Senvara::Abi
