#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace vf::test
{
/** Text on the X clipboard of $DISPLAY, offered as another program does after the user copied it:
    a window of its own owns the CLIPBOARD selection and a thread of its own answers every request
    for the text as UTF8_STRING (and for the list of targets), so that a paste in the process under
    test, which waits on its message thread for the answer, gets it. Other formats are refused.
    Destroying it gives up the clipboard. */
class XClipboardText
{
public:
    explicit XClipboardText(std::string utf8);
    ~XClipboardText();

    XClipboardText(const XClipboardText&) = delete;
    XClipboardText& operator=(const XClipboardText&) = delete;

    /** False when there is no display or the clipboard could not be taken. */
    bool ownsClipboard() const noexcept { return connection != nullptr; }
    /** Requests for the text answered so far (any thread). */
    int textRequestsAnswered() const noexcept { return answered.load(); }

private:
    struct Connection; // the Xlib side: its macros must reach no other file
    void serve();

    std::unique_ptr<Connection> connection;
    std::atomic<bool> stopping{false};
    std::atomic<int> answered{0};
    std::thread server;
};
} // namespace vf::test
