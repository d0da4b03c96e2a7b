#pragma once
#pragma GCC visibility push(default)
// The variant value of the automation run time, as held by record fields, Tag members and event
// arguments: empty, null, 16/32/64-bit integer, double, date, boolean, text or an object
// reference. Conversions between kinds live in Conversions.h.

#include <cstdint>
#include <memory>
#include <variant>

#include "platform/automation/Text.h"

namespace zt {

class Object;
using ObjectRef = std::shared_ptr<Object>;

// A date-time: a day count whose day 0 is 1899-12-30; the fraction is the time of day.
struct Date {
    double serial = 0.0;
    friend bool operator==(const Date&, const Date&) = default;
};

enum class VarType : uint8_t { Empty, Null, Int16, Int32, Int64, Double, Date, Bool, Text, Object };

class Variant {
  public:
    struct NullTag {
        friend bool operator==(NullTag, NullTag) { return true; }
    };
    struct EmptyTag {
        friend bool operator==(EmptyTag, EmptyTag) { return true; }
    };

    Variant() = default;  // empty
    Variant(int16_t v) : v_(v) {}
    Variant(int32_t v) : v_(v) {}
    Variant(int64_t v) : v_(v) {}
    Variant(double v) : v_(v) {}
    Variant(Date v) : v_(v) {}
    Variant(bool v) : v_(v) {}
    Variant(Text v) : v_(std::move(v)) {}
    Variant(TextView v) : v_(Text(v)) {}
    Variant(const char16_t* v) : v_(Text(v)) {}
    // A narrow literal would otherwise become a boolean by pointer conversion; texts are UTF-16
    // (u"..."), and UTF-8 enters through fromUtf8.
    Variant(const char* v) = delete;
    Variant(ObjectRef v) : v_(std::move(v)) {}
    template <class T, class = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Variant(std::shared_ptr<T> v) : v_(ObjectRef(std::move(v))) {}
    Variant(std::nullptr_t) : v_(ObjectRef()) {}  // Nothing

    static Variant null() {
        Variant v;
        v.v_ = NullTag{};
        return v;
    }
    static Variant nothing() { return Variant(ObjectRef()); }

    VarType type() const { return static_cast<VarType>(v_.index()); }
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isText() const { return type() == VarType::Text; }
    bool isObject() const { return type() == VarType::Object; }
    // An object reference that refers to nothing.
    bool isNothing() const { return isObject() && !std::get<ObjectRef>(v_); }
    bool isNumber() const {
        auto t = type();
        return t == VarType::Int16 || t == VarType::Int32 || t == VarType::Int64 ||
               t == VarType::Double;
    }

    // Exact access; the caller has checked type().
    int16_t int16() const { return std::get<int16_t>(v_); }
    int32_t int32() const { return std::get<int32_t>(v_); }
    int64_t int64() const { return std::get<int64_t>(v_); }
    double dbl() const { return std::get<double>(v_); }
    Date date() const { return std::get<Date>(v_); }
    bool boolean() const { return std::get<bool>(v_); }
    const Text& text() const { return std::get<Text>(v_); }
    const ObjectRef& object() const { return std::get<ObjectRef>(v_); }

    // The object as T, or null when this is no object or an object of another class.
    template <class T>
    std::shared_ptr<T> objectAs() const {
        if (!isObject()) return nullptr;
        return std::dynamic_pointer_cast<T>(std::get<ObjectRef>(v_));
    }

    // The platform's name of the kind: "Empty", "Null", "Integer", "Long", "LongLong", "Double",
    // "Date", "Boolean", "String", "Object" (or "Nothing").
    Text typeName() const;

    // Same kind and same value (objects: the same object).
    friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

  private:
    std::variant<EmptyTag, NullTag, int16_t, int32_t, int64_t, double, Date, bool, Text, ObjectRef>
        v_;
};

}  // namespace zt

#pragma GCC visibility pop
