/*
 * Gives a folder a new DACL that grants a fixed set of accounts full access, inherited below it,
 * built from CAccessControlList and CAccessAttributes.
 */
#include "foundation/accessrights.h"

#include "foundation/accessattributes.h"
#include "foundation/paths.h"

void AddFolderAccessAccounts(CAccessControlList &list)
{
    for (const char16_t *account : {u"Authenticated Users", u"Administrators",
                                    u"Domain Administrator", u"SYSTEM"})
        list.AddAccount(account);
}

bool GrantFolderAccess(CWidePath &folder)
{
    if (IsShareRoot(folder.ToQString())) {
        // Nothing was asked of the system, so no earlier error may stand for this.
        SetLastError(ERROR_BAD_PATHNAME);
        return false;
    }
    // The list and the attributes stay alive until SetFileSecurityW returns, because the
    // descriptor points into both of them.
    ToLongPath(folder);
    CAccessControlList list;
    AddFolderAccessAccounts(list);
    CAccessAttributes attributes(list.BuildAcl());
    return SetFileSecurityW(folder.text, DACL_SECURITY_INFORMATION, attributes.Descriptor());
}
