// Points up: the check must name this include.
#include "host/above.h"
