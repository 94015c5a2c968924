/*
 * Checks the code that turns account names into SIDs, builds access-control lists and security
 * descriptors from them, and grants folder access, running against the host's POSIX file system.
 * SIDs are compared as raw bytes against what CreateWellKnownSid or LookupAccountNameW give for
 * the same account. Folder grants are checked in three ways: paths that must be refused before any
 * system call, paths whose error comes from the system, and real temporary folders. For the real
 * folders, the resulting mode bits and POSIX default ACL are read back. New files and folders made
 * inside them must inherit full rights whatever the umask.
 */
#include "foundation/accessattributes.h"
#include "foundation/accessrights.h"
#include "foundation/errortext.h"
#include "support/filemode.h"
#include "support/widetext.h"
#include "support/windowspath.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <acl/libacl.h>
#include <pwd.h>
#include <sys/acl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Bytes(const void *sid)
{
    // The length comes from GetLengthSid, so only the SID's own bytes are copied. A null SID gives
    // an empty array, which matches the empty expectation used for accounts that have no SID.
    return sid ? QByteArray(static_cast<const char *>(sid), int(GetLengthSid(const_cast<void *>(sid))))
               : QByteArray();
}

// What the layer itself gives for a well-known type or a looked-up name; empty for none.
QByteArray WellKnownSid(WELL_KNOWN_SID_TYPE type)
{
    // The buffer starts at the largest size any SID can have and is cut to the size
    // CreateWellKnownSid reports. A failed call gives an empty array.
    QByteArray sid(SECURITY_MAX_SID_SIZE, '\0');
    DWORD size = DWORD(sid.size());
    return CreateWellKnownSid(type, nullptr, sid.data(), &size) ? sid.left(int(size)) : QByteArray();
}

QByteArray LookedUpSid(const QString &name)
{
    QByteArray sid(SECURITY_MAX_SID_SIZE, '\0');
    // The domain buffer is fixed at 64 characters. A lookup that fails for any reason, including a
    // longer domain, yields an empty array, and the test expects no SID in that case.
    WCHAR domain[64];
    DWORD sidSize = DWORD(sid.size());
    DWORD domainSize = 64;
    SID_NAME_USE use;
    return LookupAccountNameW(nullptr, Wide(name), sid.data(), &sidSize, domain, &domainSize, &use)
               ? sid.left(int(sidSize))
               : QByteArray();
}

QString CurrentUserName()
{
    // This is the name of the effective user the test runs as, which becomes the owner of new
    // descriptors.
    return QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
}

// The mode that the folder's default ACL amounts to; -1 when it has named entries or none.
int DefaultAclMode(const QString &folder)
{
    acl_t acl = acl_get_file(QFile::encodeName(folder).constData(), ACL_TYPE_DEFAULT);
    mode_t mode = 0;
    // Plain means the ACL exists, has entries, and can be expressed as mode bits alone. An ACL
    // with named user or group entries makes acl_equiv_mode return nonzero.
    const bool plain = acl && acl_entries(acl) > 0 && acl_equiv_mode(acl, &mode) == 0;
    acl_free(acl);
    return plain ? int(mode) : -1;
}

bool SupportsDefaultAcls(const QString &folder)
{
    // This sets a full default ACL as a probe, records whether the call succeeded, and then
    // deletes it. The folder is therefore left with no default ACL for the test that follows.
    acl_t acl = acl_from_text("u::rwx,g::rwx,o::rwx");
    const QByteArray path = QFile::encodeName(folder);
    const bool supported = acl_set_file(path.constData(), ACL_TYPE_DEFAULT, acl) == 0;
    acl_free(acl);
    acl_delete_def_file(path.constData());
    return supported;
}

} // namespace

class TestAccessRights : public QObject
{
    Q_OBJECT

private slots:
    void sidFromAccountName_data();
    void sidFromAccountName();
    void addAccountRefusesAccountsWithoutSid();
    void folderAccessDacl();
    void descriptorAroundTheDacl();
    void shareRootsAreLeftAlone_data();
    void shareRootsAreLeftAlone();
    void otherPathsReachTheSystem_data();
    void otherPathsReachTheSystem();
    void grantOnFolderIsInherited();
    void longFolderPathInLongForm();
};

void TestAccessRights::sidFromAccountName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("sid");
    // Only these exact spellings map straight to the well-known SIDs.
    QTest::newRow("Administrators") << "Administrators" << WellKnownSid(WinBuiltinAdministratorsSid);
    QTest::newRow("EveryOne") << "EveryOne" << WellKnownSid(WinWorldSid);
    QTest::newRow("Authenticated Users") << "Authenticated Users" << WellKnownSid(WinAuthenticatedUserSid);
    // This has no expected SID because the test machine is in no domain.
    QTest::newRow("Domain Administrator needs a domain") << "Domain Administrator" << QByteArray();
    QTest::newRow("SYSTEM") << "SYSTEM" << LookedUpSid(QStringLiteral("SYSTEM"));
    QTest::newRow("current user") << CurrentUserName() << LookedUpSid(CurrentUserName());
    // Only the exact spellings are well-known; these go to the lookup.
    QTest::newRow("administrators") << "administrators" << LookedUpSid(QStringLiteral("administrators"));
    QTest::newRow("Everyone") << "Everyone" << LookedUpSid(QStringLiteral("Everyone"));
    QTest::newRow("Administrators with a blank") << "Administrators " << LookedUpSid(QStringLiteral("Administrators "));
}

