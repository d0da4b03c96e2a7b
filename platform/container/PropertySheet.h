#pragma once
#pragma GCC visibility push(default)
// The property sheet a design environment opens for a selected control: one tab per property
// page the control lists (HostedControl::propertyPageNames, in that order), with OK, Cancel and
// Apply. The same sheet runs headless (tests, the script host) and in a window (the desktop
// layer's PropertySheetWindow draws it and forwards its buttons here).
//
//   open(control)   every page is created by class name and added (Initialize, in order), the
//                   control becomes the selection (SelectionChanged on every page, in order),
//                   and the first tab is shown (Paint on page 0)
//   selectPage(i)   shows tab i (Paint on it)
//   apply()         the Apply button: ApplyChanges on every page whose changed flag is set, in
//                   order, each flag cleared after its page applied; does nothing while Apply is
//                   not offered (canApply false)
//   ok()            apply(), then close()
//   cancel()        close() without applying
//   close()         Terminate on every page, last first; the sheet is closed and may be opened
//                   again
//
// canApply() is true exactly while some page's changed flag is set. A page's failure reaches the
// caller: a failing ApplyChanges keeps that page's flag and the sheet open (ok() does not close).
// Opening a sheet that is open, or for a control that lists no pages, is error 5; an unknown page
// class is error 429, and then no page is left open.

#include <functional>
#include <memory>
#include <vector>

#include "platform/container/PropertyPageSite.h"

namespace zt {

class PropertySheet {
  public:
    PropertySheet();
    ~PropertySheet();
    PropertySheet(const PropertySheet&) = delete;
    PropertySheet& operator=(const PropertySheet&) = delete;

    // Opens the pages the control lists for the control.
    void open(const ObjectRef& control);
    // Opens the named pages for a selection of controls (item 0 the first).
    void open(std::vector<ObjectRef> controls, const std::vector<Text>& pageNames);
    bool isOpen() const { return open_; }

    size_t pageCount() const { return site_.pageCount(); }
    PropertyPage& page(size_t index) const { return site_.page(index); }
    // The page of this class name or caption (without regard to case), or null.
    PropertyPage* findPage(TextView nameOrCaption) const;
    size_t currentPage() const { return current_; }
    // Shows the tab (0-based; error 9 outside) and raises its Paint.
    void selectPage(size_t index);
    const std::vector<ObjectRef>& selectedControls() const { return site_.selectedControls(); }

    bool canApply() const { return open_ && site_.canApply(); }
    void apply();
    void ok();
    void cancel() { close(); }
    void close();

    // Called after Apply's availability may have changed, after a tab was shown, and when the
    // sheet opened or closed; a window refreshes its buttons and tabs here.
    std::function<void()> onStateChanged;

  private:
    void notify() const {
        if (onStateChanged) onStateChanged();
    }
    PropertyPageSite site_;
    bool open_ = false;
    size_t current_ = 0;
};

}  // namespace zt

#pragma GCC visibility pop
