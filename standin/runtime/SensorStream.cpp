#include "standin/runtime/SensorStream.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/Expression.pb.h"
#include "abi/schema/EyeTracking.pb.h"
#include "abi/schema/FacialEMG.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/HeartRateVariability.pb.h"
#include "abi/schema/IMU.pb.h"
#include "abi/schema/PPG.pb.h"
#include "abi/schema/PackageDeclaration.pb.h"
#include "abi/schema/SceneColor.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "standin/runtime/WireFrame.h"

namespace Qelt::Senvara::Standin {
namespace {

using Body = std::unique_ptr<google::protobuf::MessageLite>;

// Passed to encodeFrame for every stream frame, and set as the device id by headerBytes.
const std::string sensorId = "standin";

// The system clock to the microsecond (TimeUtil::GetCurrentTime gives whole seconds here): the
// end-to-end benchmark reads the latency from send to callback off this stamp.
void stamp(Abi::proto_Timestamp& timestamp) {
    const std::int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    auto& time = *timestamp.mutable_systemtime();
    // Example: micros 5123456 gives seconds 5 and nanos 123456000. The nanos stay below
    // 1000000000, so they fit the int32 field.
    time.set_seconds(micros / 1000000);
    time.set_nanos(static_cast<std::int32_t>(micros % 1000000) * 1000);
}

// Creates the body and sets its top-level timestamp; entries whose samples carry their own
// timestamp stamp those separately.
template <typename Proto>
std::unique_ptr<Proto> stamped() {
    auto body = std::make_unique<Proto>();
    stamp(*body->mutable_timestamp());
    return body;
}

// body receives the stream index already converted to float, so main values are exact only up to
// 16777216 (2^24). Integer fields such as the heart rate, the PPG values and the frame number are
// cast back from that float.
struct StreamEntry {
    SensorType type;
    std::function<Body(float index)> body;
};

// One line per streamable type: its name, type number and version, and the body of frame i.
const std::vector<StreamEntry>& streamTable() {
    // Order matters only for listing: sensorTypeNames and --help show the types in this order, and
    // findSensorType returns the first name match. Each version here is the one the frame headers
    // carry.
    static const std::vector<StreamEntry> table = {
        {{"CognitiveLoad", 21, "1.1.0"},
         [](float i) {
             auto body = stamped<Abi::proto_CognitiveLoad>();
             body->set_cognitiveload(i);
             body->set_standarddeviation(0.5f);
             body->set_datastate("valid");
             stamp(*body->mutable_startdatacollecttime());
             stamp(*body->mutable_enddatacollecttime());
             return body;
         }},
        {{"CognitiveLoadInputFeature", 22, "1.1.0"},
         [](float i) {
             auto body = stamped<Abi::proto_CognitiveLoadInputFeature>();
             body->set_datastate("valid");
             // A shape of [1] with a single flat value i.
             body->mutable_features()->add_shape(1);
             body->mutable_features()->add_valuesflat(i);
             body->set_targetmodel(Abi::proto_CognitiveLoadInputFeature::EYE_TRACKING);
             return body;
         }},
        {{"HeartRate", 3, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_HeartRate>();
             body->set_rate(static_cast<std::uint32_t>(i));
             return body;
         }},
        {{"HeartRateVariability", 36, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_HeartRateVariability>();
             body->set_sdnn(i);
             body->set_rmssd(1.0f);
             return body;
         }},
        {{"EyeTracking", 9, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_EyeTracking>();
             body->mutable_leftgaze()->set_x(i);
             body->set_leftgazeconfidence(1.0f);
             return body;
         }},
        {{"PPG", 17, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_PPG>();
             body->add_values(static_cast<std::uint32_t>(i));
             return body;
         }},
        {{"PPGFrame", 18, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_PPGFrame>();
             auto* sample = body->add_data();
             sample->add_values(static_cast<std::uint32_t>(i));
             stamp(*sample->mutable_timestamp());
             body->add_ledcurrents(1);
             return body;
         }},
        {{"IMU", 38, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_IMU>();
             body->mutable_acc()->set_x(i);
             // mutable_gyro with no setter still marks the gyro field as present, so the body
             // carries an empty gyro message rather than none; the empty foveal and ambient calls
             // below work the same way.
             body->mutable_gyro();
             return body;
         }},
        {{"IMUFrame", 39, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_IMUFrame>();
             auto* sample = body->add_data();
             sample->mutable_acc()->set_x(i);
             sample->mutable_gyro();
             stamp(*sample->mutable_timestamp());
             return body;
         }},
        {{"FacialEMGFrame", 27, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_FacialEMGFrame>();
             auto* sample = body->add_data();
             sample->add_values(i);
             stamp(*sample->mutable_timestamp());
             return body;
         }},
        {{"SceneColorFrame", 30, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_SceneColorFrame>();
             auto* sample = body->add_data();
             sample->mutable_left()->mutable_ambient()->set_r(i);
             sample->mutable_left()->mutable_foveal();
             sample->mutable_right()->mutable_ambient();
             sample->mutable_right()->mutable_foveal();
             stamp(*sample->mutable_timestamp());
             return body;
         }},
        {{"Expression", 19, "1.0.0"},
         [](float i) {
             auto body = std::make_unique<Abi::proto_Expression>();
             body->set_smiling(i);
             stamp(*body->mutable_timestamp());
             return body;
         }},
        {{"CameraImage", 37, "1.0.0"},
         [](float i) {
             auto body = stamped<Abi::proto_CameraImage>();
             body->set_format(Abi::proto_CameraImage::L8);
             // 16 bytes for a 4 by 4 image.
             body->set_imagedata(std::string(16, '\x7f'));
             body->set_width(4);
             body->set_height(4);
             body->set_framenumber(static_cast<std::uint64_t>(i));
             body->set_fps(30.0f);
             return body;
         }},
    };
    return table;
}

// Matches by message type, not by name. SensorType values from findSensorType point into this same
// table, so for them a match always exists; the logic_error is reached only for a SensorType built
// elsewhere.
const StreamEntry& entryOf(const SensorType& type) {
    for (const auto& entry : streamTable()) {
        if (entry.type.messageType == type.messageType) {
            return entry;
        }
    }
    throw std::logic_error("no stream entry for a listed type");
}

// Builds the PackageDeclaration by hand for the malformed kinds that need a well-formed header
// around a bad body or a bad version. messageLength is the real body length, so only the body
// content or the version text is wrong.
std::string headerBytes(std::uint32_t messageType, const std::string& version, const std::string& sender,
                        std::size_t bodyLength) {
    Abi::proto_PackageDeclaration declaration;
    declaration.set_messagetype(messageType);
    declaration.set_messagelength(bodyLength);
    declaration.set_sender(sender);
    declaration.set_messageversionex(version);
    declaration.mutable_sensorinfo()->mutable_deviceid()->set_id(sensorId);
    return declaration.SerializeAsString();
}

// A SubscriptionResultList whose one subscription carries a version range that is not a range.
std::string badRangeFrame(const std::string& sender) {
    Abi::proto_SubscriptionResultList list;
    auto* result = list.add_subscriptionresults();
    result->set_result(Abi::proto_SubscriptionResult::APPROVED);
    result->mutable_subscription()->set_messagetype(21);
    result->mutable_subscription()->mutable_sensorinfo();
    result->mutable_subscription()->set_versionsemantic("not a range");
    return encodeFrame({42, "1.0.0", sender, ""}, list);
}

using MalformedMaker = std::function<std::string(const SensorType&, const std::string& sender)>;

// Each kind of malformed frame, in the order --help lists them.
const std::vector<std::pair<std::string, MalformedMaker>>& malformedTable() {
    // Kinds and makers in --help order; isMalformedKind, malformedKindNames and makeMalformedFrame
    // all scan it. The first four makers return fixed byte strings as they are, without any
    // encoder. garbage-header passes four fixed bytes as the header, with an empty body, to
    // encodeRawFrame. Only garbage-body and bad-version use the sensor type; bad-range uses only
    // the sender.
    static const std::vector<std::pair<std::string, MalformedMaker>> table = {
        {"short", [](const SensorType&, const std::string&) { return std::string("\x01\x00", 2); }},
        {"zero-header",
         [](const SensorType&, const std::string&) { return std::string("\x00\x00\x00\x00\x08\x03", 6); }},
        {"negative-header",
         [](const SensorType&, const std::string&) { return std::string("\xff\xff\xff\xff\x08\x03", 6); }},
        {"overrun",
         [](const SensorType&, const std::string&) { return std::string("\xe8\x03\x00\x00\x08\x03", 6); }},
        {"garbage-header",
         [](const SensorType&, const std::string&) { return encodeRawFrame("\xff\xff\xff\xff", ""); }},
        {"garbage-body",
         [](const SensorType& type, const std::string& sender) {
             const std::string body = "\xff\xff\xff";
             return encodeRawFrame(headerBytes(type.messageType, type.version, sender, body.size()), body);
         }},
        {"bad-version",
         [](const SensorType& type, const std::string& sender) {
             // Frame 0's well-formed body, so the header's version text is the only defect.
             const std::string body = entryOf(type).body(0)->SerializeAsString();
             return encodeRawFrame(headerBytes(type.messageType, "not-a-version", sender, body.size()), body);
         }},
        {"bad-range", [](const SensorType&, const std::string& sender) { return badRangeFrame(sender); }},
    };
    return table;
}

}  // namespace

// Returns a pointer into the static table, valid for the rest of the program. An unknown name
// gives null, which the --stream setter turns into an error listing sensorTypeNames.
const SensorType* findSensorType(const std::string& name) {
    for (const auto& entry : streamTable()) {
        if (name == entry.type.name) {
            return &entry.type;
        }
    }
    return nullptr;
}

std::string sensorTypeNames() {
    std::string names;
    for (const auto& entry : streamTable()) {
        names += (names.empty() ? "" : ", ") + std::string(entry.type.name);
    }
    return names;
}

// Each call builds a new body, so every frame gets fresh time stamps. Example: CognitiveLoad frame
// 7 carries cognitiveLoad 7, with type 21 and version 1.1.0 in its header.
std::string makeSensorFrame(const SensorType& type, std::uint64_t index, const std::string& sender) {
    const auto body = entryOf(type).body(static_cast<float>(index));
    return encodeFrame({type.messageType, type.version, sender, sensorId}, *body);
}

// Uses the same exact, case-sensitive comparison as makeMalformedFrame, so any kind accepted here
// is found there.
bool isMalformedKind(const std::string& kind) {
    for (const auto& entry : malformedTable()) {
        if (entry.first == kind) {
            return true;
        }
    }
    return false;
}

std::string malformedKindNames() {
    std::string names;
    for (const auto& entry : malformedTable()) {
        names += (names.empty() ? "" : ", ") + entry.first;
    }
    return names;
}

// Runs the first maker whose name matches. An unknown kind throws std::invalid_argument; the
// --malformed validation keeps that from happening for parsed options.
std::string makeMalformedFrame(const std::string& kind, const SensorType& type, const std::string& sender) {
    for (const auto& entry : malformedTable()) {
        if (entry.first == kind) {
            return entry.second(type, sender);
        }
    }
    throw std::invalid_argument("unknown malformed kind " + kind);
}

}  // namespace Qelt::Senvara::Standin
