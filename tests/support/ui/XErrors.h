#pragma once

// Top-level windows in a test process: a bare X server (Xvfb without a window manager)
// lacks atoms such as WM_PROTOCOLS that JUCE sets on every window, and Xlib's default
// handler ends the process on the resulting error. A JUCE application installs a handler
// that ignores X errors; a test program is no application, so it does the same here.

#include <dlfcn.h>

namespace testsupport
{
/** Makes X errors non-fatal for this process, as they are in the application. Idempotent. */
inline void ignoreXErrorsLikeTheApplication()
{
    static const bool installed = [] {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);

        if (void* x11 = ::dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (::dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });

        return true;
    }();

    (void) installed;
}
} // namespace testsupport
