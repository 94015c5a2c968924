/*
 * Maps account names to SIDs, well-known names by exact match and all others by a system lookup,
 * and collects them as full-access entries while counting the ACL size they need. BuildAcl then
 * allocates a zeroed buffer of exactly that size, initialises an ACL in it and adds deny entries
 * before allow entries, marking each added ACE to be inherited by files and folders. The list owns
 * both the SIDs and the ACL buffer, so the returned ACL lives only as long as the list.
 */
#include "foundation/accesscontrollist.h"

namespace {

constexpr std::uint32_t kFullAccess = GENERIC_ALL | STANDARD_RIGHTS_ALL;
constexpr std::uint32_t kEmptyAclSize = sizeof(ACL);
// Each ACE costs its header, its mask and its SID. For example, one 16-byte SID gives an ACL of 8
// + (8 + 16) = 32 bytes.
constexpr std::uint32_t kAceHeaderAndMaskSize = sizeof(ACE_HEADER) + sizeof(ACCESS_MASK);

struct WellKnownAccount
{
    const char16_t *name;
    WELL_KNOWN_SID_TYPE type;
};

constexpr WellKnownAccount kWellKnownAccounts[] = {
    {u"Administrators", WinBuiltinAdministratorsSid},
    {u"Domain Administrator", WinAccountDomainAdminsSid},
    {u"EveryOne", WinWorldSid},
    {u"Authenticated Users", WinAuthenticatedUserSid},
};

// Compares case-sensitively and whole: the loop stops at the first difference or at the end of
// left, and the names match only if both end together, so "Everyone" does not match "EveryOne".
bool SameText(const WCHAR *left, const char16_t *right)
{
    while (*left && *left == *right) {
        ++left;
        ++right;
    }
    return *left == *right;
}

// Asked twice: for the size, then to fill the buffer.
SidBuffer WellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    DWORD size = 0;
    // The first call only asks for the needed size. When the size stays 0, no buffer is made and
    // the result is null.
    CreateWellKnownSid(type, nullptr, nullptr, &size);
    if (size == 0)
        return nullptr;
    SidBuffer sid(new BYTE[size]);
    if (!CreateWellKnownSid(type, nullptr, sid.get(), &size))
        return nullptr;
    return sid;
}

// Asked twice: for both sizes, then to fill the buffers; the domain is not used.
SidBuffer LookedUpSid(const WCHAR *accountName)
{
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use;
    LookupAccountNameW(nullptr, accountName, nullptr, &sidSize, nullptr, &domainSize, &use);
    if (sidSize == 0)
        return nullptr;
    SidBuffer sid(new BYTE[sidSize]);
    std::unique_ptr<WCHAR[]> domain(new WCHAR[domainSize]);
    if (!LookupAccountNameW(nullptr, accountName, sid.get(), &sidSize, domain.get(), &domainSize, &use))
        return nullptr;
    return sid;
}

} // namespace

SidBuffer SidFromAccountName(const WCHAR *accountName)
{
    if (!accountName)
        return nullptr;
    // The well-known names are checked first, so such a name never reaches the system lookup.
    for (const WellKnownAccount &account : kWellKnownAccounts) {
        if (SameText(accountName, account.name))
            return WellKnownSid(account.type);
    }
    return LookedUpSid(accountName);
}

CAccessControlList::CAccessControlList()
    : m_aclSize(kEmptyAclSize)
{
}

CAccessControlList::~CAccessControlList() = default;

bool CAccessControlList::AddAccount(const WCHAR *accountName)
{
    if (!accountName)
        return false;
    SidBuffer sid = SidFromAccountName(accountName);
    if (!sid || !IsValidSid(sid.get()))
        return false;
    // The size grows only for accepted accounts, so BuildAcl's buffer holds exactly the entries in
    // the list.
    m_aclSize += GetLengthSid(sid.get()) + kAceHeaderAndMaskSize;
    m_entries.push_back(CAccessEntry{kFullAccess, std::move(sid), kAllowAccess});
    return true;
}

ACL *CAccessControlList::BuildAcl()
{
    // Value-initialised, so the bytes after the last ACE are zero. A second call frees the ACL
    // that the first call returned.
    m_acl.reset(new BYTE[m_aclSize]());
    InitializeAcl(reinterpret_cast<ACL *>(m_acl.get()), m_aclSize, ACL_REVISION);
    // Deny entries go in before allow entries because the system stops at the first ACE that
    // decides the access, so a denial is met before any grant.
    AddAces(kDenyAccess);
    AddAces(kAllowAccess);
    return reinterpret_cast<ACL *>(m_acl.get());
}

void CAccessControlList::AddAces(AccessKind kind)
{
    ACL *acl = reinterpret_cast<ACL *>(m_acl.get());
    for (CAccessEntry &entry : m_entries) {
        if (entry.kind != kind)
            continue;
        const BOOL added = kind == kDenyAccess
                               ? AddAccessDeniedAce(acl, ACL_REVISION, entry.mask, entry.sid.get())
                               : AddAccessAllowedAce(acl, ACL_REVISION, entry.mask, entry.sid.get());
        LPVOID ace = nullptr;
        // The ACE just added is the last one. Its inheritance flags are set afterwards because
        // AddAccessAllowedAce and AddAccessDeniedAce take no flags. A failed add is skipped
        // without stopping the loop.
        if (added && GetAce(acl, acl->AceCount - 1u, &ace))
            static_cast<ACE_HEADER *>(ace)->AceFlags |= OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    }
}
