/*
 * Gives the Win32 SID, ACL, security descriptor and account lookup calls in memory. SidValue is
 * the one internal form of the few SIDs the layer knows: world, authenticated users, local system,
 * builtin administrators, and S-1-22 SIDs for host users and groups. SIDs and ACL entries are kept
 * as raw bytes in the Win32 layouts and copied with memcpy. An entry is added to an ACL in place,
 * after the existing entries, whose end is found by walking their header sizes. Descriptors are
 * only built and edited in absolute form, and they store pointers that the caller keeps.
 * HostAccountOfSid maps a SID back to a host account kind and id.
 */
#include "platform/callresult.h"
#include "platform/sidaccounts.h"
#include "platform/win32security.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr BYTE kWorldAuthority = 1;
constexpr BYTE kNtAuthority = 5;
// Samba's authority for Unix accounts: S-1-22-1-uid and S-1-22-2-gid.
constexpr BYTE kUnixAuthority = 22;
constexpr DWORD kUnixUsers = 1;
constexpr DWORD kUnixGroups = 2;

// Revision, count and the six-byte authority, which come before the sub-authorities.
constexpr std::size_t kSidHeaderSize = offsetof(SID, SubAuthority);

// The SIDs this layer knows: an authority below 256 and at most two sub-authorities.
struct SidValue
{
    // Only the authority's last byte is held, since ReadSid accepts only SIDs whose five bytes
    // before it are zero.
    BYTE authority;
    BYTE count;
    DWORD subAuthorities[2];

    // Only the first count sub-authorities are compared, so the unused slot need not match.
    bool operator==(const SidValue &other) const
    {
        return authority == other.authority && count == other.count
               && std::memcmp(subAuthorities, other.subAuthorities, count * sizeof(DWORD)) == 0;
    }
};

constexpr SidValue kWorld{kWorldAuthority, 1, {0, 0}};
constexpr SidValue kAuthenticatedUsers{kNtAuthority, 1, {11, 0}};
constexpr SidValue kLocalSystem{kNtAuthority, 1, {18, 0}};
constexpr SidValue kBuiltinAdministrators{kNtAuthority, 2, {32, 544}};

// A SID with two sub-authorities takes 8 + 2 * 4 = 16 bytes.
DWORD LengthOf(const SidValue &value)
{
    return static_cast<DWORD>(kSidHeaderSize + value.count * sizeof(DWORD));
}

// Checks only the revision and the count limit; every length is then taken from the count.
bool IsWellFormedSid(PSID sid)
{
    const BYTE *bytes = static_cast<const BYTE *>(sid);
    return bytes && bytes[offsetof(SID, Revision)] == SID_REVISION
           && bytes[offsetof(SID, SubAuthorityCount)] <= SID_MAX_SUB_AUTHORITIES;
}

DWORD WellFormedSidLength(PSID sid)
{
    const BYTE count = static_cast<const BYTE *>(sid)[offsetof(SID, SubAuthorityCount)];
    return static_cast<DWORD>(kSidHeaderSize + count * sizeof(DWORD));
}

// SIDs may sit unaligned inside access-control entries, so they are read and
// written byte-wise.
void WriteSid(const SidValue &value, PSID sid)
{
    BYTE *target = static_cast<BYTE *>(sid);
    // The header is zeroed first, so the five high authority bytes are zero and the value goes
    // into the last one.
    std::memset(target, 0, kSidHeaderSize);
    target[offsetof(SID, Revision)] = SID_REVISION;
    target[offsetof(SID, SubAuthorityCount)] = value.count;
    target[offsetof(SID, IdentifierAuthority) + 5] = value.authority;
    std::memcpy(target + kSidHeaderSize, value.subAuthorities, value.count * sizeof(DWORD));
}

bool ReadSid(PSID sid, SidValue *value)
{
    if (!IsWellFormedSid(sid))
        return false;
    const BYTE *source = static_cast<const BYTE *>(sid);
    const BYTE *authority = source + offsetof(SID, IdentifierAuthority);
    const BYTE count = source[offsetof(SID, SubAuthorityCount)];
    // SIDs with more than two sub-authorities, or an authority above 255, have no SidValue and
    // read as unknown.
    if (count > 2 || std::memcmp(authority, "\0\0\0\0\0", 5) != 0)
        return false;
    *value = SidValue{authority[5], count, {0, 0}};
    std::memcpy(value->subAuthorities, source + kSidHeaderSize, count * sizeof(DWORD));
    return true;
}

BOOL CopySidOut(const SidValue &value, PSID sid, DWORD *sidSize)
{
    // The needed length is written back whether or not it fits, so a caller can ask with a null
    // buffer and call again.
    const DWORD length = LengthOf(value);
    const bool fits = sid && *sidSize >= length;
    *sidSize = length;
    if (!fits)
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    WriteSid(value, sid);
    return Succeed();
}

