#pragma once

#include "abi/messages/MessageClassList.h"
#include "abi/schema/Audio.pb.h"
#include "abi/schema/ByteMessage.pb.h"
#include "abi/schema/CameraImage.pb.h"
#include "abi/schema/CognitiveLoad.pb.h"
#include "abi/schema/CognitiveLoadInputFeature.pb.h"
#include "abi/schema/ConnectionInfo.pb.h"
#include "abi/schema/ConnectionInfoQuery.pb.h"
#include "abi/schema/ConnectionStatusSignal.pb.h"
#include "abi/schema/DataVaultAction.pb.h"
#include "abi/schema/DataVaultResult.pb.h"
#include "abi/schema/Expression.pb.h"
#include "abi/schema/EyeTracking.pb.h"
#include "abi/schema/FacialEMG.pb.h"
#include "abi/schema/HeartRate.pb.h"
#include "abi/schema/HeartRateVariability.pb.h"
#include "abi/schema/IMU.pb.h"
#include "abi/schema/ModuleControlSignal.pb.h"
#include "abi/schema/PPG.pb.h"
#include "abi/schema/SceneColor.pb.h"
#include "abi/schema/SessionControlSignal.pb.h"
#include "abi/schema/Subscription.pb.h"
#include "abi/schema/SubscriptionAuth.pb.h"
#include "abi/schema/SubscriptionResult.pb.h"
#include "abi/schema/TestPackage.pb.h"
#include "abi/schema/VSync.pb.h"
#include "abi/serialization/Conversion.h"

// The body of every message class is the generated class named proto_ plus the class name, so the class
// list alone pairs them; the records inside bodies are paired next to their converters.
namespace Qelt::Senvara::Abi {

#define SENVARA_MESSAGE_BODY(Class) SENVARA_PROTO_COUNTERPART(Class, proto_##Class)
SENVARA_MESSAGE_CLASSES(SENVARA_MESSAGE_BODY)
#undef SENVARA_MESSAGE_BODY

}  // namespace Qelt::Senvara::Abi
