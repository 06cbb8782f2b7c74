#include "abi/serialization/ProtoParsing.h"

#include <climits>
#include <string>

#include <google/protobuf/io/zero_copy_stream_impl_lite.h>

#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

namespace {

SerializationError parseError(DataView view) {
    return SerializationError("Unable to parse proto messagefrom buffer with max length " +
                              std::to_string(view.size()) + ".");
}

}  // namespace

void parseProtoInto(DataView view, google::protobuf::MessageLite& message) {
    // The stream takes an int size: a larger view would be read as cut short or empty and parse as a
    // partial or default message, so it is refused before the stream is built.
    if (view.size() > static_cast<std::size_t>(INT_MAX)) {
        throw parseError(view);
    }
    google::protobuf::io::ArrayInputStream stream(view.data(), static_cast<int>(view.size()));
    if (!message.ParseFromZeroCopyStream(&stream)) {
        throw parseError(view);
    }
}

}  // namespace Qelt::Senvara::Abi
