#pragma once

// Disks that refuse writes, for root too (the tests run as root, where permission bits stop
// nothing): a folder bound onto itself read-only, a small file system that is full, and a file
// with the immutable attribute. The mounts live in a mount namespace of the test's own thread,
// the message thread on which the plug-in reads and writes its files, so a test that dies leaves
// none behind; each is also undone on destruction, before the temporary home goes.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <vector>

namespace vf::test
{
/** Moves the calling thread into a mount namespace of its own whose mounts reach no other;
    true when it is there (once per process is enough). */
inline bool privateMounts()
{
    static const bool done =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return done;
}

/** A mount over a folder, undone on destruction. */
class ScopedMount
{
public:
    ScopedMount() = default;
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    ~ScopedMount() { undo(); }

    bool mounted() const noexcept { return target.isNotEmpty(); }

    void undo()
    {
        if (mounted())
            ::umount2(target.toRawUTF8(), MNT_DETACH);
        target.clear();
    }

    /** The folder, as it is, bound onto itself read-only. */
    bool readOnly(const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        if (!privateMounts() || ::mount(path.toRawUTF8(), path.toRawUTF8(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        target = path;
        return ::mount(nullptr, path.toRawUTF8(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    }

    /** An empty file system of 64 KiB over the folder (which hides what the folder held). */
    bool smallDisk(const juce::File& folder)
    {
        const auto path = folder.getFullPathName();
        if (!privateMounts() || ::mount("tmpfs", path.toRawUTF8(), "tmpfs", 0, "size=64k") != 0)
            return false;
        target = path;
        return true;
    }

    /** Fills the small disk with a file of its own until freeBytes remain (whole pages). */
    bool fill(const juce::File& filler, long long freeBytes)
    {
        struct statvfs disk
        {
        };
        if (::statvfs(target.toRawUTF8(), &disk) != 0)
            return false;
        const long long size = (long long) disk.f_bavail * (long long) disk.f_frsize - freeBytes;
        const std::vector<char> bytes((size_t) juce::jmax(0LL, size), 'f');
        return size >= 0 && filler.replaceWithData(bytes.data(), bytes.size());
    }

    long long freeBytes() const
    {
        struct statvfs disk
        {
        };
        return ::statvfs(target.toRawUTF8(), &disk) == 0 ? (long long) disk.f_bavail * (long long) disk.f_frsize : -1;
    }

private:
    juce::String target;
};

/** A file that nobody may change, replace or delete while this lives. */
class ScopedImmutableFile
{
public:
    explicit ScopedImmutableFile(const juce::File& f) : file(f) { made = setImmutable(true); }
    ScopedImmutableFile(const ScopedImmutableFile&) = delete;
    ScopedImmutableFile& operator=(const ScopedImmutableFile&) = delete;
    ~ScopedImmutableFile()
    {
        if (made)
            setImmutable(false);
    }

    bool made = false;

private:
    bool setImmutable(bool on) const
    {
        const int fd = ::open(file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        int flags = 0;
        bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return ok;
    }

    juce::File file;
};
} // namespace vf::test
