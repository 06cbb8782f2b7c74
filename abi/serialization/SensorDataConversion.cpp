/*
 * Copies each sensor-data class's own fields to and from its protobuf counterpart, one function
 * pair per class. Nested records such as gazes, pupil positions, colours, axis values, feature
 * arrays and time stamps go through toProto and fromProto. Repeated values go through listToProto
 * and listFromProto, and scalars through the generated setters and getters. Two places differ in
 * shape between the class and the wire: camera image formats, which need a number mapping, and
 * expression maps, which become fixed fields. Every from-function assigns each field it reads,
 * overwriting what the target held.
 */
#include "abi/serialization/SensorDataConversion.h"

namespace Qelt::Senvara::Abi {

void toProtoOwnFields(const HeartRate& from, proto_HeartRate& to) {
    to.set_rate(from.rate);
}
void fromProtoOwnFields(const proto_HeartRate& from, HeartRate& to) {
    to.rate = from.rate();
}

void toProtoOwnFields(const HeartRateVariability& from, proto_HeartRateVariability& to) {
    to.set_sdnn(from.sdnn);
    to.set_rmssd(from.rmssd);
}

void fromProtoOwnFields(const proto_HeartRateVariability& from, HeartRateVariability& to) {
    to.sdnn = from.sdnn();
    to.rmssd = from.rmssd();
}

void toProtoOwnFields(const EyeGaze& from, proto_EyeGaze& to) {
    to.set_x(from.x);
    to.set_y(from.y);
    to.set_z(from.z);
}

// A field missing from the body reads as its schema default. So a gaze sent without z still
// decodes, with z taking that default.
void fromProtoOwnFields(const proto_EyeGaze& from, EyeGaze& to) {
    to.x = from.x();
    to.y = from.y();
    to.z = from.z();
}

void toProtoOwnFields(const PupilPosition& from, proto_PupilPosition& to) {
    to.set_x(from.x);
    to.set_y(from.y);
}

void fromProtoOwnFields(const proto_PupilPosition& from, PupilPosition& to) {
    to.x = from.x();
    to.y = from.y();
}

// mutable_* creates each sub-message when it is absent. As a result, all three gazes and both
// pupil positions are present in the body even when all their values are zero.
void toProtoOwnFields(const EyeTracking& from, proto_EyeTracking& to) {
    toProto(from.leftGaze, *to.mutable_leftgaze());
    to.set_leftgazeconfidence(from.leftGazeConfidence);
    toProto(from.rightGaze, *to.mutable_rightgaze());
    to.set_rightgazeconfidence(from.rightGazeConfidence);
    toProto(from.combinedGaze, *to.mutable_combinedgaze());
    to.set_combinedgazeconfidence(from.combinedGazeConfidence);
    to.set_leftpupildilation(from.leftPupilDilation);
    to.set_leftpupildilationconfidence(from.leftPupilDilationConfidence);
    to.set_rightpupildilation(from.rightPupilDilation);
    to.set_rightpupildilationconfidence(from.rightPupilDilationConfidence);
    toProto(from.leftPupilPosition, *to.mutable_leftpupilposition());
    to.set_leftpupilpositionconfidence(from.leftPupilPositionConfidence);
    toProto(from.rightPupilPosition, *to.mutable_rightpupilposition());
    to.set_rightpupilpositionconfidence(from.rightPupilPositionConfidence);
    to.set_lefteyeopenness(from.leftEyeOpenness);
    to.set_lefteyeopennessconfidence(from.leftEyeOpennessConfidence);
    to.set_righteyeopenness(from.rightEyeOpenness);
    to.set_righteyeopennessconfidence(from.rightEyeOpennessConfidence);
}

// Reading a sub-message that was never set returns its default instance. A missing gaze therefore
// decodes as default coordinates rather than failing.
void fromProtoOwnFields(const proto_EyeTracking& from, EyeTracking& to) {
    fromProto(from.leftgaze(), to.leftGaze);
    to.leftGazeConfidence = from.leftgazeconfidence();
    fromProto(from.rightgaze(), to.rightGaze);
    to.rightGazeConfidence = from.rightgazeconfidence();
    fromProto(from.combinedgaze(), to.combinedGaze);
    to.combinedGazeConfidence = from.combinedgazeconfidence();
    to.leftPupilDilation = from.leftpupildilation();
    to.leftPupilDilationConfidence = from.leftpupildilationconfidence();
    to.rightPupilDilation = from.rightpupildilation();
    to.rightPupilDilationConfidence = from.rightpupildilationconfidence();
    fromProto(from.leftpupilposition(), to.leftPupilPosition);
    to.leftPupilPositionConfidence = from.leftpupilpositionconfidence();
    fromProto(from.rightpupilposition(), to.rightPupilPosition);
    to.rightPupilPositionConfidence = from.rightpupilpositionconfidence();
    to.leftEyeOpenness = from.lefteyeopenness();
    to.leftEyeOpennessConfidence = from.lefteyeopennessconfidence();
    to.rightEyeOpenness = from.righteyeopenness();
    to.rightEyeOpennessConfidence = from.righteyeopennessconfidence();
}

void toProtoOwnFields(const PPG& from, proto_PPG& to) {
    listToProto(from.values, *to.mutable_values());
}
void fromProtoOwnFields(const proto_PPG& from, PPG& to) {
    listFromProto(from.values(), to.values);
}

// data and ledCurrents are converted independently. Nothing here checks that their lengths relate
// to each other.
void toProtoOwnFields(const PPGFrame& from, proto_PPGFrame& to) {
    listToProto(from.data, *to.mutable_data());
    listToProto(from.ledCurrents, *to.mutable_ledcurrents());
}

void fromProtoOwnFields(const proto_PPGFrame& from, PPGFrame& to) {
    listFromProto(from.data(), to.data);
    listFromProto(from.ledcurrents(), to.ledCurrents);
}

// dataState goes through the plain setter with no enum mapping. The two collection times are
// converted separately, and nothing checks that start comes before end.
void toProtoOwnFields(const CognitiveLoad& from, proto_CognitiveLoad& to) {
    to.set_cognitiveload(from.cognitiveLoad);
    to.set_standarddeviation(from.standardDeviation);
    to.set_datastate(from.dataState);
    toProto(from.startDataCollectTime, *to.mutable_startdatacollecttime());
    toProto(from.endDataCollectTime, *to.mutable_enddatacollecttime());
}

void fromProtoOwnFields(const proto_CognitiveLoad& from, CognitiveLoad& to) {
    to.cognitiveLoad = from.cognitiveload();
    to.standardDeviation = from.standarddeviation();
    to.dataState = from.datastate();
    fromProto(from.startdatacollecttime(), to.startDataCollectTime);
    fromProto(from.enddatacollecttime(), to.endDataCollectTime);
}

// Extents and values are copied independently, with no check that valuesFlat holds the product of
// the extents. For example, shape {2, 3} with 5 values passes through unchanged in both
// directions.
void toProtoOwnFields(const NDimArrayFloat& from, proto_nDimArrayFloat& to) {
    listToProto(from.shapes, *to.mutable_shape());
    listToProto(from.valuesFlat, *to.mutable_valuesflat());
}

void fromProtoOwnFields(const proto_nDimArrayFloat& from, NDimArrayFloat& to) {
    listFromProto(from.shape(), to.shapes);
    listFromProto(from.valuesflat(), to.valuesFlat);
}

// Only targetModel goes through an enum helper. dataState is copied as is, the same way
// CognitiveLoad copies it.
void toProtoOwnFields(const CognitiveLoadInputFeature& from, proto_CognitiveLoadInputFeature& to) {
    to.set_datastate(from.dataState);
    toProto(from.startDataCollectTime, *to.mutable_startdatacollecttime());
    toProto(from.endDataCollectTime, *to.mutable_enddatacollecttime());
    toProto(from.features, *to.mutable_features());
    // toProtoEnum converts to the schema's own TargetModel enum type; fromProtoEnum below performs
    // the reverse step.
    to.set_targetmodel(toProtoEnum<proto_CognitiveLoadInputFeature_TargetModel>(from.targetModel));
}

void fromProtoOwnFields(const proto_CognitiveLoadInputFeature& from, CognitiveLoadInputFeature& to) {
    to.dataState = from.datastate();
    fromProto(from.startdatacollecttime(), to.startDataCollectTime);
    fromProto(from.enddatacollecttime(), to.endDataCollectTime);
    fromProto(from.features(), to.features);
    to.targetModel = fromProtoEnum<TargetModel>(from.targetmodel());
}

// Only the none blendshape and the three macro expressions reach the wire. Any other entries in
// either map are dropped, so a map holding none plus one other key arrives holding just none.
void toProtoOwnFields(const Expression& from, proto_Expression& to) {
    to.set_none(from.blendshapes.at(ExpressionBlendshape::none));
    to.set_smiling(from.macroExpressions.at(MacroExpression::smiling));
    to.set_frowning(from.macroExpressions.at(MacroExpression::frowning));
    to.set_talking(from.macroExpressions.at(MacroExpression::talking));
}

void fromProtoOwnFields(const proto_Expression& from, Expression& to) {
    to.blendshapes = {{ExpressionBlendshape::none, from.none()}};
    to.macroExpressions = {
        {MacroExpression::smiling, from.smiling()},
        {MacroExpression::frowning, from.frowning()},
        {MacroExpression::talking, from.talking()},
    };
}

void toProtoOwnFields(const FacialEMG& from, proto_FacialEMG& to) {
    listToProto(from.values, *to.mutable_values());
}
void fromProtoOwnFields(const proto_FacialEMG& from, FacialEMG& to) {
    listFromProto(from.values(), to.values);
}

void toProtoOwnFields(const Color& from, proto_Color& to) {
    to.set_r(from.r);
    to.set_g(from.g);
    to.set_b(from.b);
    to.set_y(from.y);
}

void fromProtoOwnFields(const proto_Color& from, Color& to) {
    to.r = from.r();
    to.g = from.g();
    to.b = from.b();
    to.y = from.y();
}

void toProtoOwnFields(const EyeSceneColors& from, proto_EyeSceneColors& to) {
    toProto(from.ambient, *to.mutable_ambient());
    toProto(from.foveal, *to.mutable_foveal());
}

void fromProtoOwnFields(const proto_EyeSceneColors& from, EyeSceneColors& to) {
    fromProto(from.ambient(), to.ambient);
    fromProto(from.foveal(), to.foveal);
}

// Each side nests an ambient and a foveal Color, so one SceneColor carries four Color records, or
// 16 channel values.
void toProtoOwnFields(const SceneColor& from, proto_SceneColor& to) {
    toProto(from.left, *to.mutable_left());
    toProto(from.right, *to.mutable_right());
}

void fromProtoOwnFields(const proto_SceneColor& from, SceneColor& to) {
    fromProto(from.left(), to.left);
    fromProto(from.right(), to.right);
}

void toProtoOwnFields(const IMU3AxisValues& from, proto_IMU3Axis& to) {
    to.set_x(from.x);
    to.set_y(from.y);
    to.set_z(from.z);
}

void fromProtoOwnFields(const proto_IMU3Axis& from, IMU3AxisValues& to) {
    to.x = from.x();
    to.y = from.y();
    to.z = from.z();
}

// Two three-axis records, acc and gyro, give six values per sample.
void toProtoOwnFields(const IMU& from, proto_IMU& to) {
    toProto(from.acc, *to.mutable_acc());
    toProto(from.gyro, *to.mutable_gyro());
}

void fromProtoOwnFields(const proto_IMU& from, IMU& to) {
    fromProto(from.acc(), to.acc);
    fromProto(from.gyro(), to.gyro);
}

namespace {

// The formats 1 to 9 share their numbers; the custom format is 10 in the class and 100 on the wire.
bool isSharedFormat(std::int32_t number) {
    // Both bounds come from the schema enum. Any number inside that run is treated as naming the
    // same format in the class and on the wire.
    return number >= proto_CameraImage::RGB888 && number <= proto_CameraImage::L8;
}

// CUSTOM must be tested before the range check. Its class number, 10, lies outside the shared run
// and would otherwise map to UNKNOWN. Any other class value outside the run, including the class's
// own UNKNOWN, becomes the schema's UNKNOWN.
proto_CameraImage_format_t toProtoFormat(CameraImage::Format format) {
    const auto number = static_cast<std::int32_t>(format);
    if (format == CameraImage::Format::CUSTOM) {
        return proto_CameraImage::CUSTOM;
    }
    return isSharedFormat(number) ? static_cast<proto_CameraImage_format_t>(number)
                                  : proto_CameraImage::UNKNOWN;
}

// This is the mirror mapping. Wire 100 becomes CUSTOM, wire numbers in the shared run are cast
// straight across, and any other number becomes UNKNOWN instead of an unnamed enum value.
CameraImage::Format fromProtoFormat(proto_CameraImage_format_t format) {
    if (format == proto_CameraImage::CUSTOM) {
        return CameraImage::Format::CUSTOM;
    }
    return isSharedFormat(format) ? static_cast<CameraImage::Format>(format) : CameraImage::Format::UNKNOWN;
}

}  // namespace

void toProtoOwnFields(const CameraImage& from, proto_CameraImage& to) {
    to.set_format(toProtoFormat(from.format));
    // The image bytes are copied into the body as size() bytes, so an empty image gives an empty
    // field. Until the scratch is released, a large frame is held both in the class and in the
    // body.
    to.set_imagedata(from.imageData.data(), from.imageData.size());
    to.set_width(from.width);
    to.set_height(from.height);
    to.set_framenumber(from.frameNumber);
    to.set_fps(from.fps);
}

void fromProtoOwnFields(const proto_CameraImage& from, CameraImage& to) {
    to.format = fromProtoFormat(from.format());
    assignBytes(from.imagedata(), to.imageData);
    to.width = from.width();
    to.height = from.height();
    to.frameNumber = from.framenumber();
    to.fps = from.fps();
}

}  // namespace Qelt::Senvara::Abi