// WinAccountDomainAdminsSid, and any type not listed, give null, which CreateWellKnownSid reports
// as ERROR_INVALID_PARAMETER.
const SidValue *WellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    switch (type) {
    case WinWorldSid:
        return &kWorld;
    case WinAuthenticatedUserSid:
        return &kAuthenticatedUsers;
    case WinBuiltinAdministratorsSid:
        return &kBuiltinAdministrators;
    case WinAccountDomainAdminsSid:
        break;
    }
    return nullptr;
}

// Offsets of the list's entries followed by the end of the last one; empty
// when an entry runs past the list's size.
std::vector<DWORD> EntryOffsets(const ACL *acl)
{
    const BYTE *bytes = reinterpret_cast<const BYTE *>(acl);
    // The first entry starts right after the ACL header and each later one at the end of the one
    // before, so n entries give n + 1 offsets: 8, 28, 48 for two 20-byte entries.
    std::vector<DWORD> offsets{sizeof(ACL)};
    for (WORD i = 0; i < acl->AceCount; ++i) {
        const DWORD offset = offsets.back();
        ACE_HEADER header;
        if (offset + sizeof header > acl->AclSize)
            return {};
        std::memcpy(&header, bytes + offset, sizeof header);
        // An entry smaller than its header would stall the walk or run it backward, so it makes
        // the whole list unreadable.
        if (header.AceSize < sizeof header || offset + header.AceSize > acl->AclSize)
            return {};
        offsets.push_back(offset + header.AceSize);
    }
    return offsets;
}

bool IsUsableAcl(const ACL *acl)
{
    return acl && acl->AclRevision == ACL_REVISION && acl->AclSize >= sizeof(ACL);
}

BOOL AddAccessAce(PACL acl, DWORD aceRevision, BYTE type, ACCESS_MASK mask, PSID sid)
{
    if (!IsUsableAcl(acl) || aceRevision != ACL_REVISION || !IsWellFormedSid(sid))
        return FailWith(ERROR_INVALID_PARAMETER);
    // The new entry goes at the end of the last existing one, found by walking the entries, so
    // AceCount and the entry sizes must agree with the bytes.
    const std::vector<DWORD> offsets = EntryOffsets(acl);
    if (offsets.empty())
        return FailWith(ERROR_INVALID_PARAMETER);
    const DWORD sidLength = WellFormedSidLength(sid);
    // The fixed part up to SidStart is the header and the mask; with a 16-byte SID the entry takes
    // 8 + 16 = 24 bytes.
    const DWORD aceSize = offsetof(ACCESS_ALLOWED_ACE, SidStart) + sidLength;
    // An ACL with no room left is not changed and reports ERROR_INSUFFICIENT_BUFFER.
    if (offsets.back() + aceSize > acl->AclSize)
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    BYTE *ace = reinterpret_cast<BYTE *>(acl) + offsets.back();
    // The entry is written with no flags.
    const ACE_HEADER header{type, 0, static_cast<WORD>(aceSize)};
    std::memcpy(ace, &header, sizeof header);
    std::memcpy(ace + offsetof(ACCESS_ALLOWED_ACE, Mask), &mask, sizeof mask);
    std::memcpy(ace + offsetof(ACCESS_ALLOWED_ACE, SidStart), sid, sidLength);
    ++acl->AceCount;
    return Succeed();
}

