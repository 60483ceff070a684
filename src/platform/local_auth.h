#pragma once

// Biometric authentication of the device's user. Only phones offer it; desktops answer that
// the device cannot check biometrics, and refuse a request to authenticate.

#include <QCoroTask>
#include <QList>
#include <QString>

namespace vandrel {

enum class BiometricType { face, fingerprint, iris, strong, weak };

struct AuthenticationOptions {
    bool useErrorDialogs = true;      // the platform shows its own error dialogs
    bool stickyAuth = false;          // the check survives the application going to the background
    bool sensitiveTransaction = true; // the platform asks for confirmation after a face check
    bool biometricOnly = false;       // no fallback to the device's PIN or password
};

class LocalAuthentication {
public:
    virtual ~LocalAuthentication() = default;
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    virtual QCoro::Task<QList<BiometricType>> getAvailableBiometrics() = 0;
    // True when the user passed, false when not; PlatformException where there is no check.
    virtual QCoro::Task<bool> authenticate(QString localizedReason, AuthenticationOptions options) = 0;
};

class DesktopLocalAuthentication final : public LocalAuthentication {
public:
    QCoro::Task<bool> canCheckBiometrics() override { co_return false; }
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override { co_return QList<BiometricType>{}; }
    QCoro::Task<bool> authenticate(QString localizedReason, AuthenticationOptions options) override;
};

// A device whose answers the test sets; it keeps every request to authenticate.
class FakeLocalAuthentication final : public LocalAuthentication {
public:
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<QList<BiometricType>> getAvailableBiometrics() override;
    QCoro::Task<bool> authenticate(QString localizedReason, AuthenticationOptions options) override;

    bool canCheck = true;
    bool failCanCheck = false;
    QList<BiometricType> enrolled{BiometricType::fingerprint};
    bool failEnrolled = false;
    bool passes = true;
    bool failAuthenticate = false;

    struct Request {
        QString reason;
        AuthenticationOptions options;
    };
    QList<Request> requests;
};

// The biometric check of the settings page: the platform's dialog with our reason, biometrics
// only, surviving a trip to the background.
QCoro::Task<bool> authenticateWithBiometrics(LocalAuthentication& localAuth);

} // namespace vandrel
