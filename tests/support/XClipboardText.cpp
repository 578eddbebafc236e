/*
 * Owns the X CLIPBOARD selection through a hidden 1x1 window on a connection of its own and
 * answers selection requests on a background thread. The constructor takes ownership first and
 * only then hands the connection to serve. serve drains events until the destructor sets stopping
 * and joins it.
 */
#include "support/XClipboardText.h"

#include <poll.h>

// Xlib last: its macros (None, Bool, Status) would clash with names in other headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vf::test
{
struct XClipboardText::Connection
{
    Display* display = nullptr;
    Window window = 0;
    Atom clipboard = 0, targets = 0, utf8String = 0;
    std::string text;

    // Runs only after the server thread has been joined, because the destructor joins it before
    // the members go; destroying the owner window ends the selection ownership.
    ~Connection()
    {
        if (window != 0)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }
};

XClipboardText::XClipboardText(std::string utf8)
{
    auto* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return;
    auto x = std::make_unique<Connection>();
    x->display = display;
    x->text = std::move(utf8);
    x->clipboard = XInternAtom(display, "CLIPBOARD", False);
    x->targets = XInternAtom(display, "TARGETS", False);
    x->utf8String = XInternAtom(display, "UTF8_STRING", False);
    x->window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(display, x->clipboard, x->window, CurrentTime);
    // When another client kept the selection, x is dropped here, which closes the connection, and
    // no thread starts, so ownsClipboard reports false.
    if (XGetSelectionOwner(display, x->clipboard) != x->window)
        return;
    XFlush(display);
    // From here on only the server thread uses the connection.
    connection = std::move(x);
    // The thread uses this, so the object must stay where it is until it is destroyed.
    server = std::thread([this] { serve(); });
}

XClipboardText::~XClipboardText()
{
    stopping = true;
    if (server.joinable())
        server.join();
}

void XClipboardText::serve()
{
    auto& x = *connection;
    pollfd readable{ConnectionNumber(x.display), POLLIN, 0};
    while (!stopping)
    {
        // XPending also reads any events waiting on the socket, so each wake-up of poll drains the
        // whole queue.
        while (XPending(x.display) > 0)
        {
            XEvent event;
            XNextEvent(x.display, &event);
            if (event.type != SelectionRequest)
                continue;

            const auto& request = event.xselectionrequest;
            // A requestor that names no property is an old one: the answer goes to the target's name.
            const Atom property = request.property != None ? request.property : request.target;
            XEvent reply{};
            reply.xselection.type = SelectionNotify;
            reply.xselection.requestor = request.requestor;
            reply.xselection.selection = request.selection;
            reply.xselection.target = request.target;
            reply.xselection.time = request.time;
            // None is the refusal: any selection or target other than the two handled below gets a
            // reply without a property.
            reply.xselection.property = None;
            if (request.selection == x.clipboard && request.target == x.targets)
            {
                const Atom offered[] = {x.targets, x.utf8String};
                XChangeProperty(x.display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(offered), 2);
                reply.xselection.property = property;
            }
            else if (request.selection == x.clipboard && request.target == x.utf8String)
            {
                // The whole text goes in one property of 8-bit units, without the string's
                // terminator.
                XChangeProperty(x.display, request.requestor, property, x.utf8String, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(x.text.data()), (int) x.text.size());
                reply.xselection.property = property;
                // Only text replies are counted; TARGETS replies are not.
                ++answered;
            }
            XSendEvent(x.display, request.requestor, False, NoEventMask, &reply);
            XFlush(x.display);
        }
        // Waits up to 20 ms for input, so once the queue is empty a stop request is seen within
        // about that long.
        poll(&readable, 1, 20);
    }
}
} // namespace vf::test
