/*
 * Declares how received messages reach their concrete classes. createSerializedMessage turns a raw
 * frame into an IMessage, and the caller then asks for a concrete class with convert<T>. Overload
 * resolution on a null T* tag picks one private convertTo per class at compile time, and each
 * convertTo forwards to the pure virtual operation for that class. Adding a class therefore takes
 * a new virtual at the end of the list and a matching convertTo overload. getMessageTypeName gives
 * the text form of a message's type, and works without a factory.
 */
#pragma once

#include <memory>
#include <string>

#include "abi/messages/AuthTestByteMessages.h"
#include "abi/messages/ConnectionMessages.h"
#include "abi/messages/ControlSignals.h"
#include "abi/messages/DataVaultMessages.h"
#include "abi/messages/EyeFaceSceneMessages.h"
#include "abi/messages/IMessage.h"
#include "abi/messages/MotionCameraAudioMessages.h"
#include "abi/messages/PhysiologicalMessages.h"
#include "abi/messages/Subscriptions.h"
#include "messaging/frames/IIndexedRawMessage.h"

namespace Qelt::Senvara::Abi {

// The frame form of the type name: the name of the type in the frame's header, or "unknownType_"
// followed by its number when the type has no name.
inline std::string getMessageTypeName(const IMessage& message) {
    // The name depends only on the message's type value, so every message of one type gets the
    // same text, whatever its class.
    const MessageType type = getMessageType(message);
    const auto& names = messageTypeNames();
    // A miss here adds nothing to the name table; the fallback name below is built for each call
    // instead.
    const auto found = names.find(type);
    if (found != names.end()) {
        return found->second;
    }
    // For example, a type whose underlying value is 42 and that has no entry in the table gives
    // "unknownType_42". Different unnamed types still give different texts.
    return "unknownType_" + std::to_string(toUnderlying(type));
}

// Turns a framed message into an object of the class its caller asks for, after checking that the
// frame's header announces exactly that class. One operation per message class.
class IInboundMessageFactory {
public:
    // Virtual, so an implementation can be destroyed through a pointer to this interface.
    virtual ~IInboundMessageFactory() = default;

    // Decodes a raw frame's header; the frame is consumed in every case.
    virtual std::unique_ptr<const IMessage> createSerializedMessage(
        std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message) = 0;

    // The order of these operations is part of the binary interface (FactorySlotOrderTest guards it):
    // the first eleven in an order of their own, then the others in the order of the class list. A new
    // class goes at the end.
    virtual std::unique_ptr<TestPackage> toTestPackage(const IMessage& message) = 0;
    // Each operation takes the message by reference and does not consume it, unlike the frame
    // passed to createSerializedMessage. It returns a new object of its class, owned by the
    // caller.
    virtual std::unique_ptr<HeartRate> toHeartRate(const IMessage& message) = 0;
    virtual std::unique_ptr<CognitiveLoadInputFeature> toCognitiveLoadInputFeature(
        const IMessage& message) = 0;
    virtual std::unique_ptr<CognitiveLoad> toCognitiveLoad(const IMessage& message) = 0;
    virtual std::unique_ptr<SessionControlSignal> toSessionControlSignal(const IMessage& message) = 0;
    virtual std::unique_ptr<ModuleControlSignal> toModuleControlSignal(const IMessage& message) = 0;
    virtual std::unique_ptr<EyeTracking> toEyeTracking(const IMessage& message) = 0;
    virtual std::unique_ptr<EyeTrackingFrame> toEyeTrackingFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<ByteMessage> toByteMessage(const IMessage& message) = 0;
    virtual std::unique_ptr<PPG> toPPG(const IMessage& message) = 0;
    virtual std::unique_ptr<PPGFrame> toPPGFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<Expression> toExpression(const IMessage& message) = 0;
    virtual std::unique_ptr<ExpressionFrame> toExpressionFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<SubscriptionList> toSubscriptionList(const IMessage& message) = 0;
    virtual std::unique_ptr<FacialEMG> toFacialEMG(const IMessage& message) = 0;
    virtual std::unique_ptr<FacialEMGFrame> toFacialEMGFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<VSync> toVSync(const IMessage& message) = 0;
    virtual std::unique_ptr<SceneColor> toSceneColor(const IMessage& message) = 0;
    virtual std::unique_ptr<SceneColorFrame> toSceneColorFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<DataVaultAction> toDataVaultAction(const IMessage& message) = 0;
    virtual std::unique_ptr<DataVaultResult> toDataVaultResult(const IMessage& message) = 0;
    virtual std::unique_ptr<ConnectionStatusSignal> toConnectionStatusSignal(const IMessage& message) = 0;
    virtual std::unique_ptr<ConnectionInfoQuery> toConnectionInfoQuery(const IMessage& message) = 0;
    virtual std::unique_ptr<ConnectionInfo> toConnectionInfo(const IMessage& message) = 0;
    virtual std::unique_ptr<HeartRateVariability> toHeartRateVariability(const IMessage& message) = 0;
    virtual std::unique_ptr<CameraImage> toCameraImage(const IMessage& message) = 0;
    virtual std::unique_ptr<IMU> toIMU(const IMessage& message) = 0;
    virtual std::unique_ptr<IMUFrame> toIMUFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<Audio> toAudio(const IMessage& message) = 0;
    virtual std::unique_ptr<AudioFrame> toAudioFrame(const IMessage& message) = 0;
    virtual std::unique_ptr<SubscriptionResultList> toSubscriptionResultList(const IMessage& message) = 0;
    // This is currently the last slot. A new class needs its operation after this one and a
    // convertTo overload below, because convert<T> reaches these operations only through those
    // overloads.
    virtual std::unique_ptr<SubscriptionAuth> toSubscriptionAuth(const IMessage& message) = 0;

