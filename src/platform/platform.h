// The layer over the operating system that a decode run needs, as interfaces, so that a whole
// run can also be driven in memory (testkit/memory_platform.h); posix/system.h and windows/system.h
// hold the real ones, and main picks its system's.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
