#pragma once

namespace combinations {

// Without a session bus, the D-Bus library would start one of its own for the X display
// (autolaunch): a dbus-daemon that outlives the program and writes ~/.dbus/. This turns that
// off for the program when no session bus is there; call it before the Qt application exists.
void NoSessionBusOfOurOwn();

} // namespace combinations
