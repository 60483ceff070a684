/*
 * Three implementations of biometric authentication. The desktop one refuses every request with a
 * PlatformException. The fake one answers with the values a test sets, or throws when the matching
 * fail flag is on. authenticateWithBiometrics passes a fixed reason and fixed options to whichever
 * implementation it is given.
 */
#include "platform/local_auth.h"

#include "utils/exceptions.h"

namespace vandrel {

QCoro::Task<bool> DesktopLocalAuthentication::authenticate(QString, AuthenticationOptions)
{
    throw PlatformException(QStringLiteral("Biometric authentication is not available on this platform"));
    // Unreachable, but it makes the function a coroutine, so the exception reaches whoever awaits
    // the task rather than the caller that creates it.
    co_return false;
}

QCoro::Task<bool> FakeLocalAuthentication::canCheckBiometrics()
{
    if (failCanCheck) throw PlatformException(QStringLiteral("The biometric hardware did not answer"));
    co_return canCheck;
}

QCoro::Task<QList<BiometricType>> FakeLocalAuthentication::getAvailableBiometrics()
{
    if (failEnrolled) throw PlatformException(QStringLiteral("The enrolled biometrics could not be read"));
    co_return enrolled;
}

QCoro::Task<bool> FakeLocalAuthentication::authenticate(QString localizedReason, AuthenticationOptions options)
{
    // Recorded before the failure check, so a test also sees attempts that were made to fail.
    requests.append({localizedReason, options});
    if (failAuthenticate) throw PlatformException(QStringLiteral("The biometric check failed"));
    co_return passes;
}

QCoro::Task<bool> authenticateWithBiometrics(LocalAuthentication& localAuth)
{
    return localAuth.authenticate(
        QStringLiteral("Please use Biometrics to Authenticate"),
        {.useErrorDialogs = true, .stickyAuth = true, .sensitiveTransaction = true, .biometricOnly = true});
}

} // namespace vandrel