void TestAccessRights::sidFromAccountName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, sid);
    // Clearing the error first means the check below sees only what SidFromAccountName set, not a
    // value left over from the data function.
    SetLastError(ERROR_SUCCESS);
    const SidBuffer result = SidFromAccountName(Wide(name));
    QCOMPARE(Bytes(result.get()), sid);
    // Every failed name except the domain one must report ERROR_NONE_MAPPED. This covers rows
    // whose own lookup also gave nothing.
    if (!result && !name.startsWith(QStringLiteral("Domain")))
        QCOMPARE(GetLastError(), ERROR_NONE_MAPPED);
}

void TestAccessRights::addAccountRefusesAccountsWithoutSid()
{
    CAccessControlList list;
    // An empty list is 8 bytes, which is just the ACL header. Each refused account below must
    // leave that size unchanged.
    QCOMPARE(list.aclSize(), 8u);
    QVERIFY(!list.AddAccount(nullptr));
    QVERIFY(!list.AddAccount(u"no such account here"));
    QVERIFY(!list.AddAccount(u"Domain Administrator"));
    QCOMPARE(list.aclSize(), 8u);
    const ACL *acl = list.BuildAcl();
    QCOMPARE(int(acl->AclSize), 8);
    QCOMPARE(int(acl->AceCount), 0);
}

void TestAccessRights::folderAccessDacl()
{
    CAccessControlList list;
    AddFolderAccessAccounts(list);
    // No domain here, so the domain's administrators are missing.
    const QList<QByteArray> sids{WellKnownSid(WinAuthenticatedUserSid),
                                 WellKnownSid(WinBuiltinAdministratorsSid), LookedUpSid(QStringLiteral("SYSTEM"))};
    // Each allowed entry adds 8 bytes of header and mask to its SID's length. A 12-byte SID, for
    // example, adds 20 bytes to the 8-byte header.
    std::uint32_t expectedSize = 8;
    for (const QByteArray &sid : sids)
        expectedSize += std::uint32_t(sid.size()) + 8;
    QCOMPARE(list.aclSize(), expectedSize);

    ACL *acl = list.BuildAcl();
    QCOMPARE(int(acl->AclRevision), int(ACL_REVISION));
    QCOMPARE(std::uint32_t(acl->AclSize), expectedSize);
    // The entries must appear in the same order as the expected list: authenticated users, then
    // administrators, then SYSTEM.
    QCOMPARE(int(acl->AceCount), sids.size());
    for (int i = 0; i < sids.size(); ++i) {
        LPVOID entry;
        QVERIFY(GetAce(acl, DWORD(i), &entry));
        const auto *ace = static_cast<const ACCESS_ALLOWED_ACE *>(entry);
        QCOMPARE(int(ace->Header.AceType), int(ACCESS_ALLOWED_ACE_TYPE));
        QCOMPARE(int(ace->Header.AceFlags), 0x03);
        QCOMPARE(int(ace->Header.AceSize), sids.at(i).size() + 8);
        QCOMPARE(ace->Mask, DWORD(0x101F0000));
        QCOMPARE(Bytes(&ace->SidStart), sids.at(i));
    }
}

void TestAccessRights::descriptorAroundTheDacl()
{
    CAccessControlList list;
    QVERIFY(list.AddAccount(u"EveryOne"));
    ACL *dacl = list.BuildAcl();
    // The descriptor must point at this very DACL, as the Dacl comparison below checks, so the
    // list must outlive the attributes.
    CAccessAttributes attributes(dacl);
    const SECURITY_DESCRIPTOR *descriptor = attributes.Descriptor();
    QCOMPARE(int(descriptor->Revision), int(SECURITY_DESCRIPTOR_REVISION));
    QCOMPARE(int(descriptor->Control), int(SE_DACL_PRESENT | SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED));
    // The owner is the current user, while group and SACL are left unset.
    QCOMPARE(Bytes(descriptor->Owner), LookedUpSid(CurrentUserName()));
    QVERIFY(!descriptor->Group);
    QVERIFY(!descriptor->Sacl);
    QCOMPARE(descriptor->Dacl, dacl);
    QCOMPARE(attributes.securityAttributes().nLength, DWORD(24));
    QCOMPARE(attributes.securityAttributes().lpSecurityDescriptor, static_cast<LPVOID>(attributes.Descriptor()));
    QCOMPARE(attributes.securityAttributes().bInheritHandle, FALSE);
}

