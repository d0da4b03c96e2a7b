#pragma once
#pragma GCC visibility push(default)
// frmAbout: the library's about box, a fixed dialog of 5400 x 1365 twips at 2340,1935 with the
// control's picture, the product name, the version line, the copyright line and an OK button
// that is both the default and the cancel button (Enter and Escape unload the box, which ends
// its modal show). Its texts are composed at load from the library's application information:
//
//   caption          "About " + title
//   lblTitle         the product name
//   lblVersion       "Version " + major "." minor "." revision, plain decimal numbers
//   lblCopyRights    "Copyright © " + the legal copyright text (the prefix, the sign and the
//                    space stay when the text is empty)
//
// The control's ShowAbout creates it by its class name "frmAbout" (createForm, Form.h) and shows
// it with Form::showModal, so without a modal presenter (no window system) it is error 5.

#include <memory>
#include <vector>

#include "platform/automation/AppInfo.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Form.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"

namespace zt {

class frmAbout : public Form {
  public:
    // The box at its design-time captions with the picture, then loaded from info.
    frmAbout(const AppInfo& info, std::vector<uint8_t> picture);

    std::shared_ptr<Image> Image1;
    std::shared_ptr<Label> lblTitle;
    std::shared_ptr<Label> lblVersion;
    std::shared_ptr<Label> lblCopyRights;
    std::shared_ptr<CommandButton> cmdOK;

  private:
    void Form_Load(const AppInfo& info);
};

}  // namespace zt
#pragma GCC visibility pop
