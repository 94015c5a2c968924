/*
 * Wraps one non-blocking inotify descriptor: Watch adds folders to it, QuitOnChange turns its
 * readability into a quit of a QEventLoop, and Drain empties its queued events so that the next
 * wait sees only later changes.
 */
#include "support/folderchanges.h"

#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>

#include <cstdint>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t kChanges = IN_CREATE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO
                                   | IN_DELETE;
constexpr std::size_t kEventBufferSize = 65536;

} // namespace

FolderChanges::FolderChanges()
    : m_descriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FolderChanges::~FolderChanges()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

bool FolderChanges::Watch(const QString &folder)
{
    return ::inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), kChanges) >= 0;
}

void FolderChanges::QuitOnChange(QEventLoop &loop) const
{
    // The loop is the notifier's parent, so the notifier is deleted together with the loop.
    const auto *notifier = new QSocketNotifier(m_descriptor, QSocketNotifier::Read, &loop);
    QObject::connect(notifier, &QSocketNotifier::activated, &loop, &QEventLoop::quit);
}

void FolderChanges::Drain() const
{
    char events[kEventBufferSize];
    // The descriptor is non-blocking, so the loop ends when read finds no event left instead of
    // waiting for the next one.
    while (::read(m_descriptor, events, sizeof events) > 0) {
    }
}
