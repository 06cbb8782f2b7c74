#pragma once

#include "abi/messages/AuthTestByteMessages.h"
#include "abi/messages/ConnectionMessages.h"
#include "abi/messages/ControlSignals.h"
#include "abi/messages/DataVaultMessages.h"
#include "abi/messages/EyeFaceSceneMessages.h"
#include "abi/messages/MotionCameraAudioMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"

// Every message class of the system, each listed once. Code that does the same thing for every
// message class (factories, converters, callbacks, tests) expands this list instead of repeating it:
//
//     #define SENVARA_DECLARE_SERIALIZE(Class) virtual Result serialize(const Class& message) = 0;
//     SENVARA_MESSAGE_CLASSES(SENVARA_DECLARE_SERIALIZE)
//     #undef SENVARA_DECLARE_SERIALIZE
//
// The order is the order of the outbound factory's serialize overloads. Adding a message class means
// one line here plus the class itself. Including this header declares every class it lists; their type
// numbers and versions come from the classes (MessageTypeTraits::typeOf, IVersioned::getMessageVersion).
#define SENVARA_MESSAGE_CLASSES(X) \
    X(TestPackage)                 \
    X(HeartRate)                   \
    X(CognitiveLoad)               \
    X(CognitiveLoadInputFeature)   \
    X(PPG)                         \
    X(PPGFrame)                    \
    X(SessionControlSignal)        \
    X(ModuleControlSignal)         \
    X(EyeTracking)                 \
    X(EyeTrackingFrame)            \
    X(ByteMessage)                 \
    X(Expression)                  \
    X(ExpressionFrame)             \
    X(SubscriptionList)            \
    X(FacialEMG)                   \
    X(FacialEMGFrame)              \
    X(VSync)                       \
    X(SceneColor)                  \
    X(SceneColorFrame)             \
    X(DataVaultAction)             \
    X(DataVaultResult)             \
    X(ConnectionStatusSignal)      \
    X(ConnectionInfoQuery)         \
    X(ConnectionInfo)              \
    X(HeartRateVariability)        \
    X(CameraImage)                 \
    X(IMU)                         \
    X(IMUFrame)                    \
    X(Audio)                       \
    X(AudioFrame)                  \
    X(SubscriptionResultList)      \
    X(SubscriptionAuth)
