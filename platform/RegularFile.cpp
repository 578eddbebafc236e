#include "platform/RegularFile.h"

#if JUCE_WINDOWS
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vf::platform
{
#if JUCE_WINDOWS
namespace
{
// What the open handle names: a file on a disk, not a folder, of at most maxBytes.
bool isSmallDiskFile(HANDLE handle, std::size_t maxBytes, std::uint64_t& size)
{
    BY_HANDLE_FILE_INFORMATION info{};
    LARGE_INTEGER length{};
    if (::GetFileType(handle) != FILE_TYPE_DISK || !::GetFileInformationByHandle(handle, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || !::GetFileSizeEx(handle, &length) ||
        length.QuadPart < 0 || static_cast<std::uint64_t>(length.QuadPart) > maxBytes)
        return false;
    size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}
} // namespace

bool readRegularFile(const juce::File& file, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    // Checked before opening: a device is never opened. A link reports its own attributes here;
    // what it leads to is checked on the open handle.
    const auto attributes = ::GetFileAttributesW(path.toWideCharPointer());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) != 0)
        return false;

    const auto handle =
        ::CreateFileW(path.toWideCharPointer(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    std::uint64_t size = 0;
    bool ok = isSmallDiskFile(handle, maxBytes, size);
    std::vector<std::uint8_t> bytes;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            DWORD got = 0;
            const auto piece = static_cast<DWORD>(juce::jmin<std::size_t>(bytes.size() - done, 1u << 20));
            if (!::ReadFile(handle, bytes.data() + done, piece, &got, nullptr) || got == 0)
                break;
            done += got;
        }
        ok = done == bytes.size();
    }
    ::CloseHandle(handle);
    if (ok)
        out = std::move(bytes);
    return ok;
}
#else
namespace
{
bool isSmallRegularFile(const struct stat& info, std::size_t maxBytes)
{
    return S_ISREG(info.st_mode) && info.st_size >= 0 && static_cast<std::uint64_t>(info.st_size) <= maxBytes;
}
} // namespace

bool readRegularFile(const juce::File& file, std::size_t maxBytes, std::vector<std::uint8_t>& out)
{
    const auto path = file.getFullPathName();
    if (path.isEmpty())
        return false;

    // Checked before opening (links followed): opening a FIFO would wait for a writer, and a
    // device such as /dev/zero never ends.
    struct stat info
    {
    };
    if (::stat(path.toRawUTF8(), &info) != 0 || !isSmallRegularFile(info, maxBytes))
        return false;

    // Opened without waiting, and checked again on what was opened: the path may have been
    // replaced in between.
    const int fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;

    bool ok = ::fstat(fd, &info) == 0 && isSmallRegularFile(info, maxBytes);
    std::vector<std::uint8_t> bytes;
    if (ok)
    {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (done < bytes.size())
        {
            const auto got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        ok = done == bytes.size();
    }
    ::close(fd);
    if (ok)
        out = std::move(bytes);
    return ok;
}
#endif
} // namespace vf::platform
