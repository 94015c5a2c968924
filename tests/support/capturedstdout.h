#pragma once

#include <QByteArray>

#include <functional>

// What the action wrote to file descriptor 1, through stdio or directly.
QByteArray CapturedStdout(const std::function<void()> &action);
