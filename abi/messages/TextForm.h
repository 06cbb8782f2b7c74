#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

// Helpers shared by the text forms of the message classes and their value records.
namespace Qelt::Senvara::Abi {

// Value-to-text table of one enumeration. A value the table does not list prints as the fallback,
// which is empty unless the enumeration names one. Tables are meant to be function-local statics,
// so each is built once, on first use, and only read afterwards.
template <typename Enum>
class ValueTexts {
public:
    ValueTexts(std::initializer_list<std::pair<const Enum, std::string>> entries, std::string fallback = {})
        : texts_(entries), fallback_(std::move(fallback)) {}

    const std::string& operator()(Enum value) const {
        const auto found = texts_.find(value);
        return found == texts_.end() ? fallback_ : found->second;
    }

private:
    std::map<Enum, std::string> texts_;
    std::string fallback_;
};

// A list written element by element: with the separator between two elements, or, when every element
// is followed by it, also after the last one. The projection turns an element into what is written.
struct Identity {
    template <typename T>
    const T& operator()(const T& value) const {
        return value;
    }
};

template <typename Range, typename Projection>
struct ListText {
    const Range& items;
    std::string_view separator;
    bool afterLast;
    Projection projection;
};

template <typename Range, typename Projection = Identity>
ListText<Range, Projection> joined(const Range& items, std::string_view separator,
                                   Projection projection = {}) {
    return {items, separator, false, projection};
}

template <typename Range, typename Projection = Identity>
ListText<Range, Projection> eachFollowedBy(const Range& items, std::string_view separator,
                                           Projection projection = {}) {
    return {items, separator, true, projection};
}

// One byte as "0x" and two lower-case hexadecimal digits, written without touching the stream's flags.
struct HexByte {
    std::uint8_t value;
};

inline std::ostream& operator<<(std::ostream& out, HexByte byte) {
    static constexpr char digits[] = "0123456789abcdef";
    const char text[] = {'0', 'x', digits[byte.value >> 4], digits[byte.value & 0x0f]};
    return out.write(text, sizeof text);
}

// A text form under construction: a fresh stream with the default number formatting. Numbers of 8 and
// 16 bits are written as numbers, never as characters; nothing here changes the stream's flags, so no
// formatting can carry over from one field to the next.
class TextForm {
public:
    template <typename T>
    TextForm& operator<<(const T& value) {
        if constexpr (isSmallNumber<T>) {
            stream_ << +value;
        } else {
            stream_ << value;
        }
        return *this;
    }

    template <typename Range, typename Projection>
    TextForm& operator<<(const ListText<Range, Projection>& list) {
        bool first = true;
        for (const auto& item : list.items) {
            if (!first && !list.afterLast) {
                *this << list.separator;
            }
            *this << list.projection(item);
            if (list.afterLast) {
                *this << list.separator;
            }
            first = false;
        }
        return *this;
    }

    // Line ends (std::endl) of the texts that hold several lines.
    TextForm& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
        stream_ << manipulator;
        return *this;
    }

    std::string str() const { return stream_.str(); }

private:
    template <typename T>
    static constexpr bool isSmallNumber = std::is_integral_v<T> && sizeof(T) <= 2 &&
                                          !std::is_same_v<T, char> && !std::is_same_v<T, bool>;

    std::ostringstream stream_;
};

}  // namespace Qelt::Senvara::Abi

// The stream output of a class with a toString member: writes that text, without a line end.
#define SENVARA_STREAM_TO_STRING(Class)                                      \
    inline std::ostream& operator<<(std::ostream& out, const Class& value) { \
        return out << value.toString();                                      \
    }
