#include "platform/callresult.h"
#include "platform/filedescriptor.h"
#include "platform/hostlocation.h"
#include "platform/hostpath.h"
#include "platform/sidaccounts.h"
#include "platform/win32files.h"
#include "platform/win32security.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <type_traits>

namespace {

// Read, write and search bits (4, 2, 1, as in the mode) of an access mask.
struct MaskBits
{
    ACCESS_MASK rights;
    int bits;
};

constexpr MaskBits kMaskBits[] = {
    {GENERIC_ALL, ACL_READ | ACL_WRITE | ACL_EXECUTE},
    {GENERIC_READ | FILE_READ_DATA, ACL_READ},
    {GENERIC_WRITE | FILE_WRITE_DATA | FILE_APPEND_DATA, ACL_WRITE},
    {GENERIC_EXECUTE | FILE_EXECUTE, ACL_EXECUTE},
};

int PermissionBits(ACCESS_MASK mask)
{
    int bits = 0;
    for (const MaskBits &entry : kMaskBits) {
        if (mask & entry.rights)
            bits |= entry.bits;
    }
    return bits;
}

// What a set of DACL entries grants, in the host's terms. Windows adds up every
// entry that matches a user, and everybody matches Everyone, so what everyone
// gets is part of every host entry.
struct HostGrants
{
    bool hasEntries = false;
    int everyone = 0;
    std::map<DWORD, int> users;
    std::map<DWORD, int> groups;

    void Add(const SidAccount &account, int bits)
    {
        hasEntries = true;
        switch (account.kind) {
        case SidAccountKind::Everyone:
            everyone |= bits;
            break;
        case SidAccountKind::User:
            users[account.id] |= bits;
            break;
        case SidAccountKind::Group:
            groups[account.id] |= bits;
            break;
        case SidAccountKind::Root: // root passes every check
        case SidAccountKind::Unmapped:
            break;
        }
    }

