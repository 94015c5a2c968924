/*
 * Tests the security calls from platform/win32.h: building SIDs, looking up accounts, editing ACLs
 * and descriptors, and SetFileSecurityW. SetFileSecurityW turns a DACL into a folder's mode and
 * its POSIX access and default ACLs. The anonymous-namespace helpers build SIDs and DACLs from
 * text (SidBytes, BuildDacl, DescriptorWithDacl) and read results back as text (SidText, AclText),
 * which keeps the data rows readable. DescriptorWithDacl keeps a pointer into the caller's DACL
 * buffer, so that buffer must outlive every descriptor built from it. Tests that change a folder
 * use their own QTemporaryDir, and some skip when the host lacks POSIX ACLs or an immutable
 * attribute.
 */
#include "platform/win32.h"

#include "support/filemode.h"
#include "support/immutablefile.h"
#include "support/widetext.h"
#include "support/windowspath.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <acl/libacl.h>
#include <cstddef>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// "S-1-5-32-544" as SID bytes: revision, count, big-endian 6-byte authority,
// little-endian sub-authorities.
QByteArray SidBytes(const QString &text)
{
    // For "S-1-5-32-544" the fields are S, 1, 5, 32 and 544. The sub-authority count is 5 - 3 = 2,
    // byte 7 gets the authority 5, and the result is 8 + 2 * 4 = 16 bytes.
    const QStringList parts = text.split(QLatin1Char('-'));
    QByteArray sid(8, '\0');
    // The revision byte comes from SID_REVISION, not from the second field. Only the last of the
    // six authority bytes is filled; bytes 2 to 6 stay zero.
    sid[0] = char(SID_REVISION);
    sid[1] = char(parts.size() - 3);
    sid[7] = char(parts.at(2).toUInt());
    for (int i = 3; i < parts.size(); ++i) {
        const DWORD value = parts.at(i).toUInt();
        // Each sub-authority is appended as a 4-byte DWORD in host byte order.
        sid.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    return sid;
}

QString SidText(const void *sid)
{
    // GetLengthSid gives the length, so only the bytes the SID header describes are read. The text
    // is then built the same way SidBytes reads it.
    const QByteArray bytes(static_cast<const char *>(sid), int(GetLengthSid(const_cast<void *>(sid))));
    QString text = QStringLiteral("S-%1-%2").arg(int(bytes[0])).arg(int(bytes[7]));
    for (int offset = 8; offset < bytes.size(); offset += 4) {
        DWORD value;
        std::memcpy(&value, bytes.constData() + offset, sizeof value);
        text += QStringLiteral("-%1").arg(value);
    }
    return text;
}

QString CurrentUserName()
{
    return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
}

// A group that no user shares its name with, so that its lookup finds the group.
QString GroupWithoutUser(gid_t *gid)
{
    // Rewinds the group database so the scan starts at its first entry. With no such group, the
    // name stays empty and gid is left untouched, and lookupAccountName_data then drops its group
    // row.
    setgrent();
    QString name;
    while (const group *entry = getgrent()) {
        if (!getpwnam(entry->gr_name)) {
            name = QString::fromLocal8Bit(entry->gr_name);
            *gid = entry->gr_gid;
            break;
        }
    }
    endgrent();
    return name;
}

// A DACL of allow entries given as "SID flags mask" (flags and mask in hex).
QByteArray BuildDacl(const QStringList &entries)
{
    // 1024 bytes is the ACL's declared size. An entry that does not fit makes AddAccessAllowedAce
    // fail, and an empty array is returned.
    QByteArray dacl(1024, '\0');
    ACL *acl = reinterpret_cast<ACL *>(dacl.data());
    InitializeAcl(acl, DWORD(dacl.size()), ACL_REVISION);
    for (const QString &entry : entries) {
        const QStringList fields = entry.split(QLatin1Char(' '));
        QByteArray sid = SidBytes(fields.at(0));
        if (!AddAccessAllowedAce(acl, ACL_REVISION, fields.at(2).toUInt(nullptr, 16), sid.data()))
            return QByteArray();
        LPVOID ace;
        // AddAccessAllowedAce takes no flags, so the entry just appended, at index AceCount - 1,
        // gets its flags patched in place.
        GetAce(acl, acl->AceCount - 1u, &ace);
        static_cast<ACE_HEADER *>(ace)->AceFlags = BYTE(fields.at(1).toUInt(nullptr, 16));
    }
    return dacl;
}

// The descriptor holds a pointer into dacl's bytes, not a copy, so dacl must stay alive and
// unresized while the descriptor is used. The non-const reference cannot bind to a temporary.
SECURITY_DESCRIPTOR DescriptorWithDacl(QByteArray &dacl)
{
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<ACL *>(dacl.data()), FALSE);
    return descriptor;
}

