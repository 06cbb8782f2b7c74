/*
 * Declares the eye, face and scene sensor messages. Small value types (gaze, pupil position,
 * colour, per-eye colours) serve as fields of the sample classes. Each sample class and each frame
 * class states its type number and class version as the two constants that MessageClass and
 * MessageTypeTraits::typeOf read. Sample equality goes through isEqual, which takes a DomainData
 * and so works through a reference to the common base. Each frame class pairs a DataFrame of one
 * sample class with a type number of its own; since every class here declares V1_0_0, frames built
 * through MessageClass carry version 1.0.0.
 */
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "abi/messages/DataFrame.h"
#include "abi/messages/DomainData.h"
#include "abi/messages/GenericMessage.h"
#include "abi/messages/TextForm.h"

// Sensor data of the eyes, the face and the scene each eye sees: eye tracking, facial expressions,
// facial EMG, scene colours and vertical-sync events, with the frames of four of them.
namespace Qelt::Senvara::Abi {

// A gaze direction.
class EyeGaze {
public:
    EyeGaze() = default;
    EyeGaze(float x, float y, float z) : x(x), y(y), z(z) {}

    bool operator==(const EyeGaze& other) const;
    std::string toString() const;

    float x = 0;
    float y = 0;
    float z = 0;
};

class PupilPosition {
public:
    PupilPosition() = default;
    PupilPosition(float x, float y) : x(x), y(y) {}

    bool operator==(const PupilPosition& other) const;
    std::string toString() const;

    float x = 0;
    float y = 0;
};

class EyeTracking : public SensorSample<EyeTracking> {
public:
    // The message-type table marks EyeTracking as subscribable, so subscribableMessageTypes
    // includes these samples but not EyeTrackingFrame, whose row lacks the flag.
    static constexpr MessageType messageType = MessageType::EyeTracking;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool isEqual(const DomainData& other) const override;
    // Nine lines, each ended by a line end.
    std::string toString() const;

    // Each measurement is followed by its own confidence field, and every field starts at 0, so a
    // default sample reports zero values with zero confidence.
    EyeGaze leftGaze;
    float leftGazeConfidence = 0;
    EyeGaze rightGaze;
    float rightGazeConfidence = 0;
    EyeGaze combinedGaze;  // both eyes together
    float combinedGazeConfidence = 0;
    float leftPupilDilation = 0;
    float leftPupilDilationConfidence = 0;
    float rightPupilDilation = 0;
    float rightPupilDilationConfidence = 0;
    PupilPosition leftPupilPosition;
    float leftPupilPositionConfidence = 0;
    PupilPosition rightPupilPosition;
    float rightPupilPositionConfidence = 0;
    float leftEyeOpenness = 0;
    float leftEyeOpennessConfidence = 0;
    float rightEyeOpenness = 0;
    float rightEyeOpennessConfidence = 0;
};

// Keys of the expression weights. The maps may hold any 32-bit key; one without a name prints nothing.
enum class ExpressionBlendshape : std::int32_t {
    none = 0,
};

enum class MacroExpression : std::int32_t {
    smiling = 0,
    frowning = 1,
    talking = 2,
};

std::ostream& operator<<(std::ostream& out, ExpressionBlendshape key);
std::ostream& operator<<(std::ostream& out, MacroExpression key);

class Expression : public SensorSample<Expression> {
public:
    // Row 19 of the message-type table has a 0.0.0 minimum ABI and the experimental flag, so
    // isTypeSupported is false for Expression at every ABI version.
    static constexpr MessageType messageType = MessageType::Expression;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool isEqual(const DomainData& other) const override;
    // One line per weight, then the common sensor-data text.
    std::string toString() const;

