#pragma once

#include <google/protobuf/message_lite.h>

#include "messaging/frames/RawMessageUtilities.h"

namespace Qelt::Senvara::Abi {

using MessagingSystem::DataView;

// Fills message from the whole view; throws SerializationError when the bytes are not a valid
// encoding of it (including a text field that is not UTF-8) or the view is too large to parse.
void parseProtoInto(DataView view, google::protobuf::MessageLite& message);

// The one place where received bytes become protocol-buffer messages: a frame header or a body.
template <typename ProtoT>
ProtoT parseProto(DataView view) {
    ProtoT message;
    parseProtoInto(view, message);
    return message;
}

}  // namespace Qelt::Senvara::Abi
