/*
 * Declares the protocol-buffer decoder for inbound frames. createSerializedMessage turns a raw
 * indexed frame into an IMessage. One to* method per message class turns such a message back into
 * the typed object. A caller that must decode a frame calls createSerializedMessage first, then
 * the to* method for the class it expects.
 */
#pragma once

#include <memory>

#include "abi/serialization/IInboundMessageFactory.h"

namespace Qelt::Senvara::Abi {

// Decodes with protocol buffers. Holds no state: any number of threads may convert at once. Each typed
// operation checks the type first, so a frame of another type costs no parse; then parses the body,
// builds the object and stamps it with what only the header carries. It logs nothing; the frame is
// only read.
class ProtobufInboundMessageFactory final : public IInboundMessageFactory {
public:
    // The raw frame is moved in, so the caller holds no pointer to it after the call. The returned
    // IMessage is const and owned by the caller.
    std::unique_ptr<const IMessage> createSerializedMessage(
        std::unique_ptr<const MessagingSystem::IIndexedRawMessage> message) override;

    // Each to* method borrows the IMessage only for the duration of the call. It returns a new
    // object wrapped in a unique_ptr, which the caller owns. A failed type check costs no parse,
    // so asking for the wrong class is cheap.
    std::unique_ptr<TestPackage> toTestPackage(const IMessage& message) override;
    std::unique_ptr<HeartRate> toHeartRate(const IMessage& message) override;
    std::unique_ptr<CognitiveLoadInputFeature> toCognitiveLoadInputFeature(const IMessage& message) override;
    std::unique_ptr<CognitiveLoad> toCognitiveLoad(const IMessage& message) override;
    std::unique_ptr<SessionControlSignal> toSessionControlSignal(const IMessage& message) override;
    std::unique_ptr<ModuleControlSignal> toModuleControlSignal(const IMessage& message) override;
    std::unique_ptr<EyeTracking> toEyeTracking(const IMessage& message) override;
    std::unique_ptr<EyeTrackingFrame> toEyeTrackingFrame(const IMessage& message) override;
    std::unique_ptr<ByteMessage> toByteMessage(const IMessage& message) override;
    std::unique_ptr<PPG> toPPG(const IMessage& message) override;
    std::unique_ptr<PPGFrame> toPPGFrame(const IMessage& message) override;
    std::unique_ptr<Expression> toExpression(const IMessage& message) override;
    std::unique_ptr<ExpressionFrame> toExpressionFrame(const IMessage& message) override;
    std::unique_ptr<SubscriptionList> toSubscriptionList(const IMessage& message) override;
    std::unique_ptr<FacialEMG> toFacialEMG(const IMessage& message) override;
    std::unique_ptr<FacialEMGFrame> toFacialEMGFrame(const IMessage& message) override;
    std::unique_ptr<VSync> toVSync(const IMessage& message) override;
    std::unique_ptr<SceneColor> toSceneColor(const IMessage& message) override;
    std::unique_ptr<SceneColorFrame> toSceneColorFrame(const IMessage& message) override;
    std::unique_ptr<DataVaultAction> toDataVaultAction(const IMessage& message) override;
    std::unique_ptr<DataVaultResult> toDataVaultResult(const IMessage& message) override;
    std::unique_ptr<ConnectionStatusSignal> toConnectionStatusSignal(const IMessage& message) override;
    std::unique_ptr<ConnectionInfoQuery> toConnectionInfoQuery(const IMessage& message) override;
    std::unique_ptr<ConnectionInfo> toConnectionInfo(const IMessage& message) override;
    std::unique_ptr<HeartRateVariability> toHeartRateVariability(const IMessage& message) override;
    std::unique_ptr<CameraImage> toCameraImage(const IMessage& message) override;
    std::unique_ptr<IMU> toIMU(const IMessage& message) override;
    std::unique_ptr<IMUFrame> toIMUFrame(const IMessage& message) override;
    std::unique_ptr<Audio> toAudio(const IMessage& message) override;
    std::unique_ptr<AudioFrame> toAudioFrame(const IMessage& message) override;
    std::unique_ptr<SubscriptionResultList> toSubscriptionResultList(const IMessage& message) override;
    std::unique_ptr<SubscriptionAuth> toSubscriptionAuth(const IMessage& message) override;
};

}  // namespace Qelt::Senvara::Abi