    // A new expression holds every named key with weight 0, not empty maps.
    std::map<ExpressionBlendshape, float> blendshapes{{ExpressionBlendshape::none, 0.0F}};
    // Together with the single blendshape entry, a default expression holds four weights.
    std::map<MacroExpression, float> macroExpressions{
        {MacroExpression::smiling, 0.0F},
        {MacroExpression::frowning, 0.0F},
        {MacroExpression::talking, 0.0F},
    };
};

class FacialEMG : public SensorSample<FacialEMG> {
public:
    static constexpr MessageType messageType = MessageType::FacialEmg;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    FacialEMG() = default;
    // Copies the given channel values; any count, including none, is accepted.
    explicit FacialEMG(const std::vector<double>& values) : values(values) {}

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    std::vector<double> values;
};

class Color {
public:
    Color() = default;
    Color(float r, float g, float b, float y) : r(r), g(g), b(b), y(y) {}
    Color(const Color&) = default;
    Color& operator=(const Color&) = default;
    // The user-declared destructor and copy operations suppress the implicit move members, so
    // moving a Color copies its four floats.
    virtual ~Color() = default;

    bool operator==(const Color& other) const;
    std::string toString() const;

    float r = 0;
    float g = 0;
    float b = 0;
    float y = 0;  // the fourth component
};

// The colours one eye sees.
class EyeSceneColors {
public:
    EyeSceneColors() = default;
    EyeSceneColors(const Color& ambient, const Color& foveal) : ambient(ambient), foveal(foveal) {}
    EyeSceneColors(const EyeSceneColors&) = default;
    EyeSceneColors& operator=(const EyeSceneColors&) = default;
    // As with Color, a move falls back to the defaulted copy.
    virtual ~EyeSceneColors() = default;

    bool operator==(const EyeSceneColors& other) const;
    std::string toString() const;

    Color ambient;
    Color foveal;  // at the centre of vision
};

class SceneColor : public SensorSample<SceneColor> {
public:
    static constexpr MessageType messageType = MessageType::SceneColor;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    SceneColor() = default;
    SceneColor(const EyeSceneColors& left, const EyeSceneColors& right) : left(left), right(right) {}

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;

    // Two eyes with an ambient and a foveal colour each give four colours, sixteen floats in all.
    EyeSceneColors left;
    EyeSceneColors right;
};

// A vertical-sync event; its time is the time stamp.
class VSync : public SensorSample<VSync> {
public:
    // The VSync row has a 1.0.0 minimum ABI but no subscribable flag, so subscribableMessageTypes
    // leaves it out.
    static constexpr MessageType messageType = MessageType::VSync;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;

    bool isEqual(const DomainData& other) const override;
    std::string toString() const;
};

// MessageClass supplies getMessageType and getMessageVersion from the two constants below, and its
// constructor stamps the carried version 1.0.0.
class EyeTrackingFrame : public MessageClass<EyeTrackingFrame, DataFrame<EyeTracking>> {
public:
    static constexpr MessageType messageType = MessageType::EyeTrackingFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

class ExpressionFrame : public MessageClass<ExpressionFrame, DataFrame<Expression>> {
public:
    // Row 20, like row 19, has no supporting ABI version and is flagged experimental, so a frame
    // of expressions is unsupported at every version too.
    static constexpr MessageType messageType = MessageType::ExpressionFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

class FacialEMGFrame : public MessageClass<FacialEMGFrame, DataFrame<FacialEMG>> {
public:
    static constexpr MessageType messageType = MessageType::FacialEmgFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

// Rows 29 and 30 both need ABI 1.0.0; only the sample row, not this frame row, is subscribable.
class SceneColorFrame : public MessageClass<SceneColorFrame, DataFrame<SceneColor>> {
public:
    static constexpr MessageType messageType = MessageType::SceneColorFrame;
    static constexpr ClassVersion classVersion = ClassVersion::V1_0_0;
};

SENVARA_STREAM_TO_STRING(EyeGaze)
SENVARA_STREAM_TO_STRING(PupilPosition)
SENVARA_STREAM_TO_STRING(EyeTracking)
SENVARA_STREAM_TO_STRING(Expression)
SENVARA_STREAM_TO_STRING(FacialEMG)
SENVARA_STREAM_TO_STRING(SceneColor)
SENVARA_STREAM_TO_STRING(VSync)

}  // namespace Qelt::Senvara::Abi