// Entries with numeric ids, separated by commas; empty for no ACL.
QString AclText(const QString &path, acl_type_t type)
{
    // On failure the text is the errno message in angle brackets, so a mismatch shows why the ACL
    // could not be read.
    acl_t acl = acl_get_file(QFile::encodeName(path).constData(), type);
    if (!acl)
        return QStringLiteral("<%1>").arg(QString::fromLocal8Bit(strerror(errno)));
    // TEXT_NUMERIC_IDS prints users and groups by number, as in user:4242:rwx. Both the text and
    // the ACL need acl_free.
    char *text = acl_to_any_text(acl, nullptr, ',', TEXT_NUMERIC_IDS);
    const QString result = QString::fromLatin1(text);
    acl_free(text);
    acl_free(acl);
    return result;
}

// Runs a call after a stale error: true when it succeeds and its last error says so.
template <typename Call>
bool SucceedsAndClearsLastError(Call call)
{
    // The stale error makes a call that succeeds without touching the last error fail the check.
    // Because of &&, GetLastError is read only when the call returned true.
    SetLastError(ERROR_ACCESS_DENIED);
    return call() && GetLastError() == ERROR_SUCCESS;
}

bool SupportsDefaultAcls(const QString &folder)
{
    // Setting this minimal default ACL is the probe, and it stays on the folder. So rows that
    // expect no default ACL also check that SetFileSecurityW removes one.
    acl_t acl = acl_from_text("u::rwx,g::rwx,o::rwx");
    const bool supported = acl_set_file(QFile::encodeName(folder).constData(), ACL_TYPE_DEFAULT, acl) == 0;
    acl_free(acl);
    return supported;
}

} // namespace

class TestPlatformSecurity : public QObject
{
    Q_OBJECT

private slots:
    void recordLayouts();
    void wellKnownSids_data();
    void wellKnownSids();
    void domainAdministratorsNeedADomain();
    void lookupAccountName_data();
    void lookupAccountName();
    void lookupAccountNameAsksForSizes();
    void userNameIsTheEffectiveUser();
    void aclEntriesInOrderAndWithinSize();
    void descriptorSetters();
    void fileSecurityBecomesModeAndAcls_data();
    void fileSecurityBecomesModeAndAcls();
    void fileSecurityRefusesWhatTheHostCannotExpress_data();
    void fileSecurityRefusesWhatTheHostCannotExpress();
    void fileSecurityOnForeignOrMissingPaths_data();
    void fileSecurityOnForeignOrMissingPaths();
    void fileSecurityFailsWhenModeCannotBeSet();
    void successfulCallsClearTheLastError();
};

// A SID with one sub-authority is 8 + 4 = 12 bytes. In SECURITY_DESCRIPTOR the first 8 bytes hold
// revision, control and padding, and the pointers Owner, Group, Sacl and Dacl follow at 8, 16, 24
// and 32.
void TestPlatformSecurity::recordLayouts()
{
    QCOMPARE(sizeof(SID), size_t(12));
    QCOMPARE(sizeof(ACL), size_t(8));
    QCOMPARE(sizeof(ACE_HEADER), size_t(4));
    QCOMPARE(offsetof(ACCESS_ALLOWED_ACE, SidStart), size_t(8));
    QCOMPARE(sizeof(SECURITY_ATTRIBUTES), size_t(24));
    QCOMPARE(offsetof(SECURITY_DESCRIPTOR, Owner), size_t(8));
    QCOMPARE(offsetof(SECURITY_DESCRIPTOR, Dacl), size_t(32));
}

void TestPlatformSecurity::wellKnownSids_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("sid");
    QTest::newRow("World") << int(WinWorldSid) << "S-1-1-0";
    QTest::newRow("Authenticated Users") << int(WinAuthenticatedUserSid) << "S-1-5-11";
    QTest::newRow("BUILTIN\\Administrators") << int(WinBuiltinAdministratorsSid) << "S-1-5-32-544";
}

