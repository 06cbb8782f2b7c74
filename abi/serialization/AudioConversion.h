#pragma once

#include "abi/messages/MotionCameraAudioMessages.h"
#include "abi/serialization/MessageBodies.h"
#include "abi/serialization/TimestampConversion.h"

// The audio messages and their wave formats. An audio frame carries one wave format for all its
// samples; a sample's own format is neither written nor read inside a frame.
namespace Qelt::Senvara::Abi {

using proto_WaveFormatExtensible = proto_WaveFormatExtensibleIEC61937_proto_WaveFormatExtensible;
using proto_WaveFormatEx = proto_WaveFormatExtensibleIEC61937_proto_WaveFormatExtensible_proto_WaveFormatEx;

SENVARA_PROTO_COUNTERPART(WaveFormatEx, proto_WaveFormatEx)
SENVARA_PROTO_COUNTERPART(WaveFormatExtensible, proto_WaveFormatExtensible)
SENVARA_PROTO_COUNTERPART(WaveFormatExtensibleIEC61937, proto_WaveFormatExtensibleIEC61937)

// The 16-bit members travel widened and arrive cut to their low 16 bits.
void toProtoOwnFields(const WaveFormatEx& from, proto_WaveFormatEx& to);
void fromProtoOwnFields(const proto_WaveFormatEx& from, WaveFormatEx& to);
void toProtoOwnFields(const WaveFormatExtensible& from, proto_WaveFormatExtensible& to);
void fromProtoOwnFields(const proto_WaveFormatExtensible& from, WaveFormatExtensible& to);
void toProtoOwnFields(const WaveFormatExtensibleIEC61937& from, proto_WaveFormatExtensibleIEC61937& to);
void fromProtoOwnFields(const proto_WaveFormatExtensibleIEC61937& from, WaveFormatExtensibleIEC61937& to);

// A null wave format is not written; an absent one leaves the pointer as it is.
void toProtoOwnFields(const Audio& from, proto_Audio& to);
void fromProtoOwnFields(const proto_Audio& from, Audio& to);

// A received frame's wave format is one record, shared by the frame and every sample.
void toProtoOwnFields(const AudioFrame& from, proto_AudioFrame& to);
void fromProtoOwnFields(const proto_AudioFrame& from, AudioFrame& to);

}  // namespace Qelt::Senvara::Abi
