/*
 * Keeps one constant member table per control class and searches it by dispatch number or by name.
 * dispatchMembers() picks the table for a class, and both find functions scan that table from the
 * top and return the first entry of the wanted kind. The tables are constants with static
 * lifetime, so the returned spans and pointers stay valid for the whole run. Numbers have meaning
 * only within a class: 0x60030018 is Refresh in kMaskedText but ButtonUp in kButton.
 */
#include "controls/core/DispatchTable.h"

#include <algorithm>
#include <cctype>

namespace kvcontrols {

namespace {

constexpr auto P = MemberKind::Property;
constexpr auto M = MemberKind::Method;
constexpr auto E = MemberKind::Event;
constexpr int32_t p(int32_t k) {
    return propertyDispid(k);
}

// Font has the stock number and Text the default number 0, so neither uses up a step of the
// countdown: Enabled is p(0x0A) = 0x6803000A and Mask, after Font, is p(0x09).
constexpr DispatchMember kMaskedText[] = {
    {p(0x0C), P, "ActiveBackColor"},
    {p(0x0B), P, "ForeColor"},
    {p(0x0A), P, "Enabled"},
    {kDispidStdFont, P, "Font"},
    {p(0x09), P, "Mask"},
    {p(0x08), P, "CharList"},
    {p(0x07), P, "Alignment"},
    {p(0x06), P, "Appearance"},
    {p(0x05), P, "BackColor"},
    {p(0x04), P, "BorderStyle"},
    {p(0x03), P, "PasswordChar"},
    {p(0x02), P, "SelStart"},
    {p(0x01), P, "SelLength"},
    {p(0x00), P, "MaxLength"},
    {0, P, "Text"},
    {0x60030018, M, "Refresh"},
    {1, E, "Click"},
    {2, E, "DblClick"},
    {3, E, "KeyDown"},
    {4, E, "KeyPress"},
    {5, E, "KeyUp"},
    {6, E, "MouseDown"},
    {7, E, "MouseMove"},
    {8, E, "MouseUp"},
    {9, E, "Change"},
};

constexpr DispatchMember kBackPanel[] = {
    {p(1), P, "Style"},
    {p(0), P, "AdjustToForm"},
    {0x60030002, M, "Refresh"},
};

constexpr DispatchMember kContainer[] = {
    {p(0), P, "Border"},
    {0x60030008, M, "Refresh"},
};

// Value is an ordinary property here, p(7) = 0x68030007; this class has no entry numbered 0 and so
// no default member.
constexpr DispatchMember kFloodBar[] = {
    {kDispidStdFont, P, "Font"},
    {p(16), P, "FillColor"},
    {p(15), P, "hdc"},
    {p(14), P, "hwnd"},
    {p(13), P, "ScaleWidth"},
    {p(12), P, "ScaleTop"},
    {p(11), P, "ScaleMode"},
    {p(10), P, "ScaleLeft"},
    {p(9), P, "ScaleHeight"},
    {p(8), P, "PaintStyle"},
    {p(7), P, "Value"},
    {p(6), P, "Min"},
    {p(5), P, "Max"},
    {p(4), P, "Percentage"},
    {p(3), P, "TextColor"},
    {p(2), P, "ToolTipText"},
    {p(1), P, "ShowPercentage"},
    {p(0), P, "Border"},
    {0x60030017, M, "Refresh"},
    {1, E, "DblClick"},
    {2, E, "KeyDown"},
    {3, E, "KeyPress"},
    {4, E, "KeyUp"},
    {5, E, "MouseDown"},
    {6, E, "MouseUp"},
};

// Font is numbered p(3) here, not with the stock number, and Click is event 1; kButton has the
// same p(3) for its Font but the stock number for Click.
constexpr DispatchMember kLabel[] = {
    {p(6), P, "ForeColor"}, {p(5), P, "BackColor"}, {p(4), P, "Enabled"},
    {p(3), P, "Font"},      {p(2), P, "Alignment"}, {p(1), P, "BorderStyle"},
    {0, P, "Caption"},      {p(0), P, "WordBreak"}, {0x60030009, M, "Refresh"},
    {1, E, "Click"},        {2, E, "DblClick"},
};

constexpr DispatchMember kButton[] = {
    {p(11), P, "GroupNumber"},
    {p(10), P, "PictureDisabled"},
    {p(9), P, "PictureDown"},
    {p(8), P, "PictureUp"},
    {p(7), P, "Style"},
    {0, P, "Value"},
    {p(6), P, "Caption"},
    {p(5), P, "Enabled"},
    {p(4), P, "ForeColor"},
    {p(3), P, "Font"},
    {p(2), P, "MechanicalAction"},
    {p(1), P, "ButtonState"},
    {p(0), P, "AllowAllUp"},
    {0x60030017, M, "Refresh"},
    {0x60030018, M, "ButtonUp"},
    {1, E, "MouseUp"},
    {2, E, "MouseMove"},
    {3, E, "MouseDown"},
    {4, E, "KeyUp"},
    {5, E, "KeyPress"},
    {6, E, "KeyDown"},
    {kDispidStdClick, E, "Click"},
};

struct ClassTable {
    std::string_view name;
    std::span<const DispatchMember> members;
};

// A control class can be reached only through a row here, and the name must equal what
// KVControl::controlClass() returns.
constexpr ClassTable kClasses[] = {
    {"KVMaskedText", kMaskedText}, {"KVBackPanel", kBackPanel}, {"KVContainer", kContainer},
    {"KVFloodBar", kFloodBar},     {"KVLabel", kLabel},         {"KVButton", kButton},
};

// The four-iterator form of std::equal returns false for different lengths, so neither view is
// read past its end. The casts are needed because std::tolower is undefined for negative char
// values.
bool equalNoCase(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) ==
               std::tolower(static_cast<unsigned char>(y));
    });
}

} // namespace

// The class name is matched with case, unlike member names. An unknown class gives an empty span,
// so the loops in the find functions do not run and they return null.
std::span<const DispatchMember> dispatchMembers(std::string_view controlClass) {
    for (const auto& c : kClasses)
        if (c.name == controlClass)
            return c.members;
    return {};
}

const DispatchMember* findMember(std::string_view controlClass, MemberKind kind, int32_t dispid) {
    for (const auto& m : dispatchMembers(controlClass))
        if (m.kind == kind && m.dispid == dispid)
            return &m;
    return nullptr;
}

const DispatchMember* findMemberByName(std::string_view controlClass, MemberKind kind,
                                       std::string_view name) {
    for (const auto& m : dispatchMembers(controlClass))
        if (m.kind == kind && equalNoCase(m.name, name))
            return &m;
    return nullptr;
}

} // namespace kvcontrols
