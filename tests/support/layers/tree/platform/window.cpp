// A file of the layer check's own test tree: one include each way the check must see.
#include "utils/bytes.h"
#include "platform/ui/theme.h"
