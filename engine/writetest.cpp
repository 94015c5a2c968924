#include "engine/writetest.h"

#include "foundation/errortext.h"
#include "foundation/fixedstring.h"

// A cut path would name some other file; a character that Latin-1 lacks
// would become '?', which Windows refuses in a name and this host would take
// as one.
DWORD DummyPathProblem(const QString &path)
{
    const QByteArray bytes = path.toLatin1();
    if (bytes.size() > kMaxAnsiPathLength)
        return ERROR_FILENAME_EXCED_RANGE;
    if (QString::fromLatin1(bytes) != path)
        return ERROR_INVALID_NAME;
    return ERROR_SUCCESS;
}

QString WriteAccessFailureText(const QString &path, DWORD reason)
{
    SetLastError(reason);
    const CFixedString<250> reasonText = GetLastErrorText();
    return QStringLiteral("Testing write access failed. Upate cancelled.\n\nUnable to rename/access file '") + path
           + QStringLiteral("'\n") + QString::fromLatin1(reasonText.text, reasonText.length)
           + QStringLiteral("\nPlease try to rename the file yourself to verify write access.\n"
                            "(If write access is only allowed for the admins group, please try to execute "
                            "this app with admin rights)\n");
}
