#pragma once
#pragma GCC visibility push(default)
// The column headers of a list view: ColumnHeaders (the collection) and ColumnHeader (a handle on
// one header, failing with error 91 once the header is removed or the headers cleared).
//
// Header keys: "" means no key; others unique among the headers, compared exactly
// (case-sensitive); a duplicate is error 457 and changes nothing. Width is in twips (15 per
// pixel), 1440 unless given. Alignment 0 left, 1 right, 2 centre. Icon is a picture key into the
// list view's ColumnHeaderIcons, checked as ListView.h describes ("" is always accepted, so a
// header's Icon can always be written back as it was read).

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/automation/Object.h"

namespace zt {

namespace detail {
class ListData;
}

inline constexpr int32_t kAlignLeft = 0;
inline constexpr int32_t kAlignRight = 1;
inline constexpr int32_t kAlignCenter = 2;
inline constexpr double kDefaultHeaderWidth = 1440.0;

class ColumnHeader : public Object {
  public:
    ColumnHeader(std::shared_ptr<detail::ListData> data, uint64_t id)
        : data_(std::move(data)), id_(id) {}

    bool valid() const;
    bool sameHeader(const ColumnHeader& other) const {
        return data_ == other.data_ && id_ == other.id_;
    }
    int32_t index() const;  // 1-based
    Text key() const;
    void setKey(TextView key);
    Text text() const;
    void setText(TextView text);
    Variant tag() const;
    void setTag(Variant tag);
    int32_t alignment() const;
    void setAlignment(int32_t alignment);  // 0..2, others error 380
    double width() const;
    void setWidth(double twips);  // below 0 is error 380
    Text icon() const;
    void setIcon(TextView key);

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ColumnHeader"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
    uint64_t id_;
};

// What ColumnHeaders::add takes; every part optional.
struct HeaderInit {
    std::optional<int32_t> index;  // 1..Count+1; the end when absent
    Text key;
    Text text;
    std::optional<double> width;  // twips
    int32_t alignment = kAlignLeft;
    Text icon;
};

class ColumnHeaders : public Object {
  public:
    explicit ColumnHeaders(std::shared_ptr<detail::ListData> data) : data_(std::move(data)) {}

    int32_t count() const;
    // A refused index (9), key (457), alignment, width or icon (380) changes nothing.
    std::shared_ptr<ColumnHeader> add(const HeaderInit& init);
    std::shared_ptr<ColumnHeader> add(TextView text, TextView key = {});
    // By a number (1-based; error 9) or a text (key; error 5); other kinds error 13.
    std::shared_ptr<ColumnHeader> item(const Variant& indexOrKey) const;
    std::shared_ptr<ColumnHeader> item(int32_t index) const;
    // Null when no header has the key.
    std::shared_ptr<ColumnHeader> find(TextView key) const;
    void remove(const Variant& indexOrKey);
    void clear();
    std::shared_ptr<Enumerator> newEnum() const;

    const DispatchTable& dispatchTable() const override;
    Text typeName() const override { return u"ColumnHeaders"; }
    Text progId() const override { return u"MSComctlLib.ListView"; }

  private:
    std::shared_ptr<detail::ListData> data_;
};

}  // namespace zt

#pragma GCC visibility pop
