// A file of the layer check's own test tree: one include each way the check must see.
#include "platform/ui/theme.h"
#include "views/components/dialog.h"
#include "state/user_auth_notifier.h"
