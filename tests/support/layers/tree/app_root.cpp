// A file of the layer check's own test tree: one include each way the check must see.
#include "views/screens/search_page.h"
#include "state/user_auth_notifier.h"
#include "custom_router.h"
