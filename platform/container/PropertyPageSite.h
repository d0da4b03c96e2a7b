#pragma once
#pragma GCC visibility push(default)
// The property sheet that holds property pages: it keeps the selected controls, raises the page
// events (PropertyPage.h) and applies the pages whose changed flag is set. The desktop layer
// shows it; tests drive it directly.

#include <functional>
#include <memory>
#include <vector>

#include "platform/container/PropertyPage.h"

namespace zt {

class PropertyPageSite {
  public:
    PropertyPageSite() = default;
    ~PropertyPageSite();  // close(), swallowing a page's failure to terminate
    PropertyPageSite(const PropertyPageSite&) = delete;
    PropertyPageSite& operator=(const PropertyPageSite&) = delete;

    // Adds a page and raises its Initialize; when controls are selected already, then its
    // SelectionChanged. A null page, or one that is on a sheet already, is error 5. If an event
    // fails, the page is not added and the error reaches the caller.
    void addPage(std::shared_ptr<PropertyPage> page);
    size_t pageCount() const { return pages_.size(); }
    PropertyPage& page(size_t index) const;  // 0-based; error 9 outside

    // Replaces the selection and raises SelectionChanged on every page, in order.
    void setSelectedControls(std::vector<ObjectRef> controls);
    const std::vector<ObjectRef>& selectedControls() const { return selected_; }

    // Raises Paint on one page (0-based index).
    void paint(size_t index);

    // True when some page's changed flag is set (the sheet offers Apply).
    bool canApply() const;
    // Raises ApplyChanges on every page whose changed flag is set, in order, and clears each
    // page's flag after its ApplyChanges returns. A failing page keeps its flag (and the pages
    // after it are not applied); the error reaches the caller.
    void apply();

    // Raises Terminate on every page, last first, and detaches them. Idempotent.
    void close();

    // Called whenever a page's changed flag changes.
    std::function<void(PropertyPage&, bool changed)> onChangedFlag;

  private:
    friend class PropertyPage;
    std::vector<std::shared_ptr<PropertyPage>> pages_;
    std::vector<ObjectRef> selected_;
};

}  // namespace zt

#pragma GCC visibility pop
