#pragma once

#include "services/networking/http_service.h"

#include <QByteArray>
#include <QCoroTask>

namespace vandrel {

// Posts the multipart request as one HTTP/1.1 exchange on a connection of its own (TLS for
// https, through the application's proxy), on the calling thread's event loop, and gives the
// body of its 200 answer. Each part's device is read 64 KiB at a time as the socket takes what
// was written, so the file is never held whole; its size is announced before, and a device that
// fails or ends short ends the upload with its error. The answer is read while the body is
// still going out: an answer other than 200 ends the upload at once, as HttpFailure with its
// reason phrase (its body is not read). Redirects are answers like any other. The devices are
// closed when the exchange ends, either way.
//
// Raises HttpClientException for a scheme other than http and https, a header that would break
// the request (before anything is sent), a malformed answer or one longer than its limit (64 KiB
// of status line and headers, `answerLimit` bytes of body), and for a broken connection as
// raiseTransportFailure tells.
QCoro::Task<QByteArray> postMultipart(MultipartRequest request, qint64 answerLimit);

} // namespace vandrel