void TestPlatformSecurity::wellKnownSids()
{
    QFETCH(int, type);
    QFETCH(QString, sid);
    const QByteArray expected = SidBytes(sid);
    DWORD size = 0;
    // A null buffer with size 0 is a size query: the call fails with ERROR_INSUFFICIENT_BUFFER and
    // writes the needed length, such as 12 for S-1-1-0 and 16 for S-1-5-32-544.
    QVERIFY(!CreateWellKnownSid(WELL_KNOWN_SID_TYPE(type), nullptr, nullptr, &size));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(int(size), expected.size());

    // Filled with a non-zero byte, so any byte of the SID left unwritten would differ from the
    // expected zeros.
    QByteArray buffer(SECURITY_MAX_SID_SIZE, '\x7f');
    size = DWORD(buffer.size());
    QVERIFY(CreateWellKnownSid(WELL_KNOWN_SID_TYPE(type), nullptr, buffer.data(), &size));
    QCOMPARE(int(size), expected.size());
    QCOMPARE(buffer.left(expected.size()), expected);
    QVERIFY(IsValidSid(buffer.data()));
    QCOMPARE(int(GetLengthSid(buffer.data())), expected.size());
}

void TestPlatformSecurity::domainAdministratorsNeedADomain()
{
    DWORD size = 0;
    // This SID type needs a domain SID. Given none, the call refuses outright and reports no size.
    QVERIFY(!CreateWellKnownSid(WinAccountDomainAdminsSid, nullptr, nullptr, &size));
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
    QCOMPARE(size, DWORD(0));
}

void TestPlatformSecurity::lookupAccountName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sid");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<int>("use");
    QTest::newRow("SYSTEM") << "SYSTEM" << "S-1-5-18" << "NT AUTHORITY" << int(SidTypeWellKnownGroup);
    QTest::newRow("system in any case") << "System" << "S-1-5-18" << "NT AUTHORITY" << int(SidTypeWellKnownGroup);
    QTest::newRow("current user") << CurrentUserName() << QStringLiteral("S-1-22-1-%1").arg(geteuid())
                                  << "Unix User" << int(SidTypeUser);
    gid_t gid = 0;
    const QString group = GroupWithoutUser(&gid);
    if (!group.isEmpty())
        QTest::newRow("group") << group << QStringLiteral("S-1-22-2-%1").arg(gid) << "Unix Group" << int(SidTypeGroup);
}

void TestPlatformSecurity::lookupAccountName()
{
    QFETCH(QString, name);
    QFETCH(QString, sid);
    QFETCH(QString, domain);
    QFETCH(int, use);
    QByteArray sidBuffer(SECURITY_MAX_SID_SIZE, '\0');
    WCHAR domainBuffer[64];
    DWORD sidSize = DWORD(sidBuffer.size());
    DWORD domainSize = 64;
    SID_NAME_USE nameUse = SID_NAME_USE(0);
    // On success, domainSize holds the domain name's length without its terminating NUL, for
    // example 12 for NT AUTHORITY. sidSize becomes the SID's real length, not the buffer's.
    QVERIFY(LookupAccountNameW(nullptr, Wide(name), sidBuffer.data(), &sidSize, domainBuffer, &domainSize, &nameUse));
    QCOMPARE(SidText(sidBuffer.constData()), sid);
    QCOMPARE(sidSize, GetLengthSid(sidBuffer.data()));
    QCOMPARE(QString::fromUtf16(domainBuffer), domain);
    QCOMPARE(int(domainSize), domain.size());
    QCOMPARE(int(nameUse), use);
}

void TestPlatformSecurity::lookupAccountNameAsksForSizes()
{
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use;
    // The size query counts the terminator: 13 for NT AUTHORITY, where a successful lookup reports
    // 12. S-1-5-18 needs 8 + 4 = 12 bytes.
    QVERIFY(!LookupAccountNameW(nullptr, u"SYSTEM", nullptr, &sidSize, nullptr, &domainSize, &use));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(sidSize, DWORD(12));
    QCOMPARE(domainSize, DWORD(sizeof "NT AUTHORITY"));

    sidSize = 0;
    domainSize = 0;
    QVERIFY(!LookupAccountNameW(nullptr, u"no such account here", nullptr, &sidSize, nullptr, &domainSize, &use));
    QCOMPARE(GetLastError(), ERROR_NONE_MAPPED);
    QCOMPARE(sidSize, DWORD(0));

    // A named system other than the local one is refused as ERROR_BAD_NETPATH.
    QVERIFY(!LookupAccountNameW(u"farmserver", u"SYSTEM", nullptr, &sidSize, nullptr, &domainSize, &use));
    QCOMPARE(GetLastError(), ERROR_BAD_NETPATH);
}

