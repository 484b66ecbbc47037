#pragma once
// The dispatch numbers of the six controls, the one place where they live.
// The program binds to the controls' members by these numbers, so they are
// part of the interface: properties count down from 0x68030000 + k through
// the order of declaration, the default member is 0, methods are 0x6003xxxx,
// events count from 1, and the stock font (-512) and click (-600) numbers
// keep their standard values. A property's getter and setter share a number.

#include <cstdint>
#include <span>
#include <string_view>

namespace kvcontrols {

enum class MemberKind { Property, Method, Event };

struct DispatchMember {
    int32_t dispid;
    MemberKind kind;
    const char* name; // the Q_PROPERTY, Q_INVOKABLE method or signal
};

inline constexpr int32_t kDispidStdFont = -512;
inline constexpr int32_t kDispidStdClick = -600;
constexpr int32_t propertyDispid(int32_t k) {
    return 0x68030000 + k;
}

// The members of a control class ("KVButton" ...); empty for an unknown class.
std::span<const DispatchMember> dispatchMembers(std::string_view controlClass);

const DispatchMember* findMember(std::string_view controlClass, MemberKind kind, int32_t dispid);

// The number of a member by its name, matched without regard to case (the
// host's late binding by name ends here too); null when there is none.
const DispatchMember* findMemberByName(std::string_view controlClass, MemberKind kind,
                                       std::string_view name);

} // namespace kvcontrols
