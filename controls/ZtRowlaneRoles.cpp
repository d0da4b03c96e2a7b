// The role fields (key, tool tip, check) of the record sources the control derives: the snapshot
// of the list and the forward-only copy of the bound source.

#include "controls/ZtRowlane.h"
#include "platform/automation/Conversions.h"
#include "platform/recordset/Fields.h"
#include "platform/recordset/Recordset.h"

namespace zt {

std::vector<ZtRowlane::DerivedRole> ZtRowlane::AddRoleFields(
    Fields& fields, const RoleFieldCheck& check, const std::function<bool(TextView)>& avoid) {
    struct RoleProperty {
        RoleKind kind;
        bool has;
        const Text& value;
        void (ZtRowlane::*set)(TextView);
        const char16_t* numericName;
        int32_t type;
    };
    const RoleProperty properties[] = {
        {RoleKind::Key, m_hasKeyField, m_keyFieldName, &ZtRowlane::setKeyFieldName, u"KEY", 3},
        {RoleKind::ToolTip, m_hasToolTipField, m_toolTipFieldName, &ZtRowlane::setToolTipFieldName,
         u"TOOLTIP", 8},
        {RoleKind::Check, m_hasCheckField, m_checkFieldName, &ZtRowlane::setCheckFieldName,
         u"CHECKBOX", 3},
    };
    // A name that a role gives by name is that role's field, never another role's given as a
    // number: a binding of the derived source would give it the role named after it.
    auto taken = [&](TextView name) {
        if (avoid && avoid(name)) return true;
        for (const RoleProperty& p : properties)
            if (!readsAsNumber(Variant(p.value)) && equalsNoCase(p.value, name)) return true;
        return false;
    };
    std::vector<DerivedRole> roles;
    for (const RoleProperty& prop : properties) {
        if (!prop.has) continue;
        DerivedRole role;
        role.kind = prop.kind;
        role.value = prop.value;  // a copy: a rewrite below changes the property
        role.numeric = readsAsNumber(Variant(role.value));
        Text name = role.numeric ? Text(prop.numericName) : role.value;
        try {
            std::shared_ptr<Field> existing = fields.find(name);
            const bool carries = check(role, existing.get());
            if (role.numeric && (role.separate || (!existing && taken(name)))) {
                for (int k = 1; fields.find(name) || taken(name); ++k)
                    name = Text(prop.numericName) + decimalText(k);
                existing = nullptr;
            }
            role.carried = existing && carries;
            role.field = existing ? existing : fields.append(name, prop.type, 0, -1);
            if (role.numeric) (this->*prop.set)(decimalText(role.field->position()));
        } catch (const AutomationError&) {
            continue;  // only this role's step is abandoned
        }
        roles.push_back(std::move(role));
    }
    return roles;
}

}  // namespace zt
