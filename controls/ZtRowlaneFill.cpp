// List filling: one row per record, read through the field map that column binding built. Each
// row and cell keeps the plain text of its value in its Tag (the NullValue text for a null), which
// the snapshot reads back.
//
// A failure ends the fill at once and reaches the caller; the rows added so far stay (a row being
// built stays as far as it got). A null is ordinary data: it shows the NullValue text, gives no
// picture, no tool tip and no key, and leaves the row unchecked.
//
// Two ways to make a row, leaving the same row: member by member through a RowBuilder (the first
// record, whose role fields are looked up where the row needs them, and any field map with
// pictures or cells out of order), and, for every other record, the row's parts gathered first
// and appended in one call. A value that fails to convert while the parts are gathered sends the
// row the member-by-member way, which fails at the same point with the row as far as it got.

#include "controls/ZtRowlane.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "controls/detail/FillDateTexts.h"
#include "platform/automation/AutomationError.h"
#include "platform/automation/Conversions.h"
#include "platform/automation/DateFormat.h"
#include "platform/automation/ErrorCodes.h"
#include "platform/listview/ColumnHeaders.h"
#include "platform/listview/ListItems.h"
#include "platform/listview/ListSubItems.h"
#include "platform/listview/ListView.h"
#include "platform/recordset/FieldType.h"
#include "platform/recordset/Recordset.h"

namespace zt {

Variant ZtRowlane::RoleFieldRef(TextView roleValue) const {
    Variant v{Text(roleValue)};
    if (readsAsNumber(v)) return Variant(toInt32(v));
    return v;
}

bool ZtRowlane::IsCheckedValue(const Variant& value) {
    if (value.isNull()) return false;
    if (value.isText() && !readsAsNumber(value)) return toBool(value);
    return toInt32(value) != 0;
}

void ZtRowlane::EnsureSubItem(const FieldNameMapItem& e, RowBuilder& row, TextView text) {
    // Missing cells up to LVIndex are padded with the NullValue text; the cell at LVIndex itself,
    // when it is new, is made with the text it ends up with (the padding text for an iconic one).
    int32_t count = row.cellCount();
    if (count < e.LVIndex) {
        for (; count < e.LVIndex - 1; ++count) row.addCell(m_nullValue);
        row.addCell(e.IsIconic ? TextView(m_nullValue) : text);
    } else if (!e.IsIconic || e.LVIndex < 1) {
        // (An index below 1 is error 9 here, before anything changes, as for a cell handle.)
        row.setCellText(e.LVIndex, text);
    }
}

namespace {

// What one fill needs again and again: fields and header formats, looked up on first use so
// that a missing field fails where the record first needs it.
class FillContext {
  public:
    FillContext(const RecordsetRef& rs, ListView& list) : rs_(rs), list_(list) {}

    enum Role { kKey, kToolTip, kCheck, kRoles };

    // The current record's values read in place (Field::read) into out, which holds one value
    // for every entry and kRoles more: the entries' fields, looked up in order on the first
    // record, and the role fields roleValue has met. Valid until the record source moves.
    void readRecord(const std::vector<std::shared_ptr<FieldNameMapItem>>& entries, FieldRead* out) {
        if (!entriesFound_) {
            for (const auto& e : entries)
                positions_.push_back(rs_->fields()->item(e->RSName)->position());
            entriesFound_ = true;
        }
        out_ = out;
        rs_->readFields(positions_.data(), positions_.size(), out);
    }
    // A role's value in the current record: read with the record from the second record on;
    // on the first its field is looked up and read where the row first needs it.
    FieldRead roleValue(Role role, const Variant& ref) {
        if (roleAt_[role] != 0) return out_[roleAt_[role]];
        const int32_t position = rs_->fields()->item(ref)->position();
        FieldRead v;
        rs_->readFields(&position, 1, &v);
        roleAt_[role] = positions_.size();
        positions_.push_back(position);
        return v;
    }
    // A role's value in the current record if it was read with the record (from the second
    // record on), else null: a look-ahead that never looks a field up.
    const FieldRead* roleValueRead(Role role) const {
        return roleAt_[role] != 0 ? &out_[roleAt_[role]] : nullptr;
    }
    // The column format of header p (1-based), its Tag, read and compiled on first use; null
    // for a column without one.
    const DatePattern* format(int32_t p) {
        const auto i = static_cast<size_t>(p);
        if (i >= formats_.size()) {
            formats_.resize(i + 1);
            made_.resize(i + 1);
        }
        if (!made_[i]) {
            Variant tag = list_.columnHeaders()->item(p)->tag();
            const Text text =
                (tag.isNull() || tag.isEmpty() || tag.isObject()) ? Text() : plainText(tag);
            if (!text.empty()) formats_[i] = std::make_unique<DatePattern>(text);
            made_[i] = 1;
        }
        return formats_[i].get();
    }

