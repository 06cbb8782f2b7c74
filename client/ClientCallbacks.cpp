// The typed view of the client's traffic: per-type callbacks and latest values. One algorithm for every
// message class, instantiated from the lists at the end.
#include "senvara/Client.h"
#include "senvara/NerimConnection.h"

namespace Qelt::Senvara {

template <typename T>
Client::Result Client::registerCallback(std::function<void(std::shared_ptr<T>)> callback) {
    if (!callback) {
        return Result::FAILED;
    }
    if (state_.load() == State::DISCONNECTED) {
        return Result::DISCONNECTED;
    }
    // The wrapper holds the application's function and nothing else, the client least of all.
    setCallback(Abi::MessageTypeTraits::typeOf<T>(),
                [callback = std::move(callback)](const NerimConnection& connection,
                                                 std::shared_ptr<const Abi::IMessage> message) {
                    callback(connection.convert<T>(std::move(message)));
                });
    return Result::SUCCESS;
}

template <typename T>
Client::LatestData<T> Client::getLatestData() {
    const std::shared_ptr<const Abi::IMessage> frame = latestFrame(Abi::MessageTypeTraits::typeOf<T>());
    if (frame) {
        const std::shared_ptr<T> data = connection_->convert<T>(frame);
        if (data) {
            return LatestData<T>{*data, true};
        }
    }
    return LatestData<T>{T(), false};
}

#define SENVARA_CLIENT_REGISTER_CALLBACK(Class)                   \
    template Client::Result Client::registerCallback<Abi::Class>( \
        std::function<void(std::shared_ptr<Abi::Class>)>);
#define SENVARA_CLIENT_GET_LATEST_DATA(Class) \
    template Client::LatestData<Abi::Class> Client::getLatestData<Abi::Class>();

// Classes with a callback and a latest value.
#define SENVARA_CLIENT_DELIVERED_CLASSES(X) \
    X(AudioFrame)                           \
    X(CameraImage)                          \
    X(CognitiveLoad)                        \
    X(DataVaultResult)                      \
    X(Expression)                           \
    X(EyeTracking)                          \
    X(FacialEMGFrame)                       \
    X(HeartRate)                            \
    X(HeartRateVariability)                 \
    X(IMUFrame)                             \
    X(PPGFrame)                             \
    X(SceneColorFrame)                      \
    X(SubscriptionResultList)

SENVARA_CLIENT_DELIVERED_CLASSES(SENVARA_CLIENT_REGISTER_CALLBACK)
SENVARA_CLIENT_DELIVERED_CLASSES(SENVARA_CLIENT_GET_LATEST_DATA)
// A callback only.
SENVARA_CLIENT_REGISTER_CALLBACK(CognitiveLoadInputFeature)

#undef SENVARA_CLIENT_DELIVERED_CLASSES
#undef SENVARA_CLIENT_GET_LATEST_DATA
#undef SENVARA_CLIENT_REGISTER_CALLBACK

}  // namespace Qelt::Senvara
