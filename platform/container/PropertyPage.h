#pragma once
#pragma GCC visibility push(default)
// A property page: one tab of a property sheet that edits the controls selected at design time.
// The sheet (PropertyPageSite) raises the page events by calling the virtual members:
//
//   initialize()         the page was created and added to a sheet
//   selectionChanged()   the sheet's selected controls changed (also once after initialize when
//                        the sheet has a selection already); pages load their fields here
//   paint()              the page is (re)drawn
//   applyChanges()       the user applies a page whose changed flag is set
//   terminate()          the sheet closes or drops the page
//
// The page's changed flag is the page's own: setting it tells the sheet to offer Apply.

#include <memory>
#include <vector>

#include "platform/automation/Object.h"

namespace zt {

class PropertyPageSite;

class PropertyPage {
  public:
    virtual ~PropertyPage() = default;

    virtual Text caption() const { return {}; }

    virtual void initialize() {}
    virtual void selectionChanged() {}
    virtual void paint() {}
    virtual void applyChanges() {}
    virtual void terminate() {}

    // The controls the sheet edits, in selection order (empty while the page is on no sheet).
    const std::vector<ObjectRef>& selectedControls() const;
    // The first selected control, which single-control pages work on; null when none.
    ObjectRef firstSelectedControl() const;

    bool changed() const { return changed_; }
    void setChanged(bool changed);

    PropertyPageSite* site() const { return site_; }

  private:
    friend class PropertyPageSite;
    PropertyPageSite* site_ = nullptr;
    bool changed_ = false;
};

}  // namespace zt

#pragma GCC visibility pop
