#pragma once
#pragma GCC visibility push(default)
// The property bag a container keeps for each control: the control's persisted properties as
// key / value pairs. Keys are matched without regard to case and kept in the order they were
// first written; values are variants (text, boolean, numbers, or a picture reference object).
//
// Reading with a default yields the default for a missing key. Writing with a default omits a
// value equal to its default (and drops an earlier value under that key), so a bag written by a
// control holds only what differs from the control's initial state.

#include <optional>
#include <unordered_map>
#include <vector>

#include "platform/automation/Variant.h"

namespace zt {

class PropertyBag {
  public:
    struct Entry {
        Text key;  // as last written
        Variant value;
    };

    // The stored value, or defaultValue when the bag holds no value under the key.
    Variant read(TextView key, const Variant& defaultValue = {}) const;
    // Typed reads: the stored value converted (a text that is no number is error 13, a null
    // error 94), or the default when the key is missing.
    Text readText(TextView key, TextView defaultValue = {}) const;
    bool readBool(TextView key, bool defaultValue = false) const;
    int32_t readInt32(TextView key, int32_t defaultValue = 0) const;
    double readDouble(TextView key, double defaultValue = 0.0) const;

    // Stores value under key; a value equal to defaultValue (see sameValue) is not stored and
    // removes what the bag held under the key. An existing key keeps its place in the order.
    void write(TextView key, const Variant& value, const Variant& defaultValue = {});
    // Stores value under key unconditionally (used by readers of form files).
    void set(TextView key, Variant value);

    bool contains(TextView key) const { return find(key) != nullptr; }
    bool remove(TextView key);
    void clear() {
        entries_.clear();
        index_.clear();
        omitted_.clear();
    }
    // The default under which write() last left a key out (null when it did not): a form file
    // that spelt the default out keeps its line when the form is written back.
    const Variant* omittedDefault(TextView key) const;
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::vector<Entry>& entries() const { return entries_; }

    // Two bags are equal when they hold the same keys (without regard to case) in the same order
    // with the same values (sameValue).
    friend bool operator==(const PropertyBag& a, const PropertyBag& b);

    // The equality "equal to its default" uses: numbers of any width compare by value (16-bit 5
    // equals 32-bit 5 and 5.0); texts compare exactly; every other kind compares by kind and value.
    static bool sameValue(const Variant& a, const Variant& b);

  private:
    const Entry* find(TextView key) const;
    Entry* find(TextView key);
    std::vector<Entry> entries_;
    // Keys upper-cased once: upper-cased key -> position in entries_.
    std::unordered_map<Text, size_t> index_;
    // Upper-cased key -> the default write() last left it out under.
    std::unordered_map<Text, Variant> omitted_;
};

// Declared again at namespace scope: a friend declaration alone gives the function no visibility
// of its own, and the library's symbols are hidden unless a public header declares them.
bool operator==(const PropertyBag& a, const PropertyBag& b);

}  // namespace zt

#pragma GCC visibility pop
