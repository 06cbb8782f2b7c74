#include "abi/serialization/ProtoParsing.h"

#include <climits>
#include <string>

#include "support/errors/Errors.h"

namespace Qelt::Senvara::Abi {

namespace {

SerializationError parseError(DataView view) {
    return SerializationError("Unable to parse proto messagefrom buffer with max length " +
                              std::to_string(view.size()) + ".");
}

}  // namespace

void parseProtoInto(DataView view, google::protobuf::MessageLite& message) {
    // The parser takes an int size: a larger view would be read as cut short or empty and parse as a
    // partial or default message, so it is refused first. Parsed from the flat array, not through a
    // stream over it: the stream's buffer handling cost about a tenth of a small frame.
    if (view.size() > static_cast<std::size_t>(INT_MAX)) {
        throw parseError(view);
    }
    if (!message.ParseFromArray(view.data(), static_cast<int>(view.size()))) {
        throw parseError(view);
    }
}

}  // namespace Qelt::Senvara::Abi