    int UserBits(DWORD uid) const { return everyone | BitsOf(users, uid); }
    int GroupBits(DWORD gid) const { return everyone | BitsOf(groups, gid); }

private:
    static int BitsOf(const std::map<DWORD, int> &accounts, DWORD id)
    {
        const auto found = accounts.find(id);
        return found == accounts.end() ? 0 : found->second;
    }
};

// The entries that apply to the object itself, and those that objects created
// below inherit.
struct DaclGrants
{
    HostGrants own;
    HostGrants inherited;
};

// The host has no deny entries and knows only the SIDs of its own accounts;
// such DACLs are refused rather than written in part.
bool ReadDacl(PACL dacl, DaclGrants *grants)
{
    if (!dacl || dacl->AclRevision != ACL_REVISION)
        return FailWith(ERROR_INVALID_PARAMETER);
    for (DWORD index = 0; index < dacl->AceCount; ++index) {
        LPVOID entry;
        if (!GetAce(dacl, index, &entry))
            return false;
        const BYTE *bytes = static_cast<const BYTE *>(entry);
        ACE_HEADER header;
        std::memcpy(&header, bytes, sizeof header);
        if (header.AceType != ACCESS_ALLOWED_ACE_TYPE)
            return FailWith(ERROR_NOT_SUPPORTED);
        constexpr DWORD sidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
        const PSID sid = const_cast<BYTE *>(bytes + sidOffset);
        if (header.AceSize < sidOffset + offsetof(SID, SubAuthority)
            || header.AceSize < sidOffset + GetLengthSid(sid))
            return FailWith(ERROR_INVALID_PARAMETER);
        const SidAccount account = HostAccountOfSid(sid);
        if (account.kind == SidAccountKind::Unmapped)
            return FailWith(ERROR_NONE_MAPPED);
        ACCESS_MASK mask;
        std::memcpy(&mask, bytes + offsetof(ACCESS_ALLOWED_ACE, Mask), sizeof mask);
        const int bits = PermissionBits(mask);
        if (!(header.AceFlags & INHERIT_ONLY_ACE))
            grants->own.Add(account, bits);
        if (header.AceFlags & (OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE))
            grants->inherited.Add(account, bits);
    }
    return true;
}

struct AclFree
{
    void operator()(acl_t acl) const { acl_free(acl); }
};
using PosixAcl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

bool AddAclEntry(acl_t *acl, acl_tag_t tag, const DWORD *qualifier, int bits)
{
    acl_entry_t entry;
    acl_permset_t permissions;
    if (acl_create_entry(acl, &entry) != 0 || acl_set_tag_type(entry, tag) != 0
        || acl_get_permset(entry, &permissions) != 0 || acl_clear_perms(permissions) != 0)
        return false;
    if (qualifier && acl_set_qualifier(entry, qualifier) != 0)
        return false;
    for (const int permission : {ACL_READ, ACL_WRITE, ACL_EXECUTE}) {
        if ((bits & permission) && acl_add_perm(permissions, static_cast<acl_perm_t>(permission)) != 0)
            return false;
    }
    return acl_set_permset(entry, permissions) == 0;
}

// The POSIX ACL for the grants; null with errno set when it cannot be built.
// The object's owner and owning group get their own entries merged in. A
// default ACL has no owner yet (owner null): there the owner entries stand for
// whoever creates an object below, and the named entries carry the accounts.
PosixAcl ToPosixAcl(const HostGrants &grants, const struct stat *owner)
{
    acl_t acl = acl_init(static_cast<int>(4 + grants.users.size() + grants.groups.size()));
    if (!acl)
        return nullptr;
    bool built = AddAclEntry(&acl, ACL_USER_OBJ, nullptr,
                             owner ? grants.UserBits(owner->st_uid) : grants.everyone)
                 && AddAclEntry(&acl, ACL_GROUP_OBJ, nullptr,
                                owner ? grants.GroupBits(owner->st_gid) : grants.everyone)
                 && AddAclEntry(&acl, ACL_OTHER, nullptr, grants.everyone);
    for (const auto &user : grants.users)
        built = built && AddAclEntry(&acl, ACL_USER, &user.first, grants.UserBits(user.first));
    for (const auto &group : grants.groups)
        built = built && AddAclEntry(&acl, ACL_GROUP, &group.first, grants.GroupBits(group.first));
    if (built && (!grants.users.empty() || !grants.groups.empty()))
        built = acl_calc_mask(&acl) == 0;
    if (!built) {
        const int error = errno;
        acl_free(acl);
        errno = error;
        return nullptr;
    }
    return PosixAcl(acl);
}

// 0 or the errno of the failing step.
int SetPosixAcls(const char *path, const struct stat &info, const DaclGrants &grants)
{
    const PosixAcl access = ToPosixAcl(grants.own, &info);
    if (!access || acl_set_file(path, ACL_TYPE_ACCESS, access.get()) != 0)
        return errno;
    if (!S_ISDIR(info.st_mode))
        return 0;
    if (!grants.inherited.hasEntries)
        return acl_delete_def_file(path) == 0 ? 0 : errno;
    const PosixAcl defaults = ToPosixAcl(grants.inherited, nullptr);
    if (!defaults || acl_set_file(path, ACL_TYPE_DEFAULT, defaults.get()) != 0)
        return errno;
    return 0;
}

// Without ACLs only the owner, the owning group and everyone else can be told apart.
int SetModeBits(const char *path, const struct stat &info, const HostGrants &grants)
{
    const mode_t mode = (info.st_mode & (S_ISUID | S_ISGID | S_ISVTX))
                        | static_cast<mode_t>(grants.UserBits(info.st_uid) << 6)
                        | static_cast<mode_t>(grants.GroupBits(info.st_gid) << 3)
                        | static_cast<mode_t>(grants.everyone);
    return ::chmod(path, mode) == 0 ? 0 : errno;
}

} // namespace

BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation,
                      PSECURITY_DESCRIPTOR securityDescriptor)
{
    if (securityInformation != DACL_SECURITY_INFORMATION)
        return FailWith(ERROR_NOT_SUPPORTED);
    const auto *descriptor = static_cast<const SECURITY_DESCRIPTOR *>(securityDescriptor);
    if (!descriptor || descriptor->Revision != SECURITY_DESCRIPTOR_REVISION
        || (descriptor->Control & SE_SELF_RELATIVE) || !(descriptor->Control & SE_DACL_PRESENT))
        return FailWith(ERROR_INVALID_PARAMETER);
    DaclGrants grants;
    if (!ReadDacl(descriptor->Dacl, &grants))
        return FALSE;

    // Below a confined root the rights go to the object that the root's
    // handle leads to; a link there is refused, never followed.
    QByteArray hostPath;
    HostLocation location;
    if (!ResolveHostPath(fileName, &hostPath) || !location.Resolve(hostPath))
        return FALSE;
    const FileDescriptor object(location.OpenPath());
    struct stat info;
    if (!object.isOpen() || ::fstat(object.get(), &info) != 0)
        return location.FailWithErrno(errno);
    if (S_ISLNK(info.st_mode))
        return FailWith(ERROR_CANT_ACCESS_FILE);
    const QByteArray objectPath = DescriptorPath(object.get());
    int error = SetPosixAcls(objectPath.constData(), info, grants);
    if (error == ENOTSUP)
        error = SetModeBits(objectPath.constData(), info, grants.own);
    if (error != 0)
        return FailWithErrno(error, hostPath.constData());
    return Succeed();
}
