// A file of the layer check's own test tree: one include each way the check must see.
#include "services/file_service.h"
#include "models/ipfs_file.h"
#include "state/ipfs_file_notifier.h"
