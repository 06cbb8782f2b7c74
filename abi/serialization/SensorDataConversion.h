#pragma once

#include "abi/messages/EyeFaceSceneMessages.h"
#include "abi/messages/MotionCameraAudioMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/TimestampConversion.h"

// The sensor-data messages but audio, their sample records and their frames. Only own fields are
// listed here; the time stamp of each message and sample follows from its base (Conversion.h), and
// frames without fields of their own use the generic sample conversion.
namespace Qelt::Senvara::Abi {

SENVARA_PROTO_COUNTERPART(EyeGaze, proto_EyeGaze)
SENVARA_PROTO_COUNTERPART(PupilPosition, proto_PupilPosition)
SENVARA_PROTO_COUNTERPART(NDimArrayFloat, proto_nDimArrayFloat)
SENVARA_PROTO_COUNTERPART(Color, proto_Color)
SENVARA_PROTO_COUNTERPART(EyeSceneColors, proto_EyeSceneColors)
SENVARA_PROTO_COUNTERPART(IMU3AxisValues, proto_IMU3Axis)

void toProtoOwnFields(const HeartRate& from, proto_HeartRate& to);
void fromProtoOwnFields(const proto_HeartRate& from, HeartRate& to);
void toProtoOwnFields(const HeartRateVariability& from, proto_HeartRateVariability& to);
void fromProtoOwnFields(const proto_HeartRateVariability& from, HeartRateVariability& to);

void toProtoOwnFields(const EyeGaze& from, proto_EyeGaze& to);
void fromProtoOwnFields(const proto_EyeGaze& from, EyeGaze& to);
// Two coordinates: the schema's z is never written and ignored when read.
void toProtoOwnFields(const PupilPosition& from, proto_PupilPosition& to);
void fromProtoOwnFields(const proto_PupilPosition& from, PupilPosition& to);
void toProtoOwnFields(const EyeTracking& from, proto_EyeTracking& to);
void fromProtoOwnFields(const proto_EyeTracking& from, EyeTracking& to);

void toProtoOwnFields(const PPG& from, proto_PPG& to);
void fromProtoOwnFields(const proto_PPG& from, PPG& to);
void toProtoOwnFields(const PPGFrame& from, proto_PPGFrame& to);
void fromProtoOwnFields(const proto_PPGFrame& from, PPGFrame& to);

void toProtoOwnFields(const CognitiveLoad& from, proto_CognitiveLoad& to);
void fromProtoOwnFields(const proto_CognitiveLoad& from, CognitiveLoad& to);
// Each extent keeps its 32 bits: 4,294,967,295 travels as -1 and back.
void toProtoOwnFields(const NDimArrayFloat& from, proto_nDimArrayFloat& to);
void fromProtoOwnFields(const proto_nDimArrayFloat& from, NDimArrayFloat& to);
void toProtoOwnFields(const CognitiveLoadInputFeature& from, proto_CognitiveLoadInputFeature& to);
void fromProtoOwnFields(const proto_CognitiveLoadInputFeature& from, CognitiveLoadInputFeature& to);

// Throws std::out_of_range when a map lacks one of its four keys.
void toProtoOwnFields(const Expression& from, proto_Expression& to);
// Both maps are emptied and refilled with exactly their four keys.
void fromProtoOwnFields(const proto_Expression& from, Expression& to);

void toProtoOwnFields(const FacialEMG& from, proto_FacialEMG& to);
void fromProtoOwnFields(const proto_FacialEMG& from, FacialEMG& to);

void toProtoOwnFields(const Color& from, proto_Color& to);
void fromProtoOwnFields(const proto_Color& from, Color& to);
void toProtoOwnFields(const EyeSceneColors& from, proto_EyeSceneColors& to);
void fromProtoOwnFields(const proto_EyeSceneColors& from, EyeSceneColors& to);
void toProtoOwnFields(const SceneColor& from, proto_SceneColor& to);
void fromProtoOwnFields(const proto_SceneColor& from, SceneColor& to);

void toProtoOwnFields(const IMU3AxisValues& from, proto_IMU3Axis& to);
void fromProtoOwnFields(const proto_IMU3Axis& from, IMU3AxisValues& to);
void toProtoOwnFields(const IMU& from, proto_IMU& to);
void fromProtoOwnFields(const proto_IMU& from, IMU& to);

// The class numbers its custom format 10, the schema 100.
void toProtoOwnFields(const CameraImage& from, proto_CameraImage& to);
void fromProtoOwnFields(const proto_CameraImage& from, CameraImage& to);

// No own field: the time stamp is the whole body.
inline void toProtoOwnFields(const VSync&, proto_VSync&) {}
inline void fromProtoOwnFields(const proto_VSync&, VSync&) {}

}  // namespace Qelt::Senvara::Abi
