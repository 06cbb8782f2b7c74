/*
 * Declares the interface that turns each typed message class into one framed message, with a
 * sender and a destination. Each class has its own pure virtual serialize overload, and the
 * overload is picked at compile time by the argument's static class. serializeMessage lets generic
 * code reach the same overloads through a single template name. The caller owns the returned frame
 * through a unique_ptr to a const IMessage.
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

namespace Qelt::Senvara::Abi {

// Turns a typed message, a sender and a destination into one framed message; one operation per
// message class, chosen by the message's static class.
class IOutboundMessageFactory {
public:
    // Virtual so that an implementation owned through a pointer to this interface runs its own
    // destructor when it is destroyed.
    virtual ~IOutboundMessageFactory() = default;

    // The order of these overloads is part of the binary interface (FactorySlotOrderTest guards it): the
    // order of the class list. A new class goes at the end.
    virtual std::unique_ptr<const IMessage> serialize(const TestPackage& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    // HeartRate and HeartRateVariability are separate classes with separate overloads. They sit
    // far apart because the order follows the class list, not the subject.
    virtual std::unique_ptr<const IMessage> serialize(const HeartRate& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const CognitiveLoad& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    // CognitiveLoadInputFeature has its own overload; it does not share the CognitiveLoad one.
    virtual std::unique_ptr<const IMessage> serialize(const CognitiveLoadInputFeature& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // PPG and PPGFrame are distinct overloads. Passing a PPGFrame selects the PPGFrame overload,
    // because an exact static-class match is chosen. The same holds for the other sample and Frame
    // pairs below.
    virtual std::unique_ptr<const IMessage> serialize(const PPG& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const PPGFrame& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    // The two control-signal classes come from ControlSignals.h and are kept as separate
    // overloads.
    virtual std::unique_ptr<const IMessage> serialize(const SessionControlSignal& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const ModuleControlSignal& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const EyeTracking& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const EyeTrackingFrame& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // ByteMessage sits between the eye-tracking and expression classes because of the class-list
    // order. Regrouping the declarations would change the binary interface.
    virtual std::unique_ptr<const IMessage> serialize(const ByteMessage& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const Expression& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const ExpressionFrame& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // SubscriptionList is separate from SubscriptionResultList and SubscriptionAuth, which come
    // much later in the list. Moving them together would shift every later slot.
    virtual std::unique_ptr<const IMessage> serialize(const SubscriptionList& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const FacialEMG& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const FacialEMGFrame& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const VSync& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const SceneColor& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const SceneColorFrame& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // DataVaultAction and DataVaultResult are adjacent here only because they are adjacent in the
    // class list.
    virtual std::unique_ptr<const IMessage> serialize(const DataVaultAction& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const DataVaultResult& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // The three connection classes from ConnectionMessages.h keep this relative order, and each
    // has its own slot.
    virtual std::unique_ptr<const IMessage> serialize(const ConnectionStatusSignal& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const ConnectionInfoQuery& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const ConnectionInfo& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const HeartRateVariability& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // CameraImage has no Frame counterpart among these overloads.
    virtual std::unique_ptr<const IMessage> serialize(const CameraImage& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const IMU& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const IMUFrame& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const Audio& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    // AudioFrame is matched exactly and never falls back to the Audio overload.
    virtual std::unique_ptr<const IMessage> serialize(const AudioFrame& message, const std::string& sender,
                                                      const std::string& destination) = 0;
    virtual std::unique_ptr<const IMessage> serialize(const SubscriptionResultList& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;
    // The last slot. A new message class adds its overload after this one, never between existing
    // ones.
    virtual std::unique_ptr<const IMessage> serialize(const SubscriptionAuth& message,
                                                      const std::string& sender,
                                                      const std::string& destination) = 0;

    // Forwards to whichever serialize overload matches T's static class. A T that matches no
    // overload, and converts to none of the listed classes, does not compile.
    template <typename T>
    std::unique_ptr<const IMessage> serializeMessage(const T& message, const std::string& sender,
                                                     const std::string& destination) {
        // Unqualified call through this, so the call dispatches virtually to the implementation's
        // overload.
        return serialize(message, sender, destination);
    }
};

}  // namespace Qelt::Senvara::Abi