    // The typed operation for T.
    template <typename T>
    std::unique_ptr<T> convert(const IMessage& message) {
        // The null pointer only carries the type T into overload resolution and is never
        // dereferenced. A T with no overload of its own and no listed base class finds no
        // convertTo, so the mistake shows up at compile time rather than at run time.
        return convertTo(message, static_cast<T*>(nullptr));
    }

private:
    // Every overload from here on only forwards to the virtual operation of the same class. The
    // unnamed pointer parameter exists only to tell the overloads apart.
    std::unique_ptr<TestPackage> convertTo(const IMessage& message, TestPackage*) {
        return toTestPackage(message);
    }
    std::unique_ptr<HeartRate> convertTo(const IMessage& message, HeartRate*) { return toHeartRate(message); }
    std::unique_ptr<CognitiveLoadInputFeature> convertTo(const IMessage& message,
                                                         CognitiveLoadInputFeature*) {
        return toCognitiveLoadInputFeature(message);
    }
    std::unique_ptr<CognitiveLoad> convertTo(const IMessage& message, CognitiveLoad*) {
        return toCognitiveLoad(message);
    }
    std::unique_ptr<SessionControlSignal> convertTo(const IMessage& message, SessionControlSignal*) {
        return toSessionControlSignal(message);
    }
    std::unique_ptr<ModuleControlSignal> convertTo(const IMessage& message, ModuleControlSignal*) {
        return toModuleControlSignal(message);
    }
    std::unique_ptr<EyeTracking> convertTo(const IMessage& message, EyeTracking*) {
        return toEyeTracking(message);
    }
    std::unique_ptr<EyeTrackingFrame> convertTo(const IMessage& message, EyeTrackingFrame*) {
        return toEyeTrackingFrame(message);
    }
    std::unique_ptr<ByteMessage> convertTo(const IMessage& message, ByteMessage*) {
        return toByteMessage(message);
    }
    // One-line bodies behave the same as the longer ones: a single forwarding call with no check
    // of the message's type at this level.
    std::unique_ptr<PPG> convertTo(const IMessage& message, PPG*) { return toPPG(message); }
    std::unique_ptr<PPGFrame> convertTo(const IMessage& message, PPGFrame*) { return toPPGFrame(message); }
    std::unique_ptr<Expression> convertTo(const IMessage& message, Expression*) {
        return toExpression(message);
    }
    std::unique_ptr<ExpressionFrame> convertTo(const IMessage& message, ExpressionFrame*) {
        return toExpressionFrame(message);
    }
    std::unique_ptr<SubscriptionList> convertTo(const IMessage& message, SubscriptionList*) {
        return toSubscriptionList(message);
    }
    std::unique_ptr<FacialEMG> convertTo(const IMessage& message, FacialEMG*) { return toFacialEMG(message); }
    std::unique_ptr<FacialEMGFrame> convertTo(const IMessage& message, FacialEMGFrame*) {
        return toFacialEMGFrame(message);
    }
    std::unique_ptr<VSync> convertTo(const IMessage& message, VSync*) { return toVSync(message); }
    std::unique_ptr<SceneColor> convertTo(const IMessage& message, SceneColor*) {
        return toSceneColor(message);
    }
    std::unique_ptr<SceneColorFrame> convertTo(const IMessage& message, SceneColorFrame*) {
        return toSceneColorFrame(message);
    }
    std::unique_ptr<DataVaultAction> convertTo(const IMessage& message, DataVaultAction*) {
        return toDataVaultAction(message);
    }
    std::unique_ptr<DataVaultResult> convertTo(const IMessage& message, DataVaultResult*) {
        return toDataVaultResult(message);
    }
    std::unique_ptr<ConnectionStatusSignal> convertTo(const IMessage& message, ConnectionStatusSignal*) {
        return toConnectionStatusSignal(message);
    }
    std::unique_ptr<ConnectionInfoQuery> convertTo(const IMessage& message, ConnectionInfoQuery*) {
        return toConnectionInfoQuery(message);
    }
    std::unique_ptr<ConnectionInfo> convertTo(const IMessage& message, ConnectionInfo*) {
        return toConnectionInfo(message);
    }
    std::unique_ptr<HeartRateVariability> convertTo(const IMessage& message, HeartRateVariability*) {
        return toHeartRateVariability(message);
    }
    std::unique_ptr<CameraImage> convertTo(const IMessage& message, CameraImage*) {
        return toCameraImage(message);
    }
    // The frame-class overloads, such as IMUFrame here, are separate from those of their
    // single-sample classes. Asking for one cannot return the other.
    std::unique_ptr<IMU> convertTo(const IMessage& message, IMU*) { return toIMU(message); }
    std::unique_ptr<IMUFrame> convertTo(const IMessage& message, IMUFrame*) { return toIMUFrame(message); }
    std::unique_ptr<Audio> convertTo(const IMessage& message, Audio*) { return toAudio(message); }
    std::unique_ptr<AudioFrame> convertTo(const IMessage& message, AudioFrame*) {
        return toAudioFrame(message);
    }
    std::unique_ptr<SubscriptionResultList> convertTo(const IMessage& message, SubscriptionResultList*) {
        return toSubscriptionResultList(message);
    }
    std::unique_ptr<SubscriptionAuth> convertTo(const IMessage& message, SubscriptionAuth*) {
        // The return type of each overload must match its operation's exactly, since the
        // unique_ptr is returned as is with no conversion between classes.
        return toSubscriptionAuth(message);
    }
};

}  // namespace Qelt::Senvara::Abi