  private:
    const RecordsetRef& rs_;
    ListView& list_;
    std::vector<int32_t> positions_;  // the entries' fields, then the roles' as met
    bool entriesFound_ = false;
    size_t roleAt_[kRoles] = {};  // a role's place among positions_ (0: not met yet)
    FieldRead* out_ = nullptr;
    std::vector<std::unique_ptr<DatePattern>> formats_;
    std::vector<char> made_;
};

// Two decimal digits as their two UTF-16 units in one word (the tens first in memory), for
// 0..99: a pair is written with one load and one store.
struct DigitPairs {
    uint32_t units[100];
    constexpr DigitPairs() : units() {
        for (uint32_t i = 0; i < 100; ++i) {
            const uint32_t tens = u'0' + i / 10, ones = u'0' + i % 10;
            units[i] = std::endian::native == std::endian::little ? tens | ones << 16
                                                                  : tens << 16 | ones;
        }
    }
};
constexpr DigitPairs kDigitPairs;

inline void putPair(char16_t* p, uint32_t n) { std::memcpy(p, &kDigitPairs.units[n], 4); }
// Exactly four digits of n < 10,000 (leading zeros kept).
inline void putFour(char16_t* p, uint32_t n) {
    putPair(p, n / 100);
    putPair(p + 2, n % 100);
}
// The digits of n < 10,000 without leading zeros (one for 0); gives their number.
inline size_t upToFour(uint32_t n, char16_t* p) {
    if (n < 100) {
        if (n < 10) {
            *p = static_cast<char16_t>(u'0' + n);
            return 1;
        }
        putPair(p, n);
        return 2;
    }
    const uint32_t hi = n / 100, lo = n % 100;
    if (hi < 10) {
        *p = static_cast<char16_t>(u'0' + hi);
        putPair(p + 1, lo);
        return 3;
    }
    putPair(p, hi);
    putPair(p + 2, lo);
    return 4;
}
// The digits of u without leading zeros: in groups of four and eight below the leading ones.
size_t wholeInto(unsigned long long u, char16_t* p) {
    if (u < 10000) return upToFour(static_cast<uint32_t>(u), p);
    if (u < 100000000) {
        const auto x = static_cast<uint32_t>(u);
        const size_t n = upToFour(x / 10000, p);
        putFour(p + n, x % 10000);
        return n + 4;
    }
    // (At most twice: 2^64 has 20 digits.)
    const size_t n = wholeInto(u / 100000000, p);
    const auto rest = static_cast<uint32_t>(u % 100000000);
    putFour(p + n, rest / 10000);
    putFour(p + n + 4, rest % 10000);
    return n + 8;
}

// The decimal text of v (as decimalText has it) into buf, which holds at least 20 units.
TextView decimalInto(long long v, char16_t* buf) {
    const unsigned long long u =
        v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    if (v < 0) {
        buf[0] = u'-';
        return TextView(buf, wholeInto(u, buf + 1) + 1);
    }
    return TextView(buf, wholeInto(u, buf));
}

// The date a value stands for, as toDate has it.
Date dateOf(const FieldRead& v) {
    return v.type == VarType::Date ? Date{v.number} : toDate(v.toVariant());
}

// Whether v is a whole number that fits 32 bits: toInt32 gives it unchanged and never fails. (A
// 64-bit field's value is one when it fits, as most keys from a database's BIGINT columns do.)
bool isInt32Whole(const FieldRead& v) {
    return (v.type == VarType::Int16 || v.type == VarType::Int32 || v.type == VarType::Int64) &&
           v.whole >= INT32_MIN && v.whole <= INT32_MAX;
}

// The 32-bit whole number a value converts to, as toInt32 has it.
int32_t int32Of(const FieldRead& v) {
    if (isInt32Whole(v)) return static_cast<int32_t>(v.whole);
    return toInt32(v.toVariant());
}

// "~" and the decimal text of v, as the row keys have it, without a heap text.
TextView rowKeyText(int32_t v, char16_t (&buf)[24]) {
    buf[0] = u'~';
    return TextView(buf, decimalInto(v, buf + 1).size() + 1);
}

}  // namespace

void ZtRowlane::FillList(RecordsetRef& recordSource) {
    m_fillStamp = {};
    if (m_fieldMap->count() == 0) return;
    auto rows = m_list->listItems();
    rows->clear();
    m_list->setSorted(false);
    ClearOrderArrows();
    if (recordSource->bof() && recordSource->eof()) return;
    ApplyRememberedOrder(recordSource);

    const RecordsetRef& rs = recordSource;
    const auto& entries = m_fieldMap->items();
    const bool hasImages = m_list->smallIcons() != nullptr;
    FillContext ctx(rs, *m_list);
    // Only the roles that binding found are looked at: a role property that names no field of
    // this source (even a number beyond 32 bits) must not fail the fill.
    const Variant keyRef = m_hasKeyField ? RoleFieldRef(m_keyFieldName) : Variant();
    const Variant toolTipRef = m_hasToolTipField ? RoleFieldRef(m_toolTipFieldName) : Variant();
    const Variant checkRef = m_hasCheckField ? RoleFieldRef(m_checkFieldName) : Variant();

    // One record's values, each read once in place, and their plain texts, each made once when
    // first needed; every text handed out stays valid for the whole record (a text value is its
    // own plain text, whole numbers are written into a buffer of the entry, dates' texts are
    // kept).
    const size_t n = entries.size();
    std::vector<FieldRead> vals(n + FillContext::kRoles);
    std::vector<Text> plains(n), formatted(n);
    std::vector<TextView> plainViews(n);
    // The record whose plain text an entry holds (records counted from 1), so that moving on
    // to the next record clears nothing.
    std::vector<uint64_t> plainMade(n);
    uint64_t record = 0;
    std::vector<std::array<char16_t, 24>> digits(n);
    FillDateTexts dateTexts;
    auto makePlain = [&](size_t i) -> TextView {
        const FieldRead& v = vals[i];
        TextView t;
        switch (v.type) {
            case VarType::Text:
                t = v.text;
                break;
            case VarType::Int16:
            case VarType::Int32:
            case VarType::Int64:
                t = decimalInto(v.whole, digits[i].data());
                break;
            case VarType::Date:
                t = dateTexts.plain(Date{v.number}, plains[i]);
                break;
            default:
                plains[i] = plainText(v.toVariant());
                t = plains[i];
                break;
        }
        plainViews[i] = t;
        plainMade[i] = record;
        return t;
    };
    // (A text made already is found inline; making one is a call.)
    auto plainOf = [&](size_t i) __attribute__((always_inline)) -> TextView {
        return plainMade[i] == record ? plainViews[i] : makePlain(i);
    };
    // The cell text of entry i read with column header position p (a formatted date's text may
    // be made into `spare`). Where that is no plain text of a date value (the empty date, a
    // formatted one), tagIsDate says so until the next call: the entry's Tag, plainOf(i), is
    // then plainText(tagDate), which the list keeps as the date. (Formatting refuses what
    // plainText refuses, so that date has a plain text.)
    bool tagIsDate = false;
    Date tagDate;
    auto cellTextInto = [&](size_t i, int32_t p, Text& spare) -> TextView {
        tagIsDate = false;
        const FieldNameMapItem& e = *entries[i];
        if (e.DataType == FieldNameMapItem::kDate) {
            const Date d = dateOf(vals[i]);
            const bool value = vals[i].type == VarType::Date;
            // (Only an instant within a day of the empty date can be it.)
            if (d.serial > kEmptyDate.serial - 1 && d.serial < kEmptyDate.serial + 1 &&
                sameInstant(d, kEmptyDate)) {
                tagIsDate = value;
                tagDate = d;
                return {};
            }
            if (const DatePattern* format = ctx.format(p)) {
                const TextView t = dateTexts.formatted(d, p, *format, spare);
                tagIsDate = value;
                tagDate = d;
                return t;
            }
        }
        return plainOf(i);
    };
    auto cellText = [&](size_t i, int32_t p) { return cellTextInto(i, p, formatted[i]); };
    // The plain text of entry i, as plainOf(i) has it, made straight from a text or a whole
    // number (both are the same view every time they are made for a record, so no note of them
    // is kept): the cell text and Tag of every entry that is no date column.
    auto plainNow = [&](size_t i) __attribute__((always_inline)) -> TextView {
        const FieldRead& v = vals[i];
        switch (v.type) {
            case VarType::Text:
                return v.text;
            case VarType::Int16:
            case VarType::Int32:
            case VarType::Int64:
                return decimalInto(v.whole, digits[i].data());
            default:
                return plainOf(i);
        }
    };
    auto matches = [&](size_t i, const Text& c) {
        const FieldRead& v = vals[i];
        if (v.isNull()) return c == m_nullValue;
        if (entries[i]->DataType == FieldNameMapItem::kDate)
            return sameInstant(dateOf(v), toDate(Variant(c)));
        return plainOf(i) == TextView(c);
    };
    // The cells a row gets: up to the last column an entry fills.
    int32_t cellsPerRow = 0;
    for (const auto& e : entries)
        if (e->InListHeaders && e->LVIndex > cellsPerRow) cellsPerRow = e->LVIndex;
    if (const int32_t expected = rs->recordCount(); expected > 0) {
        rows->reserve(static_cast<size_t>(expected));
        if (m_hasKeyField) rows->reserveKeys(static_cast<size_t>(expected));
    }

    ListItems& items = *rows;
    // Every null shows the NullValue text: the list keeps it once, however long it is.
    items.shareText(m_nullValue);

    // Rows are appended in one call unless the map asks for pictures or for cells that are not
    // each the next one (padding, a picture column's cell).
    bool oneCall = !(hasImages && entries[0]->IsIconic);
    {
        int32_t next = 1;
        for (const auto& e : entries) {
            if (!e->InListHeaders || e->LVIndex == 0) continue;
            if (e->IsIconic || e->LVIndex != next) oneCall = false;
            ++next;
        }
    }
    // What the one-call build looks at of the map, decided once: whether any entry has a
    // condition, and the entries that give the row's cells, in order, with their column header.
    struct EntryCell {
        size_t entry;
        int32_t header;
        bool date;
    };
    std::vector<EntryCell> entryCells;
    bool anyCondition = false;
    for (size_t i = 0; i < n; ++i) {
        const FieldNameMapItem& e = *entries[i];
        anyCondition = anyCondition || e.IsBold || e.IsFilter;
        if (e.InListHeaders && e.LVIndex != 0)
            entryCells.push_back({i, e.LVIndex + 1, e.DataType == FieldNameMapItem::kDate});
    }
    RowDraft draft;
    draft.cells.resize(entryCells.size());
    Text rowTextSpare, toolTipText;

    // Whether a check-box value checks its row, as IsCheckedValue has it.
    auto checkedOf = [](const FieldRead& v) {
        return isInt32Whole(v) ? v.whole != 0 : IsCheckedValue(v.toVariant());
    };
    char16_t keyBuf[24];
    // The parts of the current record's row, in the draft, as the member-by-member build below
    // makes them (a map without pictures and with every cell the next one). Every view stays
    // valid until the record source moves.
    auto gatherRow = [&](RowDraft& d, TextView earlyKey, KeyHint keyHint, bool keyMade) {
        // (The draft holds the row's cells from one row to the next, each written whole.)
        d.clearAllButCells();
        const FieldRead& v1 = vals[0];
        if (v1.isNull()) {
            d.text = d.tag = m_nullValue;
            d.tagNull = true;
        } else if (entries[0]->DataType != FieldNameMapItem::kDate) {
            d.text = d.tag = plainNow(0);
        } else {
            d.text = cellTextInto(0, 1, rowTextSpare);
            if (tagIsDate) {
                d.tagIsDate = true;
                d.tagDate = tagDate;
            } else {
                d.tag = plainOf(0);
            }
        }
        if (n > 1 && entries[1]->LVIndex == 0 && !entries[1]->IsIconic) {
            d.tagIsDate = false;
            d.tagNull = vals[1].isNull();
            d.text = d.tag = d.tagNull ? TextView(m_nullValue) : plainOf(1);
        }
        if (anyCondition) {
            for (size_t i = 0; i < n; ++i) {
                const FieldNameMapItem& e = *entries[i];
                if (e.IsBold && matches(i, e.BoldValue)) d.bold = true;
                if (e.IsFilter && matches(i, e.FilterValue)) d.ghosted = true;
            }
        }
        RowDraft::Cell* cell = d.cells.data();
        for (const EntryCell& c : entryCells) {
            const size_t i = c.entry;
            if (vals[i].isNull()) {
                *cell++ = {m_nullValue, m_nullValue, true};
            } else if (!c.date) {
                const TextView text = plainNow(i);
                *cell++ = {text, text, false};
            } else if (const TextView text = cellText(i, c.header); tagIsDate) {
                *cell++ = {text, {}, false, true, tagDate};
            } else {
                *cell++ = {text, plainOf(i), false};
            }
        }
        if (keyMade) {
            d.key = earlyKey;
            d.keyHint = keyHint;
            d.keyHinted = true;
        } else if (m_hasKeyField) {
            const FieldRead kv = ctx.roleValue(FillContext::kKey, keyRef);
            if (!kv.isNull()) d.key = rowKeyText(int32Of(kv), keyBuf);
        }
        d.selected = !d.key.empty() && d.key == TextView(m_selectedKey);
        if (m_hasToolTipField) {
            const FieldRead tv = ctx.roleValue(FillContext::kToolTip, toolTipRef);
            if (!tv.isNull()) {
                if (tv.type == VarType::Text) {
                    d.toolTip = tv.text;
                } else {
                    toolTipText = plainText(tv.toVariant());
                    d.toolTip = toolTipText;
                }
            }
        }
        if (m_hasCheckField)
            d.checked = checkedOf(ctx.roleValue(FillContext::kCheck, checkRef));
    };

    {
        // Observers hear the rows as one change; the end-of-fill selection below is announced on
        // its own, before the host hears SelectItem.
        ListView::BulkUpdate bulk(*m_list);
        // The row's key, when it came with the record: its key index entry is fetched at the
        // row's start, while the row's texts are made, instead of where the key is set.
        TextView earlyKey;
        KeyHint keyHint;
        bool keyMade = false;
        // The current record's row made member by member.
        auto byMembers = [&] {
            const FieldNameMapItem& e1 = *entries[0];
            const FieldRead& v1 = vals[0];
            RowBuilder row =
                items.buildRow(v1.isNull() ? TextView(m_nullValue) : cellText(0, 1));
            if (cellsPerRow > 0) row.reserveCells(cellsPerRow);
            // A null's Tag is marked as one, so that a value with the NullValue text stays a
            // value.
            if (v1.isNull())
                row.setNullTag(m_nullValue);
            else if (tagIsDate)
                row.setTagDate(tagDate);
            else
                row.setTagText(plainOf(0));
            if (hasImages && e1.IsIconic) {
                if (!v1.isNull()) {
                    Text icon(u"_");
                    icon += plainOf(0);
                    row.setSmallIcon(icon);
                }
                row.setText({});
            }
            if (n > 1) {
                const FieldNameMapItem& e2 = *entries[1];
                if (e2.LVIndex == 0 && !e2.IsIconic) {
                    if (vals[1].isNull()) {
                        row.setText(m_nullValue);
                        row.setNullTag(m_nullValue);
                    } else {
                        const TextView t = plainOf(1);
                        row.setText(t);
                        row.setTagText(t);
                    }
                }
            }

            bool bold = false, ghosted = false;
            int32_t cells = 0;  // the row's cells so far (a new row has none)
            for (size_t i = 0; i < n; ++i) {
                const FieldNameMapItem& e = *entries[i];
                if (e.IsBold && matches(i, e.BoldValue)) {
                    bold = true;
                    row.setBold(true);
                }
                if (e.IsFilter && matches(i, e.FilterValue)) {
                    ghosted = true;
                    row.setGhosted(true);
                    row.setForeColor(kColorGrayText);
                }
                if (e.InListHeaders && e.LVIndex != 0) {
                    // The cell that comes next is appended with its Tag in one call; any other
                    // goes through EnsureSubItem (padding first, or a cell made already).
                    const bool next = cells == e.LVIndex - 1;
                    if (vals[i].isNull()) {
                        if (next) {
                            cells = row.addNullCell(m_nullValue);
                        } else {
                            EnsureSubItem(e, row, m_nullValue);
                            row.setCellNullTag(e.LVIndex, m_nullValue);
                            cells = row.cellCount();
                        }
                    } else if (next && !e.IsIconic) {
                        const TextView text = cellText(i, e.LVIndex + 1);
                        cells = tagIsDate ? row.addCell(text, tagDate)
                                          : row.addCell(text, plainOf(i));
                    } else {
                        EnsureSubItem(e, row, cellText(i, e.LVIndex + 1));
                        if (hasImages && e.IsIconic) {
                            const TextView plain = plainOf(i);
                            row.setCellTagText(e.LVIndex, plain);
                            Text icon(u"_");
                            icon += plain;
                            row.setCellReportIcon(e.LVIndex, icon);
                            row.setCellText(e.LVIndex, {});
                        } else {
                            row.setCellTagText(e.LVIndex, plainOf(i));
                        }
                        cells = row.cellCount();
                    }
                }
            }
            if (ghosted || bold) {
                const int32_t count = row.cellCount();
                for (int32_t c = 1; c <= count; ++c) {
                    if (ghosted) row.setCellForeColor(c, kColorGrayText);
                    if (bold) row.setCellBold(c, true);
                }
            }
            if (keyMade) {
                if (!earlyKey.empty()) {
                    row.setKey(earlyKey, keyHint);
                    if (earlyKey == TextView(m_selectedKey)) row.setSelected(true);
                }
            } else if (m_hasKeyField) {
                const FieldRead kv = ctx.roleValue(FillContext::kKey, keyRef);
                if (!kv.isNull()) {
                    const TextView key = rowKeyText(int32Of(kv), keyBuf);
                    row.setKey(key);
                    // (A new row is not selected: only the row of the remembered key changes.)
                    if (key == TextView(m_selectedKey)) row.setSelected(true);
                }
            }
            if (m_hasToolTipField) {
                const FieldRead tv = ctx.roleValue(FillContext::kToolTip, toolTipRef);
                if (!tv.isNull()) {
                    if (tv.type == VarType::Text)
                        row.setToolTipText(tv.text);
                    else
                        row.setToolTipText(plainText(tv.toVariant()));
                }
            }
            if (m_hasCheckField) {
                const FieldRead cv = ctx.roleValue(FillContext::kCheck, checkRef);
                row.setChecked(checkedOf(cv));
            }
        };
        bool rolesRead = false;
        while (!rs->eof()) {
            // (A text is read in place: no copy of it is made until the list stores it.)
            ctx.readRecord(entries, vals.data());
            earlyKey = {};
            keyHint = {};
            keyMade = false;
            if (m_hasKeyField) {
                // (Only a value that converts without fail: any other is converted where the
                // row's key is set, so a bad one fails there, with the row made, as before.)
                const FieldRead* kv = ctx.roleValueRead(FillContext::kKey);
                if (kv && kv->isNull()) {
                    keyMade = true;
                } else if (kv && isInt32Whole(*kv)) {
                    keyMade = true;
                    earlyKey = rowKeyText(static_cast<int32_t>(kv->whole), keyBuf);
                    keyHint = items.prefetchKey(earlyKey);
                }
            }
            ++record;
            // (Once read with the record, a role is read with every record after it.)
            rolesRead = rolesRead ||
                        ((!m_hasKeyField || ctx.roleValueRead(FillContext::kKey)) &&
                         (!m_hasToolTipField || ctx.roleValueRead(FillContext::kToolTip)) &&
                         (!m_hasCheckField || ctx.roleValueRead(FillContext::kCheck)));
            if (!oneCall || !rolesRead) {
                byMembers();
            } else {
                try {
                    gatherRow(draft, earlyKey, keyHint, keyMade);
                } catch (const AutomationError&) {
                    // (Fails again where the member-by-member build meets the same value.)
                    byMembers();
                    throw;
                }
                items.appendRow(draft);
            }
            rs->moveNext();
        }
    }

    StampFill();
    FinishFill();
}

void ZtRowlane::FinishFill() {
    auto rows = m_list->listItems();
    if (m_selectedKey.empty() && rows->count() > 0 && m_hasKeyField) {
        setSelectedItem(mid(rows->item(1)->key(), 2));
    }
    auto selected = m_list->selectedItem();
    if (!selected) return;
    selected->ensureVisible();
    onItemClick(selected);
}

Text ZtRowlane::FillInputs() const {
    // Everything a refill reads besides the rows: the control's properties and the field map.
    Text t;
    auto add = [&t](TextView part) {
        t += decimalText(static_cast<int64_t>(part.size()));
        t += u':';
        t += part;
    };
    for (const Text* p : {&m_nullValue, &m_keyFieldName, &m_toolTipFieldName, &m_checkFieldName,
                          &m_iconFieldName, &m_boldCondition, &m_filterCondition})
        add(*p);
    t += m_hasKeyField ? u'k' : u'-';
    t += m_hasToolTipField ? u't' : u'-';
    t += m_hasCheckField ? u'c' : u'-';
    for (const auto& e : m_fieldMap->items()) {
        add(e->RSName);
        add(e->FilterValue);
        add(e->BoldValue);
        add(decimalText(e->DataType));
        add(decimalText(e->LVIndex));
        t += e->IsIconic ? u'i' : u'-';
        t += e->IsFilter ? u'f' : u'-';
        t += e->IsBold ? u'b' : u'-';
        t += e->InListHeaders ? u'h' : u'-';
    }
    return t;
}

void ZtRowlane::StampFill() {
    m_fillStamp.list = m_list;
    m_fillStamp.contentVersion = m_list->contentVersion();
    m_fillStamp.inputs = FillInputs();
}

bool ZtRowlane::ListAsFilled() const {
    return m_list && m_fillStamp.list.lock() == m_list &&
           m_fillStamp.contentVersion == m_list->contentVersion() &&
           m_fillStamp.inputs == FillInputs();
}

RecordsetRef ZtRowlane::CopyRecordSource(const RecordsetRef& source) {
    if (!source || m_fieldMap->count() <= 0) return nullptr;
    auto copy = Recordset::create();
    auto fields = copy->fields();
    // A Boolean key field that a text column shows keeps its type: the text of a Boolean
    // ("True") gives no whole number, so a text field could not give the rows their keys.
    const std::shared_ptr<Field> keySource =
        m_hasKeyField ? source->fields()->item(RoleFieldRef(m_keyFieldName)) : nullptr;
    for (const auto& e : m_fieldMap->items()) {
        const bool booleanKey = e->DataType == FieldNameMapItem::kText && keySource &&
                                keySource->type() == fieldtype::kBoolean &&
                                equalsNoCase(keySource->name(), e->RSName);
        fields->append(e->RSName, booleanKey ? fieldtype::kBoolean : e->DataType, 0, -1);
    }

    // A role reads its values from the source field it names, or from the one at its position.
    // A field of the role's name already carries them when it is that source field (a role
    // named after a mapped field, a key column shown in the list and given by position); where
    // a role given by position finds its name taken by another field (a column's, another
    // role's), it gets a field of its own, as in the snapshot.
    std::vector<DerivedRole> roles =
        AddRoleFields(*fields, [&](DerivedRole& role, const Field* existing) {
            role.sourceRef = RoleFieldRef(role.value);
            if (!existing || !role.numeric) return existing != nullptr;
            if (!equalsNoCase(source->fields()->item(role.sourceRef)->name(), existing->name())) {
                role.separate = true;
                return false;
            }
            return true;
        });

    copy->open();
    const auto& entries = m_fieldMap->items();
    std::vector<std::shared_ptr<Field>> from, to;
    for (const auto& e : entries) {
        from.push_back(source->fields()->item(e->RSName));
        to.push_back(fields->item(e->RSName));
    }
    for (const auto& r : roles) {
        if (r.carried) continue;
        from.push_back(source->fields()->item(r.sourceRef));
        to.push_back(r.field);
    }
    // The copy's fields are of the three data classes; a value one of them cannot take ends the
    // copy before its record is begun, so the copy holds exactly the records copied before it.
    auto acceptable = [](int32_t type, const Variant& v) {
        if (v.isNull() || v.isEmpty()) return true;
        try {
            if (type == FieldNameMapItem::kInteger)
                (void)toInt32(v);
            else if (type == FieldNameMapItem::kDate)
                (void)toDate(v);
            else
                (void)plainText(v);
            return true;
        } catch (const AutomationError&) {
            return false;
        }
    };
    std::vector<Variant> values(from.size());
    while (!source->eof()) {
        bool ok = true;
        for (size_t i = 0; i < from.size() && ok; ++i) {
            values[i] = from[i]->value();
            ok = acceptable(to[i]->type(), values[i]);
        }
        if (!ok) break;
        copy->addNew();
        for (size_t i = 0; i < to.size(); ++i) to[i]->setValue(values[i]);
        copy->update();
        source->moveNext();
    }
    return copy;
}

}  // namespace zt
