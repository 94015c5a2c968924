#pragma once

#include <QString>

// Sets `chattr +i` on a file for the guard's lifetime: root cannot rename or
// delete it either. IsSet() is false where the file system has no such flag.
class ImmutableFile
{
public:
    explicit ImmutableFile(const QString &hostPath);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile &) = delete;
    ImmutableFile &operator=(const ImmutableFile &) = delete;

    bool IsSet() const { return m_set; }

private:
    QString m_path;
    bool m_set;
};
