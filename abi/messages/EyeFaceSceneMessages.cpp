/*
 * Implements equality and printing for the eye-tracking, expression, facial EMG, scene-color and
 * vsync samples and the small value types inside them. Each isEqual first asks asSameClass for the
 * other message as this class, which yields null for any other message type, and then compares
 * only the class's own fields. The sensor, time stamp and header are left to
 * DomainData::operator==, which SensorSample::operator== runs first. The value types EyeGaze,
 * PupilPosition, Color and EyeSceneColors compare field by field and print bracketed lists.
 */
#include "abi/messages/EyeFaceSceneMessages.h"

#include "abi/messages/TextForm.h"

namespace Qelt::Senvara::Abi {

// Exact comparison of each coordinate; no tolerance is applied.
bool EyeGaze::operator==(const EyeGaze& other) const {
    return x == other.x && y == other.y && z == other.z;
}

std::string EyeGaze::toString() const {
    TextForm form;
    form << "Eye Gaze: [" << x << ", " << y << ", " << z << "]";
    return form.str();
}

bool PupilPosition::operator==(const PupilPosition& other) const {
    return x == other.x && y == other.y;
}

std::string PupilPosition::toString() const {
    TextForm form;
    form << "Position: [" << x << ", " << y << "]";
    return form.str();
}

bool EyeTracking::isEqual(const DomainData& other) const {
    // Covers all nine measurements, each with its confidence, so a change in any single confidence
    // makes two samples unequal.
    const EyeTracking* that = asSameClass(*this, other);
    return that != nullptr && leftGaze == that->leftGaze && leftGazeConfidence == that->leftGazeConfidence &&
           rightGaze == that->rightGaze && rightGazeConfidence == that->rightGazeConfidence &&
           combinedGaze == that->combinedGaze && combinedGazeConfidence == that->combinedGazeConfidence &&
           leftPupilDilation == that->leftPupilDilation &&
           leftPupilDilationConfidence == that->leftPupilDilationConfidence &&
           rightPupilDilation == that->rightPupilDilation &&
           rightPupilDilationConfidence == that->rightPupilDilationConfidence &&
           leftPupilPosition == that->leftPupilPosition &&
           leftPupilPositionConfidence == that->leftPupilPositionConfidence &&
           rightPupilPosition == that->rightPupilPosition &&
           rightPupilPositionConfidence == that->rightPupilPositionConfidence &&
           leftEyeOpenness == that->leftEyeOpenness &&
           leftEyeOpennessConfidence == that->leftEyeOpennessConfidence &&
           rightEyeOpenness == that->rightEyeOpenness &&
           rightEyeOpennessConfidence == that->rightEyeOpennessConfidence;
}

std::string EyeTracking::toString() const {
    TextForm form;
    // One line per measurement, each ended by std::endl; the order differs from isEqual, with the
    // pupil positions printed before the combined gaze.
    form << "Eye Tracking: [ "  //
         << "Left " << leftGaze << ", Confidence: " << leftGazeConfidence << std::endl
         << "Right " << rightGaze << ", Confidence: " << rightGazeConfidence << std::endl
         << "Left Pupil " << leftPupilPosition << ", Confidence: " << leftPupilPositionConfidence << std::endl
         << "Right Pupil " << rightPupilPosition << ", Confidence: " << rightPupilPositionConfidence
         << std::endl
         << "Combined " << combinedGaze << ", Confidence: " << combinedGazeConfidence << std::endl
         << "Left Pupil Dilation: " << leftPupilDilation << ", Confidence: " << leftPupilDilationConfidence
         << std::endl
         << "Right Pupil Dilation: " << rightPupilDilation << ", Confidence: " << rightPupilDilationConfidence
         << std::endl
         << "Left Openness: " << leftEyeOpenness << ", Confidence: " << leftEyeOpennessConfidence << std::endl
         << "Right Openness: " << rightEyeOpenness << ", Confidence: " << rightEyeOpennessConfidence << " ]"
         << std::endl;
    return form.str();
}

std::ostream& operator<<(std::ostream& out, ExpressionBlendshape key) {
    // Only none has an entry in this table.
    static const ValueTexts<ExpressionBlendshape> names{{ExpressionBlendshape::none, "none"}};
    return out << names(key);
}

std::ostream& operator<<(std::ostream& out, MacroExpression key) {
    static const ValueTexts<MacroExpression> names{
        {MacroExpression::smiling, "smiling"},
        {MacroExpression::frowning, "frowning"},
        {MacroExpression::talking, "talking"},
    };
    return out << names(key);
}

bool Expression::isEqual(const DomainData& other) const {
    const Expression* that = asSameClass(*this, other);
    // Both maps compare by keys and weights, so an entry with weight zero still differs from a
    // missing key.
    return that != nullptr && blendshapes == that->blendshapes && macroExpressions == that->macroExpressions;
}

namespace {

// One line per entry: the key's name, ":" and the weight.
template <typename Key>
void writeWeights(TextForm& form, const std::map<Key, float>& weights) {
    // std::map yields entries in ascending key order, so the lines follow the enumerations'
    // numeric order, not insertion order.
    for (const auto& [key, weight] : weights) {
        form << key << ":" << weight << std::endl;
    }
}

}  // namespace

std::string Expression::toString() const {
    TextForm form;
    form << "Expression:" << std::endl << "-Blendshapes-" << std::endl;
    writeWeights(form, blendshapes);
    form << "-Macro Expressions-" << std::endl;
    writeWeights(form, macroExpressions);
    // Only Expression appends the common sensor, version and time-stamp text; the other samples
    // here print their own fields alone.
    form << DomainData::toString();
    return form.str();
}

bool FacialEMG::isEqual(const DomainData& other) const {
    const FacialEMG* that = asSameClass(*this, other);
    return that != nullptr && values == that->values;
}

std::string FacialEMG::toString() const {
    TextForm form;
    form << "Facial EMG: [" << joined(values, ", ") << "]";
    return form.str();
}

bool Color::operator==(const Color& other) const {
    return r == other.r && g == other.g && b == other.b && y == other.y;
}

std::string Color::toString() const {
    TextForm form;
    form << "Color: [" << r << "," << g << "," << b << "," << y << "]";
    return form.str();
}

bool EyeSceneColors::operator==(const EyeSceneColors& other) const {
    return ambient == other.ambient && foveal == other.foveal;
}

std::string EyeSceneColors::toString() const {
    TextForm form;
    form << "AmbientColor: [" << ambient.toString() << "] "
         << "FovealColor: [" << foveal.toString() << "]";
    return form.str();
}

bool SceneColor::isEqual(const DomainData& other) const {
    const SceneColor* that = asSameClass(*this, other);
    // Each eye's ambient and foveal colors must match in all four channels.
    return that != nullptr && left == that->left && right == that->right;
}

std::string SceneColor::toString() const {
    TextForm form;
    form << "SceneColor ["
         << "Left: [" << left.toString() << "] "
         << "Right: [" << right.toString() << "]"
         << "] ";
    return form.str();
}

bool VSync::isEqual(const DomainData& other) const {
    // VSync has no fields of its own, so only the class check remains.
    return asSameClass(*this, other) != nullptr;
}

std::string VSync::toString() const {
    TextForm form;
    // Prints only the time stamp's hardwareTimeMicroSeconds field, not the rest of the time stamp.
    form << "VSync: [" << timestamp.hardwareTimeMicroSeconds << "]";
    return form.str();
}

}  // namespace Qelt::Senvara::Abi
