/*
 * Turns a programmatic identifier into a new control object by trying three sources in turn: the
 * fixed list in createBuiltIn(), the creators registered at run time, and the platform's class
 * registry. The first two are matched on the upper-cased identifier, so lookup and registration
 * must both go through toUpper().
 */
#include "platform/container/ControlFactory.h"

#include <map>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/container/CheckBox.h"
#include "platform/container/ComboBox.h"
#include "platform/container/CommandButton.h"
#include "platform/container/Frame.h"
#include "platform/container/HScrollBar.h"
#include "platform/container/Image.h"
#include "platform/container/Label.h"
#include "platform/container/TextBox.h"
#include "platform/listview/ImageList.h"
#include "platform/listview/ListView.h"

namespace zt {

namespace {

// A function-local static is built on first use, so a static initializer elsewhere can register a
// creator before this unit's own globals are set up.
std::map<Text, ControlCreator>& creators() {
    static std::map<Text, ControlCreator> map;  // upper-cased identifier -> creator
    return map;
}

// Expects an identifier already in upper case; null means that the name is not built in and the
// search goes on.
ObjectRef createBuiltIn(const Text& upper) {
    if (upper == u"COMMANDBUTTON") return CommandButton::create();
    if (upper == u"LABEL") return Label::create();
    if (upper == u"TEXTBOX") return TextBox::create();
    if (upper == u"COMBOBOX") return ComboBox::create();
    if (upper == u"CHECKBOX") return CheckBox::create();
    if (upper == u"HSCROLLBAR") return HScrollBar::create();
    if (upper == u"FRAME") return Frame::create();
    if (upper == u"IMAGE") return Image::create();
    if (upper == u"LISTVIEW" || upper == u"MSCOMCTLLIB.LISTVIEW") return ListView::create();
    if (upper == u"IMAGELIST" || upper == u"MSCOMCTLLIB.IMAGELIST") return ImageList::create();
    return nullptr;
}

}  // namespace

// A creator stored under a built-in name such as "Label" is kept but not reached by
// createControl(), which tries the built-in classes first.
void registerControlClass(TextView progId, ControlCreator creator) {
    Text key = toUpper(progId);
    if (creator)
        creators()[key] = std::move(creator);
    else
        creators().erase(key);
}

// Built-in classes answer false here unless a creator was registered under the same name.
bool isControlClassRegistered(TextView progId) { return creators().count(toUpper(progId)) != 0; }

ObjectRef createControl(TextView progId) {
    Text upper = toUpper(progId);
    if (ObjectRef builtIn = createBuiltIn(upper)) return builtIn;
    auto it = creators().find(upper);
    // The platform's class registry raises its own error 429 naming the cause.
    if (it == creators().end()) return createObject(progId);
    ObjectRef object = it->second();
    if (!object)
        raiseError(err::kCannotCreateObject, u"Container",
                   u"Cannot create a control of class " + Text(progId));
    return object;
}

}  // namespace zt
