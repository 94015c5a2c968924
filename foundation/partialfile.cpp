#include "foundation/partialfile.h"

#include "foundation/crc32.h"
#include "foundation/fileops.h"
#include "foundation/paths.h"
#include "platform/win32.h"

#include <QByteArray>

#include <cstdint>

namespace {

// Far more names than anyone takes by chance; a bound, so that a run never
// walks names without end while another account keeps taking them.
constexpr int kMaxPartialNames = 10000;

const QLatin1Char kNumberMark('-');

// The further names carry a number from 2 on.
QString NumberedName(const QString &first, int number)
{
    return number == 1 ? first : first + kNumberMark + QString::number(number);
}

// A file at the name, left by a killed run, is removed and the name tried
// once more; anything else keeps the name taken.
bool CreateAt(const QString &path, const PartialCreation &create)
{
    if (create(path))
        return true;
    if (GetLastError() != ERROR_FILE_EXISTS)
        return false;
    if (!FileExists(path) || !RemoveFile(path).isEmpty()) {
        SetLastError(ERROR_FILE_EXISTS);
        return false;
    }
    return create(path);
}

} // namespace

// A short name of its own, so that a target of any legal length can be
// written; unusual enough that no packaged or customer file carries it.
QString PartialPath(const QString &target)
{
    const QLatin1String partialPrefix(".wzcopy~");
    const int nameStart = target.lastIndexOf(QLatin1Char('\\')) + 1;
    const QByteArray name = target.mid(nameStart).toUtf8();
    return target.left(nameStart) + partialPrefix
           + QStringLiteral("%1").arg(Crc32(name.constData(), static_cast<std::uint64_t>(name.size())), 8, 16,
                                      QLatin1Char('0'));
}

bool IsPartialNameOf(const QString &name, const QString &target)
{
    const QString first = FileNameOf(PartialPath(target));
    if (name == first)
        return true;
    bool isNumber = false;
    const int number = name.mid(first.size() + 1).toInt(&isNumber);
    return isNumber && number >= 2 && number <= kMaxPartialNames && name == NumberedName(first, number);
}

bool CreatePartialFile(const QString &target, const PartialCreation &create, PartialFile *partial)
{
    const QString first = PartialPath(target);
    for (int number = 1; number <= kMaxPartialNames; ++number) {
        partial->path = NumberedName(first, number);
        if (!ToWidePath(partial->path, partial->widePath))
            return false;
        if (CreateAt(partial->path, create))
            return true;
        if (GetLastError() != ERROR_FILE_EXISTS)
            return false;
    }
    return false;
}
