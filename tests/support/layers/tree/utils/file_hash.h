// A file of the layer check's own test tree: one include each way the check must see.
#include "platform/provider.h"
#include "services/hive_service.h"