SECURITY_DESCRIPTOR *AbsoluteDescriptor(PSECURITY_DESCRIPTOR descriptor)
{
    auto *absolute = static_cast<SECURITY_DESCRIPTOR *>(descriptor);
    // Self-relative descriptors hold offsets rather than pointers, so only absolute ones are
    // edited; anything else gives null with ERROR_INVALID_PARAMETER.
    if (!absolute || absolute->Revision != SECURITY_DESCRIPTOR_REVISION
        || (absolute->Control & SE_SELF_RELATIVE)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return absolute;
}

SECURITY_DESCRIPTOR_CONTROL BitIf(bool condition, SECURITY_DESCRIPTOR_CONTROL bit)
{
    return condition ? bit : 0;
}

// Stores one of the descriptor's pointers and gives the control bits that
// belong to it (ownBits) the values of bits.
template <typename Pointer>
BOOL SetDescriptorField(PSECURITY_DESCRIPTOR descriptor, Pointer SECURITY_DESCRIPTOR::*field,
                        Pointer value, SECURITY_DESCRIPTOR_CONTROL ownBits,
                        SECURITY_DESCRIPTOR_CONTROL bits)
{
    SECURITY_DESCRIPTOR *absolute = AbsoluteDescriptor(descriptor);
    if (!absolute)
        return FALSE;
    absolute->*field = value;
    // Only the bits in ownBits are replaced, so setting the owner leaves the DACL and SACL bits as
    // they were.
    absolute->Control = static_cast<SECURITY_DESCRIPTOR_CONTROL>((absolute->Control & ~ownBits) | bits);
    return Succeed();
}

BOOL CopyNameWithTerminator(const QString &name, LPWSTR buffer, LPDWORD size)
{
    // The size counts the terminator, so "root" needs 5, and *size keeps that count on success
    // too.
    const DWORD needed = static_cast<DWORD>(name.size()) + 1;
    const bool fits = buffer && *size >= needed;
    *size = needed;
    if (!fits)
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    // utf16() is zero-terminated, so copying needed units copies the terminator.
    std::memcpy(buffer, name.utf16(), needed * sizeof(WCHAR));
    return Succeed();
}

struct LocalAccount
{
    SidValue sid;
    const char *domain;
    SID_NAME_USE use;
};

bool FindLocalAccount(const QString &name, LocalAccount *account)
{
    // "SYSTEM", in any case, is checked first; other names go through the user database and then
    // the group database, so a user and a group with the same name resolve to the user.
    if (name.compare(QLatin1String("SYSTEM"), Qt::CaseInsensitive) == 0) {
        *account = {kLocalSystem, "NT AUTHORITY", SidTypeWellKnownGroup};
        return true;
    }
    // The name is converted with the local 8-bit encoding before the host databases are asked.
    const QByteArray hostName = name.toLocal8Bit();
    if (const passwd *user = ::getpwnam(hostName.constData())) {
        *account = {{kUnixAuthority, 2, {kUnixUsers, user->pw_uid}}, "Unix User", SidTypeUser};
        return true;
    }
    if (const group *hostGroup = ::getgrnam(hostName.constData())) {
        *account = {{kUnixAuthority, 2, {kUnixGroups, hostGroup->gr_gid}}, "Unix Group", SidTypeGroup};
        return true;
    }
    return false;
}

} // namespace

BOOL IsValidSid(PSID sid)
{
    return IsWellFormedSid(sid) ? Succeed() : FailWith(ERROR_INVALID_PARAMETER);
}

DWORD GetLengthSid(PSID sid)
{
    if (!IsWellFormedSid(sid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    return WellFormedSidLength(sid);
}

// The domain SID argument is not used.
BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID, PSID sid, DWORD *sidSize)
{
    const SidValue *value = WellKnownSid(type);
    if (!value || !sidSize)
        return FailWith(ERROR_INVALID_PARAMETER);
    return CopySidOut(*value, sid, sidSize);
}

BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision)
{
    // The length must fit the WORD AclSize field, so 0x10000 and more are refused.
    if (!acl || aclRevision != ACL_REVISION || aclLength > 0xFFFF)
        return FailWith(ERROR_INVALID_PARAMETER);
    // A length below the ACL header leaves no room even for the header.
    if (aclLength < sizeof(ACL))
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    *acl = ACL{static_cast<BYTE>(aclRevision), 0, static_cast<WORD>(aclLength), 0, 0};
    return Succeed();
}

BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, ACCESS_MASK accessMask, PSID sid)
{
    return AddAccessAce(acl, aceRevision, ACCESS_ALLOWED_ACE_TYPE, accessMask, sid);
}

BOOL AddAccessDeniedAce(PACL acl, DWORD aceRevision, ACCESS_MASK accessMask, PSID sid)
{
    return AddAccessAce(acl, aceRevision, ACCESS_DENIED_ACE_TYPE, accessMask, sid);
}

BOOL GetAce(PACL acl, DWORD aceIndex, LPVOID *ace)
{
    // aceIndex is checked against AceCount first, so offsets[aceIndex] is always the start of an
    // entry and never the end offset.
    if (!IsUsableAcl(acl) || !ace || aceIndex >= acl->AceCount)
        return FailWith(ERROR_INVALID_PARAMETER);
    const std::vector<DWORD> offsets = EntryOffsets(acl);
    if (offsets.empty())
        return FailWith(ERROR_INVALID_PARAMETER);
    *ace = reinterpret_cast<BYTE *>(acl) + offsets[aceIndex];
    return Succeed();
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision)
{
    if (!descriptor || revision != SECURITY_DESCRIPTOR_REVISION)
        return FailWith(ERROR_INVALID_PARAMETER);
    *static_cast<SECURITY_DESCRIPTOR *>(descriptor) =
        SECURITY_DESCRIPTOR{static_cast<BYTE>(revision), 0, 0, nullptr, nullptr, nullptr, nullptr};
    return Succeed();
}

BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL ownerDefaulted)
{
    return SetDescriptorField(descriptor, &SECURITY_DESCRIPTOR::Owner, owner, SE_OWNER_DEFAULTED,
                              BitIf(ownerDefaulted, SE_OWNER_DEFAULTED));
}

BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL groupDefaulted)
{
    return SetDescriptorField(descriptor, &SECURITY_DESCRIPTOR::Group, group, SE_GROUP_DEFAULTED,
                              BitIf(groupDefaulted, SE_GROUP_DEFAULTED));
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl,
                               BOOL daclDefaulted)
{
    // A DACL passed with daclPresent false is dropped, and the defaulted bit is set only together
    // with the present bit; the SACL below follows the same rule.
    return SetDescriptorField(descriptor, &SECURITY_DESCRIPTOR::Dacl, daclPresent ? dacl : nullptr,
                              SE_DACL_PRESENT | SE_DACL_DEFAULTED,
                              BitIf(daclPresent, SE_DACL_PRESENT)
                                  | BitIf(daclPresent && daclDefaulted, SE_DACL_DEFAULTED));
}

BOOL SetSecurityDescriptorSacl(PSECURITY_DESCRIPTOR descriptor, BOOL saclPresent, PACL sacl,
                               BOOL saclDefaulted)
{
    return SetDescriptorField(descriptor, &SECURITY_DESCRIPTOR::Sacl, saclPresent ? sacl : nullptr,
                              SE_SACL_PRESENT | SE_SACL_DEFAULTED,
                              BitIf(saclPresent, SE_SACL_PRESENT)
                                  | BitIf(saclPresent && saclDefaulted, SE_SACL_DEFAULTED));
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size)
        return FailWith(ERROR_INVALID_PARAMETER);
    // Looks up the effective uid, so a process running under another uid reports that account.
    const passwd *user = ::getpwuid(::geteuid());
    if (!user)
        return FailWith(ERROR_NONE_MAPPED);
    return CopyNameWithTerminator(QString::fromLocal8Bit(user->pw_name), buffer, size);
}

BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD sidSize,
                        LPWSTR referencedDomainName, LPDWORD domainNameSize, SID_NAME_USE *use)
{
    if (!accountName || !sidSize || !domainNameSize)
        return FailWith(ERROR_INVALID_PARAMETER);
    // Another machine's accounts cannot be asked from here.
    if (systemName && *systemName)
        return FailWith(ERROR_BAD_NETPATH);
    LocalAccount account;
    if (!FindLocalAccount(QString::fromUtf16(accountName), &account))
        return FailWith(ERROR_NONE_MAPPED);
    const QString domain = QString::fromLatin1(account.domain);
    const DWORD sidLength = LengthOf(account.sid);
    // When either buffer is short, both sizes are written back, the domain's counting its
    // terminator: "Unix User" asks for 10.
    if (!sid || *sidSize < sidLength || !referencedDomainName
        || *domainNameSize <= static_cast<DWORD>(domain.size())) {
        *sidSize = sidLength;
        *domainNameSize = static_cast<DWORD>(domain.size()) + 1;
        return FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    WriteSid(account.sid, sid);
    *sidSize = sidLength;
    // The domain is copied with its terminator, but the size reported afterward leaves it out: 9
    // for "Unix User".
    std::memcpy(referencedDomainName, domain.utf16(), static_cast<std::size_t>(domain.size() + 1) * sizeof(WCHAR));
    *domainNameSize = static_cast<DWORD>(domain.size());
    if (use)
        *use = account.use;
    return Succeed();
}

SidAccount HostAccountOfSid(PSID sid)
{
    SidValue value;
    if (!ReadSid(sid, &value))
        return {SidAccountKind::Unmapped, 0};
    // World and authenticated users both map to everyone; local system and builtin administrators
    // both map to root.
    if (value == kWorld || value == kAuthenticatedUsers)
        return {SidAccountKind::Everyone, 0};
    if (value == kLocalSystem || value == kBuiltinAdministrators)
        return {SidAccountKind::Root, 0};
    // The id comes from the second sub-authority: S-1-22-1-1000 is user 1000 and S-1-22-2-100 is
    // group 100.
    if (value.authority == kUnixAuthority && value.count == 2) {
        if (value.subAuthorities[0] == kUnixUsers)
            return {SidAccountKind::User, value.subAuthorities[1]};
        if (value.subAuthorities[0] == kUnixGroups)
            return {SidAccountKind::Group, value.subAuthorities[1]};
    }
    // Any other SID, including an S-1-22 SID with another first sub-authority, is unmapped.
    return {SidAccountKind::Unmapped, 0};
}
