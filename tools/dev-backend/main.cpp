// The local backend as a program, for trying the client on a machine without the real one:
//   vandrel-dev-backend --port 8787
// then start a client built with VANDREL_DEV_OVERRIDES against the printed address.
#include "support/test_backend.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Its messages (the SMS codes) are what it is for. On Windows Qt sends them to the debugger
    // unless a console is attached, and a child started by a program without one has none.
    qputenv("QT_FORCE_STDERR_LOGGING", "1");
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vandrel-dev-backend"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Serves the Vandrel backend API, WebSocket, storage gateway "
                                                    "and app-store lookup on 127.0.0.1; prints SMS codes."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("Port to listen on (0: any free port)."),
                                        QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption versionOption(QStringLiteral("app-store-version"),
                                           QStringLiteral("Version the app-store lookup reports."),
                                           QStringLiteral("X.Y.Z"), QStringLiteral("1.0.0"));
    parser.addOption(portOption);
    parser.addOption(versionOption);
    parser.process(app);

    bool isNumber = false;
    const uint port = parser.value(portOption).toUInt(&isNumber);
    if (!isNumber || port > 65535) {
        std::fprintf(stderr, "--port takes a number from 0 to 65535\n");
        return 2;
    }

    vandrel::TestBackend backend;
    backend.setRecording(false);
    backend.state().setAppStoreVersion(parser.value(versionOption));
    if (!backend.listen(quint16(port))) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    std::printf("listening on %s\n", qPrintable(backend.baseUrl()));
    std::printf("client: VANDREL_BASE_URL=%s VANDREL_STORAGE_GATEWAY_URL=%s VANDREL_APP_STORE_LOOKUP_URL=%s\n",
                qPrintable(backend.baseUrl()), qPrintable(backend.gatewayUrl()), qPrintable(backend.lookupUrl()));
    std::fflush(stdout);
    return app.exec();
}
