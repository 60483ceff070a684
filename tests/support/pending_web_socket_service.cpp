// TEMPORARY: a WebSocketService that connects nowhere, so the file list links until the real
// service lands. Delete at merge.
#include "services/networking/web_socket_service.h"

namespace vandrel {

QCoro::Task<> WebSocketService::init()
{
    initialized_ = true;
    co_return;
}

QCoro::Task<> WebSocketService::disconnect()
{
    initialized_ = false;
    co_return;
}

} // namespace vandrel
