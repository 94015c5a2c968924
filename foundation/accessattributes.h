#pragma once

#include "foundation/accesscontrollist.h"

// A security descriptor around a DACL: the current user as owner, no group,
// no audit list, and the DACL marked for automatic inheritance. The DACL stays
// with the list that built it, which must outlive this object.
class CAccessAttributes
{
public:
    explicit CAccessAttributes(ACL *dacl);
    virtual ~CAccessAttributes();
    CAccessAttributes(const CAccessAttributes &) = delete;
    CAccessAttributes &operator=(const CAccessAttributes &) = delete;

    // False, and the owner unchanged, when the current user has no SID.
    bool SetOwnerToCurrentUser();
    BOOL SetDacl(ACL *dacl);

    SECURITY_DESCRIPTOR *Descriptor() { return &m_descriptor; }
    const SECURITY_ATTRIBUTES &securityAttributes() const { return m_securityAttributes; }

private:
    SECURITY_ATTRIBUTES m_securityAttributes;
    SECURITY_DESCRIPTOR m_descriptor;
    SidBuffer m_ownerSid;
};
