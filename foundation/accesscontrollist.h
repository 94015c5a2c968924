#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <list>
#include <memory>

// A SID buffer of GetLengthSid bytes.
using SidBuffer = std::unique_ptr<BYTE[]>;

// The SID of an account. "Administrators", "Domain Administrator", "EveryOne"
// and "Authenticated Users", spelled exactly so, are well-known SIDs; every
// other name is looked up on the local system. Null when there is none.
SidBuffer SidFromAccountName(const WCHAR *accountName);

enum AccessKind : std::int32_t { kAllowAccess = 0, kDenyAccess = 1 };

// One account of an access-control list.
struct CAccessEntry
{
    std::uint32_t mask;
    SidBuffer sid;
    AccessKind kind;
};

// Accounts with full access, inherited by files and folders, built into a DACL.
class CAccessControlList
{
public:
    CAccessControlList();
    virtual ~CAccessControlList();
    CAccessControlList(const CAccessControlList &) = delete;
    CAccessControlList &operator=(const CAccessControlList &) = delete;

    // False for a null name or an account without a valid SID.
    bool AddAccount(const WCHAR *accountName);

    // Deny entries first, then allow entries, each in the order of adding. The
    // DACL belongs to the list.
    ACL *BuildAcl();

    // Bytes of the DACL that BuildAcl makes.
    std::uint32_t aclSize() const { return m_aclSize; }

private:
    void AddAces(AccessKind kind);

    std::list<CAccessEntry> m_entries;
    std::uint32_t m_aclSize;
    std::unique_ptr<BYTE[]> m_acl;
};