void TestPlatformSecurity::userNameIsTheEffectiveUser()
{
    const QString expected = CurrentUserName();
    WCHAR name[UNLEN];
    DWORD size = UNLEN;
    QVERIFY(GetUserNameW(name, &size));
    QCOMPARE(QString::fromUtf16(name), expected);
    // The size counts the terminating NUL. A buffer exactly as long as the name is therefore one
    // short, and the call reports the needed length in small.
    QCOMPARE(int(size), expected.size() + 1);

    DWORD small = DWORD(expected.size());
    QVERIFY(!GetUserNameW(name, &small));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(int(small), expected.size() + 1);
}

void TestPlatformSecurity::aclEntriesInOrderAndWithinSize()
{
    QByteArray world = SidBytes(QStringLiteral("S-1-1-0"));
    QByteArray administrators = SidBytes(QStringLiteral("S-1-5-32-544"));
    // 8 bytes of ACL header, an allowed entry of 8 + 12 for S-1-1-0 and a denied entry of 8 + 16
    // for S-1-5-32-544 make 52 bytes, so the ACL is full after two entries.
    const DWORD size = 8 + (8 + 12) + (8 + 16);
    QByteArray buffer(int(size), '\0');
    ACL *acl = reinterpret_cast<ACL *>(buffer.data());
    QVERIFY(!InitializeAcl(acl, 4, ACL_REVISION));
    QVERIFY(InitializeAcl(acl, size, ACL_REVISION));
    QVERIFY(AddAccessAllowedAce(acl, ACL_REVISION, 0x101F0000, world.data()));
    QVERIFY(AddAccessDeniedAce(acl, ACL_REVISION, GENERIC_WRITE, administrators.data()));
    QCOMPARE(int(acl->AclRevision), int(ACL_REVISION));
    QCOMPARE(int(acl->AclSize), int(size));
    QCOMPARE(int(acl->AceCount), 2);

    // A third entry would need 20 more bytes. It fails, and AceCount stays 2.
    QVERIFY(!AddAccessAllowedAce(acl, ACL_REVISION, 0x101F0000, world.data()));
    QCOMPARE(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    QCOMPARE(int(acl->AceCount), 2);

    LPVOID first;
    LPVOID second;
    QVERIFY(GetAce(acl, 0, &first));
    QVERIFY(GetAce(acl, 1, &second));
    const auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(first);
    const auto *denied = static_cast<ACCESS_DENIED_ACE *>(second);
    // Entries lie back to back in insertion order: the first right after the 8-byte header, the
    // second at 8 + 20 = 28.
    QCOMPARE(static_cast<const void *>(allowed), static_cast<const void *>(buffer.constData() + 8));
    QCOMPARE(static_cast<const void *>(denied), static_cast<const void *>(buffer.constData() + 28));
    QCOMPARE(int(allowed->Header.AceType), int(ACCESS_ALLOWED_ACE_TYPE));
    QCOMPARE(int(allowed->Header.AceFlags), 0);
    QCOMPARE(int(allowed->Header.AceSize), 20);
    QCOMPARE(allowed->Mask, DWORD(0x101F0000));
    QCOMPARE(SidText(&allowed->SidStart), QStringLiteral("S-1-1-0"));
    QCOMPARE(int(denied->Header.AceType), int(ACCESS_DENIED_ACE_TYPE));
    QCOMPARE(int(denied->Header.AceSize), 24);
    QCOMPARE(denied->Mask, GENERIC_WRITE);
    QCOMPARE(SidText(&denied->SidStart), QStringLiteral("S-1-5-32-544"));

    LPVOID none;
    QVERIFY(!GetAce(acl, 2, &none));
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
}

void TestPlatformSecurity::descriptorSetters()
{
    SECURITY_DESCRIPTOR descriptor;
    QVERIFY(!InitializeSecurityDescriptor(&descriptor, 2));
    QVERIFY(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    QCOMPARE(int(descriptor.Revision), 1);
    QCOMPARE(int(descriptor.Control), 0);

    QByteArray owner = SidBytes(QStringLiteral("S-1-5-18"));
    ACL dacl;
    ACL sacl;
    QVERIFY(SetSecurityDescriptorOwner(&descriptor, owner.data(), TRUE));
    QVERIFY(SetSecurityDescriptorGroup(&descriptor, nullptr, FALSE));
    QVERIFY(SetSecurityDescriptorDacl(&descriptor, TRUE, &dacl, FALSE));
    QVERIFY(SetSecurityDescriptorSacl(&descriptor, TRUE, &sacl, TRUE));
    QCOMPARE(descriptor.Owner, static_cast<PSID>(owner.data()));
    QVERIFY(!descriptor.Group);
    QCOMPARE(descriptor.Dacl, &dacl);
    QCOMPARE(descriptor.Sacl, &sacl);
    // Each setter records its defaulted flag, and the DACL and SACL setters add their present
    // bits. A null group with FALSE adds no bit.
    QCOMPARE(int(descriptor.Control), int(SE_OWNER_DEFAULTED | SE_DACL_PRESENT | SE_SACL_PRESENT | SE_SACL_DEFAULTED));

    // A SACL marked absent clears the pointer and both SACL bits. Setting the owner again with
    // FALSE clears SE_OWNER_DEFAULTED, which leaves only SE_DACL_PRESENT.
    QVERIFY(SetSecurityDescriptorSacl(&descriptor, FALSE, &sacl, TRUE));
    QVERIFY(SetSecurityDescriptorOwner(&descriptor, owner.data(), FALSE));
    QVERIFY(!descriptor.Sacl);
    QCOMPARE(int(descriptor.Control), int(SE_DACL_PRESENT));

    // A self-relative descriptor holds offsets rather than pointers, so the setters refuse it.
    descriptor.Control |= SE_SELF_RELATIVE;
    QVERIFY(!SetSecurityDescriptorDacl(&descriptor, TRUE, &dacl, FALSE));
    QCOMPARE(GetLastError(), ERROR_INVALID_PARAMETER);
}

void TestPlatformSecurity::fileSecurityBecomesModeAndAcls_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("defaults");
    QTest::addColumn<int>("mode");
    // Each entry is a SID, hex flags and a hex mask, as BuildDacl reads them. access and defaults
    // are the AclText expected for the access and default ACLs.
    QTest::newRow("full access for all, inherited")
        << QStringList{QStringLiteral("S-1-5-11 3 101F0000"), QStringLiteral("S-1-5-32-544 3 101F0000"),
                       QStringLiteral("S-1-5-18 3 101F0000")}
        << "user::rwx,group::rwx,other::rwx" << "user::rwx,group::rwx,other::rwx" << 0777;
    QTest::newRow("everyone reads, not inherited")
        << QStringList{QStringLiteral("S-1-1-0 0 A0000000")}
        << "user::r-x,group::r-x,other::r-x" << "" << 0555;
    // The named user and group get rwx, while S-1-1-0 with mask 1 gives r-- to the owner, the
    // group and others. The mode's group bits show the mask rwx, so the mode is 0474.
    QTest::newRow("named user and group")
        << QStringList{QStringLiteral("S-1-22-1-4242 3 101F0000"), QStringLiteral("S-1-22-2-4343 3 101F0000"),
                       QStringLiteral("S-1-1-0 3 1")}
        << "user::r--,user:4242:rwx,group::r--,group:4343:rwx,mask::rwx,other::r--"
        << "user::r--,user:4242:rwx,group::r--,group:4343:rwx,mask::rwx,other::r--" << 0474;
    // Flags B put the first entry into the defaults only, and the SYSTEM entry shows in neither
    // ACL.
    QTest::newRow("inherit only")
        << QStringList{QStringLiteral("S-1-5-11 B 101F0000"), QStringLiteral("S-1-5-18 0 101F0000")}
        << "user::---,group::---,other::---" << "user::rwx,group::rwx,other::rwx" << 0;
    // An entry for the effective user becomes both user:: and a named user entry. Nothing is
    // granted to the group or to others, so the mode is 0770: user rwx, mask rwx, other none.
    QTest::newRow("the owner's own entry")
        << QStringList{QStringLiteral("S-1-22-1-%1 0 1F01FF").arg(geteuid())}
        << QStringLiteral("user::rwx,user:%1:rwx,group::---,mask::rwx,other::---").arg(geteuid()) << "" << 0770;
    QTest::newRow("empty DACL") << QStringList() << "user::---,group::---,other::---" << "" << 0;
}

void TestPlatformSecurity::fileSecurityBecomesModeAndAcls()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, access);
    QFETCH(QString, defaults);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("farm"));
    QVERIFY(QDir().mkdir(folder));
    // The probe also leaves a default ACL behind; rows expecting empty defaults rely on
    // SetFileSecurityW removing it.
    if (!SupportsDefaultAcls(folder))
        QSKIP("The temporary folder's file system has no POSIX ACLs");

    QByteArray dacl = BuildDacl(entries);
    QVERIFY(!dacl.isEmpty());
    SECURITY_DESCRIPTOR descriptor = DescriptorWithDacl(dacl);
    QVERIFY(SetFileSecurityW(Wide(WindowsPath(folder)), DACL_SECURITY_INFORMATION, &descriptor));
    QCOMPARE(AclText(folder, ACL_TYPE_ACCESS), access);
    QCOMPARE(AclText(folder, ACL_TYPE_DEFAULT), defaults);
    QCOMPARE(int(ModeOf(folder)), mode);
}

