// A file of the layer check's own test tree: one include each way the check must see.
#include "constants.h"
#include "routes.h"
