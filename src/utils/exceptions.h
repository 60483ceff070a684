#pragma once

#include <QString>
#include <exception>
#include <optional>
#include <stdexcept>

namespace vandrel {

// Every failure the client raises derives from Exception, so catch sites can name the kind
// they expect and still reach the message. Only APIException carries text meant for the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class APIException : public Exception {
public:
    explicit APIException(std::optional<QString> message = std::nullopt)
        : Exception(message.value_or(QString())), userMessage_(std::move(message))
    {}
    const std::optional<QString>& userMessage() const { return userMessage_; }

private:
    std::optional<QString> userMessage_;
};

// What the backend said when it refused, if it said anything: only an APIException with text
// carries words meant for the user.
inline std::optional<QString> refusalOf(const std::exception_ptr& failure)
{
    if (!failure) return std::nullopt;
    try {
        std::rethrow_exception(failure);
    } catch (const APIException& e) {
        if (e.userMessage() && !e.userMessage()->isEmpty()) return e.userMessage();
    } catch (...) {}
    return std::nullopt;
}

class ArgumentError : public Exception {
public:
    using Exception::Exception;
};

// Out-of-range input; callers that catch argument errors catch these too.
class RangeError : public ArgumentError {
public:
    using ArgumentError::ArgumentError;
};

class StateError : public Exception {
public:
    using Exception::Exception;
};

class FormatError : public Exception {
public:
    using Exception::Exception;
};

class TypeError : public Exception {
public:
    using Exception::Exception;
};

// An answer whose status is not 200. Its message is the answer's body (or, for an upload,
// the reason phrase of its status line), which ApiService reads for the backend's "detail".
class HttpFailure : public Exception {
public:
    explicit HttpFailure(const QString& message, int statusCode = 0) : Exception(message), statusCode_(statusCode) {}
    int statusCode() const { return statusCode_; }

private:
    int statusCode_;
};

// A local file that cannot be opened, read or written.
class FileSystemError : public Exception {
public:
    using Exception::Exception;
};

// The connection could not be made, or broke.
class SocketException : public Exception {
public:
    using Exception::Exception;
};

class TimeoutException : public Exception {
public:
    using Exception::Exception;
};

// A platform service (the file chooser, the share sheet ...) that failed or is missing.
class PlatformException : public Exception {
public:
    using Exception::Exception;
};

// Any other failure of the HTTP transport (TLS, protocol, a malformed address ...).
class HttpClientException : public Exception {
public:
    using Exception::Exception;
};

} // namespace vandrel
