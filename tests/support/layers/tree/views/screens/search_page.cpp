// A file of the layer check's own test tree: one include each way the check must see.
#include "state/search_providers.h"
#include "platform/ui/router.h"
#include "routes.h"
#include "custom_router.h"
#include "search_page_ui.h"
// #include "app_root.h" is only a comment
  #  include "app_root.h"
