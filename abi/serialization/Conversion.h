#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include <google/protobuf/generated_enum_reflection.h>

#include "abi/messages/DataFrame.h"
#include "abi/messages/DomainData.h"

// The converter convention. For every convertible type T with generated counterpart ProtoOf<T>:
//
//   toProto(const T&, ProtoOf<T>&)        own fields, then the base part
//   fromProto(const ProtoOf<T>&, T&)      own fields, then the base part
//   toProto(const T&) -> ProtoOf<T>       a new counterpart, filled
//   fromProto<T>(const ProtoOf<T>&) -> T  a new T, filled
//
// A type's own fields are converted by its toProtoOwnFields / fromProtoOwnFields overloads. Message classes
// are paired with their bodies in MessageBodies.h, the records inside them next to their converters.
// The base part follows from the class's base alone: for sensor data (every DomainData) it is the time
// stamp; the sensor identity and the carried version never travel in a body, only in the frame header.
namespace Qelt::Senvara::Abi {

template <typename T>
struct ProtoCounterpart;

template <typename T>
using ProtoOf = typename ProtoCounterpart<T>::type;

#define SENVARA_PROTO_COUNTERPART(Type, Proto) \
    template <>                                \
    struct ProtoCounterpart<Type> {            \
        using type = Proto;                    \
    };

template <typename Sample>
std::true_type isDataFrameProbe(const DataFrame<Sample>*);
std::false_type isDataFrameProbe(const void*);

template <typename T>
inline constexpr bool isDataFrame = decltype(isDataFrameProbe(static_cast<const T*>(nullptr)))::value;

template <typename T>
inline constexpr bool isSensorData = std::is_base_of_v<DomainData, T>;

template <typename T>
void toProto(const T& from, ProtoOf<T>& to) {
    toProtoOwnFields(from, to);
    if constexpr (isSensorData<T>) {
        toProto(from.timestamp, *to.mutable_timestamp());
    }
}

template <typename T>
void fromProto(const ProtoOf<T>& from, T& to) {
    fromProtoOwnFields(from, to);
    if constexpr (isSensorData<T>) {
        fromProto(from.timestamp(), to.timestamp);
    }
}

template <typename T>
ProtoOf<T> toProto(const T& from) {
    ProtoOf<T> to;
    toProto(from, to);
    return to;
}

template <typename T>
T fromProto(const ProtoOf<T>& from) {
    T to;
    fromProto(from, to);
    return to;
}

// A list, element by element in order; the repeated field is reserved first. Numbers are cast to the
// field's type (widened, or kept bit for bit between signed and unsigned), records converted completely.
template <typename Element, typename Repeated>
void listToProto(const std::vector<Element>& from, Repeated& to) {
    to.Reserve(static_cast<int>(from.size()));
    for (const Element& element : from) {
        if constexpr (std::is_arithmetic_v<Element>) {
            to.Add(static_cast<typename Repeated::value_type>(element));
        } else {
            toProto(element, *to.Add());
        }
    }
}

// The list is replaced by the received one. Numbers are cast to the member's type, so a 16-bit member
// keeps the low bits of its field; each record starts from its default and is converted completely.
template <typename Element, typename Repeated>
void listFromProto(const Repeated& from, std::vector<Element>& to) {
    to.clear();
    to.reserve(static_cast<std::size_t>(from.size()));
    for (const auto& element : from) {
        if constexpr (std::is_arithmetic_v<Element>) {
            to.push_back(static_cast<Element>(element));
        } else {
            fromProto(element, to.emplace_back());
        }
    }
}

// A frame's own fields are its samples; frames with fields beyond them have overloads of their own.
template <typename Frame, std::enable_if_t<isDataFrame<Frame>, int> = 0>
void toProtoOwnFields(const Frame& from, ProtoOf<Frame>& to) {
    listToProto(from.data, *to.mutable_data());
}

template <typename Frame, std::enable_if_t<isDataFrame<Frame>, int> = 0>
void fromProtoOwnFields(const ProtoOf<Frame>& from, Frame& to) {
    listFromProto(from.data(), to.data);
}

// A bytes field into a byte list, in one block rather than element by element.
inline void assignBytes(const std::string& from, std::vector<std::uint8_t>& to) {
    const auto* begin = reinterpret_cast<const std::uint8_t*>(from.data());
    to.assign(begin, begin + from.size());
}

// Whether value is a number that the generated enumeration declares. Such a number keeps its value on
// either side; any other becomes 0, so a number outside the list never reaches the other side.
template <typename ProtoEnum, typename Value>
bool isDeclaredIn(Value value) {
    using Number = typename std::conditional_t<std::is_enum_v<Value>, std::underlying_type<Value>,
                                               std::common_type<Value>>::type;
    const auto number = static_cast<Number>(value);
    bool fitsInt = false;
    if constexpr (std::is_signed_v<Number>) {
        fitsInt =
            static_cast<std::intmax_t>(number) >= INT_MIN && static_cast<std::intmax_t>(number) <= INT_MAX;
    } else {
        fitsInt = static_cast<std::uintmax_t>(number) <= static_cast<std::uintmax_t>(INT_MAX);
    }
    return fitsInt && google::protobuf::GetEnumDescriptor<ProtoEnum>()->FindValueByNumber(
                          static_cast<int>(number)) != nullptr;
}

template <typename ProtoEnum, typename Value>
ProtoEnum toProtoEnum(Value value) {
    return isDeclaredIn<ProtoEnum>(value) ? static_cast<ProtoEnum>(value) : static_cast<ProtoEnum>(0);
}

template <typename Enum, typename ProtoEnum>
Enum fromProtoEnum(ProtoEnum value) {
    return isDeclaredIn<ProtoEnum>(value) ? static_cast<Enum>(value) : static_cast<Enum>(0);
}

}  // namespace Qelt::Senvara::Abi
