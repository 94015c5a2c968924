#pragma once

#include "foundation/accesscontrollist.h"
#include "foundation/fixedstring.h"

// Adds, in this order, "Authenticated Users", "Administrators", "Domain
// Administrator" and "SYSTEM"; accounts without a SID are left out.
void AddFolderAccessAccounts(CAccessControlList &list);

// Writes a DACL that gives the accounts above full access, inherited by
// everything below, as the folder's only DACL; owner, group and audit list
// stay. The folder is turned into its long form in place. A network share's
// root and a path of fewer than 4 characters are left alone: false with
// ERROR_BAD_PATHNAME. Otherwise false means the system call failed, and the
// last error tells why.
bool GrantFolderAccess(CWidePath &folder);
