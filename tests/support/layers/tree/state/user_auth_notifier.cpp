// A file of the layer check's own test tree: one include each way the check must see.
#include "services/networking/api_service.h"
#include "routes.h"
#include "views/screen.h"
