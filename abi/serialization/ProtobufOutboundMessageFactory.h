/*
 * Encodes each message class into a framed SerializedMessage. Every serialize overload forwards to
 * buildSerializedMessage. That method builds the header record through packageDeclarationOf and
 * converts the object into its protobuf body on a ProtoScratch. It then measures the body, stores
 * the length in the record, and writes header and body into one frame. Order matters: the record
 * must carry the body length before the frame is written, because the header bytes are produced
 * from that record. createPackageDeclaration exposes the same record on its own, without any
 * length step.
 */
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "abi/serialization/Converters.h"
#include "abi/serialization/FrameWriter.h"
#include "abi/serialization/IOutboundMessageFactory.h"
#include "abi/serialization/ProtoScratch.h"
#include "abi/serialization/SerializedMessage.h"

namespace Qelt::Senvara::Abi {

// Encodes with protocol buffers. Holds no state: one factory may serve several threads at once.
class ProtobufOutboundMessageFactory final : public IOutboundMessageFactory {
public:
    // The .cpp defines these overloads by expanding SENVARA_MESSAGE_CLASSES. A class added to that
    // list needs its declaration here, or the generated definition does not compile; a declaration
    // here without a list entry is left undefined.
    std::unique_ptr<const IMessage> serialize(const TestPackage& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const HeartRate& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const CognitiveLoad& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const CognitiveLoadInputFeature& message,
                                              const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const PPG& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const PPGFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SessionControlSignal& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ModuleControlSignal& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const EyeTracking& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const EyeTrackingFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ByteMessage& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const Expression& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ExpressionFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SubscriptionList& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const FacialEMG& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const FacialEMGFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const VSync& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SceneColor& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SceneColorFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const DataVaultAction& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const DataVaultResult& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ConnectionStatusSignal& message,
                                              const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ConnectionInfoQuery& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const ConnectionInfo& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const HeartRateVariability& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const CameraImage& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const IMU& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const IMUFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const Audio& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const AudioFrame& message, const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SubscriptionResultList& message,
                                              const std::string& sender,
                                              const std::string& destination) override;
    std::unique_ptr<const IMessage> serialize(const SubscriptionAuth& message, const std::string& sender,
                                              const std::string& destination) override;

    // The header record of one outbound message; its body length is still 0. Sensor data carries
    // its own sensor identity, every other class the default one.
    template <typename T>
    static std::unique_ptr<PackageDeclaration> createPackageDeclaration(const T& message,
                                                                        const std::string& sender,
                                                                        const std::string& destination) {
        // Builds the record by value through packageDeclarationOf and moves it onto the heap.
        // setMessageLength is never called on this path.
        return std::make_unique<PackageDeclaration>(packageDeclarationOf(message, sender, destination));
    }

    // The message framed together with the very record its header bytes were made from, so a
    // locally built message reads like a received one.
    template <typename T>
    static std::unique_ptr<SerializedMessage> buildSerializedMessage(const T& message,
                                                                     const std::string& sender,
                                                                     const std::string& destination) {
        // All header fields except the length are fixed here, before any body work. Only
        // setMessageLength touches pd again before it is framed.
        PackageDeclaration pd = packageDeclarationOf(message, sender, destination);
        // The body lives on the scratch only while it is written; it is sized once, for the header's
        // body length, and written with that size. The header is written straight from the record.
        ProtoScratch scratch;
        // The body object belongs to scratch. The reference stays valid only while scratch lives,
        // which covers the serializeSizedProtoMessage call but not the return. ProtoOf<T> selects
        // the protobuf body type that matches T.
        auto& protoBody = scratch.create<ProtoOf<T>>();
        // Fills the body from the class through the toProto overload that matches T.
        toProto(message, protoBody);
        // The size is taken once the body is complete. Changing protoBody after this line would
        // make the length stored in the header disagree with the bytes written.
        const std::size_t bodySize = protoBody.ByteSizeLong();
        // This must happen before framing. The frame's header bytes come from pd, so setting the
        // length afterwards would leave the frame carrying the old length.
        pd.setMessageLength(bodySize);
        // For example, a body of 42 bytes gives pd a message length of 42, and the same 42 is
        // passed here, so the header and the written body agree.
        auto frame = serializeSizedProtoMessage(pd, protoBody, bodySize);
        // pd is moved only after its last read by the frame writer. The returned message therefore
        // holds exactly the record its header bytes describe.
        return std::make_unique<SerializedMessage>(std::move(pd), std::move(frame));
    }

private:
    // Returns a complete header except for the body length. The if constexpr branch is discarded
    // at compile time for classes that are not sensor data, so those classes need no sensorInfo
    // member.
    template <typename T>
    static PackageDeclaration packageDeclarationOf(const T& message, const std::string& sender,
                                                   const std::string& destination) {
        PackageDeclaration packageDecl;
        // The type code comes from the static type T, not from the object. Every serialize
        // overload passes its exact class, so each frame is stamped with that class's code.
        packageDecl.setMessageType(MessageTypeTraits::typeOf<T>());
        packageDecl.setSender(sender);
        packageDecl.setDestination(destination);
        // When the branch is not taken, the record keeps whatever sensor info PackageDeclaration
        // has by default.
        if constexpr (isSensorData<T>) {
            packageDecl.setSensorInfo(message.sensorInfo);
        }
        // The version is sent as text, taken from the message's own getVersion().
        packageDecl.setMessageVersion(message.getVersion().toString());
        return packageDecl;
    }
};

}  // namespace Qelt::Senvara::Abi
