#pragma once

#include <utility>

#include <google/protobuf/message.h>

#include "abi/schema/PackageDeclaration.pb.h"

namespace Qelt::Senvara::Abi {

// An outbound message in protocol-buffer form, before framing: the frame header and the body.
class IProtoMessage {
public:
    virtual ~IProtoMessage() = default;

    virtual const google::protobuf::Message& getBody() const = 0;
    virtual const proto_PackageDeclaration& getPackageDeclaration() const = 0;
};

// Holds header and body by value. Both are moved in: the factory has no further use for them.
// Reserved is 0 in every instance; it is part of the template's published shape.
template <typename Body, int Reserved = 0>
class ProtobufMessage final : public IProtoMessage {
public:
    ProtobufMessage(proto_PackageDeclaration header, Body body)
        : header_(std::move(header)), body_(std::move(body)) {}

    const google::protobuf::Message& getBody() const override { return body_; }
    const proto_PackageDeclaration& getPackageDeclaration() const override { return header_; }

private:
    proto_PackageDeclaration header_;
    Body body_;
};

}  // namespace Qelt::Senvara::Abi
