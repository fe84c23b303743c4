// Points down, as it may.
#include "base/below.h"
