#include "pages/frmAbout.h"

#include "platform/automation/Conversions.h"
#include "platform/listview/ImageList.h"

// The control's face picture, embedded in the library beside the control.
extern const unsigned char zt_pictures_face[];
extern const unsigned int zt_pictures_face_size;

namespace zt {

frmAbout::frmAbout(const AppInfo& info, std::vector<uint8_t> picture) : Form(u"frmAbout") {
    setCaption(u"About MyApp");
    setExtent({2340, 1935, 5400, 1365});
    // A fixed dialog: no minimise or maximise button, not in the task bar.
    properties().set(u"BorderStyle", int32_t{3});
    properties().set(u"MinButton", false);
    properties().set(u"MaxButton", false);
    properties().set(u"ShowInTaskbar", false);

    Image1 = add<Image>(u"Image1", {60, 210, 600, 600});
    Image1->setStretch(true);
    if (!picture.empty()) Image1->setPicture(Picture::fromData(std::move(picture)));
    lblTitle = add<Label>(u"lblTitle", {1050, 240, 2805, 480});
    lblTitle->setCaption(u"Application Title");
    lblVersion = add<Label>(u"lblVersion", {1050, 780, 2805, 225});
    lblVersion->setCaption(u"Version");
    lblCopyRights = add<Label>(u"lblCopyRights", {1050, 1080, 2805, 225});
    lblCopyRights->setCaption(u"Copyright");
    cmdOK = add<CommandButton>(u"cmdOK", {4080, 210, 1260, 375});
    cmdOK->setCaption(u"OK");
    cmdOK->setDefault(true);
    cmdOK->setCancel(true);
    on(cmdOK, CommandButton::kDispidClick, [this](Args&) { unload(); });
    setDirty(false);

    Form_Load(info);
}

void frmAbout::Form_Load(const AppInfo& info) {
    setCaption(u"About " + info.title);
    lblVersion->setCaption(u"Version " + info.versionText());
    lblTitle->setCaption(info.productName);
    lblCopyRights->setCaption(u"Copyright \u00A9 " + info.legalCopyright);
}

namespace {

// The library's about box, with the information the library publishes at the moment it opens.
const FormClassRegistration kAboutBox(u"frmAbout", []() -> std::unique_ptr<Form> {
    return std::make_unique<frmAbout>(
        appInfo(u"ZtADOControls"),
        std::vector<uint8_t>(zt_pictures_face, zt_pictures_face + zt_pictures_face_size));
});

}  // namespace

}  // namespace zt