void TestPlatformSecurity::fileSecurityRefusesWhatTheHostCannotExpress_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<bool>("denyFirst");
    QTest::addColumn<uint>("information");
    QTest::addColumn<bool>("daclPresent");
    QTest::addColumn<uint>("error");
    const QStringList full{QStringLiteral("S-1-5-11 3 101F0000")};
    // Each row names the expected error, and every failure must leave the folder's 0700 mode
    // unchanged.
    QTest::newRow("deny entry") << full << true << uint(DACL_SECURITY_INFORMATION) << true << uint(ERROR_NOT_SUPPORTED);
    QTest::newRow("SID of no host account") << QStringList{QStringLiteral("S-1-5-32-545 3 101F0000")} << false
                                            << uint(DACL_SECURITY_INFORMATION) << true << uint(ERROR_NONE_MAPPED);
    // A bit beyond DACL_SECURITY_INFORMATION asks to change more than the DACL, and the whole call
    // is refused.
    QTest::newRow("owner too") << full << false << uint(DACL_SECURITY_INFORMATION | 1) << true << uint(ERROR_NOT_SUPPORTED);
    // daclPresent false marks the descriptor as having no DACL at all, which differs from an empty
    // DACL.
    QTest::newRow("no DACL") << full << false << uint(DACL_SECURITY_INFORMATION) << false << uint(ERROR_INVALID_PARAMETER);
}

