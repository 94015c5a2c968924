#pragma once

#include "platform/win32types.h"

// Security identifiers, access-control lists and security descriptors with the
// Win32 layouts, the account lookups and writing a file's DACL. How SIDs and
// DACL entries map to host accounts and POSIX ACLs is told in
// platform/README.md.

using ACCESS_MASK = DWORD;
using SECURITY_INFORMATION = DWORD;
using SECURITY_DESCRIPTOR_CONTROL = WORD;
using PSID = void *;
using PSECURITY_DESCRIPTOR = void *;

constexpr ACCESS_MASK GENERIC_ALL = 0x10000000;
constexpr ACCESS_MASK GENERIC_EXECUTE = 0x20000000;
constexpr ACCESS_MASK STANDARD_RIGHTS_ALL = 0x001F0000;
constexpr ACCESS_MASK FILE_READ_DATA = 0x0001;
constexpr ACCESS_MASK FILE_WRITE_DATA = 0x0002;
constexpr ACCESS_MASK FILE_APPEND_DATA = 0x0004;
constexpr ACCESS_MASK FILE_EXECUTE = 0x0020;

// SIDs: revision 1, at most 15 sub-authorities; 8 + 4 bytes per sub-authority.
constexpr BYTE SID_REVISION = 1;
constexpr BYTE SID_MAX_SUB_AUTHORITIES = 15;
constexpr DWORD SECURITY_MAX_SID_SIZE = 68;

struct SID_IDENTIFIER_AUTHORITY
{
    BYTE Value[6]; // big-endian
};

struct SID
{
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1]; // SubAuthorityCount entries
};

enum WELL_KNOWN_SID_TYPE {
    WinWorldSid = 1,
    WinAuthenticatedUserSid = 17,
    WinBuiltinAdministratorsSid = 26,
    WinAccountDomainAdminsSid = 41,
};

enum SID_NAME_USE {
    SidTypeUser = 1,
    SidTypeGroup = 2,
    SidTypeWellKnownGroup = 5,
};

// ACLs: an 8-byte header followed by AceCount entries, each starting with its
// header; an access entry holds its mask and then the SID from SidStart on.
constexpr DWORD ACL_REVISION = 2;

constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;

constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
constexpr BYTE INHERIT_ONLY_ACE = 0x08;

struct ACL
{
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
using PACL = ACL *;

struct ACE_HEADER
{
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};

struct ACCESS_ALLOWED_ACE
{
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};

struct ACCESS_DENIED_ACE
{
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};

// Security descriptors in absolute form: the owner, group and lists are pointers.
constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;

constexpr SECURITY_DESCRIPTOR_CONTROL SE_OWNER_DEFAULTED = 0x0001;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_GROUP_DEFAULTED = 0x0002;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_PRESENT = 0x0004;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_DEFAULTED = 0x0008;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_PRESENT = 0x0010;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SACL_DEFAULTED = 0x0020;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERIT_REQ = 0x0100;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_DACL_AUTO_INHERITED = 0x0400;
constexpr SECURITY_DESCRIPTOR_CONTROL SE_SELF_RELATIVE = 0x8000;

struct SECURITY_DESCRIPTOR
{
    BYTE Revision;
    BYTE Sbz1;
    SECURITY_DESCRIPTOR_CONTROL Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};

constexpr SECURITY_INFORMATION DACL_SECURITY_INFORMATION = 0x00000004;

// Account names are at most this many units long.
constexpr DWORD UNLEN = 256;

// A SID is valid with revision 1 and at most 15 sub-authorities; an invalid
// one has the length 0.
BOOL IsValidSid(PSID sid);
DWORD GetLengthSid(PSID sid);

// World, Authenticated Users and BUILTIN\Administrators. Every other type fails
// with ERROR_INVALID_PARAMETER; the domain administrators group in particular,
// since this host belongs to no domain. A missing or small buffer gives
// ERROR_INSUFFICIENT_BUFFER with the size needed in *sidSize.
BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domainSid, PSID sid, DWORD *sidSize);

// Entries that do not fit into the list's size fail with ERROR_INSUFFICIENT_BUFFER.
BOOL InitializeAcl(PACL acl, DWORD aclLength, DWORD aclRevision);
BOOL AddAccessAllowedAce(PACL acl, DWORD aceRevision, ACCESS_MASK accessMask, PSID sid);
BOOL AddAccessDeniedAce(PACL acl, DWORD aceRevision, ACCESS_MASK accessMask, PSID sid);
BOOL GetAce(PACL acl, DWORD aceIndex, LPVOID *ace);

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, BOOL ownerDefaulted);
BOOL SetSecurityDescriptorGroup(PSECURITY_DESCRIPTOR descriptor, PSID group, BOOL groupDefaulted);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL daclPresent, PACL dacl,
                               BOOL daclDefaulted);
BOOL SetSecurityDescriptorSacl(PSECURITY_DESCRIPTOR descriptor, BOOL saclPresent, PACL sacl,
                               BOOL saclDefaulted);

// The effective user's name. *size counts units with the terminator, both ways;
// a small buffer gives ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetUserNameW(LPWSTR buffer, LPDWORD size);

// Local accounts only (systemName null or empty): "SYSTEM" in any case is
// S-1-5-18, a host user S-1-22-1-uid and a host group S-1-22-2-gid; any other
// name fails with ERROR_NONE_MAPPED. Small buffers give ERROR_INSUFFICIENT_BUFFER
// with both sizes needed (the domain's with its terminator).
BOOL LookupAccountNameW(LPCWSTR systemName, LPCWSTR accountName, PSID sid, LPDWORD sidSize,
                        LPWSTR referencedDomainName, LPDWORD domainNameSize, SID_NAME_USE *use);

// Writes the DACL alone (securityInformation DACL_SECURITY_INFORMATION) as the
// file's mode bits and POSIX ACLs.
BOOL SetFileSecurityW(LPCWSTR fileName, SECURITY_INFORMATION securityInformation,
                      PSECURITY_DESCRIPTOR securityDescriptor);
