#pragma once

// Log levels, ordered by value. The gaps leave room between the families.
namespace zebLog {
enum Level {
    Trace = 0,
    Debug = 1,
    Info = 0x10,
    Warn = 0x11,
    Error = 0x100,
    Fatal = 0x101
};
}