void TestPlatformSecurity::fileSecurityRefusesWhatTheHostCannotExpress()
{
    QFETCH(QStringList, entries);
    QFETCH(bool, denyFirst);
    QFETCH(uint, information);
    QFETCH(bool, daclPresent);
    QFETCH(uint, error);
    QTemporaryDir dir;
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const mode_t before = ModeOf(dir.path());

    QByteArray dacl = BuildDacl(entries);
    if (denyFirst) {
        QByteArray sid = SidBytes(QStringLiteral("S-1-1-0"));
        // The deny entry is appended after BuildDacl's allow entries, in the same 1024-byte
        // buffer.
        QVERIFY(AddAccessDeniedAce(reinterpret_cast<ACL *>(dacl.data()), ACL_REVISION, GENERIC_WRITE, sid.data()));
    }
    SECURITY_DESCRIPTOR descriptor = DescriptorWithDacl(dacl);
    // Sets the DACL again with the row's present flag, so the no DACL row clears SE_DACL_PRESENT
    // while keeping the buffer.
    SetSecurityDescriptorDacl(&descriptor, daclPresent, reinterpret_cast<ACL *>(dacl.data()), FALSE);
    QVERIFY(!SetFileSecurityW(Wide(WindowsPath(dir.path())), information, &descriptor));
    QCOMPARE(uint(GetLastError()), error);
    QCOMPARE(ModeOf(dir.path()), before);
}

void TestPlatformSecurity::fileSecurityOnForeignOrMissingPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<uint>("error");
    QTest::newRow("drive letter") << "C:\\farm" << uint(ERROR_PATH_NOT_FOUND);
    QTest::newRow("network share") << "\\\\server\\share\\farm\\" << uint(ERROR_BAD_NETPATH);
    QTest::newRow("missing folder") << "\\nonexistent-farm-root\\farm\\" << uint(ERROR_PATH_NOT_FOUND);
}