void TestAccessRights::shareRootsAreLeftAlone_data()
{
    QTest::addColumn<QString>("folder");
    // Each of these rows is a server alone, a share root in any spelling, a drive root, a path too
    // short to hold a folder, or an empty path.
    QTest::newRow("server") << "\\\\server";
    QTest::newRow("share") << "\\\\server\\share";
    QTest::newRow("share with backslash") << "\\\\server\\share\\";
    QTest::newRow("share with slashes") << "//server/share/";
    QTest::newRow("drive root") << "C:\\";
    QTest::newRow("short") << "\\a\\";
    QTest::newRow("empty") << "";
}

void TestAccessRights::shareRootsAreLeftAlone()
{
    QFETCH(QString, folder);
    CWidePath path(folder);
    // Seeding a different error proves that GrantFolderAccess set ERROR_BAD_PATHNAME itself when
    // it refused the path.
    SetLastError(ERROR_ACCESS_DENIED);
    QVERIFY(!GrantFolderAccess(path));
    // The layer would have said ERROR_BAD_NETPATH or ERROR_PATH_NOT_FOUND.
    QCOMPARE(GetLastError(), ERROR_BAD_PATHNAME);
    // A refused path is not rewritten, for instance into the long form.
    QCOMPARE(path.ToQString(), folder);
    QVERIFY(GetErrorTextW(-1).ToQString().contains(QStringLiteral("root of a network share")));
}

void TestAccessRights::otherPathsReachTheSystem_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<uint>("error");
    // These pass the root check and fail in the system call. The last one has a single leading
    // backslash, so it is no UNC path.
    QTest::newRow("folder on a share") << "\\\\server\\share\\farm\\" << uint(ERROR_BAD_NETPATH);
    QTest::newRow("folder on a drive") << "C:\\farm\\" << uint(ERROR_PATH_NOT_FOUND);
    QTest::newRow("missing two-level folder") << "\\nonexistent-srv\\farm\\" << uint(ERROR_PATH_NOT_FOUND);
}

void TestAccessRights::otherPathsReachTheSystem()
{
    QFETCH(QString, folder);
    QFETCH(uint, error);
    CWidePath path(folder);
    QVERIFY(!GrantFolderAccess(path));
    QCOMPARE(uint(GetLastError()), error);
}

void TestAccessRights::grantOnFolderIsInherited()
{
    // A folder two levels below the root, like "/srv/farm".
    QTemporaryDir dir;
    if (!SupportsDefaultAcls(dir.path()))
        QSKIP("The temporary folder's file system has no POSIX ACLs");
    // Starting from 0700 means the 0777 checked after the grant can only come from the grant.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    CWidePath folder(WindowsFolder(dir.path()));
    // Three backslashes give the shape "\srv\farm\", two levels below the root with a closing
    // separator.
    QCOMPARE(folder.ToQString().count(QLatin1Char('\\')), 3);

    QVERIFY(GrantFolderAccess(folder));
    QCOMPARE(folder.ToQString(), WindowsFolder(dir.path()));
    QCOMPARE(int(ModeOf(dir.path())), 0777);
    QCOMPARE(DefaultAclMode(dir.path()), 0777);

    // A umask of 077 would give 0600 files and 0700 folders. The default ACL must override it,
    // which yields 0666 and 0777. The umask is restored before QVERIFY, which may return early.
    const mode_t oldMask = umask(077);
    QFile file(dir.filePath(QStringLiteral("farm.cfg")));
    const bool created = file.open(QIODevice::WriteOnly);
    const bool madeFolder = QDir(dir.path()).mkdir(QStringLiteral("bin"));
    umask(oldMask);
    QVERIFY(created && madeFolder);
    QCOMPARE(int(ModeOf(file.fileName())), 0666);
    QCOMPARE(int(ModeOf(dir.filePath(QStringLiteral("bin")))), 0777);
    // The new subfolder must carry the default ACL too, so that inheritance continues further
    // down.
    QCOMPARE(DefaultAclMode(dir.filePath(QStringLiteral("bin"))), 0777);
}

void TestAccessRights::longFolderPathInLongForm()
{
    QTemporaryDir dir;
    QString hostPath = dir.path();
    // Levels are added until the Windows form reaches 260 characters. Each level is named after
    // the current length, so no two names repeat.
    while (WindowsFolder(hostPath).size() < 260)
        hostPath += QStringLiteral("/level-%1").arg(hostPath.size());
    QVERIFY(QDir().mkpath(hostPath));
    const QString windowsFolder = WindowsFolder(hostPath);
    CWidePath folder(windowsFolder);

    QVERIFY(GrantFolderAccess(folder));
    // A path this long is rewritten into the "\\?\" long form before use.
    QCOMPARE(folder.ToQString(), QStringLiteral("\\\\?\\") + windowsFolder);
    QCOMPARE(int(ModeOf(hostPath)), 0777);
}

QTEST_GUILESS_MAIN(TestAccessRights)
#include "tst_accessrights.moc"
