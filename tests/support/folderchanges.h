#pragma once

#include <QString>

class QEventLoop;

// Tells when anything changes in the folders it watches (a file created,
// written, stamped, renamed or removed), so that a test can look at a file the
// moment it changes instead of polling it.
class FolderChanges
{
public:
    FolderChanges();
    ~FolderChanges();
    FolderChanges(const FolderChanges &) = delete;
    FolderChanges &operator=(const FolderChanges &) = delete;

    bool IsValid() const { return m_descriptor >= 0; }
    bool Watch(const QString &folder);
    // Ends the loop at the next change, or at once when one is already waiting.
    void QuitOnChange(QEventLoop &loop) const;
    // Forgets the changes seen so far.
    void Drain() const;

private:
    int m_descriptor;
};