void TestPlatformSecurity::fileSecurityOnForeignOrMissingPaths()
{
    QFETCH(QString, path);
    QFETCH(uint, error);
    QByteArray dacl = BuildDacl({QStringLiteral("S-1-5-11 3 101F0000")});
    SECURITY_DESCRIPTOR descriptor = DescriptorWithDacl(dacl);
    QVERIFY(!SetFileSecurityW(Wide(path), DACL_SECURITY_INFORMATION, &descriptor));
    QCOMPARE(uint(GetLastError()), error);
}

void TestPlatformSecurity::fileSecurityFailsWhenModeCannotBeSet()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(folder));
    const mode_t before = ModeOf(folder);
    QByteArray dacl = BuildDacl({QStringLiteral("S-1-5-11 3 101F0000")});
    SECURITY_DESCRIPTOR descriptor = DescriptorWithDacl(dacl);
    // The lock is applied after the descriptor is built. IsSet reports whether the immutable
    // attribute took hold; without it, even root could change the mode.
    const ImmutableFile locked(folder);
    if (!locked.IsSet())
        QSKIP("chattr +i is not available here, so no folder resists root");
    QVERIFY(!SetFileSecurityW(Wide(WindowsPath(folder)), DACL_SECURITY_INFORMATION, &descriptor));
    // A mode change the file system refuses becomes ERROR_ACCESS_DENIED, and the mode stays as it
    // was.
    QCOMPARE(GetLastError(), ERROR_ACCESS_DENIED);
    QCOMPARE(ModeOf(folder), before);
}

void TestPlatformSecurity::successfulCallsClearTheLastError()
{
    QByteArray sid(SECURITY_MAX_SID_SIZE, '\0');
    DWORD sidSize = DWORD(sid.size());
    // Writes S-1-1-0 and sets sidSize to 12, which is why sidSize is reset to the buffer size
    // before LookupAccountNameW.
    QVERIFY(SucceedsAndClearsLastError([&] { return CreateWellKnownSid(WinWorldSid, nullptr, sid.data(), &sidSize); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return IsValidSid(sid.data()); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return GetLengthSid(sid.data()) == 12; }));

    QByteArray buffer(64, '\0');
    ACL *acl = reinterpret_cast<ACL *>(buffer.data());
    LPVOID ace;
    // 64 bytes hold the 8-byte header and two 20-byte entries for S-1-1-0.
    QVERIFY(SucceedsAndClearsLastError([&] { return InitializeAcl(acl, DWORD(buffer.size()), ACL_REVISION); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return AddAccessAllowedAce(acl, ACL_REVISION, 0x101F0000, sid.data()); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return AddAccessDeniedAce(acl, ACL_REVISION, GENERIC_WRITE, sid.data()); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return GetAce(acl, 0, &ace); }));

    SECURITY_DESCRIPTOR descriptor;
    QVERIFY(SucceedsAndClearsLastError([&] { return InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return SetSecurityDescriptorOwner(&descriptor, sid.data(), FALSE); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return SetSecurityDescriptorGroup(&descriptor, nullptr, FALSE); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return SetSecurityDescriptorSacl(&descriptor, FALSE, nullptr, FALSE); }));
    QVERIFY(SucceedsAndClearsLastError([&] { return SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE); }));

    WCHAR name[UNLEN];
    DWORD nameSize = UNLEN;
    QVERIFY(SucceedsAndClearsLastError([&] { return GetUserNameW(name, &nameSize); }));
    WCHAR domain[64];
    DWORD domainSize = 64;
    sidSize = DWORD(sid.size());
    SID_NAME_USE use;
    QVERIFY(SucceedsAndClearsLastError(
        [&] { return LookupAccountNameW(nullptr, u"SYSTEM", sid.data(), &sidSize, domain, &domainSize, &use); }));

    QTemporaryDir dir;
    QByteArray dacl = BuildDacl({QStringLiteral("S-1-5-11 3 101F0000")});
    SECURITY_DESCRIPTOR withDacl = DescriptorWithDacl(dacl);
    QVERIFY(SucceedsAndClearsLastError(
        [&] { return SetFileSecurityW(Wide(WindowsPath(dir.path())), DACL_SECURITY_INFORMATION, &withDacl); }));
}

QTEST_GUILESS_MAIN(TestPlatformSecurity)
#include "tst_platformsecurity.moc"
