// The small layer over the operating system that a decode run needs: the console, the file
// system and the clock, as interfaces, so that a whole run can also be driven in memory
// (testkit/memory_platform.h). The real implementations are in posix.h and windows.h; main picks
// the one of the system it was built for.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/file_system.h"
