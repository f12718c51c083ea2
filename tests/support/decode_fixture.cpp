#include "support/decode_fixture.h"
