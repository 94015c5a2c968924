#pragma once

// Inside the layer: the objects behind the open handles of one kind of call.

#include "platform/win32errors.h"

#include <memory>
#include <mutex>
#include <unordered_set>

// A handle is looked up before use, so that one that is not open here (never
// given out, given out by another kind of call, or closed) fails with
// ERROR_INVALID_HANDLE instead of touching freed or foreign memory. A handle
// is the object's address: a closed one that a later object's address equals
// names that object, as a reused handle value does on Windows. A handle never
// closed stays a leak that the leak checker reports.
template <typename Object>
class HandleTable
{
public:
    HANDLE Add(std::unique_ptr<Object> object)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        Object *open = object.release();
        m_open.insert(open);
        return open;
    }

    // Null, with ERROR_INVALID_HANDLE, for a handle that is not open.
    Object *Find(HANDLE handle) { return Lookup(handle, false); }

    // The object of a handle that is closed now; null as for Find.
    std::unique_ptr<Object> Take(HANDLE handle) { return std::unique_ptr<Object>(Lookup(handle, true)); }

private:
    Object *Lookup(HANDLE handle, bool close)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_open.find(static_cast<Object *>(handle));
        if (found == m_open.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        Object *object = *found;
        if (close)
            m_open.erase(found);
        return object;
    }

    std::mutex m_mutex;
    std::unordered_set<Object *> m_open;
};
