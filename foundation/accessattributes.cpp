/*
 * Builds an absolute security descriptor and its SECURITY_ATTRIBUTES around a given DACL, with the
 * current user's SID as owner. The owner SID buffer is kept as a member because the descriptor
 * only points at it.
 */
#include "foundation/accessattributes.h"

CAccessAttributes::CAccessAttributes(ACL *dacl)
    : m_securityAttributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE}
{
    InitializeSecurityDescriptor(&m_descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorGroup(&m_descriptor, nullptr, FALSE);
    SetSecurityDescriptorSacl(&m_descriptor, FALSE, nullptr, FALSE);
    SetOwnerToCurrentUser();
    SetDacl(dacl);
    // Set after SetDacl, so the descriptor's control bits both request and mark automatic
    // inheritance of the DACL.
    m_descriptor.Control |= SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED;
}

CAccessAttributes::~CAccessAttributes() = default;

bool CAccessAttributes::SetOwnerToCurrentUser()
{
    WCHAR userName[UNLEN];
    DWORD size = UNLEN;
    // A failed call leaves an empty name, which names no account.
    userName[0] = 0;
    GetUserNameW(userName, &size);
    SidBuffer sid = SidFromAccountName(userName);
    if (!sid)
        return false;
    m_ownerSid = std::move(sid);
    SetSecurityDescriptorOwner(&m_descriptor, m_ownerSid.get(), FALSE);
    return true;
}

BOOL CAccessAttributes::SetDacl(ACL *dacl)
{
    const BOOL result = SetSecurityDescriptorDacl(&m_descriptor, TRUE, dacl, FALSE);
    // The attributes point at the descriptor only from here on, and the constructor always calls
    // this, even when setting the DACL fails.
    m_securityAttributes.lpSecurityDescriptor = &m_descriptor;
    return result;
}
